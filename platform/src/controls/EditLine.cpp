/*
 * Lays out a text once per font and text, then returns the stored caret x positions until either
 * changes or the cache is emptied.
 */
#include "platform/src/controls/EditLine.h"

#include "platform/src/controls/FontDc.h"

namespace jf {

const std::vector<int>& EditLine::Carets(HFONT font, const std::wstring& text) {
  if (!carets_.empty() && font == font_ && text == text_) return carets_;
  font_ = font;
  text_ = text;
  carets_.assign(text.size() + 1, 0);
  if (!text.empty()) {
    // One layout gives where every character ends.
    FontDc m(font);
    SIZE size{};
    // Each character's end extent lands at index i+1 and carets_[0] stays 0, so "ab" gives {0,
    // width of a, width of ab}.
    GetTextExtentExPointW(m.dc(), text.c_str(), int(text.size()), 0, nullptr, carets_.data() + 1, &size);
  }
  return carets_;
}

}  // namespace jf
