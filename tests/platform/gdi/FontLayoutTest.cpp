// Every character's edge in one pass over a layout, against pango's position of each alone.
#include <gtest/gtest.h>

#include <cwchar>
#include <vector>

#include "platform/src/gdi/FontLayout.h"

TEST(FontLayoutTest, CharEdgesAreEachCharactersPosition) {
  // Latin, right to left inside left to right, Arabic, ligatures and CJK, combining marks, a
  // character beyond the basic plane.
  for (const wchar_t* text : {L"Hello, world", L"abc שלום עולם def", L"مرحبا بالعالم", L"ffi office 中文字",
                              L"e\u0301x\u0300y", L"a\U0001F600b"}) {
    jf::FontLayout layout(nullptr, text);
    pango_layout_set_single_paragraph_mode(layout.Get(), TRUE);
    const std::vector<int> edges = layout.CharEdges();
    ASSERT_EQ(edges.size(), wcslen(text) + 1);
    for (size_t i = 0; i < edges.size(); ++i) EXPECT_EQ(edges[i], layout.XOfChar(i)) << i;
  }
}
