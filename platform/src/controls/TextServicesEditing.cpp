// The text services' editing: selection, replacement with undo, the clipboard and keys.
#include "platform/src/controls/TextServices.h"

#include <algorithm>
#include <cwctype>

#include "platform/src/gdi/GdiArea.h"
#include "platform/src/display/DisplayArea.h"

namespace jf {

namespace {

std::wstring& Clipboard() {
  static auto* text = new std::wstring;
  return *text;
}

// Letters, digits, underscore and every character above 0x2E80 count as word characters for
// Ctrl+arrow moves, Ctrl+Delete, Ctrl+Backspace and word selection.
bool IsWordChar(wchar_t c) { return std::iswalnum(c) || c == L'_' || c > 0x2E80; }

// The high bit of GetKeyState is set while the key is down, as of the message being handled.
bool Control() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }
bool Shift() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

// Paragraph breaks of given text become '\r': "\r\n", "\n" and "\r" all end a paragraph.
std::wstring Normalised(const wchar_t* text) {
  // A null text gives an empty string. For example, "a\r\nb\nc" becomes "a\rb\rc": a CR directly
  // followed by LF skips the LF, and a lone LF becomes CR.
  std::wstring out;
  if (!text) return out;
  for (const wchar_t* p = text; *p; ++p) {
    if (*p == L'\r' && p[1] == L'\n') ++p;
    out += *p == L'\n' ? L'\r' : *p;
  }
  return out;
}

}  // namespace

// A negative cpMin collapses the selection onto the caret, and a negative cpMax runs it to the
// end. Both values are then clamped to the length. An unchanged selection returns early, so the
// typed run, the pending format and the goal x survive.
void TextServices::SetSel(LONG anchor, LONG caret) {
  const LONG n = Length();
  if (anchor < 0 || caret < 0) {
    // (-1 anywhere) as the system: cpMin -1 removes the selection, cpMax -1 means the end.
    if (anchor < 0 && caret >= 0) anchor = caret;
    if (anchor >= 0 && caret < 0) caret = n;
    if (anchor < 0 && caret < 0) anchor = caret = caret_;
  }
  anchor = std::min(anchor, n);
  caret = std::min(caret, n);
  if (anchor == anchor_ && caret == caret_) return;
  anchor_ = anchor;
  caret_ = caret;
  typing_ = false;
  pending_.reset();
  goalX_ = -1;
  SelectionChanged();
}

void TextServices::SaveUndo(bool typing, LONG from, LONG to, LONG count) {
  // Typing merges into the last step only while that step is a partial one and the new empty
  // insertion point sits right after its inserted text. For example, "a" typed at 10 records from
  // 10, count 1; "b" then arrives at 11 and the count becomes 2, so one undo removes both.
  if (typing && typing_ && canUndo_) {
    // A run of typed characters is one step.
    if (!undo_.whole && from == to && from == undo_.from + undo_.count) {
      undo_.count += count;
      return;
    }
  }
  undo_ = to < 0 ? Whole() : Part(from, to, count);
  canUndo_ = true;
  canRedo_ = false;
  typing_ = typing;
}

CHARFORMAT2W TextServices::InsertionFormat(LONG cp) const {
  // A format set at an empty selection wins until the selection moves or text changes.
  if (pending_) return *pending_;
  // Typing goes on in the format of the character before, but a paragraph starts in its own.
  if (cp > 0 && cp <= Length() && text_[size_t(cp - 1)] != L'\r') return formats_.CharAt(cp - 1);
  return formats_.CharAt(cp);
}

// The inserted text is cut to the room under maxLength_. For example, with a limit of 10, 8
// characters and 2 selected, the room is 10 − 6 = 4. A single-line control also cuts the text at
// its first paragraph break.
void TextServices::Replace(const std::wstring& with, bool undoable, bool typing, const TextFormats* piece) {
  std::wstring insert = with;
  const LONG from = SelMin(), to = SelMax();
  const LONG room = LONG(maxLength_) - (Length() - (to - from));
  if (room <= 0) {
    insert.clear();
  } else if (LONG(insert.size()) > room) {
    insert.resize(size_t(room));
  }
  if (!Has(TXTBIT_MULTILINE)) {
    const size_t br = insert.find(L'\r');
    if (br != std::wstring::npos) insert.resize(br);
  }
  // Nothing to insert over an empty selection changes nothing. EN_MAXTEXT is sent only if text was
  // asked for.
  if (insert.empty() && from == to) {
    if (!with.empty()) host_->TxNotify(EN_MAXTEXT, nullptr);
    return;
  }
  if (undoable) {
    SaveUndo(typing, from, to, LONG(insert.size()));
  } else {
    // An edit that is not undoable drops both steps, since their offsets would no longer fit the
    // text.
    canUndo_ = canRedo_ = typing_ = false;
  }
  // A slack of an eighth above the needed size keeps repeated typing from reallocating the text on
  // each character.
  const size_t size = text_.size() - size_t(to - from) + insert.size();
  if (text_.capacity() < size) text_.reserve(size + size / 8);
  if (piece) {
    formats_.Splice(from, to, *piece, 0, LONG(insert.size()));
  } else {
    formats_.Replace(from, to, LONG(insert.size()), InsertionFormat(from));
  }
  // This count reads the old characters of [from, to), so it must come before text_ is replaced.
  breaks_ += LONG(std::count(insert.begin(), insert.end(), L'\r') -
                  std::count(text_.begin() + from, text_.begin() + to, L'\r'));
  text_.replace(size_t(from), size_t(to - from), insert);
  pending_.reset();
  anchor_ = caret_ = from + LONG(insert.size());
  goalX_ = -1;
  modified_ = true;
  Edited(from, to, from + LONG(insert.size()));
  Changed();
  if (LONG(insert.size()) < LONG(with.size())) host_->TxNotify(EN_MAXTEXT, nullptr);
}

// Undo and redo each hold one step; restoring one fills the other.
bool TextServices::Undo() { return Restore(undo_, canUndo_, redo_, canRedo_); }

bool TextServices::Redo() { return Restore(redo_, canRedo_, undo_, canUndo_); }

TextServices::Snapshot TextServices::Whole() const {
  RichTextLayout::Touched(text_.size() * 2);
  return Snapshot{0, Length(), text_, formats_, anchor_, caret_, true};
}

// The snapshot keeps the old characters of [from, to), while count is the length that range will
// have after the edit. Restore therefore replaces [from, from + count).
TextServices::Snapshot TextServices::Part(LONG from, LONG to, LONG count) const {
  RichTextLayout::Touched(size_t(to - from));
  return Snapshot{from, count, text_.substr(size_t(from), size_t(to - from)), formats_.Slice(from, to), anchor_, caret_,
                  false};
}

// Before overwriting, keep takes the present content of the same range so that the other direction
// can reverse it. For example, undoing {from 10, count 2, text ""} keeps "ab" with count 0 and
// deletes those 2 characters. Redo then puts "ab" back at 10.
bool TextServices::Restore(const Snapshot& back, bool& canBack, Snapshot& keep, bool& canKeep) {
  if (!canBack) return false;
  if (back.whole) {
    keep = Whole();
    text_ = back.text;
    formats_ = back.formats;
    breaks_ = LONG(std::count(text_.begin(), text_.end(), L'\r'));
    Dirty();
  } else {
    const LONG to = back.from + back.count, count = LONG(back.text.size());
    keep = Part(back.from, to, count);
    breaks_ += LONG(std::count(back.text.begin(), back.text.end(), L'\r') -
                    std::count(text_.begin() + back.from, text_.begin() + to, L'\r'));
    text_.replace(size_t(back.from), size_t(back.count), back.text);
    formats_.Splice(back.from, to, back.formats, 0, count);
    Edited(back.from, to, back.from + count);
  }
  pending_.reset();
  anchor_ = back.anchor;
  caret_ = back.caret;
  canBack = false;
  canKeep = true;
  typing_ = false;
  Changed();
  return true;
}

// Password text is never copied. Paragraph breaks leave as CR LF, and the copy is also kept in the
// process for Paste to fall back on.
void TextServices::CopySelection() {
  if (SelMin() == SelMax() || Has(TXTBIT_USEPASSWORD)) return;
  Clipboard() = WithCrLf(text_.substr(size_t(SelMin()), size_t(SelMax() - SelMin())));
  X11SetClipboard(Clipboard());
}

void TextServices::Paste() {
  std::wstring text;
  if (!X11GetClipboard(&text)) text = Clipboard();
  Replace(Normalised(text.c_str()), true);
}

// This skips separators backwards, then the word. In "ab cd", position 5 gives 3, and position 3
// gives 0.
LONG TextServices::WordStart(LONG cp) const {
  while (cp > 0 && !IsWordChar(text_[size_t(cp - 1)])) --cp;
  while (cp > 0 && IsWordChar(text_[size_t(cp - 1)])) --cp;
  return cp;
}

// Trailing separators are skipped, but not past a '\r', so Ctrl+Right stops at the end of its
// paragraph.
LONG TextServices::WordEnd(LONG cp) const {
  const LONG n = Length();
  while (cp < n && IsWordChar(text_[size_t(cp)])) ++cp;
  while (cp < n && !IsWordChar(text_[size_t(cp)]) && text_[size_t(cp)] != L'\r') ++cp;
  return cp;
}

// SetSel clears the goal x, so it is put back here; horizontal keys clear it afterwards
// themselves.
void TextServices::Move(LONG cp, bool extend) {
  const int goal = goalX_;
  SetSel(extend ? anchor_ : cp, cp);
  goalX_ = goal;
}

// Keys handled nowhere return before scrolling and placing the caret.
void TextServices::KeyDown(WPARAM key) {
  const bool ctrl = Control(), shift = Shift();
  const bool editable = !Has(TXTBIT_READONLY);
  switch (key) {
    case VK_LEFT:
      if (!shift && SelMin() != SelMax()) Move(SelMin(), false);
      else Move(ctrl ? WordStart(caret_) : std::max<LONG>(0, caret_ - 1), shift);
      goalX_ = -1;
      break;
    case VK_RIGHT:
      if (!shift && SelMin() != SelMax()) Move(SelMax(), false);
      else Move(ctrl ? WordEnd(caret_) : std::min(Length(), caret_ + 1), shift);
      goalX_ = -1;
      break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
      Move(VerticalTarget(key), shift);
      break;
    case VK_HOME:
      Move(ctrl ? 0 : LineStart(LineOf(caret_)), shift);
      goalX_ = -1;
      break;
    case VK_END:
      Move(ctrl ? Length() : LineEnd(LineOf(caret_)), shift);
      goalX_ = -1;
      break;
    case VK_DELETE:
      if (!editable) break;
      if (SelMin() == SelMax()) {
        if (caret_ >= Length()) break;
        // With an empty selection, the anchor is set after the caret, so Replace deletes one
        // character or up to the end of the word.
        anchor_ = ctrl ? WordEnd(caret_) : caret_ + 1;
      }
      // Shift+Delete cuts.
      if (shift && !ctrl) CopySelection();
      Replace(L"", true);
      break;
    case VK_BACK:
      // Ctrl+Backspace deletes the word before the caret; the plain key arrives as WM_CHAR.
      if (!editable || !ctrl) break;
      if (SelMin() == SelMax()) anchor_ = WordStart(caret_);
      Replace(L"", true);
      break;
    case VK_RETURN:
      // The paragraph break is made here, so a host that keeps the key from us keeps it all.
      if (!editable || !Has(TXTBIT_MULTILINE)) return;
      Replace(L"\r", true, true);
      break;
    case VK_INSERT:
      if (ctrl) CopySelection();
      else if (shift && editable) Paste();
      break;
    default:
      if (!ctrl || !ControlKey(key, editable)) return;
  }
  ScrollCaretIntoView();
  PlaceCaret();
}

// Keeps the caret's x (the goal) across lines of different lengths.
LONG TextServices::VerticalTarget(WPARAM key) {
  // The page is the client height less one line, but at least one line. With 16-pixel lines and a
  // 200-pixel client, that gives 184. The target is the middle of the destination line at the goal
  // x.
  const POINT p = PosOf(caret_);
  if (goalX_ < 0) goalX_ = p.x;
  const int lineHeight = CaretHeight(caret_);
  const RECT rc = Client();
  const int page = std::max(lineHeight, int(rc.bottom - rc.top) - lineHeight);
  int dy = key == VK_UP ? -lineHeight : key == VK_DOWN ? lineHeight : key == VK_PRIOR ? -page : page;
  const int line = LineOf(caret_);
  if ((key == VK_UP || key == VK_PRIOR) && line == 0) return 0;
  if ((key == VK_DOWN || key == VK_NEXT) && !Layout().HasLine(line + 1)) return Length();
  return CpAt(goalX_, p.y + dy + lineHeight / 2);
}

bool TextServices::ControlKey(WPARAM key, bool editable) {
  switch (key) {
    case 'A': SetSel(0, Length()); break;
    case 'C': CopySelection(); break;
    // Password text is neither copied nor cut away by Ctrl+X.
    case 'X': if (editable) { CopySelection(); if (!Has(TXTBIT_USEPASSWORD)) Replace(L"", true); } break;
    case 'V': if (editable) Paste(); break;
    case 'Z': if (editable) Undo(); break;
    case 'Y': if (editable) Redo(); break;
    default: return false;
  }
  return true;
}

void TextServices::Char(wchar_t ch) {
  if (Has(TXTBIT_READONLY)) return;
  // A high surrogate waits for its low half. A low half without a waiting high one is dropped. For
  // example, D83D then DE00 becomes 0x1F600, which fits where wchar_t is 32 bits wide.
  if (ch >= 0xD800 && ch <= 0xDBFF) {
    pendingHigh_ = ch;
    return;
  }
  if (ch >= 0xDC00 && ch <= 0xDFFF) {
    if (!pendingHigh_) return;
    ch = wchar_t(0x10000 + ((unsigned(pendingHigh_) - 0xD800) << 10) + (unsigned(ch) - 0xDC00));
  }
  pendingHigh_ = 0;
  // Backspace deletes the selection, or the one character before the caret.
  if (ch == 8) {
    if (SelMin() == SelMax()) {
      if (caret_ == 0) return;
      anchor_ = caret_ - 1;
    }
    Replace(L"", true);
  } else if (ch == L'\r' || ch == L'\n') {
    return;  // made by the key itself
  } else if (ch == L'\t' || ch >= 0x20) {
    // 0x7F is dropped, as are other control characters below 0x20 except tab.
    if (ch == 0x7F) return;
    Replace(std::wstring(1, ch), true, true);
  } else {
    return;
  }
  ScrollCaretIntoView();
  PlaceCaret();
}

// For example, "a\rb" becomes "a\r\nb".
std::wstring TextServices::WithCrLf(const std::wstring& text) const {
  RichTextLayout::Touched(text.size());
  std::wstring out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    out += c;
    if (c == L'\r') out += L'\n';
  }
  return out;
}

// The capacity counts the terminating zero. With a capacity of 4, "hello" is written as "hel" and
// 3 is returned. A null buffer or a zero capacity writes nothing.
LRESULT TextServices::CopyOut(const std::wstring& text, WPARAM capacity, LPARAM buffer) const {
  auto* out = reinterpret_cast<wchar_t*>(buffer);
  if (!out || capacity == 0) return 0;
  const size_t n = std::min<size_t>(text.size(), size_t(capacity) - 1);
  text.copy(out, n);
  out[n] = 0;
  return LRESULT(n);
}

// Setting the text replaces everything and, being not undoable, clears both undo and redo.
void TextServices::SetText(const wchar_t* text) {
  SetSel(0, Length());
  Replace(Normalised(text), false);
}

void TextServices::ReplaceSelection(const wchar_t* text, bool undoable) { Replace(Normalised(text), undoable); }

// Only word characters around cp are taken; between two separators the selection is empty at cp.
void TextServices::SelectWordAt(LONG cp) {
  LONG from = cp, to = cp;
  while (from > 0 && IsWordChar(text_[size_t(from - 1)])) --from;
  while (to < Length() && IsWordChar(text_[size_t(to)])) ++to;
  SetSel(from, to);
}

}  // namespace jf
