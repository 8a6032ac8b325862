// The system "Edit" class, single-line: text (a text set with line breaks is kept whole, its
// breaks shown as symbols), selection by mouse and keys, caret, limit, password, number and
// read-only styles, the clipboard, notifications through WM_COMMAND and colours through
// WM_CTLCOLOREDIT. The line is laid out once for all its caret positions.
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/src/controls/ControlDefault.h"
#include "platform/src/controls/EditLine.h"
#include "platform/src/controls/FontDc.h"
#include "platform/src/controls/WindowExtraState.h"
#include "platform/src/display/DisplayArea.h"
#include "platform/src/user/UserArea.h"

namespace jf {

namespace {

// The message number EditProc answers with the current limit; kGetPasswordChar below is answered
// with the password character.
constexpr UINT kGetLimitText = 0x00D5;
constexpr UINT kGetPasswordChar = 0x00D2;
// A new control's limit; EM_LIMITTEXT replaces it, with 0 meaning kSingleLineMax.
constexpr UINT kDefaultLimit = 30000;
constexpr UINT kSingleLineMax = 0x7FFFFFFE;
// Pixels kept clear on each side of the text, and what EC_USEFONTINFO gives back in EM_SETMARGINS.
constexpr int kMargin = 2;
// Given to a control created with ES_PASSWORD; EM_SETPASSWORDCHAR can change it later.
constexpr wchar_t kDefaultPasswordChar = 0x25CF;
// With EM_GETSEL, the range of message numbers handed to ControlDefault for the messages the
// switch does not take.
constexpr UINT kEditMessagesEnd = 0x00E0;

// One state per window, attached at WM_NCCREATE and detached at WM_NCDESTROY; anchor and caret are
// indexes into text, and the selection is the range between them, whichever way round.
struct EditState {
  std::wstring text;
  size_t anchor = 0;  // the fixed end of the selection
  size_t caret = 0;   // the moving end
  size_t limit = kDefaultLimit;
  // 0 means the text is shown as it is; otherwise it is drawn only while the window also has
  // ES_PASSWORD.
  wchar_t password = 0;
  // Null draws with DEFAULT_GUI_FONT.
  HFONT font = nullptr;
  bool focused = false;
  // Set from a left-button press until the button is released, the focus is lost or the capture
  // changes.
  bool dragging = false;
  size_t scroll = 0;  // first character shown
  int leftMargin = kMargin;
  int rightMargin = kMargin;
  bool modified = false;  // changed by the user since the text was last set
  // Reused as long as the shown text and the font stay the same; WM_SETFONT makes it forget.
  EditLine line;  // the shown text's caret positions
};

// The text copied last, for a program without a display to hold the clipboard.
std::mutex g_clipboardLock;
// Allocated on first use and never deleted; each read or write of it takes g_clipboardLock.
std::wstring& Clipboard() {
  static auto* text = new std::wstring;
  return *text;
}

DWORD Style(HWND hwnd) { return DWORD(GetWindowLongPtrW(hwnd, GWL_STYLE)); }

// With anchor 5 and caret 2 the selection is 2..5, the same as with anchor 2 and caret 5.
size_t SelMin(const EditState& s) { return std::min(s.anchor, s.caret); }
size_t SelMax(const EditState& s) { return std::max(s.anchor, s.caret); }

// The parent gets WM_COMMAND with the control's ID in the low word, the code in the high word and
// the control's window in lParam; with no parent nothing is sent.
void Notify(HWND hwnd, WORD code) {
  HWND parent = GetParent(hwnd);
  if (parent == nullptr) return;
  WORD id = WORD(GetWindowLongPtrW(hwnd, GWLP_ID));
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(hwnd));
}

// The text as drawn: one line, so a line break it holds shows as the symbol of its character.
std::wstring Shown(HWND hwnd, const EditState& s) {
  // The password text has one symbol per character, and each break is swapped for one character,
  // so every index of the shown text is the same index of the real text.
  if (s.password != 0 && (Style(hwnd) & ES_PASSWORD) != 0) return std::wstring(s.text.size(), s.password);
  std::wstring shown = s.text;
  for (wchar_t& c : shown) {
    if (c == L'\r') c = 0x240D;
    else if (c == L'\n') c = 0x240A;
    else if (c == 0x2028 || c == 0x2029) c = 0x2424;
  }
  return shown;
}

// The x of every caret position from the line's start, laid out once for each text and font.
const std::vector<int>& Carets(HWND hwnd, EditState& s) { return s.line.Carets(s.font, Shown(hwnd, s)); }

// The first shown character, within the text.
size_t First(const EditState& s, const std::vector<int>& xs) { return std::min(s.scroll, xs.size() - 1); }

// The character boundary nearest to client x.
size_t IndexAt(HWND hwnd, EditState& s, int x) {
  // origin turns a line x into a client x: position i is drawn at leftMargin + xs[i] - xs[from].
  const std::vector<int>& xs = Carets(hwnd, s);
  const size_t from = First(s, xs);
  const int origin = s.leftMargin - xs[from];
  size_t best = from;
  // The first position right of x is found, then the nearer of it and the one before wins; with xs
  // {0, 8, 16}, from 0, margin 2 and x 13, position 2 is at 18 and position 1 at 10, 3 beats 5, so
  // 1 comes back.
  for (size_t i = from; i < xs.size(); ++i) {
    const int here = origin + xs[i];
    if (here > x) {
      const int before = origin + xs[i > from ? i - 1 : from];
      return (x - before < here - x && i > 0) ? i - 1 : i;
    }
    best = i;
  }
  // x at or right of every position gives the last position.
  return best;
}

// Keeps the caret visible by moving the first shown character.
void ScrollToCaret(HWND hwnd, EditState& s) {
  RECT client{};
  GetClientRect(hwnd, &client);
  // room is at least 1, so a control narrower than its margins still scrolls.
  int room = std::max<int>(1, client.right - s.leftMargin - s.rightMargin);
  const std::vector<int>& xs = Carets(hwnd, s);
  const size_t caret = std::min(s.caret, xs.size() - 1);
  // A caret left of the first shown character becomes the first shown; a caret too far right pulls
  // the scroll along until it fits: with room 100, characters 10 wide and the caret at x 250,
  // scrolling stops at index 15 (x 150).
  if (caret < s.scroll) s.scroll = caret;
  while (s.scroll < caret && xs[caret] - xs[s.scroll] > room) ++s.scroll;
}

// The thread's system caret follows the insertion point while the control has the focus.
void PlaceCaret(HWND hwnd, EditState& s) {
  if (!s.focused) return;
  RECT client{};
  GetClientRect(hwnd, &client);
  const std::vector<int>& xs = Carets(hwnd, s);
  const size_t from = First(s, xs);
  const int height = FontDc(s.font).LineHeight();
  // The caret index is kept between the first shown character and the last position, so a caret
  // left of the scroll is drawn at the left margin.
  const int x = s.leftMargin + xs[std::max(from, std::min(s.caret, xs.size() - 1))] - xs[from];
  // Centred vertically like the text, and at 0 when the line is taller than the control.
  SetCaretPos(x, std::max<int>(0, (client.bottom - height) / 2));
}

// A caret of the font's height, shown at the insertion point.
void TakeCaret(HWND hwnd, EditState& s) {
  FontDc m(s.font);
  // One pixel wide and as tall as the font's line, so TakeCaret runs again when the font changes.
  CreateCaret(hwnd, nullptr, 1, m.LineHeight());
  PlaceCaret(hwnd, s);
  ShowCaret(hwnd);
}

void Changed(HWND hwnd, EditState& s, bool textChanged) {
  // Only a change of the text marks it modified; moving the caret or selection does not.
  if (textChanged) s.modified = true;
  // ScrollToCaret goes first because PlaceCaret places the caret from the new scroll.
  ScrollToCaret(hwnd, s);
  PlaceCaret(hwnd, s);
  InvalidateRect(hwnd, nullptr, TRUE);
  // EN_UPDATE is always sent before EN_CHANGE.
  if (textChanged) {
    Notify(hwnd, EN_UPDATE);
    Notify(hwnd, EN_CHANGE);
  }
}

// The text in the style's case; what the user adds (`typed`) ends at its first line break.
std::wstring Filter(HWND hwnd, const std::wstring& in, bool typed = true) {
  // With both ES_UPPERCASE and ES_LOWERCASE the lower case wins, since it is applied last.
  DWORD style = Style(hwnd);
  std::wstring out;
  for (wchar_t c : in) {
    // Typed or pasted "ab\r\ncd" becomes "ab"; set text (typed false) keeps its breaks.
    if (typed && (c == L'\r' || c == L'\n')) break;
    if ((style & ES_UPPERCASE) != 0) c = wchar_t(towupper(c));
    if ((style & ES_LOWERCASE) != 0) c = wchar_t(towlower(c));
    out.push_back(c);
  }
  return out;
}

// Replaces the selection; false (and EN_MAXTEXT) when nothing of it fits the limit.
bool ReplaceSelection(HWND hwnd, EditState& s, const std::wstring& raw) {
  // The filter always stops at the first break here, so a paste keeps only its first line.
  std::wstring insert = Filter(hwnd, raw);
  size_t a = SelMin(s), b = SelMax(s);
  // room is what the limit leaves once the selection is gone: limit 10, text 8, selection 2 leaves
  // 6 kept characters and room 4, so "abcdef" goes in as "abcd" with EN_MAXTEXT; at or over the
  // limit room is 0.
  size_t room = s.limit > s.text.size() - (b - a) ? s.limit - (s.text.size() - (b - a)) : 0;
  bool cut = insert.size() > room;
  if (cut) insert.resize(room);
  // An empty insert over an empty selection changes nothing; an empty insert over a selection
  // still deletes it.
  if (insert.empty() && a == b) {
    if (cut) Notify(hwnd, EN_MAXTEXT);
    return false;
  }
  s.text.replace(a, b - a, insert);
  // The selection collapses to just after the inserted text.
  s.anchor = s.caret = a + insert.size();
  if (cut) Notify(hwnd, EN_MAXTEXT);
  return true;
}

bool IsWordChar(wchar_t c) { return iswalnum(c) || c == L'_' || c > 0x2E80; }

// Skips separators leftwards, then the word, landing at a word's start: in "foo  bar" from 5 it
// lands at 0.
size_t WordLeft(const std::wstring& t, size_t i) {
  while (i > 0 && !IsWordChar(t[i - 1])) --i;
  while (i > 0 && IsWordChar(t[i - 1])) --i;
  return i;
}

// Skips the rest of the word, then the separators after it: in "foo  bar" from 1 it lands at 5.
size_t WordRight(const std::wstring& t, size_t i) {
  while (i < t.size() && IsWordChar(t[i])) ++i;
  while (i < t.size() && !IsWordChar(t[i])) ++i;
  return i;
}

bool Editable(HWND hwnd) { return (Style(hwnd) & ES_READONLY) == 0; }

bool Copy(HWND hwnd, const EditState& s) {
  // A password-style control or an empty selection copies nothing and returns false, which also
  // keeps Cut from deleting.
  if ((Style(hwnd) & ES_PASSWORD) != 0 || SelMin(s) == SelMax(s)) return false;
  std::wstring text = s.text.substr(SelMin(s), SelMax(s) - SelMin(s));
  // The copy goes both to the X11 clipboard and to the in-process copy, the fallback Paste reads.
  X11SetClipboard(text);
  std::lock_guard<std::mutex> guard(g_clipboardLock);
  Clipboard() = text;
  return true;
}

void Paste(HWND hwnd, EditState& s) {
  if (!Editable(hwnd)) return;
  std::wstring text;
  // The in-process copy is used only when the X11 clipboard gives nothing.
  if (!X11GetClipboard(&text)) {
    std::lock_guard<std::mutex> guard(g_clipboardLock);
    text = Clipboard();
  }
  // In ES_NUMBER controls one non-digit rejects the whole paste; an empty paste passes.
  if ((Style(hwnd) & ES_NUMBER) != 0 && text.find_first_not_of(L"0123456789") != std::wstring::npos) return;
  if (ReplaceSelection(hwnd, s, text)) Changed(hwnd, s, true);
}

void DeleteSelection(HWND hwnd, EditState& s) {
  if (SelMin(s) == SelMax(s) || !Editable(hwnd)) return;
  ReplaceSelection(hwnd, s, L"");
  Changed(hwnd, s, true);
}

void OnChar(HWND hwnd, EditState& s, wchar_t c) {
  switch (c) {
    // Ctrl+A works in a read-only control too, since it only selects.
    case 1:  // Ctrl+A
      s.anchor = 0;
      s.caret = s.text.size();
      Changed(hwnd, s, false);
      return;
    case 3:  // Ctrl+C
      Copy(hwnd, s);
      return;
    case 22:  // Ctrl+V
      Paste(hwnd, s);
      return;
    case 24:  // Ctrl+X
      if (Editable(hwnd) && Copy(hwnd, s)) DeleteSelection(hwnd, s);
      return;
    case 8:  // Backspace
      if (!Editable(hwnd)) return;
      if (SelMin(s) == SelMax(s)) {
        if (s.caret == 0) return;
        // With no selection the character before the caret is selected so that DeleteSelection
        // removes it.
        s.anchor = s.caret - 1;
      }
      DeleteSelection(hwnd, s);
      return;
    default:
      break;
  }
  // Other control characters and DEL are dropped, as is every character while read-only.
  if (c < 0x20 || c == 0x7F || !Editable(hwnd)) return;
  if ((Style(hwnd) & ES_NUMBER) != 0 && (c < L'0' || c > L'9')) return;
  if (ReplaceSelection(hwnd, s, std::wstring(1, c))) Changed(hwnd, s, true);
}

void OnKeyDown(HWND hwnd, EditState& s, UINT vk) {
  // GetKeyState is negative while the key is down.
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  size_t to = s.caret;
  switch (vk) {
    case VK_LEFT:
      // Left or Right without Shift over a selection collapses it to its left or right end without
      // moving further.
      if (!shift && SelMin(s) != SelMax(s)) to = SelMin(s);
      else to = ctrl ? WordLeft(s.text, s.caret) : (s.caret > 0 ? s.caret - 1 : 0);
      break;
    case VK_RIGHT:
      if (!shift && SelMin(s) != SelMax(s)) to = SelMax(s);
      else to = ctrl ? WordRight(s.text, s.caret) : std::min(s.text.size(), s.caret + 1);
      break;
    case VK_HOME:
      to = 0;
      break;
    case VK_END:
      to = s.text.size();
      break;
    case VK_DELETE:
      // Shift+Delete cuts.
      if (shift) {
        if (Editable(hwnd) && Copy(hwnd, s)) DeleteSelection(hwnd, s);
        return;
      }
      if (!Editable(hwnd)) return;
      if (SelMin(s) == SelMax(s)) {
        // At the end of the text Delete removes nothing; otherwise the character after the caret
        // is selected and deleted.
        if (s.caret >= s.text.size()) return;
        s.anchor = s.caret + 1;
      }
      DeleteSelection(hwnd, s);
      return;
    case VK_INSERT:
      // Ctrl+Insert copies and Shift+Insert pastes.
      if (ctrl) Copy(hwnd, s);
      if (shift) Paste(hwnd, s);
      return;
    default:
      // Any other key returns without touching the caret or the selection.
      return;
  }
  s.caret = to;
  // With Shift the anchor stays, so the selection grows or shrinks from it.
  if (!shift) s.anchor = to;
  Changed(hwnd, s, false);
}

void Paint(HWND hwnd, EditState& s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc == nullptr) return;
  RECT client{};
  GetClientRect(hwnd, &client);
  DWORD style = Style(hwnd);
  // plain is false for read-only or disabled controls, which get the button-face colours and
  // WM_CTLCOLORSTATIC.
  bool plain = (style & (ES_READONLY | WS_DISABLED)) == 0;
  // The default colours are set before the parent is asked, so any colours the parent sets in its
  // reply take their place.
  SetTextColor(dc, GetSysColor((style & WS_DISABLED) != 0 ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(plain ? COLOR_WINDOW : COLOR_BTNFACE));
  // The parent chooses the colours (and the brush) as for any edit control.
  HBRUSH brush = nullptr;
  HWND parent = GetParent(hwnd);
  if (parent != nullptr) {
    UINT ask = plain ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC;
    brush = reinterpret_cast<HBRUSH>(SendMessageW(parent, ask, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
  }
  FillRect(dc, &client, brush != nullptr ? brush : GetSysColorBrush(plain ? COLOR_WINDOW : COLOR_BTNFACE));
  HGDIOBJ oldFont = SelectObject(dc, s.font != nullptr ? s.font : GetStockObject(DEFAULT_GUI_FONT));
  const std::wstring shown = Shown(hwnd, s);
  // The same shown string is passed to the line so the cached layout matches what is drawn.
  const std::vector<int>& xs = s.line.Carets(s.font, shown);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  int y = std::max<int>(0, (client.bottom - tm.tmHeight) / 2);
  SetBkMode(dc, TRANSPARENT);
  // Only the characters that start inside the control are drawn.
  const size_t from = First(s, xs);
  const int origin = s.leftMargin - xs[from];
  size_t to = from;
  while (to < shown.size() && origin + xs[to] < client.right) ++to;
  TextOutW(dc, s.leftMargin, y, shown.c_str() + from, int(to - from));
  // The selection is clipped to the drawn characters and redrawn over the text in highlight
  // colours, only while the control has the focus.
  size_t a = std::max(SelMin(s), from), b = std::min(SelMax(s), to);
  if (s.focused && b > a) {
    RECT hl{origin + xs[a], y, origin + xs[b], y + tm.tmHeight};
    FillRect(dc, &hl, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    TextOutW(dc, hl.left, y, shown.c_str() + a, int(b - a));
  }
  RECT caret{};
  if (CaretShownIn(hwnd, &caret)) InvertRect(dc, &caret);
  SelectObject(dc, oldFont);
  EndPaint(hwnd, &ps);
}

// ---- Messages ----

using EditStates = WindowExtraState<EditState>;

// Styles the control does not implement: it is single-line and left-aligned, and always
// scrolls horizontally.
constexpr DWORD kStylesNotDone = ES_CENTER | ES_RIGHT | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL | ES_OEMCONVERT |
                                 ES_WANTRETURN;

LRESULT OnNcCreate(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  // The state is attached before DefWindowProcW runs, so messages sent during creation find it.
  auto s = std::make_shared<EditState>();
  auto cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
  // An IS_INTRESOURCE name is a resource number, not text, and is left out.
  if (cs != nullptr && cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName))
    s->text = Filter(hwnd, cs->lpszName, false);
  if ((Style(hwnd) & ES_PASSWORD) != 0) s->password = kDefaultPasswordChar;
  ControlStylesNotDone(hwnd, kStylesNotDone);
  EditStates::Attach(hwnd, std::move(s));
  return DefWindowProcW(hwnd, WM_NCCREATE, wParam, lParam);
}

LRESULT OnNcDestroy(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  // After this, EditProc hands any later message for the window to DefWindowProcW.
  EditStates::Detach(hwnd);
  return DefWindowProcW(hwnd, WM_NCDESTROY, wParam, lParam);
}

LRESULT OnSetText(HWND hwnd, EditState& s, WPARAM wParam, LPARAM lParam) {
  auto text = reinterpret_cast<LPCWSTR>(lParam);
  // Set text is not cut to the limit.
  s.text = Filter(hwnd, text != nullptr ? text : L"", false);  // line breaks and all
  s.anchor = s.caret = 0;
  s.scroll = 0;
  // DefWindowProcW also keeps the window's own copy of the text.
  DefWindowProcW(hwnd, WM_SETTEXT, wParam, lParam);
  Changed(hwnd, s, true);
  s.modified = false;  // set text is not a change of the user's
  return TRUE;
}

LRESULT OnGetText(const EditState& s, WPARAM wParam, LPARAM lParam) {
  auto buffer = reinterpret_cast<LPWSTR>(lParam);
  if (buffer == nullptr || wParam == 0) return 0;
  // At most wParam - 1 characters go out plus the terminator: "hello" into 4 gives "hel" and 3.
  size_t n = std::min<size_t>(s.text.size(), size_t(wParam) - 1);
  wmemcpy(buffer, s.text.data(), n);
  buffer[n] = 0;
  return LRESULT(n);
}

LRESULT OnSetFont(HWND hwnd, EditState& s, WPARAM wParam, LPARAM lParam) {
  s.font = reinterpret_cast<HFONT>(wParam);
  // Cached positions were measured in the old font.
  s.line.Forget();
  if (s.focused) TakeCaret(hwnd, s);
  // The low word of lParam asks for a redraw.
  if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
  return 0;
}

LRESULT OnLimitText(EditState& s, WPARAM wParam) {
  // Text already longer than the new limit stays; only later additions are cut.
  s.limit = wParam == 0 ? kSingleLineMax : size_t(wParam);
  return 0;
}

LRESULT OnGetSel(const EditState& s, WPARAM wParam, LPARAM lParam) {
  DWORD a = DWORD(SelMin(s)), b = DWORD(SelMax(s));
  // The pointers get the full values, the return packs each end cut to 0xFFFF: an end at 70000
  // comes back as 0xFFFF.
  if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = a;
  if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = b;
  return MAKELRESULT(std::min<DWORD>(a, 0xFFFF), std::min<DWORD>(b, 0xFFFF));
}

LRESULT OnSetSel(HWND hwnd, EditState& s, WPARAM wParam, LPARAM lParam) {
  // -1 as the start removes the selection; an end of -1 (or past the text) is the end.
  long long a = (long long)(INT_PTR)wParam, b = (long long)(INT_PTR)lParam;
  long long len = (long long)s.text.size();
  if (a == -1) {
    s.anchor = s.caret;
  } else {
    if (a < 0 || a > len) a = len;
    if (b < 0 || b > len) b = len;
    s.anchor = size_t(std::min(a, b));
    s.caret = size_t(std::max(a, b));
  }
  Changed(hwnd, s, false);
  return 0;
}

LRESULT OnReplaceSel(HWND hwnd, EditState& s, LPARAM lParam) {
  auto text = reinterpret_cast<LPCWSTR>(lParam);
  if (ReplaceSelection(hwnd, s, text != nullptr ? text : L"")) Changed(hwnd, s, true);
  return 0;
}

LRESULT OnSetReadOnly(HWND hwnd, WPARAM wParam) {
  LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  // Only the style bit changes; every edit checks the style again through Editable.
  SetWindowLongPtrW(hwnd, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~LONG_PTR(ES_READONLY)));
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

LRESULT OnSetModify(EditState& s, WPARAM wParam) {
  s.modified = wParam != 0;
  return 0;
}

// Changed runs because new margins change the room and so the scroll.
LRESULT OnSetMargins(HWND hwnd, EditState& s, WPARAM wParam, LPARAM lParam) {
  // EC_USEFONTINFO picks the default margin; otherwise the words give pixels.
  if ((wParam & EC_LEFTMARGIN) != 0) s.leftMargin = LOWORD(lParam) == EC_USEFONTINFO ? kMargin : LOWORD(lParam);
  if ((wParam & EC_RIGHTMARGIN) != 0) s.rightMargin = HIWORD(lParam) == EC_USEFONTINFO ? kMargin : HIWORD(lParam);
  Changed(hwnd, s, false);
  return 0;
}

LRESULT OnSetPasswordChar(HWND hwnd, EditState& s, WPARAM wParam) {
  // 0 shows the text plainly; any other character shows only while the window has ES_PASSWORD.
  s.password = wchar_t(wParam);
  PlaceCaret(hwnd, s);
  InvalidateRect(hwnd, nullptr, TRUE);
  return 0;
}

LRESULT OnCopy(HWND hwnd, const EditState& s) {
  Copy(hwnd, s);
  return 0;
}

LRESULT OnCut(HWND hwnd, EditState& s) {
  if (Editable(hwnd) && Copy(hwnd, s)) DeleteSelection(hwnd, s);
  return 0;
}

LRESULT OnPaste(HWND hwnd, EditState& s) {
  Paste(hwnd, s);
  return 0;
}

LRESULT OnClear(HWND hwnd, EditState& s) {
  DeleteSelection(hwnd, s);
  return 0;
}

LRESULT OnCharMessage(HWND hwnd, EditState& s, WPARAM wParam) {
  OnChar(hwnd, s, wchar_t(wParam));
  return 0;
}

LRESULT OnKeyDownMessage(HWND hwnd, EditState& s, WPARAM wParam) {
  OnKeyDown(hwnd, s, UINT(wParam));
  return 0;
}

LRESULT OnFocus(HWND hwnd, EditState& s, bool focused) {
  s.focused = focused;
  // Losing the focus ends a drag and destroys the caret; the redraw adds or removes the selection
  // highlight, drawn only while focused.
  if (!focused) s.dragging = false;
  if (focused) {
    TakeCaret(hwnd, s);
  } else {
    DestroyCaret();
  }
  InvalidateRect(hwnd, nullptr, FALSE);
  Notify(hwnd, focused ? EN_SETFOCUS : EN_KILLFOCUS);
  return 0;
}

LRESULT OnLButtonDown(HWND hwnd, EditState& s, WPARAM wParam, LPARAM lParam) {
  // The focus comes first so the caret exists before it is placed.
  if (GetFocus() != hwnd) SetFocus(hwnd);
  size_t at = IndexAt(hwnd, s, GET_X_LPARAM(lParam));
  s.caret = at;
  // Shift keeps the anchor, so a Shift-click extends the selection to the click.
  if ((wParam & MK_SHIFT) == 0) s.anchor = at;
  s.dragging = true;
  // The capture keeps mouse moves coming while the drag leaves the control.
  SetCapture(hwnd);
  Changed(hwnd, s, false);
  return 0;
}

LRESULT OnMouseMove(HWND hwnd, EditState& s, LPARAM lParam) {
  if (s.dragging) {
    s.caret = IndexAt(hwnd, s, GET_X_LPARAM(lParam));
    Changed(hwnd, s, false);
  }
  return 0;
}

LRESULT OnLButtonUp(HWND hwnd, EditState& s) {
  if (s.dragging) {
    s.dragging = false;
    if (GetCapture() == hwnd) ReleaseCapture();
  }
  return 0;
}

// A double click selects the word under the pointer.
LRESULT OnLButtonDblClk(HWND hwnd, EditState& s, LPARAM lParam) {
  // The word is grown both ways from the click; between two separators the selection stays empty.
  size_t at = std::min(IndexAt(hwnd, s, GET_X_LPARAM(lParam)), s.text.size());
  size_t a = at, b = at;
  while (a > 0 && IsWordChar(s.text[a - 1])) --a;
  while (b < s.text.size() && IsWordChar(s.text[b])) ++b;
  s.anchor = a;
  s.caret = b;
  Changed(hwnd, s, false);
  return 0;
}

LRESULT OnCaptureChanged(EditState& s) {
  // Lost capture ends the drag even without a button-up.
  s.dragging = false;
  return 0;
}

LRESULT OnPaint(HWND hwnd, EditState& s) {
  Paint(hwnd, s);
  return 0;
}

LRESULT OnEnable(HWND hwnd) {
  InvalidateRect(hwnd, nullptr, TRUE);
  return 0;
}

LRESULT OnSetCursor(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  // The I-beam is set only over the client area; the frame keeps the default cursor.
  if (LOWORD(lParam) != HTCLIENT) return DefWindowProcW(hwnd, WM_SETCURSOR, wParam, lParam);
  SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
  return TRUE;
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  JF_CONTROL_ENTRY(hwnd, msg, wParam, lParam);
  // WM_NCCREATE is taken before the lookup, since the state does not exist yet.
  if (msg == WM_NCCREATE) return OnNcCreate(hwnd, wParam, lParam);
  // The shared pointer keeps the state alive for the whole call, even while WM_NCDESTROY detaches
  // it.
  std::shared_ptr<EditState> state = EditStates::Get(hwnd);
  if (!state) return DefWindowProcW(hwnd, msg, wParam, lParam);
  EditState& s = *state;
  switch (msg) {
    case WM_NCDESTROY: return OnNcDestroy(hwnd, wParam, lParam);
    case WM_SETTEXT: return OnSetText(hwnd, s, wParam, lParam);
    case WM_GETTEXT: return OnGetText(s, wParam, lParam);
    case WM_GETTEXTLENGTH: return LRESULT(s.text.size());
    case WM_SETFONT: return OnSetFont(hwnd, s, wParam, lParam);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s.font);
    case EM_LIMITTEXT: return OnLimitText(s, wParam);
    case kGetLimitText: return LRESULT(s.limit);
    case EM_GETSEL: return OnGetSel(s, wParam, lParam);
    case EM_SETSEL: return OnSetSel(hwnd, s, wParam, lParam);
    case EM_REPLACESEL: return OnReplaceSel(hwnd, s, lParam);
    case EM_SETREADONLY: return OnSetReadOnly(hwnd, wParam);
    case EM_GETMODIFY: return s.modified ? TRUE : FALSE;
    case EM_SETMODIFY: return OnSetModify(s, wParam);
    case EM_SETMARGINS: return OnSetMargins(hwnd, s, wParam, lParam);
    case EM_GETMARGINS: return MAKELRESULT(s.leftMargin, s.rightMargin);
    case EM_SETPASSWORDCHAR: return OnSetPasswordChar(hwnd, s, wParam);
    case kGetPasswordChar: return LRESULT(s.password);
    case WM_COPY: return OnCopy(hwnd, s);
    case WM_CUT: return OnCut(hwnd, s);
    case WM_PASTE: return OnPaste(hwnd, s);
    case WM_CLEAR: return OnClear(hwnd, s);
    case WM_CHAR: return OnCharMessage(hwnd, s, wParam);
    case WM_KEYDOWN: return OnKeyDownMessage(hwnd, s, wParam);
    // Tab and Enter are not asked for, so a dialog keeps them.
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETFOCUS: return OnFocus(hwnd, s, true);
    case WM_KILLFOCUS: return OnFocus(hwnd, s, false);
    case WM_LBUTTONDOWN: return OnLButtonDown(hwnd, s, wParam, lParam);
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, s, lParam);
    case WM_LBUTTONUP: return OnLButtonUp(hwnd, s);
    case WM_LBUTTONDBLCLK: return OnLButtonDblClk(hwnd, s, lParam);
    case WM_CAPTURECHANGED: return OnCaptureChanged(s);
    case WM_PAINT: return OnPaint(hwnd, s);
    case WM_ERASEBKGND: return 1;  // WM_PAINT fills with the parent's brush
    case WM_ENABLE: return OnEnable(hwnd);
    case WM_SETCURSOR: return OnSetCursor(hwnd, wParam, lParam);
    default: return ControlDefault(hwnd, msg, wParam, lParam, EM_GETSEL, kEditMessagesEnd);
  }
}

}  // namespace

// The window procedure to register for the "Edit" class.
WNDPROC EditClassProc() { return EditProc; }

}  // namespace jf
