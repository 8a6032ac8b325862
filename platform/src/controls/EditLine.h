// The caret positions of a single-line edit's shown text in its font, laid out once and kept
// until the text or the font changes: moving the caret, scrolling, clicking and painting then
// measure nothing again, however long the line.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace jf {

class EditLine {
 public:
  // The x of each caret position of `text` (0 to its length) from the text's start.
  const std::vector<int>& Carets(HFONT font, const std::wstring& text);
  // The next call lays the text out again (its font may have changed behind the same handle).
  void Forget() { carets_.clear(); }

 private:
  HFONT font_ = nullptr;
  std::wstring text_;
  std::vector<int> carets_;  // empty until laid out
};

}  // namespace jf
