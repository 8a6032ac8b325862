// Every answer the rich text layout asks of a paragraph's bidi state, in one vector: an updated
// state must give those of one made afresh on the same text.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "platform/src/controls/RichTextLayoutBidi.h"

namespace jf {
namespace testing {

inline std::vector<long> Answers(const RichTextLayout::Bidi& bidi, LONG length) {
  std::vector<long> seen = {bidi.Whole(),           bidi.Rtl(),    bidi.Checked(), bidi.Separated(),
                            bidi.RightToLeftFirst(), bidi.Paired(), bidi.Shortcut()};
  if (bidi.Whole()) return seen;
  for (LONG i = 0; i <= length; ++i) {
    seen.insert(seen.end(), {bidi.Cut(i), bidi.End(i), long(bidi.Trail(i)), bidi.Checked() && i < length ? bidi.LevelAt(i) : 0,
                             bidi.Resolved(i / 2, i), bidi.Resolved(i, std::min(length, i + 37)), bidi.Resolved(0, i),
                             bidi.Resolved(i, length)});
    for (const std::wstring& s : {bidi.Lead(i, true), bidi.Context(i / 3, i, true, i == length)}) {
      seen.push_back(long(s.size()));
      seen.insert(seen.end(), s.begin(), s.end());
    }
  }
  return seen;
}

}  // namespace testing
}  // namespace jf
