// Every kind of long paragraph goes to pango in pieces, and a letter typed in it lays out
// again only the pieces around it: a sweep of the roads a paragraph may take, each built long
// and cut small, against the longest stretch pango was given and the pieces a letter made.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/src/controls/RichTextLayout.h"
#include "platform/src/gdi/GdiArea.h"
#include "platform/testing/hooks/textlayout.h"

namespace {

using jf::RichTextLayout;

constexpr int kPiece = 64;  // characters per piece at most
constexpr int kWords = 901;  // (the last word ends with a blank)

struct Road {
  const char* name;
  int width;  // -1: unwrapped
  // The paragraph: `lead`, then the words, each followed by its gap, then `tail`.
  const wchar_t* lead;
  std::wstring (*word)(int i);
  const wchar_t* tail;
  void (*format)(jf::TextFormats& formats, PARAFORMAT2& pf, LONG length);
  // What a letter typed costs: the pieces near it; or, once the paragraph holds right-to-left
  // text, those after it too (in long lines after two line breaks, which then go in pieces of
  // whole lines; among isolated words, after a right-to-left letter outside them, which changes
  // the mark each piece after it leads with; in a line that starts in Latin and goes on in
  // ideographs, all of it); or all of it, laid out whole, a road the layout keeps so for a
  // reason it names.
  enum Cost { kNear, kAfter, kWhole } cost;
};

std::wstring Latin(int i) { return L"w" + std::to_wstring(i) + L" "; }
std::wstring Broken(int i) { return L"w" + std::to_wstring(i) + (i % 7 == 6 ? L"\x000B" : L" "); }
std::wstring EmptyLines(int i) { return L"w" + std::to_wstring(i) + (i % 50 == 49 ? L"\x000B\x000B" : L" "); }
std::wstring Separated(int i) { return L"w" + std::to_wstring(i) + (i % 50 == 49 ? L"\u2029" : L" "); }
std::wstring PageBreaks(int i) { return L"w" + std::to_wstring(i) + (i % 50 == 49 ? L"\x000C" : L" "); }
std::wstring Tabs(int i) { return L"w" + std::to_wstring(i) + (i % 10 == 9 ? L"\t" : L" "); }
std::wstring TabbedLines(int i) { return L"w" + std::to_wstring(i) + (i % 7 == 6 ? L"\x000B\t" : L" "); }
std::wstring BlankLines(int i) { return L"w" + std::to_wstring(i) + (i % 7 == 6 ? L"\x000B " : L" "); }
// Lines of 300 words parted by a line break and a tab, by two line breaks, or by a line break and a blank.
std::wstring LongTabbedLines(int i) { return L"w" + std::to_wstring(i) + (i % 300 == 299 ? L"\x000B\t" : L" "); }
std::wstring LongEmptyLines(int i) { return L"w" + std::to_wstring(i) + (i % 300 == 299 ? L"\x000B\x000B" : L" "); }
std::wstring LongBlankLines(int i) { return L"w" + std::to_wstring(i) + (i % 300 == 299 ? L"\x000B " : L" "); }
std::wstring Hebrew(int i) { return (i % 3 ? L"\u05D0\u05D1\u05D2" : L"w" + std::to_wstring(i)) + L" "; }
std::wstring Arabic(int i) { return (i % 3 ? L"\u0644\u063A\u0629" : L"w" + std::to_wstring(i)) + L" "; }
std::wstring Bracketed(int i) { return i % 9 == 4 ? L"(\u05D0\u05D1 w) " : L"\u05D0\u05D1\u05D2 "; }
std::wstring NestedIsolates(int i) {
  return i % 20 == 5 ? L"\u2067\u05D0 \u2066w" + std::to_wstring(i) + L"\u2069\u2069 " : Latin(i);
}
std::wstring FirstStrong(int i) { return i % 20 == 5 ? L"\u2068\u05D0\u05D1\u2069 " : Latin(i); }
std::wstring WordIsolates(int i) { return L"\u2067w" + std::to_wstring(i) + L"\u2069 "; }
std::wstring HebrewIsolates(int i) { return L"\u2067\u05D0\u05D1" + std::to_wstring(i % 7) + L"\u2069 "; }
std::wstring LeftIsolates(int i) { return L"\u2066w" + std::to_wstring(i) + L"\u2069 "; }
std::wstring FirstStrongWords(int i) { return i % 2 ? L"\u2068\u05D0\u05D1\u2069 " : L"\u2068w" + std::to_wstring(i) + L"\u2069 "; }
std::wstring ChineseIsolates(int i) { return i % 3 ? L"\u4E0B\u8F7D " : L"\u2067w" + std::to_wstring(i) + L"\u2069 "; }
std::wstring LeftEmbeddings(int i) { return i % 20 == 5 ? L"\u202Aw" + std::to_wstring(i) + L"\u202C " : Latin(i); }
std::wstring RightEmbeddings(int i) { return i % 20 == 5 ? L"\u202Bw" + std::to_wstring(i) + L"\u202C " : Latin(i); }
// Right-to-left words, every twentieth in an embedding or override of their direction.
std::wstring RightWords(int i) {
  const std::wstring w = {wchar_t(0x05D0 + i % 20), wchar_t(0x05D0 + i / 20 % 20)};
  return i % 20 == 5 ? L"\u202B" + w + L"\u202C " : i % 20 == 15 ? L"\u202E" + w + L"\u202C " : w + L" ";
}
std::wstring Marked(int i) { return i % 5 == 2 ? L"\u061C12 " : i % 5 == 3 ? L"\u200F34 " : Hebrew(i); }
std::wstring Chinese(int i) { return i % 2 ? L"\u4E0B\u8F7D" : L"\u4E2D\u6587"; }
std::wstring Japanese(int i) { return i % 2 ? L"\u65E5\u672C\u306E" : L"\u30C6\u30AD\u30B9\u30C8\u3002"; }
std::wstring Thai(int i) { return i % 2 ? L"\u0E20\u0E32\u0E29\u0E32" : L"\u0E44\u0E17\u0E22"; }
std::wstring Letters(int) { return L"abcdefg"; }
std::wstring RightToLeftSeparated(int i) { return (i % 50 == 49 ? L"12\u2029" : i % 50 < 3 ? L"34 " : Hebrew(i)); }

// Every fifth word in a face of its own.
void Faces(jf::TextFormats& formats, PARAFORMAT2&, LONG length) {
  CHARFORMAT2W cf = formats.DefaultChar();
  wcscpy(cf.szFaceName, L"DejaVu Serif");
  for (LONG cp = 30; cp + 5 < length; cp += 31) formats.SetChar(cp, cp + 5, cf);
}
void Sizes(jf::TextFormats& formats, PARAFORMAT2&, LONG length) {
  CHARFORMAT2W cf = formats.DefaultChar();
  for (LONG cp = 10; cp + 5 < length; cp += 17) {
    cf.yHeight = cp % 2 ? 320 : 160;
    cf.yOffset = cp % 3 ? 0 : 60;
    formats.SetChar(cp, cp + 5, cf);
  }
}
// The paragraph's last word and its end in a larger size, with a hanging indent.
void LargeEnd(jf::TextFormats& formats, PARAFORMAT2& pf, LONG length) {
  CHARFORMAT2W cf = formats.DefaultChar();
  cf.yHeight = 360;
  formats.SetChar(length - 6, length + 1, cf);
  pf.dxStartIndent = 720, pf.dxOffset = -360;
}
void Spaced(jf::TextFormats&, PARAFORMAT2& pf, LONG) { pf.bLineSpacingRule = 1; }
// Exactly five points a line: each line reaches below the next.
void Tight(jf::TextFormats&, PARAFORMAT2& pf, LONG) { pf.bLineSpacingRule = 4, pf.dyLineSpacing = 100; }
void Justified(jf::TextFormats&, PARAFORMAT2& pf, LONG) { pf.wAlignment = PFA_JUSTIFY; }
void Hanging(jf::TextFormats&, PARAFORMAT2& pf, LONG) { pf.dxStartIndent = 720, pf.dxOffset = -360; }

// The font every paragraph here is laid out in.
LOGFONTW Tahoma() {
  LOGFONTW lf = {};
  lf.lfHeight = -13;
  wcscpy(lf.lfFaceName, L"Tahoma");
  return lf;
}

constexpr wchar_t kRtl[] = L"\u05D0 ";

const Road kRoads[] = {
    {"plain", 300, L"", Latin, L"", nullptr, Road::kNear},
    {"lineBreaks", 300, L"", Broken, L"", nullptr, Road::kNear},
    {"lineBreakAtEnd", 300, L"", Latin, L"\x000B", nullptr, Road::kNear},
    {"emptyLines", 300, L"", EmptyLines, L"", nullptr, Road::kNear},
    {"separators", 300, L"", Separated, L"", nullptr, Road::kNear},
    {"pageBreaks", 300, L"", PageBreaks, L"", nullptr, Road::kNear},
    {"tabs", 300, L"", Tabs, L"", nullptr, Road::kNear},
    {"tabbedLines", 300, L"", TabbedLines, L"", nullptr, Road::kNear},
    {"blankAfterBreaks", 300, L"", BlankLines, L"", nullptr, Road::kNear},
    {"faces", 300, L"", Latin, L"", Faces, Road::kNear},
    {"sizes", 300, L"", Latin, L"", Sizes, Road::kNear},
    {"spaced", 300, L"", Latin, L"", Spaced, Road::kNear},
    {"tight", 300, L"", Latin, L"", Tight, Road::kNear},
    {"justified", 300, L"", Latin, L"", Justified, Road::kNear},
    {"hanging", 300, L"", Latin, L"", Hanging, Road::kNear},
    {"rightToLeft", 300, kRtl, Hebrew, L"", nullptr, Road::kNear},
    {"arabic", 300, L"\u0644 ", Arabic, L"", nullptr, Road::kNear},
    {"bracketed", 300, kRtl, Bracketed, L"", nullptr, Road::kNear},
    {"bracketOpen", 300, L"\u05D0 (", Hebrew, L"", nullptr, Road::kNear},
    {"embeddingOpen", 300, L"a \u202B", Hebrew, L"", nullptr, Road::kNear},
    {"overrideOpen", 300, L"a \u202E", Latin, L"", nullptr, Road::kNear},
    {"isolateOpen", 300, L"a \u2067", Latin, L"", nullptr, Road::kNear},
    {"twoIsolates", 300, L"\u2067\u05D0\u2069 ", Latin, L"\u2066name\u2069", nullptr, Road::kNear},
    {"nestedIsolates", 300, L"", NestedIsolates, L"", nullptr, Road::kNear},
    {"firstStrongIsolates", 300, L"", FirstStrong, L"", nullptr, Road::kNear},
    {"wordIsolates", 300, L"", WordIsolates, L"", nullptr, Road::kNear},
    {"letterMarks", 300, kRtl, Marked, L"", nullptr, Road::kNear},
    {"chinese", 300, L"", Chinese, L"", Justified, Road::kNear},
    {"thai", 300, L"", Thai, L"", Justified, Road::kNear},
    {"oneWord", 300, L"", Letters, L"", nullptr, Road::kNear},
    {"rightToLeftSeparated", 300, kRtl, RightToLeftSeparated, L"", nullptr, Road::kNear},
    {"unwrapped", -1, L"", Latin, L"", nullptr, Road::kNear},
    {"unwrappedLineBreaks", -1, L"", Broken, L"", nullptr, Road::kNear},
    {"unwrappedLineBreakAtEnd", -1, L"", Latin, L"\x000B", nullptr, Road::kNear},
    {"unwrappedEmptyLines", -1, L"", EmptyLines, L"", nullptr, Road::kNear},
    {"unwrappedSeparators", -1, L"", Separated, L"", nullptr, Road::kNear},
    {"unwrappedSeparatorAtEnd", -1, L"", Latin, L"\u2029", nullptr, Road::kWhole},
    {"unwrappedSeparatorAtLargeEnd", -1, L"", Latin, L"\u2029", LargeEnd, Road::kWhole},
    {"unwrappedLineBreakAtLargeEnd", -1, L"", Latin, L"\x000B", LargeEnd, Road::kNear},
    {"unwrappedRightToLeftBreakAtEnd", -1, kRtl, Hebrew, L"\x000B", nullptr, Road::kNear},
    {"unwrappedRightToLeftSeparatorAtEnd", -1, kRtl, Hebrew, L"\u2029", nullptr, Road::kWhole},
    {"unwrappedPageBreaks", -1, L"", PageBreaks, L"", nullptr, Road::kWhole},
    {"unwrappedTabs", -1, L"", Tabs, L"", nullptr, Road::kNear},
    {"unwrappedTabbedLines", -1, L"", TabbedLines, L"", nullptr, Road::kNear},
    {"unwrappedBlankAfterBreaks", -1, L"", BlankLines, L"", nullptr, Road::kNear},
    {"unwrappedLongTabbedLines", -1, L"", LongTabbedLines, L"", nullptr, Road::kAfter},
    {"unwrappedLongEmptyLines", -1, L"", LongEmptyLines, L"", nullptr, Road::kAfter},
    {"unwrappedLongEmptyLinesSized", -1, L"", LongEmptyLines, L"", Sizes, Road::kAfter},
    {"unwrappedLongBlankLines", -1, L"", LongBlankLines, L"", nullptr, Road::kAfter},
    // (pango reverses the text an embedding of the other direction raises as a whole: no cut
    // in the line's order holds inside it; one isolate of the line's direction keeps its order)
    {"unwrappedEmbeddingOpen", -1, L"a \u202B", Latin, L"", nullptr, Road::kWhole},
    {"unwrappedIsolateOpen", -1, L"a \u2066", Latin, L"", nullptr, Road::kNear},
    // (pango resolves no levels in left-to-right text with nothing of the other direction: one
    // of its own direction is cut until a right-to-left letter comes)
    {"unwrappedLeftEmbeddingOpen", -1, L"a \u202A", Latin, L"", nullptr, Road::kAfter},
    // (a piece holding an embedding of the line's direction and no right-to-left letter resolves
    // its levels as the paragraph holding one far off does)
    {"leftEmbeddings", 300, L"", LeftEmbeddings, L"", nullptr, Road::kNear},
    {"unwrappedLeftEmbeddings", -1, L"", LeftEmbeddings, L"", nullptr, Road::kNear},
    {"unwrappedLeftEmbeddingsAfterHebrew", -1, L"a \u05D0 ", LeftEmbeddings, L"", nullptr, Road::kNear},
    {"rightEmbeddings", 300, L"", RightEmbeddings, L"", nullptr, Road::kNear},
    {"unwrappedRightEmbeddings", -1, L"", RightEmbeddings, L"", nullptr, Road::kNear},
    // (so does one of right-to-left text, with a digit or Latin letter far off)
    {"rightWordEmbeddings", 300, L"\u05D0 5 ", RightWords, L"", nullptr, Road::kNear},
    {"unwrappedRightWordEmbeddings", -1, L"\u05D0 ", RightWords, L"x", nullptr, Road::kNear},
    // (and one that pango takes its shortcut for, holding nothing else strong, no digit nor isolate)
    {"rightWordEmbeddingsAlone", 300, L"\u05D0 ", RightWords, L"", nullptr, Road::kNear},
    {"unwrappedRightWordEmbeddingsAlone", -1, L"\u05D0 ", RightWords, L"", nullptr, Road::kNear},
    {"unwrappedTwoIsolates", -1, L"a \u2067\u05D0\u2069 ", Latin, L"\u2066name\u2069", nullptr, Road::kNear},
    {"unwrappedFaces", -1, L"", Latin, L"", Faces, Road::kNear},
    {"unwrappedSizes", -1, L"", Latin, L"", Sizes, Road::kNear},
    {"unwrappedSpaced", -1, L"", Latin, L"", Spaced, Road::kNear},
    {"unwrappedTight", -1, L"", Broken, L"", Tight, Road::kNear},
    {"unwrappedHanging", -1, L"", Broken, L"", Hanging, Road::kNear},
    {"unwrappedRightToLeft", -1, kRtl, Hebrew, L"", nullptr, Road::kNear},
    {"unwrappedRightToLeftBroken", -1, kRtl, Broken, L"", nullptr, Road::kNear},
    {"unwrappedRightToLeftSeparated", -1, kRtl, RightToLeftSeparated, L"", nullptr, Road::kNear},
    {"unwrappedIsolates", -1, L"", WordIsolates, L"", nullptr, Road::kAfter},
    {"unwrappedHebrewIsolates", -1, L"a ", HebrewIsolates, L"", nullptr, Road::kNear},
    {"unwrappedIsolatesInRightToLeft", -1, kRtl, LeftIsolates, L"", nullptr, Road::kNear},
    {"unwrappedFirstStrongWords", -1, L"", FirstStrongWords, L"", Sizes, Road::kNear},
    // (a line that starts in Latin stands on the roman baseline: no piece starts with an ideograph,
    // nor with a mark after one, which takes its script)
    {"unwrappedChineseIsolates", -1, L"", ChineseIsolates, L"", nullptr, Road::kWhole},
    {"unwrappedChinese", -1, L"", Chinese, L"", nullptr, Road::kNear},
    {"unwrappedLatinThenChinese", -1, L"a ", Chinese, L"", nullptr, Road::kAfter},
    {"unwrappedJapanese", -1, L"", Japanese, L"", Sizes, Road::kNear},
};

// What the layout shows of the text: its size, lines, carets and the characters points hit.
std::vector<long> Seen(const RichTextLayout& layout, LONG length) {
  std::vector<long> seen = {layout.Width(), layout.Height(), layout.LineCount()};
  auto caret = [&](LONG cp) {
    const RECT r = layout.CaretAt(cp);
    seen.insert(seen.end(), {long(r.left), long(r.top), long(r.bottom), long(layout.LineOf(cp))});
  };
  for (int line = 0; line < layout.LineCount(); ++line) {
    seen.insert(seen.end(), {layout.LineStart(line), layout.LineEnd(line)});
    for (LONG cp : {layout.LineStart(line), layout.LineEnd(line), layout.LineEnd(line) + 1}) caret(std::min(cp, length));
  }
  for (LONG cp = 0; cp <= length; cp += 7) caret(cp);
  for (int y = 0; y < layout.Height(); y += 11)
    for (int x = 0; x < layout.Width(); x += layout.Width() / 40 + 1) seen.push_back(layout.CpAt(x, y));
  return seen;
}

class RichTextLayoutRoads : public ::testing::TestWithParam<Road> {
 protected:
  void TearDown() override { jf::TestSetTextLayoutPiece(0); }
};

TEST_P(RichTextLayoutRoads, PiecesAndLettersCostWhatIsNear) {
  const Road& road = GetParam();
  std::wstring text = L"a short paragraph\r" + std::wstring(road.lead);
  for (int i = 0; i < kWords; ++i) text += road.word(i);
  text += road.tail;
  const LONG end = LONG(text.size());
  text += L"\rthe last one";
  jf::TextFormats formats;
  formats.Reset(LONG(text.size()));
  PARAFORMAT2 pf = formats.DefaultPara();
  if (road.format) road.format(formats, pf, end);
  formats.SetPara(end, pf);
  jf::FontObject font(Tahoma());
  RichTextLayout::Options options;
  options.wrapWidth = road.width;
  jf::TestSetTextLayoutPiece(1 << 28);
  const std::vector<long> whole = Seen(RichTextLayout(text, formats, &font, options), LONG(text.size()));
  jf::TestSetTextLayoutPiece(kPiece);
  RichTextLayout before(text, formats, &font, options);
  const long longest = jf::TestTextLayoutLongestPiece();
  EXPECT_EQ(Seen(before, LONG(text.size())), whole);
  // Letters of each bidi kind typed one after the other, each laid out with the layout before it
  // told the edit: the result is the layout made afresh, and what it laid out is near it.
  struct Typed {
    wchar_t letter;
    LONG from;  // the middle, this many characters on
  };
  const Typed kTyped[] = {{L'q', 0}, {L'\u05D3', -37}, {L'(', 53}, {L'5', 1}, {L' ', -200}};
  std::unique_ptr<RichTextLayout> last;
  long typed = 0;
  unsigned long pieces = 0, touches = 0;
  for (const Typed& t : kTyped) {
    const LONG at = 18 + (end - 18) / 2 + t.from;
    // (the first right-to-left letter of a paragraph gives every piece its bidi marks, and makes
    // pango resolve the levels of embeddings of the other direction: all of it is laid out
    // again, once; so does the first left-to-right letter or digit of a right-to-left one that
    // holds embeddings of its direction)
    const bool first =
        (t.letter == L'\u05D3' && std::none_of(text.begin() + 18, text.begin() + end, [](wchar_t c) {
           return (c >= 0x0590 && c <= 0x08FF) || c == 0x202B || c == 0x202E || (c >= 0x2066 && c <= 0x2069);
         })) ||
        ((t.letter == L'q' || t.letter == L'5') && text[18] == L'\u05D0' &&
         std::none_of(text.begin() + 18, text.begin() + end, [](wchar_t c) {
           return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= 0x2066 && c <= 0x2069) || c == 0x202A || c == 0x202D;
         }));
    text.insert(size_t(at), 1, t.letter);
    formats.Replace(at, at, 1, formats.CharAt(at));
    const unsigned long made = jf::TestTextLayoutPieces(), touched = jf::TestTextTouched();
    jf::TestSetTextLayoutPiece(kPiece);
    auto after = std::make_unique<RichTextLayout>(last ? *last : before, RichTextLayout::Edit{at, at, at + 1}, text,
                                                  formats, options);
    if (!first) {
      typed = std::max(typed, jf::TestTextLayoutLongestPiece());
      pieces = std::max(pieces, jf::TestTextLayoutPieces() - made);
      touches = std::max(touches, jf::TestTextTouched() - touched);
    }
    jf::TestSetTextLayoutPiece(1 << 28);
    const std::vector<long> fresh = Seen(RichTextLayout(text, formats, &font, options), LONG(text.size()));
    jf::TestSetTextLayoutPiece(kPiece);  // (for the rest the edit left to lay out)
    EXPECT_EQ(Seen(*after, LONG(text.size())), fresh) << "after " << int(t.letter);
    last = std::move(after);
  }
  if (road.cost == Road::kWhole) {
    EXPECT_GT(longest, end / 3);
  } else {
    EXPECT_LE(longest, 8 * kPiece);
    if (road.cost == Road::kNear) {
      EXPECT_LE(typed, 8 * kPiece);
      EXPECT_LE(pieces, 12u);
    }
  }
  EXPECT_LE(touches, 64u);
}

INSTANTIATE_TEST_SUITE_P(Roads, RichTextLayoutRoads, ::testing::ValuesIn(kRoads),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// Edits of unwrapped left-to-right lines, one after the other, each laid out with the layout
// before it: the pieces before an edit are held unread where nothing they read changed, so
// each edit falls where what a piece reads reaches furthest: a run of neutrals that takes the
// script of the first letter after it, a line
// whose script is that of its first letter, a line starting in Latin that goes on in
// ideographs, faces. Each result is the layout made afresh.
TEST(RichTextLayoutAcross, EditsBehindHeldPiecesStandAsMadeAfresh) {
  struct Edit {
    LONG at;  // from the paragraph's start (negative: from its end)
    LONG removed;
    const wchar_t* inserted;
  };
  auto words = [](int n, const wchar_t* gap, auto word) {
    std::wstring text;
    for (int i = 0; i < n; ++i) text += word(i) + gap;
    return text;
  };
  auto digits = [](int i) { return std::to_wstring(10 + i % 90); };
  auto latin = [](int i) { return L"w" + std::to_wstring(i); };
  auto chinese = [](int i) { return std::wstring(i % 2 ? L"\u4E0B\u8F7D" : L"\u4E2D\u6587"); };
  const std::wstring numbers = words(60, L" ", digits);  // 180 characters
  const struct {
    const char* name;
    std::wstring paragraph;
    bool faces;
    std::vector<Edit> edits;
  } kCases[] = {
      // (the neutrals before the first letter take its script, however far)
      {"neutralStart", numbers + numbers + words(300, L" ", latin), false,
       {{330, 0, L"\u03B1"}, {200, 0, L"\u4E2D"}, {361, 1, L""}, {120, 0, L"q"}, {2, 0, L"\x000B"}}},
      // (a line of digits stands on the baseline of its first letter's script)
      {"digitLines", words(200, L" ", chinese) + L"\x000B" + numbers + L"\u4E2D " + words(200, L" ", latin) + L"\x000B" +
                         numbers + L"x " + words(200, L" ", latin),
       false, {{790, 0, L"q"}, {788, 0, L"\u4E2D"}, {-1208, 0, L"\u4E0B"}, {-1380, 1, L""}, {600, 0, L"5"}}},
      {"latinThenChinese", L"a " + words(600, L"", chinese) + words(200, L" ", latin), true,
       {{1300, 0, L"q"}, {800, 0, L"x"}, {801, 1, L"12"}, {2, 0, L"\u4E0B"}, {-10, 0, L" "}}},
  };
  jf::FontObject font(Tahoma());
  RichTextLayout::Options options;
  for (const auto& c : kCases) {
    std::wstring text = L"a short paragraph\r" + c.paragraph;
    jf::TextFormats formats;
    formats.Reset(LONG(text.size()));
    PARAFORMAT2 pf = formats.DefaultPara();
    if (c.faces) Faces(formats, pf, LONG(text.size()));
    jf::TestSetTextLayoutPiece(kPiece);
    auto layout = std::make_unique<RichTextLayout>(text, formats, &font, options);
    Seen(*layout, LONG(text.size()));
    EXPECT_LE(jf::TestTextLayoutLongestPiece(), LONG(c.paragraph.size()) / 2) << c.name;  // (in pieces)
    for (const Edit& e : c.edits) {
      const LONG at = 18 + (e.at >= 0 ? e.at : LONG(text.size()) - 18 + e.at);
      const LONG n = LONG(wcslen(e.inserted));
      text.replace(size_t(at), size_t(e.removed), e.inserted);
      formats.Replace(at, at + e.removed, n, formats.CharAt(at));
      jf::TestSetTextLayoutPiece(kPiece);
      layout = std::make_unique<RichTextLayout>(*layout, RichTextLayout::Edit{at, at + e.removed, at + n}, text, formats,
                                                options);
      const std::vector<long> seen = Seen(*layout, LONG(text.size()));
      jf::TestSetTextLayoutPiece(1 << 28);
      EXPECT_EQ(seen, Seen(RichTextLayout(text, formats, &font, options), LONG(text.size())))
          << c.name << " at " << e.at;
    }
  }
  jf::TestSetTextLayoutPiece(0);
}

namespace {

// A wrapped paragraph of words of many lengths (a letter typed pushes words on for a few lines
// only), the odd one right to left; with closing brackets far on, or none.
std::wstring VariedWords(bool closing) {
  std::wstring text = L"a short paragraph\r";
  for (int i = 0; i < 900; ++i) {
    text += i % 17 == 5 ? std::wstring(L"\u05D0\u05D1") : std::wstring(size_t(1 + i * 7 % 9), wchar_t(L'a' + i % 26));
    text += closing && i % 60 == 59 ? L") " : L" ";
  }
  return text + L"\rthe last one";
}

}  // namespace

// A bracket typed and left open changes pango's script state for all the text after it, but
// the scripts only of the brackets that close it: the lines after it are taken over where none
// does, and what a later edit follows the state from is put right first.
TEST(RichTextLayoutScripts, BracketLeftOpenLaysOutWhatIsNear) {
  jf::FontObject font(Tahoma());
  RichTextLayout::Options options;
  options.wrapWidth = 300;
  for (bool closing : {false, true}) {
    std::wstring text = VariedWords(closing);
    jf::TextFormats formats;
    formats.Reset(LONG(text.size()));
    jf::TestSetTextLayoutPiece(256);
    auto layout = std::make_unique<RichTextLayout>(text, formats, &font, options);
    Seen(*layout, LONG(text.size()));
    const LONG middle = LONG(text.size()) / 2;
    // The bracket, a letter far after it, then the bracket closed.
    const struct {
      LONG at;
      wchar_t letter;
    } kTyped[] = {{middle, L'('}, {middle + 1200, L'q'}, {middle + 1, L')'}};
    for (const auto& t : kTyped) {
      text.insert(size_t(t.at), 1, t.letter);
      formats.Replace(t.at, t.at, 1, formats.CharAt(t.at));
      const unsigned long made = jf::TestTextLayoutPieces();
      jf::TestSetTextLayoutPiece(256);
      layout = std::make_unique<RichTextLayout>(*layout, RichTextLayout::Edit{t.at, t.at, t.at + 1}, text, formats, options);
      const std::vector<long> seen = Seen(*layout, LONG(text.size()));  // (the rest laid out too)
      const unsigned long pieces = jf::TestTextLayoutPieces() - made;
      jf::TestSetTextLayoutPiece(1 << 28);
      EXPECT_EQ(seen, Seen(RichTextLayout(text, formats, &font, options), LONG(text.size())))
          << "closing " << closing << " letter " << int(t.letter);
      if (!closing) {
        EXPECT_LE(pieces, 10u) << "letter " << int(t.letter);
      }
    }
  }
  jf::TestSetTextLayoutPiece(0);
}

// One word of 30,000 letters between two short paragraphs, laid out in pieces, then a letter
// typed at its 1,000th, which moves every line after it: the layout the edit leaves open, and
// the one made afresh.
struct OpenWord {
  OpenWord() {
    options.wrapWidth = 300;
    formats.Reset(LONG(text.size()));
    jf::TestSetTextLayoutPiece(256);
    layout = std::make_unique<RichTextLayout>(text, formats, &font, options);
    layout->Finish();
    text.insert(size_t(at), 1, L'q');
    formats.Replace(at, at, 1, formats.CharAt(at));
    layout = std::make_unique<RichTextLayout>(*layout, RichTextLayout::Edit{at, at, at + 1}, text, formats, options);
    jf::TestSetTextLayoutPiece(1 << 28);
    fresh = std::make_unique<RichTextLayout>(text, formats, &font, options);
    jf::TestSetTextLayoutPiece(256);
  }
  ~OpenWord() { jf::TestSetTextLayoutPiece(0); }
  jf::FontObject font{Tahoma()};
  RichTextLayout::Options options;
  const LONG at = 1000;
  std::wstring text = L"a short paragraph\r" + std::wstring(30000, L'x') + L"\rthe last one\rand one more";
  jf::TextFormats formats;
  std::unique_ptr<RichTextLayout> layout, fresh;
};

// A caret placed far on in the paragraph an edit left open lays it out as far as the caret,
// not to its end, and stands where it stands in the layout made afresh, on the same line; so
// does what a host asks of a caret's line (its end, whether a line follows and where it
// starts), at the last line laid out too.
TEST(RichTextLayoutOpen, CaretFarOnLaysOutUpToIt) {
  OpenWord w;
  ASSERT_FALSE(w.layout->Done());
  for (LONG cp : {w.at + 3000, w.at + 9000, w.at + 9400}) {
    const unsigned long made = jf::TestTextLayoutPieces();
    const RECT caret = w.layout->CaretAt(cp);
    const int line = w.layout->LineOf(cp);
    const std::vector<LONG> lines = {w.layout->HasLine(line + 1), w.layout->LineStart(line + 1), w.layout->LineEnd(line),
                                     w.layout->LineStart(line)};
    EXPECT_FALSE(w.layout->Done()) << cp;
    EXPECT_LE(jf::TestTextLayoutPieces() - made, 60u) << cp;  // (the rest is 110 pieces and more)
    const RECT want = w.fresh->CaretAt(cp);
    EXPECT_EQ(std::vector<LONG>({caret.left, caret.top, caret.bottom, line}),
              std::vector<LONG>({want.left, want.top, want.bottom, w.fresh->LineOf(cp)}))
        << cp;
    EXPECT_EQ(lines, std::vector<LONG>({w.fresh->HasLine(line + 1), w.fresh->LineStart(line + 1), w.fresh->LineEnd(line),
                                        w.fresh->LineStart(line)}))
        << cp;
  }
  // Past the text, a line is none.
  EXPECT_FALSE(w.layout->HasLine(w.fresh->LineCount()));
  EXPECT_TRUE(w.layout->Done());
  EXPECT_TRUE(w.layout->HasLine(w.fresh->LineCount() - 1));
}

// Points in what the paragraph an edit left open has laid out since (as far as a view drawn,
// or a point asked for, reached) hit the characters the layout made afresh puts there; the
// paragraphs after it, not yet stacked under its rest, hit none of them.
TEST(RichTextLayoutOpen, PointsInWhatIsLaidOutSinceHitItsCharacters) {
  OpenWord w;
  const int reached = w.layout->Reach(3000);  // (as a view that tall is drawn)
  ASSERT_FALSE(w.layout->Done());
  std::vector<LONG> seen, want;
  for (int y = reached - 900; y < reached + 600; y += 37)
    for (int x : {3, 150, 290}) {
      seen.insert(seen.end(), {w.layout->CpAt(x, y), w.layout->CharAt(x, y)});
      want.insert(want.end(), {w.fresh->CpAt(x, y), w.fresh->CharAt(x, y)});
    }
  EXPECT_EQ(seen, want);
  EXPECT_FALSE(w.layout->Done());  // (a point asked for lays out as far as it)
}
