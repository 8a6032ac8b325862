/*
 * Implements the ITextServices object a host drives. It reads the host's properties and default
 * formats, keeps the text and its formats, and lays them out through RichTextLayout for hit
 * testing, caret placement, scrolling and sizing. A layout is built on demand at the current wrap
 * width and dropped by Dirty or Edited. Dropped layouts stay as spares, one per width, so a later
 * build can reuse one that is told what changed since. Retired layouts wait for a timer before
 * they are freed.
 */
#include "platform/src/controls/TextServices.h"

#include <algorithm>
#include <cstring>

#include "platform/src/controls/TextDropTarget.h"
#include "platform/src/display/DisplayArea.h"
#include "platform/src/gdi/GdiArea.h"
#include "platform/src/user/UserArea.h"

namespace jf {

// Caches the host's property bits and settings once. OnTxPropertyBitsChange reads them again when
// the host reports a change.
TextServices::TextServices(ITextHost* host) : host_(host) {
  host_->TxGetPropertyBits(0xFFFFFFFF, &bits_);
  host_->TxGetScrollBars(&scrollBars_);
  host_->TxGetMaxLength(&maxLength_);
  host_->TxGetBackStyle(&backStyle_);
  host_->TxGetPasswordChar(&passwordChar_);
  ReadFormat();
}

TextServices::~TextServices() {
  if (dropTarget_) {
    dropTarget_->Detach();
    dropTarget_->Release();
  }
}

// Only IUnknown and ITextServices are answered. Each success adds a reference that the caller must
// release.
HRESULT TextServices::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_ITextServices) {
    *ppv = static_cast<ITextServices*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

TextServices::Hold::Hold(TextServices* services) : services_(services), host_(services->host_) {
  services_->AddRef();
  host_->AddRef();
}

// The host first: its last reference going lets go of these services too.
TextServices::Hold::~Hold() {
  host_->Release();
  services_->Release();
}

ULONG TextServices::AddRef() { return ++refs_; }

// The count is returned from the local because no member may be read after delete.
ULONG TextServices::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

// Builds the display font and the default formats from the host's format. The font starts at 12
// pixels, matching the 180-twip default; a host size of 240 twips gives -MulDiv(240, 96, 1440) =
// -16 pixels.
void TextServices::ReadFormat() {
  const CHARFORMATW* cf = nullptr;
  LOGFONTW lf = {};
  lf.lfHeight = -12;
  lf.lfWeight = FW_NORMAL;
  wcscpy(lf.lfFaceName, L"Tahoma");
  CHARFORMAT2W def = formats_.DefaultChar();
  if (SUCCEEDED(host_->TxGetCharFormat(&cf)) && cf) {
    // Twips to pixels at the layer's 96 dots per inch.
    if ((cf->dwMask & CFM_SIZE) && cf->yHeight > 0) lf.lfHeight = -MulDiv(cf->yHeight, 96, 1440);
    if (cf->dwMask & CFM_BOLD) lf.lfWeight = (cf->dwEffects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
    if (cf->dwMask & CFM_ITALIC) lf.lfItalic = (cf->dwEffects & CFE_ITALIC) ? 1 : 0;
    if (cf->dwMask & CFM_UNDERLINE) lf.lfUnderline = (cf->dwEffects & CFE_UNDERLINE) ? 1 : 0;
    if (cf->dwMask & CFM_CHARSET) lf.lfCharSet = cf->bCharSet;
    if ((cf->dwMask & CFM_FACE) && cf->szFaceName[0]) {
      wcsncpy(lf.lfFaceName, cf->szFaceName, LF_FACESIZE - 1);
      lf.lfFaceName[LF_FACESIZE - 1] = 0;
    }
    // The host's format, as far as it goes, over the services' own defaults.
    CHARFORMAT2W given{};
    // A CHARFORMATW is copied into the larger struct with its CHARFORMAT2 fields left zero, and
    // `two` keeps Merge from reading their bits. Colour and size are always named, so a host that
    // omits them resets the default to automatic colour and 180 twips instead of keeping an
    // earlier value.
    const bool two = cf->cbSize == sizeof(CHARFORMAT2W);
    std::memcpy(&given, cf, two ? sizeof(CHARFORMAT2W) : sizeof(CHARFORMATW));
    if (!(cf->dwMask & CFM_COLOR)) given.dwEffects |= CFE_AUTOCOLOR;
    given.dwMask |= CFM_COLOR;
    if (!(given.dwMask & CFM_SIZE)) given.yHeight = 180;
    given.dwMask |= CFM_SIZE;
    TextFormats::Merge(def, given, two);
  }
  formats_.SetDefaultChar(def);
  font_ = std::make_unique<FontObject>(lf);
  const PARAFORMAT* pf = nullptr;
  if (SUCCEEDED(host_->TxGetParaFormat(&pf)) && pf) {
    PARAFORMAT2 para = formats_.DefaultPara();
    PARAFORMAT2 given{};
    std::memcpy(&given, pf, pf->cbSize == sizeof(PARAFORMAT2) ? sizeof(PARAFORMAT2) : sizeof(PARAFORMAT));
    // A plain PARAFORMAT has no spacing fields, so their bits are cleared before Merge reads the
    // zeroed remainder.
    if (pf->cbSize != sizeof(PARAFORMAT2)) given.dwMask &= ~DWORD(PFM_SPACEBEFORE | PFM_SPACEAFTER | PFM_LINESPACING);
    TextFormats::Merge(para, given);
    formats_.SetDefaultPara(para);
  }
  Dirty();
  spares_.clear();  // laid out in the font before
}

RECT TextServices::Client() const {
  RECT rc = client_;
  // Uses the host's client rect, or the one remembered at activation when the host's call fails,
  // then shrinks it by the view inset. A rect 0..200 wide with a left inset of 4 becomes 4..200.
  if (host_->TxGetClientRect(&rc) != S_OK) rc = client_;
  RECT inset = {0, 0, 0, 0};
  if (host_->TxGetViewInset(&inset) == S_OK) {
    rc.left += inset.left;
    rc.top += inset.top;
    rc.right -= inset.right;
    rc.bottom -= inset.bottom;
  }
  return rc;
}

// ---- Layout ----

void TextServices::Dirty() {
  Unlayout();
  // Spares stay but are marked unknown, so LayoutAt will not build on them and only hands them to
  // a fresh layout.
  for (SpareLayout& spare : spares_) spare.known = false;
  linksKnown_ = false;
}

void TextServices::Unlayout() {
  Spare(std::move(layout_));
  // -2 matches no width LayoutAt is asked for (those are -1 or 0 and up), so the next call builds
  // again.
  layoutWidth_ = -2;
}

// Each kept layout's change grows to hold the edit too.
void TextServices::Edited(LONG from, LONG oldTo, LONG newTo) {
  RichTextLayout::Edit edit{from, oldTo, newTo};
  // When EditLinks returns false, links are detected again at the next layout and no spare can be
  // built on.
  if (linksKnown_ && !EditLinks(edit)) linksKnown_ = false;
  Unlayout();
  for (SpareLayout& spare : spares_) {
    spare.known = spare.known && linksKnown_;
    RichTextLayout::Edit& was = spare.edit;
    if (!spare.edited) {
      was = edit;
    } else {
      // Combines the two edits in the spare's coordinates: oldTo counts in the spare's text, newTo
      // in the current text. Example: {2,5,8} then {10,12,11} gives end 12, grown 3 and {2,9,11},
      // meaning places [2,9) of the spare became [2,11).
      const LONG end = std::max(was.newTo, edit.oldTo), grown = was.newTo - was.oldTo;
      was = RichTextLayout::Edit{std::min(was.from, edit.from), end - grown, end + edit.newTo - edit.oldTo};
    }
    spare.edited = true;
  }
}

void TextServices::Spare(std::unique_ptr<RichTextLayout> layout) {
  if (!layout) return;
  // Spares of the new layout's width go, so each width keeps one spare. With two already kept, the
  // oldest goes too, so at most two remain, and the new one starts known and unedited.
  for (auto spare = spares_.begin(); spare != spares_.end();) {
    if (spare->layout->WrapWidth() != layout->WrapWidth()) {
      ++spare;
      continue;
    }
    SetAside(std::move(spare->layout));
    spare = spares_.erase(spare);
  }
  if (spares_.size() >= 2) {
    SetAside(std::move(spares_.front().layout));
    spares_.erase(spares_.begin());
  }
  spares_.push_back(SpareLayout{std::move(layout), {}, true, false});
}

void TextServices::SetAside(std::unique_ptr<RichTextLayout> layout) {
  if (!layout) return;
  setAside_.push_back(std::move(layout));
  // (where the host has no timers, freed at once)
  if (!layoutTimer_ && !(layoutTimer_ = host_->TxSetTimer(kLayoutTimer, 1))) setAside_.clear();
}

RichTextLayout& TextServices::Layout() { return LayoutAt(ClientWrap()); }

int TextServices::ClientWrap() const {
  const RECT rc = Client();
  // A control not yet placed has no width to wrap at: its text is laid out once it has one.
  return Has(TXTBIT_WORDWRAP) && Has(TXTBIT_MULTILINE) ? std::max<int>(0, rc.right - rc.left) : -1;
}

// At `width` pixels, -1 for unwrapped lines; 0 lays out no text. Made from the last layout at
// that width: told what changed since, it takes over that one's text.
RichTextLayout& TextServices::LayoutAt(int width) {
  // The current layout serves while the width holds. Otherwise it joins the spares first, so the
  // search below can take it back when widths match.
  if (layout_ && layoutWidth_ == width) return *layout_;
  if (!linksKnown_) {
    links_ = DetectLinks();
    linksKnown_ = true;
  }
  const RECT rc = Client();
  RichTextLayout::Options options;
  options.wrapWidth = width;
  options.alignWidth = rc.right - rc.left;
  options.text = host_->TxGetSysColor(COLOR_WINDOWTEXT);
  options.links = links_;
  Spare(std::move(layout_));
  auto spare = std::find_if(spares_.begin(), spares_.end(), [&](const auto& s) { return s.layout->WrapWidth() == width; });
  SpareLayout previous;
  if (spare != spares_.end()) {
    previous = std::move(*spare);
    spares_.erase(spare);
  }
  const RichTextLayout::Edit edit = previous.edited ? previous.edit : RichTextLayout::Edit{};
  // A spare is built on only if it is known, text is shown and not masked, and its length plus the
  // edit's growth equals today's. A spare of 10 with edit {2,5,8} fits a text of 13.
  if (previous.layout && previous.known && width != 0 && !Has(TXTBIT_USEPASSWORD) &&
      previous.layout->Length() == Length() - (edit.newTo - edit.oldTo)) {
    layout_ = std::make_unique<RichTextLayout>(*previous.layout, edit, text_, formats_, std::move(options));
  } else {
    std::wstring shown = width == 0 ? std::wstring() : text_;
    RichTextLayout::Touched(shown.size());
    if (Has(TXTBIT_USEPASSWORD)) {
      // In a multi-line control '\r' stays so paragraphs still break. Every other character, or
      // every character on a single line, shows the password character, or '*' when the host gives
      // none.
      for (wchar_t& c : shown)
        if (c != L'\r' || !Has(TXTBIT_MULTILINE)) c = passwordChar_ ? passwordChar_ : L'*';
    }
    // A control with no width shows nothing: its formats are those of its start.
    layout_ = std::make_unique<RichTextLayout>(std::move(shown), width == 0 ? formats_.Head() : formats_, font_.get(),
                                               std::move(options), previous.layout.get());
  }
  layoutWidth_ = width;
  SetAside(std::move(previous.layout));
  return *layout_;
}

int TextServices::ContentHeight() { return Layout().Height(); }
int TextServices::ContentWidth() { return Layout().Width(); }

POINT TextServices::PosOf(LONG cp) {
  const RECT at = Layout().CaretAt(std::clamp<LONG>(cp, 0, Length()));
  const RECT rc = Client();
  // Converts layout coordinates to client coordinates by adding the client origin and subtracting
  // the scroll offsets. CpAt does the reverse.
  return POINT{rc.left + at.left - scrollX_, rc.top + at.top - scrollY_};
}

int TextServices::CaretHeight(LONG cp) {
  const RECT at = Layout().CaretAt(std::clamp<LONG>(cp, 0, Length()));
  return std::max<int>(1, at.bottom - at.top);
}

LONG TextServices::CpAt(int x, int y) {
  const RECT rc = Client();
  return std::clamp<LONG>(Layout().CpAt(x - rc.left + scrollX_, y - rc.top + scrollY_), 0, Length());
}

LONG TextServices::CharUnder(int x, int y) {
  const RECT rc = Client();
  return Layout().CharAt(x - rc.left + scrollX_, y - rc.top + scrollY_);
}

int TextServices::LineOf(LONG cp) { return Layout().LineOf(std::clamp<LONG>(cp, 0, Length())); }

int TextServices::LineCount() { return Layout().LineCount(); }

LONG TextServices::LineStart(int line) { return Layout().LineStart(line); }

// (whether a line is there, or one after it, is asked of what is laid out: a paragraph left
// open is laid out only as far as the line)
LONG TextServices::LineEnd(int line) {
  if (!Layout().HasLine(line)) return Length();
  LONG end = Layout().LineEnd(line);
  // A wrapped line's trailing blank belongs before the next line's start.
  if (end > LineStart(line) && end <= Length() && end < Length() && Layout().HasLine(line + 1) &&
      text_[size_t(end - 1)] == L' ')
    --end;
  return end;
}

// ---- ITextServices ----

HRESULT TextServices::TxGetHScroll(LONG* plMin, LONG* plMax, LONG* plPos, LONG* plPage, BOOL* pfEnabled) {
  const RECT rc = Client();
  if (plMin) *plMin = 0;
  // Only unwrapped text scrolls across. With a wrap width, the range is the client width and the
  // bar is off.
  if (plMax) *plMax = layoutWidth_ < 0 ? ContentWidth() : rc.right - rc.left;
  if (plPos) *plPos = scrollX_;
  if (plPage) *plPage = rc.right - rc.left;
  if (pfEnabled) *pfEnabled = layoutWidth_ < 0 && ContentWidth() > rc.right - rc.left;
  return S_OK;
}

HRESULT TextServices::TxGetVScroll(LONG* plMin, LONG* plMax, LONG* plPos, LONG* plPage, BOOL* pfEnabled) {
  const RECT rc = Client();
  if (plMin) *plMin = 0;
  if (plMax) *plMax = ContentHeight();
  if (plPos) *plPos = scrollY_;
  if (plPage) *plPage = rc.bottom - rc.top;
  if (pfEnabled) *pfEnabled = ContentHeight() > rc.bottom - rc.top;
  return S_OK;
}

HRESULT TextServices::OnTxSetCursor(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC, LPCRECT lprcClient, INT x, INT y) {
  const RECT rc = lprcClient ? *lprcClient : Client();
  const POINT pt = {x, y};
  // Inside the client, nothing more is done when NotifyLink returns true. Otherwise the hand shows
  // over a link, the I-beam elsewhere inside, and the arrow outside.
  if (PtInRect(&rc, pt) && NotifyLink(WM_SETCURSOR, 0, MAKELPARAM(x, y))) return S_OK;
  const LONG under = PtInRect(&rc, pt) ? CharUnder(x, y) : -1;
  CHARRANGE link;
  if (under >= 0 && LinkAt(under, &link)) {
    host_->TxSetCursor(LoadCursorW(nullptr, IDC_HAND), FALSE);
    return S_OK;
  }
  host_->TxSetCursor(LoadCursorW(nullptr, PtInRect(&rc, pt) ? IDC_IBEAM : IDC_ARROW), PtInRect(&rc, pt));
  return S_OK;
}

HRESULT TextServices::TxQueryHitPoint(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC, LPCRECT lprcClient, INT x, INT y,
                                      DWORD* pHitResult) {
  if (!pHitResult) return E_INVALIDARG;
  const RECT rc = lprcClient ? *lprcClient : Client();
  *pHitResult = PtInRect(&rc, POINT{x, y}) ? TXTHITRESULT_HIT : TXTHITRESULT_NOHIT;
  return S_OK;
}

HRESULT TextServices::OnTxInPlaceActivate(LPCRECT prcClient) {
  active_ = true;
  // An empty rect keeps the earlier one, which Client falls back on.
  if (prcClient && !IsRectEmpty(prcClient)) client_ = *prcClient;
  Dirty();
  Invalidate();
  return S_OK;
}

HRESULT TextServices::OnTxInPlaceDeactivate() {
  active_ = false;
  // Capture taken for a drag is given back if the control deactivates during the drag.
  if (dragging_) host_->TxSetCapture(FALSE);
  dragging_ = false;
  return S_OK;
}

HRESULT TextServices::OnTxUIActivate() { return S_OK; }
HRESULT TextServices::OnTxUIDeactivate() { return S_OK; }

HRESULT TextServices::TxGetText(BSTR* pbstrText) {
  if (!pbstrText) return E_INVALIDARG;
  *pbstrText = SysAllocStringLen(text_.c_str(), UINT(text_.size()));
  return *pbstrText ? S_OK : E_OUTOFMEMORY;
}

HRESULT TextServices::TxSetText(LPCWSTR pszText) {
  LRESULT ignored = 0;
  // Setting text goes through WM_SETTEXT so it takes one path. A null pointer sets empty text.
  return TxSendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(pszText ? pszText : L""), &ignored);
}

HRESULT TextServices::TxGetCurTargetX(LONG* px) {
  if (!px) return E_INVALIDARG;
  *px = PosOf(caret_).x;
  return S_OK;
}

HRESULT TextServices::TxGetBaseLinePos(LONG* pBaseLinePos) {
  if (!pBaseLinePos) return E_INVALIDARG;
  *pBaseLinePos = Layout().Baseline();
  return S_OK;
}

HRESULT TextServices::TxGetNaturalSize(DWORD, HDC, HDC, DVTARGETDEVICE*, DWORD /*dwMode*/, const SIZEL*, LONG* pwidth,
                                       LONG* pheight) {
  if (!pwidth || !pheight) return E_INVALIDARG;
  const bool wrap = Has(TXTBIT_WORDWRAP) && Has(TXTBIT_MULTILINE);
  // No width to wrap at yet (a control not placed): no text is laid out, as for the client.
  const int width = wrap ? std::max<LONG>(0, *pwidth) : -1;
  RichTextLayout& layout = LayoutAt(width);
  *pwidth = wrap ? std::min<LONG>(*pwidth, layout.Width()) : layout.Width();
  *pheight = layout.Height();
  if (width != ClientWrap()) Unlayout();  // the next use lays out at the client width again
  return S_OK;
}

HRESULT TextServices::OnTxPropertyBitsChange(DWORD dwMask, DWORD dwBits) {
  bits_ = (bits_ & ~dwMask) | (dwBits & dwMask);
  if (dwMask & (TXTBIT_CHARFORMATCHANGE | TXTBIT_PARAFORMATCHANGE)) ReadFormat();
  if (dwMask & TXTBIT_MAXLENGTHCHANGE) host_->TxGetMaxLength(&maxLength_);
  if (dwMask & TXTBIT_BACKSTYLECHANGE) host_->TxGetBackStyle(&backStyle_);
  if (dwMask & TXTBIT_SCROLLBARCHANGE) host_->TxGetScrollBars(&scrollBars_);
  if (dwMask & TXTBIT_USEPASSWORD) host_->TxGetPasswordChar(&passwordChar_);
  const RECT client = Client();
  // laidOut_ holds the rect seen at the last call. Any other bit, or a moved rect, lays the text
  // out again.
  const bool moved = !EqualRect(&client, &laidOut_);
  laidOut_ = client;
  const DWORD relayout = TXTBIT_CHARFORMATCHANGE | TXTBIT_PARAFORMATCHANGE | TXTBIT_WORDWRAP | TXTBIT_USEPASSWORD |
                         TXTBIT_MULTILINE;
  if (!moved && (dwMask & ~DWORD(TXTBIT_VIEWINSETCHANGE | TXTBIT_CLIENTRECTCHANGE | TXTBIT_EXTENTCHANGE)) == 0) {
    return S_OK;  // the same rectangle again: nothing to lay out
  }
  Dirty();
  // Scroll bars and caret are placed again only while active, and only when the rect moved or a
  // bit that changes layout arrived.
  if (active_ && (moved || (dwMask & relayout))) {
    UpdateScrollBars();
    PlaceCaret();
  }
  Invalidate();
  return S_OK;
}

HRESULT TextServices::TxGetCachedSize(DWORD* pdwWidth, DWORD* pdwHeight) {
  if (!pdwWidth || !pdwHeight) return E_INVALIDARG;
  *pdwWidth = DWORD(ContentWidth());
  *pdwHeight = DWORD(ContentHeight());
  return S_OK;
}

}  // namespace jf

HRESULT CreateTextServices(IUnknown* punkOuter, ITextHost* pITextHost, IUnknown** ppUnk) {
  // ppUnk is cleared first, so every failure after this line leaves it null. Aggregation is
  // refused.
  if (!ppUnk) return E_INVALIDARG;
  *ppUnk = nullptr;
  if (punkOuter) return CLASS_E_NOAGGREGATION;
  if (!pITextHost) return E_INVALIDARG;
  *ppUnk = new jf::TextServices(pITextHost);
  return S_OK;
}
