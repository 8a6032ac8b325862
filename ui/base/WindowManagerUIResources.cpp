// The window manager's resources: the process-wide resource path and skin archive, and each
// manager's fonts, images, default colours and per-class default attribute lists.
#include "ui/base/WindowManagerUI.h"

#include <cwchar>

#include "ui/core/UIExtent.h"
#include "ui/render/SkinRenderer.h"
#include "ui/render/UIImageInfo.h"
#include "ui/archive/ZipReader.h"

namespace SkinUI {

namespace {

// Copies the stock GUI font's LOGFONTW and switches it to DEFAULT_CHARSET, so the default font and
// every custom font start from the same base.
LOGFONTW DefaultLogFont() {
  LOGFONTW lf = {};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
  lf.lfCharSet = DEFAULT_CHARSET;
  return lf;
}

// The face name is cut to LF_FACESIZE - 1 characters and always terminated; a null name keeps the
// stock face.
HFONT MakeFont(LPCWSTR name, int size, bool bold, bool underline, bool italic) {
  LOGFONTW lf = DefaultLogFont();
  if (name) {
    wcsncpy(lf.lfFaceName, name, LF_FACESIZE - 1);
    lf.lfFaceName[LF_FACESIZE - 1] = L'\0';
  }
  // A negative lfHeight asks GDI for the character height rather than the cell height, so a size
  // of 12 becomes lfHeight -12.
  lf.lfHeight = -size;
  if (bold) lf.lfWeight += FW_BOLD;
  if (underline) lf.lfUnderline = TRUE;
  if (italic) lf.lfItalic = TRUE;
  return CreateFontIndirectW(&lf);
}

// Selects the font into the DC, reads its metrics into info->tm and restores the previous
// selection, leaving the DC as it was. With a null DC, info or handle it returns silently, tm
// stays zeroed, and the next lookup tries again.
void FetchMetrics(HDC hdc, UIFontInfo* info) {
  if (!hdc || !info || !info->hFont) return;
  HGDIOBJ old = SelectObject(hdc, info->hFont);
  GetTextMetricsW(hdc, &info->tm);
  SelectObject(hdc, old);
}

}  // namespace

// Mirrors the stock font into m_defaultFont. The zeroed tm marks its metrics as not yet fetched.
void CWindowManagerUI::InitResources() {
  LOGFONTW lf = DefaultLogFont();
  m_defaultFont.hFont = CreateFontIndirectW(&lf);
  m_defaultFont.faceName = lf.lfFaceName;
  m_defaultFont.size = -lf.lfHeight;
  m_defaultFont.bold = lf.lfWeight >= FW_BOLD;
  m_defaultFont.underline = lf.lfUnderline == 1;
  m_defaultFont.italic = lf.lfItalic == 1;
  m_defaultFont.tm = TEXTMETRICW{};
}

// Deletes the default font's handle, then each custom font's handle and info object. Each image
// and attribute string is found through its own key before being freed. Every container is emptied
// afterwards, so a second call finds nothing to free.
void CWindowManagerUI::FreeResources() {
  if (m_defaultFont.hFont) DeleteObject(m_defaultFont.hFont);
  m_defaultFont.hFont = nullptr;
  for (int i = 0; i < m_fonts.GetSize(); ++i) {
    UIFontInfo* info = static_cast<UIFontInfo*>(m_fonts.GetAt(i));
    if (info && info->hFont) DeleteObject(info->hFont);
    delete info;
  }
  m_fonts.Empty();
  for (int i = 0; i < m_images.GetSize(); ++i) {
    const wchar_t* key = m_images.GetAt(i);
    if (key) CSkinRenderer::FreeImage(static_cast<UIImageInfo*>(m_images.Find(key, false)));
  }
  m_images.RemoveAll();
  for (int i = 0; i < m_defaultAttributes.GetSize(); ++i) {
    const wchar_t* key = m_defaultAttributes.GetAt(i);
    if (key) delete static_cast<CUIString*>(m_defaultAttributes.Find(key, false));
  }
  m_defaultAttributes.RemoveAll();
}

// ---- Colours: the chain's root manager holds them ----

namespace {
// Follows the parent-resource links for at most 64 steps and returns the last manager reached, so
// a cycle of parents ends instead of looping forever.
const CWindowManagerUI* ChainRoot(const CWindowManagerUI* manager) {
  int guard = 0;
  while (manager->GetParentResource() && guard++ < 64) manager = manager->GetParentResource();
  return manager;
}
}  // namespace

// Each colour getter reads the chain root's field, while each setter writes this manager's own
// field.
DWORD CWindowManagerUI::GetDefaultDisabledColor() const { return ChainRoot(this)->m_defaultDisabledColor; }
void CWindowManagerUI::SetDefaultDisabledColor(DWORD color) { m_defaultDisabledColor = color; }
DWORD CWindowManagerUI::GetDefaultFontColor() const { return ChainRoot(this)->m_defaultFontColor; }
void CWindowManagerUI::SetDefaultFontColor(DWORD color) { m_defaultFontColor = color; }
DWORD CWindowManagerUI::GetDefaultLinkFontColor() const { return ChainRoot(this)->m_defaultLinkFontColor; }
void CWindowManagerUI::SetDefaultLinkFontColor(DWORD color) { m_defaultLinkFontColor = color; }
DWORD CWindowManagerUI::GetDefaultLinkHoverFontColor() const {
  return ChainRoot(this)->m_defaultLinkHoverFontColor;
}
void CWindowManagerUI::SetDefaultLinkHoverFontColor(DWORD color) { m_defaultLinkHoverFontColor = color; }
DWORD CWindowManagerUI::GetDefaultSelectedBkColor() const { return ChainRoot(this)->m_defaultSelectedBkColor; }
void CWindowManagerUI::SetDefaultSelectedBkColor(DWORD color) { m_defaultSelectedBkColor = color; }

// ---- Fonts ----

UIFontInfo* CWindowManagerUI::GetDefaultFontInfo() {
  // The default font always comes from the chain root. Its metrics are fetched with the root's
  // paint DC, or with this manager's when the root has none.
  CWindowManagerUI* root = const_cast<CWindowManagerUI*>(ChainRoot(this));
  UIFontInfo* info = &root->m_defaultFont;
  // A tmHeight of 0 means the metrics were never fetched.
  if (info->tm.tmHeight == 0) FetchMetrics(root->m_hdcPaint ? root->m_hdcPaint : m_hdcPaint, info);
  return info;
}

void CWindowManagerUI::SetDefaultFont(LPCWSTR name, int size, bool bold, bool underline, bool italic) {
  // The size comes from a skin: bounded, so its negation and the metrics stay in range.
  size = CUIExtent::FontSize(size);
  // If the font cannot be created, the previous default font stays unchanged.
  HFONT font = MakeFont(name, size, bold, underline, italic);
  if (!font) return;
  if (m_defaultFont.hFont) DeleteObject(m_defaultFont.hFont);
  m_defaultFont.hFont = font;
  m_defaultFont.faceName = name;
  m_defaultFont.size = size;
  m_defaultFont.bold = bold;
  m_defaultFont.underline = underline;
  m_defaultFont.italic = italic;
  // Fetched on first use, like every font's: a window that never measures text loads no font.
  m_defaultFont.tm = TEXTMETRICW{};
}

int CWindowManagerUI::GetCustomFontCount() const { return m_fonts.GetSize(); }

// Returns the new handle; the font's index is its position in m_fonts. If the list refuses the
// entry, both the handle and the info are freed and null is returned.
HFONT CWindowManagerUI::AddFont(LPCWSTR name, int size, bool bold, bool underline, bool italic) {
  size = CUIExtent::FontSize(size);
  HFONT font = MakeFont(name, size, bold, underline, italic);
  if (!font) return nullptr;
  UIFontInfo* info = new UIFontInfo();
  info->hFont = font;
  info->faceName = name;
  info->size = size;
  info->bold = bold;
  info->underline = underline;
  info->italic = italic;
  if (!m_fonts.Add(info)) {
    DeleteObject(font);
    delete info;
    return nullptr;
  }
  return font;
}

// When there is no entry at the index, the chain root's default font is returned.
HFONT CWindowManagerUI::GetFont(int index) {
  UIFontInfo* info = static_cast<UIFontInfo*>(m_fonts.GetAt(index));
  if (info) return info->hFont;
  return GetDefaultFontInfo()->hFont;
}

// Searches this manager's custom fonts and then each parent's, up to 64 managers, and returns the
// first exact match. The size is bounded the same way as in AddFont, so identical inputs match. A
// null name matches an empty face name. Default fonts are not searched.
HFONT CWindowManagerUI::FindFont(LPCWSTR name, int size, bool bold, bool underline, bool italic) {
  size = CUIExtent::FontSize(size);
  int guard = 0;
  for (CWindowManagerUI* m = this; m && guard++ < 64; m = m->m_parentResource) {
    for (int i = 0; i < m->m_fonts.GetSize(); ++i) {
      UIFontInfo* info = static_cast<UIFontInfo*>(m->m_fonts.GetAt(i));
      if (info && info->faceName == (name ? name : L"") && info->size == size && info->bold == bold &&
          info->underline == underline && info->italic == italic) {
        return info->hFont;
      }
    }
  }
  return nullptr;
}

// Looks only in this manager's list. Missing metrics are fetched with this manager's paint DC.
UIFontInfo* CWindowManagerUI::GetFontInfo(int index) {
  UIFontInfo* info = static_cast<UIFontInfo*>(m_fonts.GetAt(index));
  if (!info) return GetDefaultFontInfo();
  if (info->tm.tmHeight == 0) FetchMetrics(m_hdcPaint, info);
  return info;
}

// Each manager in the chain is checked first for its custom fonts, then for its own default font.
// A handle found nowhere falls back to the root's default font info.
UIFontInfo* CWindowManagerUI::GetFontInfoByHandle(HFONT font) {
  int guard = 0;
  for (CWindowManagerUI* m = this; m && guard++ < 64; m = m->m_parentResource) {
    for (int i = 0; i < m->m_fonts.GetSize(); ++i) {
      UIFontInfo* info = static_cast<UIFontInfo*>(m->m_fonts.GetAt(i));
      if (info && info->hFont == font) {
        if (info->tm.tmHeight == 0) FetchMetrics(m->m_hdcPaint ? m->m_hdcPaint : m_hdcPaint, info);
        return info;
      }
    }
    if (m->m_defaultFont.hFont == font) {
      if (m->m_defaultFont.tm.tmHeight == 0) FetchMetrics(m->m_hdcPaint ? m->m_hdcPaint : m_hdcPaint, &m->m_defaultFont);
      return &m->m_defaultFont;
    }
  }
  return GetDefaultFontInfo();
}

// ---- Images ----

const UIImageInfo* CWindowManagerUI::GetImage(LPCWSTR name) {
  return static_cast<const UIImageInfo*>(m_images.Find(name));
}

// Returns the cached image when the name is already held; otherwise it loads the image through
// AddImage.
const UIImageInfo* CWindowManagerUI::GetImageEx(LPCWSTR name, LPCWSTR type, DWORD mask) {
  const UIImageInfo* image = GetImage(name);
  if (image) return image;
  return AddImage(name, type, mask);
}

// An empty or null name is rejected. When a type is given, the name must start with a digit. Null
// is also returned for a name already held, so callers wanting the existing image use GetImageEx.
const UIImageInfo* CWindowManagerUI::AddImage(LPCWSTR name, LPCWSTR type, DWORD mask) {
  if (!name || !name[0]) return nullptr;
  if (type && (name[0] < L'0' || name[0] > L'9')) return nullptr;
  // A name already held keeps its image: nothing is decoded only to be thrown away.
  if (m_images.Find(name, false)) return nullptr;
  UIImageInfo* image = CSkinRenderer::LoadImage(name, type, mask);
  if (!image) return nullptr;
  // The type and mask are stored on the image beside the pixels they were loaded with.
  image->sResType = type;
  image->dwMask = mask;
  // If insertion fails, the freshly loaded image is freed, so the map owns every image it returns.
  if (!m_images.Insert(name, image)) {
    CSkinRenderer::FreeImage(image);
    return nullptr;
  }
  return image;
}

// ---- Default attribute lists: the first definition stays ----

void CWindowManagerUI::AddDefaultAttributeList(LPCWSTR className, LPCWSTR attributes) {
  // A null or empty class name is ignored. A class already listed here keeps its first list, and
  // null attributes are stored as an empty string.
  if (!className || !className[0]) return;
  if (m_defaultAttributes.Find(className)) return;
  CUIString* copy = new CUIString(attributes ? attributes : L"");
  if (!m_defaultAttributes.Insert(className, copy)) delete copy;
}

// Walks this manager and then its parents, up to 64 managers, so the nearest definition wins.
// Returns null when no manager in the chain lists the class.
LPCWSTR CWindowManagerUI::GetDefaultAttributeList(LPCWSTR className) const {
  int guard = 0;
  for (const CWindowManagerUI* m = this; m && guard++ < 64; m = m->m_parentResource) {
    CUIString* list = static_cast<CUIString*>(m->m_defaultAttributes.Find(className));
    if (list) return list->GetData();
  }
  return nullptr;
}

}  // namespace SkinUI
