// The formatted text's layout of long paragraphs: cut into many small pieces, it breaks,
// places, hits and draws every line as one pango layout of the whole paragraph does.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/src/controls/RichTextLayout.h"
#include "platform/src/gdi/GdiArea.h"
#include "platform/testing/hooks/textlayout.h"

namespace {

using jf::RichTextLayout;

enum Script { kLatin, kHebrew, kArabic };

struct Case {
  const char* name;
  WORD align;
  LONG indent, offset;  // twips
  BYTE spacingRule;
  int width;  // -1: unwrapped, a soft break after every seventh word
  Script script = kLatin;
  LONG spacing = 0;  // dyLineSpacing
};

// Three paragraphs of mixed runs and sizes, a long unbroken word, links and a soft break.
void Fill(std::wstring& text, jf::TextFormats& formats, const Case& c) {
  const wchar_t* const words[] = {L"word", L"\u05D0\u05D1\u05D2", L"\u0644\u063A\u0629"};
  const std::wstring gap = c.width < 0 ? L"\x000B" : L" ";
  for (int i = 0; i < 260; ++i)
    text += (i % 9 == 0 ? L"mmmmmmmmmmmm" : words[i % 4 == 1 ? c.script : kLatin]) + std::to_wstring(i) +
            (i % 7 == 6 ? gap : L" ");
  text += L"\r" + std::wstring(700, L'x') + L"\x000B" + L"after a soft break\r";
  for (int i = 0; i < 120; ++i) text += L"\u4E0B\u8F7D " + std::to_wstring(i) + (i % 7 == 6 ? gap : L" ");
  formats.Reset(LONG(text.size()));
  for (LONG cp = 0; cp < LONG(text.size()); cp += 23) {
    CHARFORMAT2W cf = formats.DefaultChar();
    cf.dwEffects = (cp % 3 ? CFE_BOLD : CFE_ITALIC | CFE_UNDERLINE);
    cf.wWeight = cp % 3 ? FW_BOLD : FW_NORMAL;
    cf.yHeight = cp % 5 ? 200 : 320;
    cf.crTextColor = RGB(cp % 200, 20, 90);
    formats.SetChar(cp, cp + 11, cf);
  }
  PARAFORMAT2 pf = formats.DefaultPara();
  pf.wAlignment = c.align;
  pf.dxStartIndent = c.indent;
  pf.dxOffset = c.offset;
  pf.bLineSpacingRule = c.spacingRule;
  pf.dyLineSpacing = c.spacing;
  for (LONG cp = 0; cp <= LONG(text.size()); ++cp)
    if (cp == LONG(text.size()) || text[size_t(cp)] == L'\r') formats.SetPara(cp, pf);
}

std::vector<long> Observe(const RichTextLayout& layout, LONG length, std::vector<unsigned char>* pixels,
                          const std::string& png = "") {
  std::vector<long> seen = {layout.Width(), layout.Height(), layout.LineCount(), layout.Baseline()};
  for (int line = 0; line < layout.LineCount(); ++line) {
    seen.push_back(layout.LineStart(line));
    seen.push_back(layout.LineEnd(line));
  }
  for (LONG cp = 0; cp <= length; ++cp) {
    const RECT r = layout.CaretAt(cp);
    seen.insert(seen.end(), {long(r.left), long(r.top), long(r.bottom), long(layout.LineOf(cp))});
  }
  for (int y = -3; y < layout.Height() + 3; y += 2) {
    for (int x = -3; x < layout.Width() + 3; x += 9) seen.insert(seen.end(), {layout.CpAt(x, y), layout.CharAt(x, y)});
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, layout.Width() + 20, layout.Height() + 20);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  layout.Draw(cr, 10, 10, 300, 2200, RGB(0, 0, 200), RGB(255, 255, 255));
  cairo_surface_flush(surface);
  if (!png.empty()) cairo_surface_write_to_png(surface, png.c_str());
  const unsigned char* data = cairo_image_surface_get_data(surface);
  pixels->assign(data, data + cairo_image_surface_get_stride(surface) * cairo_image_surface_get_height(surface));
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return seen;
}

// The first place where two observations part, for the failure's message (-1: none).
long FirstDifference(const std::vector<long>& a, const std::vector<long>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) return long(i);
  return a.size() == b.size() ? -1 : long(std::min(a.size(), b.size()));
}

class RichTextLayoutTest : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override { jf::TestSetTextLayoutPiece(0); }
};

TEST_P(RichTextLayoutTest, PiecesLayOutAsOneLayout) {
  std::wstring text;
  jf::TextFormats formats;
  Fill(text, formats, GetParam());
  LOGFONTW lf = {};
  lf.lfHeight = -13;
  wcscpy(lf.lfFaceName, L"Tahoma");
  jf::FontObject font(lf);
  RichTextLayout::Options options;
  options.wrapWidth = GetParam().width;
  options.alignWidth = 500;
  options.links = {CHARRANGE{40, 90}, CHARRANGE{1500, 1530}};
  std::vector<unsigned char> wholePixels, piecePixels;
  jf::TestSetTextLayoutPiece(1 << 28);
  const unsigned long before = jf::TestTextLayoutParagraphs();
  const RichTextLayout whole(text, formats, &font, options);
  EXPECT_EQ(jf::TestTextLayoutParagraphs() - before, 3u);
  const std::vector<long> expected = Observe(whole, LONG(text.size()), &wholePixels);
  jf::TestSetTextLayoutPiece(40);
  const unsigned long made = jf::TestTextLayoutPieces();
  const RichTextLayout pieces(text, formats, &font, options);
  // Every kind of paragraph goes to pango in pieces, right-to-left ones too (a whole paragraph
  // would leave fewer than 100).
  EXPECT_GT(jf::TestTextLayoutPieces() - made, 100u);
  const std::vector<long> seen = Observe(pieces, LONG(text.size()), &piecePixels,
                                         std::string(JF_TEST_BIN_DIR) + "/richtext_pieces_" + GetParam().name + ".png");
  const long at = FirstDifference(seen, expected);
  EXPECT_EQ(at, -1) << "lines " << pieces.LineCount();
  // Lines of a piece are drawn one by one: a glyph edge may round the other way, no more.
  ASSERT_EQ(piecePixels.size(), wholePixels.size());
  size_t differ = 0;
  for (size_t i = 0; i < piecePixels.size(); ++i) differ += piecePixels[i] != wholePixels[i];
  EXPECT_LT(differ, wholePixels.size() / 4000);
  // The soft break ends a line inside the paragraph: the text after it starts the next.
  const LONG soft = LONG(text.find(L'\x000B'));
  EXPECT_EQ(pieces.LineStart(pieces.LineOf(soft + 1)), soft + 1);
  EXPECT_EQ(pieces.LineEnd(pieces.LineOf(soft)), soft);
}

INSTANTIATE_TEST_SUITE_P(Formats, RichTextLayoutTest,
                         ::testing::Values(Case{"left", PFA_LEFT, 0, 0, 0, 300},
                                           Case{"hanging", PFA_LEFT, 720, -360, 0, 260},
                                           Case{"firstLineIn", PFA_RIGHT, 0, 0, 0, 240},
                                           Case{"centred", PFA_CENTER, 720, -360, 1, 310},
                                           Case{"justified", PFA_JUSTIFY, 300, 500, 0, 280},
                                           Case{"narrow", PFA_LEFT, 0, 0, 0, 40},
                                           Case{"double", PFA_LEFT, 0, 0, 2, 300},
                                           Case{"atLeast", PFA_LEFT, 0, 0, 3, 300, kLatin, 330},
                                           Case{"exactly", PFA_CENTER, 0, 0, 4, 300, kLatin, 200},
                                           Case{"multiple", PFA_LEFT, 0, 0, 5, 300, kLatin, 30},
                                           Case{"unwrapped", PFA_LEFT, 0, 0, 0, -1},
                                           Case{"unwrappedCentred", PFA_CENTER, 720, -360, 1, -1},
                                           Case{"hebrew", PFA_LEFT, 0, 0, 0, 300, kHebrew},
                                           Case{"arabicJustified", PFA_JUSTIFY, 300, 0, 0, 280, kArabic},
                                           Case{"hebrewRight", PFA_RIGHT, 0, 0, 0, 260, kHebrew},
                                           Case{"hebrewUnwrapped", PFA_LEFT, 720, -360, 0, -1, kHebrew},
                                           Case{"latinRight", PFA_RIGHT, 0, 0, 1, 260, kLatin}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

struct Fixture {
  Fixture() {
    LOGFONTW lf = {};
    lf.lfHeight = -13;
    wcscpy(lf.lfFaceName, L"Tahoma");
    font = std::make_unique<jf::FontObject>(lf);
  }
  // The layout's observations, with `piece` characters per piece at most (0: the default).
  std::vector<long> Seen(const std::wstring& text, const jf::TextFormats& formats, const RichTextLayout::Options& o,
                         int piece) {
    jf::TestSetTextLayoutPiece(piece);
    const RichTextLayout layout(text, formats, font.get(), o);
    jf::TestSetTextLayoutPiece(0);
    std::vector<unsigned char> pixels;
    return Observe(layout, LONG(text.size()), &pixels);
  }
  std::unique_ptr<jf::FontObject> font;
};

CHARFORMAT2W Superscript(const jf::TextFormats& formats) {
  CHARFORMAT2W cf = formats.CharAt(0);
  cf.dwEffects |= CFE_SUPERSCRIPT;
  return cf;
}

}  // namespace

// Tabs and raised runs change the height and the stops of single lines: a line kept from one
// piece breaks the lines after it as in one layout all the same.
TEST(RichTextLayoutPieces, TabsAndSuperscriptsBreakAsOneLayout) {
  Fixture f;
  std::wstring text;
  std::vector<std::pair<LONG, LONG>> raised;
  for (int i = 0; i < 600; ++i) {
    const LONG at = LONG(text.size());
    text += L"word" + std::to_wstring(i);
    if (i % 7 == 3) raised.emplace_back(at, LONG(text.size()));
    text += i % 5 == 4 ? L"\t" : L" ";
  }
  jf::TextFormats formats;
  formats.Reset(LONG(text.size()));
  CHARFORMAT2W larger = formats.DefaultChar();
  larger.yHeight = 240;  // not the font's size: tab stops are measured in the paragraph's
  formats.SetChar(0, LONG(text.size()), larger);
  for (const auto& r : raised) formats.SetChar(r.first, r.second, Superscript(formats));
  RichTextLayout::Options options;
  options.wrapWidth = 300;
  const std::vector<long> whole = f.Seen(text, formats, options, 1 << 28);
  EXPECT_EQ(f.Seen(text, formats, options, 0), whole);
  EXPECT_EQ(f.Seen(text, formats, options, 40), whole);
}

// A word too long for a line breaks between two letters with no hyphen, as the platform's
// controls break it (pango would also measure its hyphens in a font a piece may not know).
TEST(RichTextLayoutPieces, LongWordBreaksWithoutHyphen) {
  Fixture f;
  const std::wstring word(300, L'm');
  jf::TextFormats formats;
  formats.Reset(LONG(word.size()));
  RichTextLayout::Options options;
  options.wrapWidth = 100;
  const RichTextLayout wrapped(word, formats, f.font.get(), options);
  ASSERT_GT(wrapped.LineCount(), 2);
  const LONG first = wrapped.LineStart(1);
  // As wide as its first line's letters alone.
  const std::wstring line(size_t(first), L'm');
  formats.Reset(first);
  options.wrapWidth = 0;
  EXPECT_EQ(wrapped.Width(), RichTextLayout(line, formats, f.font.get(), options).Width());
}

// Pango gives spaces, digits and punctuation the script of the text before them, and a
// closing bracket the script of its opening one, however many lines back; the bidi algorithm
// gives neutrals the direction of the letters, numbers and bracket pairs around them: pieces
// give each line's characters the scripts and levels they take in one layout, and so the same
// fonts, heights and order.
struct Mixed {
  const char* name;
  std::vector<const wchar_t*> words;  // drawn in a fixed pseudo-random order
  int width;
  bool lowered;  // every third word lowered (or given `effect`)
  const wchar_t* last = L"";   // after the words
  const wchar_t* first = L"";  // before them
  WORD align = PFA_LEFT;
  unsigned long pieces = 3;  // pango layouts at least (one whole paragraph, tried in doubling pieces, makes ten)
  DWORD effect = CFE_SUBSCRIPT;
  LONG height = 0;  // of those words, twips (0: the others')
  BYTE spacing = 0;  // the paragraph's line spacing rule (5: a multiple of one and a half)
  LONG multiple = 30;  // twentieths of a line, by rule 5
};

class RichTextLayoutScripts : public ::testing::TestWithParam<Mixed> {
 protected:
  void TearDown() override { jf::TestSetTextLayoutPiece(0); }
};

TEST_P(RichTextLayoutScripts, LinesTakeTheScriptsOfTheTextBefore) {
  Fixture f;
  const Mixed& m = GetParam();
  std::wstring text;
  jf::TextFormats formats;
  std::vector<std::pair<LONG, LONG>> lowered;
  unsigned seed = 7;
  text += m.first;
  for (int i = 0; i < 240; ++i) {
    const LONG at = LONG(text.size());
    seed = seed * 1103515245 + 12345;
    text += m.words[(seed >> 16) % m.words.size()];
    if (m.lowered && (seed >> 8) % 3 == 1) lowered.emplace_back(at, LONG(text.size()));
  }
  text += m.last;
  formats.Reset(LONG(text.size()));
  CHARFORMAT2W small = formats.DefaultChar();
  small.yHeight = 120;
  formats.SetChar(0, LONG(text.size()), small);
  CHARFORMAT2W sub = small;
  sub.dwEffects |= CFE_SUBSCRIPT;
  if (m.effect == CFE_SUPERSCRIPT) sub.dwEffects ^= CFE_SUBSCRIPT | CFE_SUPERSCRIPT;
  if (m.effect == CFE_BOLD) sub.dwEffects = CFE_BOLD, sub.wWeight = FW_BOLD;
  if (m.effect == CFE_UNDERLINE) sub.dwEffects = CFE_UNDERLINE, sub.crTextColor = RGB(200, 0, 0), sub.crBackColor = RGB(250, 250, 0);
  if (m.height) sub.yHeight = m.height;
  for (const auto& r : lowered) formats.SetChar(r.first, r.second, sub);
  PARAFORMAT2 pf = formats.DefaultPara();
  pf.wAlignment = m.align;
  pf.bLineSpacingRule = m.spacing;
  pf.dyLineSpacing = m.spacing == 5 ? m.multiple : 0;
  formats.SetPara(LONG(text.size()), pf);
  RichTextLayout::Options options;
  options.wrapWidth = m.width;
  const std::vector<long> whole = f.Seen(text, formats, options, 1 << 28);
  for (int piece : {8, 13, 40}) {
    const unsigned long made = jf::TestTextLayoutPieces();
    const std::vector<long> seen = f.Seen(text, formats, options, piece);
    EXPECT_GT(jf::TestTextLayoutPieces() - made, m.pieces) << "pieces of " << piece;
    EXPECT_EQ(FirstDifference(seen, whole), -1) << "pieces of " << piece;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Mixed, RichTextLayoutScripts,
    ::testing::Values(Mixed{"neutralsAfterLatinBeforeHan", {L"w ", L"\u4E0B\u8F7D ", L"w w w "}, 20, true},
                      Mixed{"digitsBetweenScripts", {L"word 12 ", L"\u4E0B\u8F7D 34, ", L"56 "}, 40, true},
                      Mixed{"bracketsAcrossLines", {L"\u4E0B\u8F7D(", L"word word ", L"x) ", L"[12 ", L"\u4E0B] "}, 30, false},
                      Mixed{"nestedBrackets", {L"\u300C\u4E0B(", L"mm ", L"{x ", L"\u8F7D} ", L") \u300D "}, 24, true},
                      // Neutrals alone take the script of the first letter to come.
                      Mixed{"neutralsBeforeAnyLetter", {L"\uFF09 ", L"], ", L"12 "}, 40, true, L"\u4E0B\u8F7D"},
                      // Lines that start after numbers, Arabic digits after Latin letters,
                      // pairs resolved against the letters in them.
                      Mixed{"hebrewAmongNumbers", {L"\u05D0\u05D1 ", L"12 ", L"w ", L"34. ", L"5% "}, 30, true},
                      Mixed{"arabicDigitsAfterLatin", {L"word ", L"\u0661\u0662 ", L"\u0644\u063A\u0629 ", L", "}, 34, false},
                      Mixed{"pairsAgainstTheirLetters", {L"w (", L"\u05D0\u05D1) ", L"x ", L"[\u05D2] ", L"12 ", L"- "}, 26, true},
                      // Numbers before any letter, in a paragraph an Arabic word makes right to left.
                      Mixed{"numbersBeforeArabic", {L"5% ", L"12 ", L"3.5 ", L"# "}, 40, false, L"\u0644\u063A\u0629 w"},
                      // Unwrapped, its lines standing at the right of the widest.
                      Mixed{"rightToLeftUnwrapped", {L"\u05D0\u05D1\u05D2 ", L"word 5% ", L"(x) ", L"\x000B", L"\u0627\u0661,2 ", L"mmmmmm "},
                            -1, true, L"", L"\u05D3 "},
                      Mixed{"rightToLeftParagraph", {L"\u05D0\u05D1\u05D2 ", L"word 5% ", L"(x) ", L"\u0627\u0661,2 ", L"\u05D0\u05B8 "},
                            40, true, L"", L"\u05D3 "},
                      // Text without spaces breaks between ideographs, inside Thai by its
                      // dictionary, between letters of a long word: justified too, and with a
                      // right-to-left letter.
                      Mixed{"justifiedChinese", {L"\u4E0B\u8F7D", L"\u4E2D\u6587\uFF0C", L"\u6587"}, 60, true, L"", L"", PFA_JUSTIFY, 12},
                      Mixed{"justifiedJapanese", {L"\u65E5\u672C\u306E", L"\u30C6\u30AD\u30B9\u30C8", L"\u3002"}, 60, false,
                            L"", L"", PFA_JUSTIFY, 12},
                      Mixed{"justifiedThai", {L"\u0E20\u0E32\u0E29\u0E32", L"\u0E44\u0E17\u0E22", L"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35"},
                            300, true, L"", L"", PFA_JUSTIFY, 12},  // wide: no font here has Thai letters
                      Mixed{"justifiedWord", {L"abc", L"defgh"}, 50, true, L"", L"", PFA_JUSTIFY, 12},
                      Mixed{"chineseWithHebrew", {L"\u4E0B\u8F7D", L"\u4E2D\u6587"}, 50, true, L"", L"\u05D0", PFA_LEFT, 12},
                      // One unwrapped line, in pieces across.
                      Mixed{"oneLine", {L"word ", L"w ", L"12, ", L"(x) "}, -1, true, L"", L"", PFA_LEFT, 12, CFE_BOLD},
                      Mixed{"oneLineLowered", {L"word ", L"w ", L"12, "}, -1, true, L"", L"", PFA_LEFT, 0},
                      // In one font: its colour, underline and background changing word by word, or plain.
                      Mixed{"oneLineColours", {L"word ", L"AV ", L"T. ", L"\u4E0B\u8F7D ", L"'Ay' ", L"12, "}, -1, true, L"", L"",
                            PFA_LEFT, 12, CFE_UNDERLINE},
                      Mixed{"oneLinePlain", {L"Wo ", L"r. ", L"L'T ", L"(x) "}, -1, false, L"", L"", PFA_RIGHT, 12},
                      // With tabs, whose stops are measured from the line's start.
                      Mixed{"oneLineTabs", {L"word\t", L"w ", L"12\t\t", L"mmm "}, -1, true, L"", L"", PFA_LEFT, 12, CFE_BOLD},
                      Mixed{"oneLineTabsOneFont", {L"word\t", L"w ", L"x\t", L"iiiii "}, -1, true, L"", L"", PFA_CENTER, 12,
                            CFE_UNDERLINE},
                      // Of several sizes, raised or lowered, on the baseline of the whole line.
                      Mixed{"oneLineSizes", {L"word ", L"w ", L"12, ", L"(x) "}, -1, true, L"", L"", PFA_LEFT, 12, CFE_UNDERLINE, 260},
                      Mixed{"oneLineRaised", {L"word ", L"Ay ", L"12, "}, -1, true, L"", L"", PFA_CENTER, 12, CFE_SUPERSCRIPT},
                      // Spaced: pango spaces the lines of a layout, and one line stands as unspaced.
                      Mixed{"oneLineSpaced", {L"word ", L"Ay ", L"12, "}, -1, true, L"", L"", PFA_LEFT, 12, CFE_BOLD, 260, 1},
                      Mixed{"oneLineDoubleSpaced", {L"word ", L"Ay ", L"(x) "}, -1, true, L"", L"", PFA_CENTER, 12, CFE_SUPERSCRIPT,
                            0, 2},
                      Mixed{"oneLineSpacedByMultiple", {L"word ", L"w ", L"12, "}, -1, true, L"", L"", PFA_RIGHT, 12, CFE_UNDERLINE,
                            200, 5},
                      // Lines parted by line breaks: lines of one paragraph of pango's.
                      Mixed{"brokenLines", {L"word ", L"w\t", L"12, ", L"(x) "}, -1, true, L"\x000Bthree four", L"one two\x000B",
                            PFA_LEFT, 20, CFE_BOLD, 260},
                      Mixed{"brokenLinesSpaced", {L"word ", L"\u4E0B\u8F7D ", L"Ay "}, -1, true, L"\x000Bw\u2029x\x000By", L"",
                            PFA_CENTER, 20, CFE_SUPERSCRIPT, 0, 2},
                      Mixed{"brokenRightToLeftLines", {L"\u05D0\u05D1\u05D2 ", L"word ", L"\u05D3\t", L"12, ", L"\u0644\u063A\u0629 "},
                            -1, true, L"\x000B\u05D0 x\x000Bw \u05D1", L"\u05D4 \u05D5\x000B", PFA_LEFT, 20, CFE_BOLD, 260},
                      // Spaced lines parted by paragraph separators: each baseline the line's height
                      // times the spacing under the one before, summed in float as pango sums them.
                      Mixed{"separatedLinesSpaced", {L"word ", L"w ", L"Ay ", L"12, ", L"\u4E0B\u8F7D "}, -1, true,
                            L"\u2029Ay w\u2029x", L"", PFA_LEFT, 20, CFE_SUPERSCRIPT, 260, 1},
                      Mixed{"separatedLinesDoubleSpaced", {L"word\t", L"\u05D0\u05D1 ", L"w ", L"(x) "}, -1, true, L"\u2029w y",
                            L"", PFA_CENTER, 20, CFE_BOLD, 0, 2},
                      Mixed{"separatedLinesSpacedByMultiple", {L"word ", L"w ", L"Ay ", L"12, "}, -1, true, L"\u2029w x y",
                            L"one\u2029", PFA_RIGHT, 20, CFE_UNDERLINE, 200, 5},
                      // Closer than a line: lines reach over one another, the upper one keeps the
                      // points of both.
                      Mixed{"separatedLinesSpacedClose", {L"word ", L"w\x000B", L"Ay ", L"12, "}, -1, true, L"\u2029w x y",
                            L"one\u2029", PFA_LEFT, 20, CFE_SUBSCRIPT, 300, 5, 12},
                      // Of right-to-left words, cut where the line's order keeps each side apart.
                      Mixed{"oneLineRightToLeft", {L"\u05D0\u05D1\u05D2 ", L"word ", L"\u05D3 ", L"12, ", L"(x) ", L"\u0627\u0661,2 "},
                            -1, true, L"", L"w ", PFA_LEFT, 12, CFE_BOLD},
                      Mixed{"oneLineRightToLeftTabs", {L"\u05D0\u05D1\u05D2 ", L"word\t", L"\u05D3\t", L"12, ", L"(x) ", L"\u0627\u0661\t"},
                            -1, true, L"", L"w ", PFA_LEFT, 12, CFE_BOLD},
                      Mixed{"rightToLeftLine", {L"\u05D0\u05D1\u05D2 ", L"word ", L"\u05D3 ", L"5% ", L"[x] "}, -1, true, L"",
                            L"\u05D4 ", PFA_RIGHT, 12, CFE_SUPERSCRIPT, 260},
                      // Right to left from its first letter: cut at letters of that direction, tabs
                      // measured from its right end.
                      Mixed{"rightToLeftFirstLine", {L"\u05D0\u05D1\u05D2 ", L"word ", L"\u05D3\t", L"12, ", L"\u0644\u063A\u0629 "},
                            -1, true, L"", L"\u05D4 ", PFA_LEFT, 20, CFE_BOLD},
                      Mixed{"rightToLeftFirstLineOfOneFont", {L"\u05D0\u05D1 ", L"\u05D2\t", L"(\u05D3) ", L"\u0627\u0661 "},
                            -1, false, L"", L"\u05D4 ", PFA_CENTER, 20},
                      // Lines parted by paragraph separators, each by the direction of its first letter:
                      // right-to-left ones stand at the right of the widest line.
                      Mixed{"separatedLinesOfBothDirections",
                            {L"\u05D0\u05D1\u05D2 ", L"word ", L"\u2029\u05D3 ", L"12, ", L"\u2029w ", L"\u0644\u063A\u0629\t"},
                            -1, true, L"", L"\u05D4 ", PFA_LEFT, 20, CFE_BOLD},
                      // (a line of no letter takes the direction of the one before, which a mark gives its piece)
                      Mixed{"separatedLinesOfNoLetter", {L"\u05D0\u05D1 ", L"w ", L"\u2029(1, 2) ", L"3 - 4 ", L"\u2029\u05D2 x "},
                            -1, true, L"", L"\u05D4 ", PFA_LEFT, 20, CFE_BOLD},
                      Mixed{"separatedRightToLeftLines", {L"\u05D0\u05D1\u05D2 ", L"(x) ", L"\u2029\u05D3\t", L"5% "}, -1, false,
                            L"", L"\u05D4 ", PFA_RIGHT, 20},
                      Mixed{"oneLineRightToLeftRaised", {L"\u05D0\u05D1\u05D2 ", L"word ", L"\u05D3 ", L"5% ", L"[x] "}, -1, true,
                            L"", L"w ", PFA_RIGHT, 12, CFE_SUPERSCRIPT, 260},
                      // Pango stands a line's runs on the baseline of its first run's script, in that
                      // run's font: ideographs first (in one font), or Latin letters.
                      Mixed{"oneLineBaselines", {L"\u4E0B\u8F7D ", L"\u05D0\u05D1 ", L"word ", L"\u4E2D "}, -1, true, L"", L"w ",
                            PFA_LEFT, 12, CFE_BOLD, 260},
                      Mixed{"oneLineIdeographsFirst", {L"\u4E0B\u8F7D ", L"\u05D0\u05D1 ", L"word ", L"\u4E2D "}, -1, true, L"",
                            L"\u6587 ", PFA_LEFT, 12, CFE_UNDERLINE, 260},
                      // Lines started by paragraph separators, each cut across.
                      Mixed{"oneLineSeparated", {L"word ", L"w ", L"12, ", L"(x) "}, -1, true, L"\u2029three", L"one two\u2029",
                            PFA_LEFT, 12, CFE_BOLD, 260},
                      Mixed{"oneLineChinese", {L"\u4E0B\u8F7D", L"\u4E2D\u6587\uFF0C", L"12"}, -1, true, L"", L"", PFA_CENTER, 12, CFE_BOLD},
                      Mixed{"justifiedChineseWithHebrew", {L"\u4E0B\u8F7D", L"\u4E2D\u6587"}, 50, false, L"", L"\u05D0", PFA_JUSTIFY, 12},
                      // Embeddings, overrides and isolates closed within the paragraph; text
                      // after them resolved as a run of its own (the level of the text before
                      // steers it) or across the isolate (the letter before it steers it).
                      Mixed{"embeddingsClosed", {L"w ", L"\u202B\u05D0 x\u202C ", L"5 ", L"\u202Aw (\u05D1)\u202C, ", L"\u05D2 "},
                            40, true, L"", L"", PFA_LEFT, 12},
                      Mixed{"overridesClosed", {L"w ", L"\u202Ex 1\u202C ", L"- ", L"\u202D\u05D0\u05D1\u202C ", L"\u05D2 "},
                            34, false, L"", L"", PFA_RIGHT, 12},
                      // (Fribidi lets one isolate steer the levels in another: they start the paragraph.)
                      Mixed{"isolatesClosed", {L"w ", L"12 ", L"(x), ", L"\u05D2 "}, 30, true, L"",
                            L"x \u2067\u05D0 w\u2069 \u2068x\u2069, \u2066\u202B\u05D3\u2069 ", PFA_JUSTIFY, 12},
                      // Left open to the paragraph's end, nested (the last isolate right to left by its
                      // first letter): the text in them is cut too.
                      Mixed{"embeddingsLeftOpen", {L"w ", L"\u05D0\u05D1 ", L"12 ", L"(x) ", L"[\u05D2] ", L", "}, 40, true, L"",
                            L"w \u202B\u05D0 x \u2066y \u2068\u05D3 ", PFA_LEFT, 12},
                      Mixed{"overridesLeftOpen", {L"w ", L"x ", L"12 ", L"(x) ", L"\u05D0 "}, 40, false, L"", L"w \u202A\u202Dx ",
                            PFA_RIGHT, 12},
                      // Two isolates far apart, and every word an isolate: the text between is cut too.
                      Mixed{"isolatesFarApart", {L"w ", L"\u05D0\u05D1 ", L"12 ", L"(x) ", L"[\u05D2] ", L", "}, 40, true,
                            L" \u2066(w\u2069 \u05D3)", L"\u2067\u05D0 [x\u2069 ", PFA_LEFT, 12},
                      Mixed{"wordIsolates", {L"\u2067w 1\u2069 ", L"\u2066\u05D0\u2069 ", L"x ", L"\u2068(\u05D2)\u2069, "}, 40, false,
                            L"", L"", PFA_RIGHT, 12},
                      // Only blanks and isolate marks between the isolates, and a tab or blank at every
                      // line's start: pieces start in the font one layout gives those characters.
                      Mixed{"onlyIsolatedWords", {L"\u2067w 1\u2069 ", L"\u2066\u05D0\u2069 ", L"\u2068x\u2069  "}, 60, true, L"",
                            L"", PFA_LEFT, 20, CFE_BOLD},
                      Mixed{"tabbedLines", {L"word ", L"w ", L"12 ", L"\x000B\t ", L"\x000B ", L"\u4E0B\u8F7D"}, 300, true, L"", L"", PFA_LEFT,
                            20, CFE_BOLD},
                      // Each paragraph separator starts a bidi paragraph of its own.
                      Mixed{"separatedParts", {L"\u05D0\u05D1 ", L"w ", L"12 ", L"\u2029", L"(x) ", L", "}, 40, true, L"", L"", PFA_LEFT, 12},
                      // Right-to-left words in brackets, nested ones too, in a right-to-left paragraph.
                      Mixed{"rightToLeftInBrackets", {L"\u05D0\u05D1\u05D2 ", L"[\u05D3] ", L", ", L"\u05D4\u05D5 "}, 40, true, L")",
                            L"(", PFA_LEFT, 12},
                      // Latin words and numbers among them: the pair still resolves as right to left.
                      // Past the 63 brackets open that fribidi follows it pairs none: closing ones after 64 in a row.
                      Mixed{"bracketsPastTheDeepest", {L"w ", L"\u05D0\u05D1 ", L"x) ", L"12 ", L"\u05D2] ", L"}, "}, 40, true, L"",
                            L"\u05D3 ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ",
                            PFA_LEFT, 12},
                      Mixed{"latinInRightToLeftBrackets", {L"\u05D0\u05D1\u05D2 ", L"q ", L"(w) ", L"12, ", L"\u05D4\u05D5 "}, 40, false,
                            L" \u05D3)", L"(\u05D3 ", PFA_RIGHT, 12}),
    [](const auto& info) { return std::string(info.param.name); });

// A paragraph separator inside a paragraph starts a bidi paragraph of its own, with the
// direction of its own first letter.
TEST(RichTextLayoutPieces, SeparatedPartsTakeTheirOwnDirection) {
  Fixture f;
  for (const wchar_t* after : {L"\u05D0\u05D1 ", L"later "}) {
    std::wstring text;
    for (int i = 0; i < 60; ++i) text += L"word " + std::to_wstring(i) + L" ";
    text += L"\u2029";
    for (int i = 0; i < 60; ++i) text += after + std::to_wstring(i) + L", (x) ";
    jf::TextFormats formats;
    formats.Reset(LONG(text.size()));
    PARAFORMAT2 pf = formats.DefaultPara();
    pf.dxStartIndent = 720;
    pf.dxOffset = -360;
    formats.SetPara(LONG(text.size()), pf);
    RichTextLayout::Options options;
    options.wrapWidth = 90;
    EXPECT_EQ(FirstDifference(f.Seen(text, formats, options, 24), f.Seen(text, formats, options, 1 << 28)), -1)
        << after[0];
  }
}

// Lines spaced by a multiple of their height stand, thousands of pixels down, where one
// layout puts them, whose sum of spaced lines is rounded in float as it grows.
TEST(RichTextLayoutPieces, SpacedLinesFarDown) {
  Fixture f;
  std::wstring text;
  const struct {
    BYTE rule;
    LONG spacing;
    WORD align;
  } cases[] = {{1, 0, PFA_LEFT}, {2, 0, PFA_CENTER}, {5, 25, PFA_RIGHT}, {5, 27, PFA_LEFT}, {5, 33, PFA_JUSTIFY}};
  // Where each line starts, stands and is hit.
  auto lines = [&](const jf::TextFormats& formats, const RichTextLayout::Options& o, int piece) {
    jf::TestSetTextLayoutPiece(piece);
    const RichTextLayout layout(text, formats, f.font.get(), o);
    jf::TestSetTextLayoutPiece(0);
    std::vector<long> seen = {layout.LineCount(), layout.Height()};
    for (int line = 0; line < layout.LineCount(); ++line) {
      const RECT r = layout.CaretAt(layout.LineStart(line));
      seen.insert(seen.end(), {layout.LineStart(line), r.left, r.top, r.bottom, layout.CpAt(30, int(r.top + r.bottom) / 2)});
    }
    return seen;
  };
  for (const auto& c : cases) {
    text.clear();
    for (int i = 0; i < 700; ++i) text += (i % 5 == 2 ? L"mmmmmm" : L"w") + std::to_wstring(i) + L" ";
    jf::TextFormats formats;
    formats.Reset(LONG(text.size()));
    for (LONG cp = 0; cp < LONG(text.size()); cp += 37) {
      CHARFORMAT2W cf = formats.DefaultChar();
      cf.yHeight = cp % 3 ? 200 : 260;
      formats.SetChar(cp, cp + 13, cf);
    }
    PARAFORMAT2 pf = formats.DefaultPara();
    pf.wAlignment = c.align;
    pf.bLineSpacingRule = c.rule;
    pf.dyLineSpacing = c.spacing;
    formats.SetPara(LONG(text.size()), pf);
    RichTextLayout::Options options;
    options.wrapWidth = 60;
    const std::vector<long> whole = lines(formats, options, 1 << 28);
    ASSERT_GT(whole[1], 9000);  // pixels tall
    for (int piece : {13, 40})
      EXPECT_EQ(FirstDifference(lines(formats, options, piece), whole), -1) << int(c.rule) << " " << c.spacing << " " << piece;
  }
}

// Pango's extents of an unwrapped layout leave out the indent of its later lines: the
// paragraph's width reaches the end of its widest line all the same.
TEST(RichTextLayoutPieces, WidthReachesTheWidestLineWhateverItsIndent) {
  Fixture f;
  const std::wstring bs(30, L'b');
  const struct {
    LONG offset;  // later lines start at the indent + offset
    std::wstring text;
    int widestAt;  // pixels: where the widest line starts
  } cases[] = {{360, L"a\x000B" + bs + L"\x000Bc", 72}, {-360, bs + L"\x000Ba\x000Bc", 48}};
  for (const auto& c : cases) {
    jf::TextFormats formats;
    formats.Reset(LONG(c.text.size()));
    PARAFORMAT2 pf = formats.DefaultPara();
    pf.dxRightIndent = 150;
    formats.SetPara(LONG(c.text.size()), pf);
    RichTextLayout::Options options;
    options.alignWidth = 40;
    const int plain = RichTextLayout(c.text, formats, f.font.get(), options).Width();
    pf.dxStartIndent = 720;
    pf.dxOffset = c.offset;
    formats.SetPara(LONG(c.text.size()), pf);
    EXPECT_EQ(RichTextLayout(c.text, formats, f.font.get(), options).Width(), plain + c.widestAt) << c.offset;
  }
}

// Past half of pango's units the later pieces are shifted: every line keeps its own height.
TEST(RichTextLayoutPieces, ParagraphTallerThanPangoUnits) {
  Fixture f;
  std::wstring text;
  for (int i = 0; i < 1200; ++i) text += L"x ";
  jf::TextFormats formats;
  formats.Reset(LONG(text.size()));
  CHARFORMAT2W cf = formats.DefaultChar();
  cf.yHeight = 4096 * 15;
  formats.SetChar(0, LONG(text.size()), cf);
  RichTextLayout::Options options;
  options.wrapWidth = 100;
  const RichTextLayout layout(text, formats, f.font.get(), options);
  const int lines = layout.LineCount();
  ASSERT_GE(lines, 1200);
  const long top = layout.CaretAt(0).top, step = layout.CaretAt(layout.LineStart(1)).top - top;
  ASSERT_GT(step, 1000);
  EXPECT_GT(layout.Height(), lines * step - step);
  for (int line = 0; line < lines; ++line) {
    const LONG start = layout.LineStart(line);
    const RECT r = layout.CaretAt(start);
    ASSERT_EQ(r.top, top + line * step) << line;
    ASSERT_EQ(layout.LineOf(start), line);
    ASSERT_EQ(layout.LineOf(layout.CpAt(1, int(r.top + step / 2))), line) << line;
  }
}

// An edit that makes one unwrapped line laid out across into one that is not (a tab typed
// into it, whose stop is measured from the line's start), or back, lays out as afresh.
TEST(RichTextLayoutPieces, EditsBetweenALineAcrossAndOneLine) {
  Fixture f;
  std::wstring text;
  for (int i = 0; i < 400; ++i) text += L"w" + std::to_wstring(i) + L" ";
  jf::TextFormats formats;
  formats.Reset(LONG(text.size()));
  for (LONG cp = 0; cp + 5 < LONG(text.size()); cp += 11) {
    CHARFORMAT2W cf = formats.DefaultChar();
    cf.dwEffects = CFE_BOLD;
    cf.wWeight = FW_BOLD;
    formats.SetChar(cp, cp + 5, cf);
  }
  RichTextLayout::Options options;
  options.alignWidth = 300;
  jf::TestSetTextLayoutPiece(60);
  for (const wchar_t* typed : {L"\t", L"q"}) {
    const RichTextLayout before(text, formats, f.font.get(), options);
    std::wstring edited = text;
    jf::TextFormats after = formats;
    const LONG at = LONG(text.size() / 2);
    edited.insert(size_t(at), typed);
    after.Replace(at, at, 1, after.CharAt(at));
    const RichTextLayout changed(edited, after, f.font.get(), options, const_cast<RichTextLayout*>(&before));
    const RichTextLayout fresh(edited, after, f.font.get(), options);
    std::vector<unsigned char> pixels;
    EXPECT_EQ(FirstDifference(Observe(changed, LONG(edited.size()), &pixels), Observe(fresh, LONG(edited.size()), &pixels)), -1)
        << int(typed[0]);
    text = edited;
    formats = after;
  }
  jf::TestSetTextLayoutPiece(0);
}

// A letter typed into a long line in one font (plain, or coloured word by word) lays out the
// piece it falls in and takes over the pieces after it, moved along.
TEST(RichTextLayoutPieces, TypingInALineOfOneFontLaysOutItsPiece) {
  Fixture f;
  for (bool coloured : {false, true}) {
    std::wstring text;
    for (int i = 0; i < 3000; ++i) text += L"w" + std::to_wstring(i) + L" ";
    jf::TextFormats formats;
    formats.Reset(LONG(text.size()));
    for (LONG cp = 0; coloured && cp + 5 < LONG(text.size()); cp += 11) {
      CHARFORMAT2W cf = formats.DefaultChar();
      cf.dwEffects = CFE_UNDERLINE;
      cf.crTextColor = RGB(cp % 200, 0, 0);
      formats.SetChar(cp, cp + 5, cf);
    }
    RichTextLayout::Options options;
    options.alignWidth = 300;
    const RichTextLayout before(text, formats, f.font.get(), options);
    const LONG at = LONG(text.size() / 2);
    text.insert(size_t(at), L"q");
    formats.Replace(at, at, 1, formats.CharAt(at));
    const unsigned long made = jf::TestTextLayoutPieces();
    const RichTextLayout after(text, formats, f.font.get(), options, const_cast<RichTextLayout*>(&before));
    EXPECT_LE(jf::TestTextLayoutPieces() - made, 3u) << coloured;
    const unsigned long madeAfresh = jf::TestTextLayoutPieces();
    const RichTextLayout fresh(text, formats, f.font.get(), options);
    EXPECT_GT(jf::TestTextLayoutPieces() - madeAfresh, 20u) << coloured;
    std::vector<unsigned char> pixels;
    EXPECT_EQ(FirstDifference(Observe(after, LONG(text.size()), &pixels), Observe(fresh, LONG(text.size()), &pixels)), -1)
        << coloured;
  }
}

// A line wider than pango's units reach (2^31 of them: 2,097,152 pixels), of words alike in
// groups that end with a blank or a tab: each group stands as far along as the one before it
// does, the carets and hits far along the line as near its start, and the width reaches its end.
TEST(RichTextLayoutPieces, LineWiderThanPangoUnitsReach) {
  Fixture f;
  // (Latin words, then Hebrew ones, which stand from the line's right end leftward)
  for (const wchar_t* end : {L" ", L"\t", L" \u05D0", L"\t\u05D0"}) {
    const std::wstring word = end[1] ? L"\u05D0\u05D1\u05D2" : L"w12";
    std::wstring group;
    for (int i = 0; i < 10; ++i) group += word + (i == 9 ? std::wstring(1, end[0]) : L" ");
    const LONG size = LONG(group.size()), groups = 10000;
    std::wstring text;
    for (LONG g = 0; g < groups; ++g) text += group;
    jf::TextFormats formats;
    formats.Reset(LONG(text.size()));
    const RichTextLayout layout(text, formats, f.font.get(), RichTextLayout::Options());
    const LONG last = groups - 1;
    const int64_t x0 = layout.CaretAt(0).left, far = layout.CaretAt(last * size).left - x0;
    ASSERT_GT(std::abs(far), 2200000) << end[0];
    EXPECT_GE(layout.Width(), std::abs(far)) << end[0];
    for (LONG g : {1, 2, 700, 5000, 8500, 9000, 9998}) {
      const RECT caret = layout.CaretAt(g * size);
      EXPECT_LE(std::abs((caret.left - x0) * last - g * far), last) << end[0] << g;
      const LONG hit = layout.CpAt(int(caret.left), int(caret.top + 1));
      EXPECT_TRUE(hit >= g * size - 1 && hit <= g * size + 1) << end[0] << g << ": " << hit;
    }
    // Drawn from a group's start, far along the line as near it, the same words show.
    auto ink = [&](LONG g) {
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 400, 30);
      cairo_t* cr = cairo_create(surface);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_paint(cr);
      const double at = end[1] ? 390.0 : 10.0;  // (right-to-left words stand left of where they start)
      layout.Draw(cr, at - double(layout.CaretAt(g * size).left), 5, 0, 0, RGB(0, 0, 200), RGB(255, 255, 255));
      cairo_surface_flush(surface);
      cairo_surface_write_to_png(surface, (std::string(JF_TEST_BIN_DIR) + "/richtext_wide_" + std::to_string(g) +
                                           (end[0] == L'\t' ? "_tabs" : "") + (end[1] ? "_rtl" : "") + ".png")
                                              .c_str());
      const unsigned char* data = cairo_image_surface_get_data(surface);
      long dark = 0;
      for (int i = 0; i < cairo_image_surface_get_stride(surface) * 30; i += 4) dark += data[i] < 128;
      cairo_destroy(cr);
      cairo_surface_destroy(surface);
      return dark;
    };
    const long near = ink(1), farInk = ink(9000);
    EXPECT_GT(near, 200) << end[0];
    EXPECT_NEAR(double(farInk), double(near), double(near) / 10) << end[0];
  }
}

// Letters typed on in a line across holding tabs: once the text before a tab pushes it to its
// next stop, the rest of the line moves by a whole tab interval, and its pieces holding tabs,
// whose stops move with them, are taken over too. The line shows what one made afresh shows.
TEST(RichTextLayoutPieces, LettersTypedBeforeTabsTakeOverThePiecesAfterThem) {
  Fixture f;
  std::wstring text;
  for (int i = 0; i < 3000; ++i) text += L"w" + std::to_wstring(i) + (i % 10 == 9 ? L"\t" : L" ");
  jf::TextFormats formats;
  formats.Reset(LONG(text.size()));
  RichTextLayout::Options options;
  options.alignWidth = 300;
  auto layout = std::make_unique<RichTextLayout>(text, formats, f.font.get(), options);
  const LONG at = LONG(text.find(L"w1500 "));
  unsigned long most = 0;
  for (int letter = 0; letter < 16; ++letter) {
    text.insert(size_t(at), L"m");
    formats.Replace(at, at, 1, formats.CharAt(at));
    const unsigned long made = jf::TestTextLayoutPieces();
    layout = std::make_unique<RichTextLayout>(text, formats, f.font.get(), options, layout.get());
    most = std::max(most, jf::TestTextLayoutPieces() - made);
  }
  EXPECT_LE(most, 4u);
  const RichTextLayout fresh(text, formats, f.font.get(), options);
  std::vector<unsigned char> pixels;
  EXPECT_EQ(FirstDifference(Observe(*layout, LONG(text.size()), &pixels), Observe(fresh, LONG(text.size()), &pixels)), -1);
}

// Pango measures every tab stop of a layout in the font its text starts with: a letter of
// another size typed at a paragraph's start moves every tab after it, in wrapped lines and in
// lines across (after a paragraph separator too), laid out with the old layout or told the edit.
TEST(RichTextLayoutPieces, LetterOfAnotherSizeAtTheStartMovesEveryTab) {
  Fixture f;
  std::wstring text;
  for (int i = 0; i < 600; ++i) text += L"w" + std::to_wstring(i) + (i % 10 == 9 ? L"\t" : i % 150 == 75 ? L"\u2029" : L" ");
  const std::wstring edited = L"M" + text;
  jf::TextFormats formats;
  formats.Reset(LONG(text.size()));
  jf::TestSetTextLayoutPiece(40);
  for (int wrap : {300, -1})
    for (LONG height : {210, 480})
      for (bool told : {false, true}) {
        RichTextLayout::Options options;
        options.wrapWidth = wrap;
        options.alignWidth = 300;
        RichTextLayout layout(text, formats, f.font.get(), options);
        jf::TextFormats now = formats;
        CHARFORMAT2W larger = now.DefaultChar();
        larger.yHeight = height;
        now.Replace(0, 0, 1, larger);
        const RichTextLayout typed = told ? RichTextLayout(layout, RichTextLayout::Edit{0, 0, 1}, edited, now, options)
                                          : RichTextLayout(edited, now, f.font.get(), options, &layout);
        const RichTextLayout fresh(edited, now, f.font.get(), options);
        std::vector<unsigned char> pixels;
        EXPECT_EQ(FirstDifference(Observe(typed, LONG(edited.size()), &pixels), Observe(fresh, LONG(edited.size()), &pixels)), -1)
            << wrap << " " << height << " " << told;
      }
  jf::TestSetTextLayoutPiece(0);
}

// A piece across holding a tab starts its line with a blank as wide as the line before it:
// after ideographs or kana, that blank names the baseline the line stands on as the text after
// it does, in one layout (a run of a larger size after the tab shows a baseline apart).
TEST(RichTextLayoutPieces, TabPiecesAfterIdeographsStandOnTheLinesBaseline) {
  Fixture f;
  for (const wchar_t* middle : {L", \u300C\u4E0B, x)\tw ", L"\u65E5\u672C x\tw y\tz ", L" \u30C6\u30AD, ab\t\tw "}) {
    const std::wstring text = std::wstring(20, L'i') + middle;
    jf::TextFormats formats;
    formats.Reset(LONG(text.size()));
    CHARFORMAT2W small = formats.DefaultChar(), large = formats.DefaultChar();
    small.yHeight = 180, large.yHeight = 540;
    const LONG tab = LONG(text.find(L'\t'));
    formats.SetChar(0, tab + 1, small);
    formats.SetChar(tab + 1, LONG(text.size()), large);
    RichTextLayout::Options options;
    options.wrapWidth = -1;
    const std::vector<long> whole = f.Seen(text, formats, options, 1 << 28);
    EXPECT_EQ(FirstDifference(f.Seen(text, formats, options, 8), whole), -1) << text.size();
  }
}

// Pieces that give their text what one layout gives it from text around them: fribidi resolves
// a bracket pair after an embedding's end by the letters before it inside the embedding, not
// by the start of the run after it (no piece starts between the two); pango follows scripts
// afresh after a paragraph separator, so blanks and line breaks after one in a piece take the
// script of the letter after the piece's text (an ideograph: another font, another baseline).
TEST(RichTextLayoutPieces, TextAroundAPieceResolvesItAsInOneLayout) {
  struct Run {
    LONG from, to, height;
    DWORD effects;
  };
  struct Row {
    const wchar_t* text;
    std::vector<Run> runs;
    int width;
    WORD align = PFA_LEFT;
    LONG indent = 0, offset = 0, right = 0;
    BYTE rule = 0;  // of line spacing
    int piece = 2;  // chars, besides the sizes every row is cut in
    LONG spacing = 0;  // twentieths of a line, by rule 5
  };
  const std::vector<Run> large = {Run{0, 1000, 480, 0}};
  Fixture f;
  for (const Row& row : {Row{L"\u202B, \u4E0B\u8F7D\u000B\u202C\u000B\u0009(x) w ", large, 20},
                         Row{L"\u202B\u4E0B\u8F7D\u202C (x) w (y) \u05D0 (z) w ", large, 20},
                         Row{L"\u05D0 \u202Aw\u202C [w] x ", large, 20},
                         Row{L")\u000B\u0009mmmiiiiiiiiiiiiiii  1\u2029\u000B \u000B\u202C 1\u4E0B",
                             {Run{0, 3, 180, CFE_BOLD}, Run{3, 24, 480, CFE_BOLD | CFE_SUPERSCRIPT},
                              Run{24, 27, 180, CFE_SUBSCRIPT}, Run{27, 32, 420, CFE_BOLD}},
                             275, PFA_JUSTIFY, 840, 360, 360},
                         // Tab stops after a paragraph separator, in the font the paragraph starts with
                         Row{L"\u4E0B(\u2029\u4E0B(\tw w w w w ", {Run{0, 3, 300, CFE_SUBSCRIPT}, Run{3, 16, 240, 0}}, -1,
                             PFA_JUSTIFY, 480, 360, 360},
                         Row{L"[\u8F7D\u2029iiiiiiiiiiiiiiiiiiii\tw w w w w ",
                             {Run{0, 3, 120, 0}, Run{3, 34, 120, CFE_BOLD | CFE_SUBSCRIPT}}, -1, PFA_LEFT, 120, -480},
                         // A comma after an isolate's end, steered by the letter before the isolate
                         Row{L"\u0644\u063A\u0629 w \u2066 \u2069, w ", {Run{0, 13, 480, CFE_BOLD | CFE_SUPERSCRIPT}}, 104,
                             PFA_JUSTIFY, 840, 360, 360},
                         // Unwrapped lines of both directions, indented as each paragraph's first (a
                         // tab's stop too, in either direction)
                         Row{L"ab cd\tef gh ij\tkl mn op\tqr st uv\twx", {Run{0, 9, 300, CFE_BOLD}}, -1, PFA_LEFT, 480, -240},
                         // (after a line break, as a paragraph's later lines)
                         Row{L"ab cd\tef gh\x000Bij\tkl mn\x000Bop qr\tst uv wx", {Run{0, 9, 300, CFE_BOLD}}, -1, PFA_LEFT, 480, 360},
                         Row{L"ab cd\tef gh\x000Bij\tkl mn\x000Bop qr\tst uv wx", {Run{3, 19, 300, 0}}, -1, PFA_LEFT, 480, -240},
                         Row{L"\u05D0\u05D1 \u05D2\t\u05D3 \u05D4\x000B\u05D5\t\u05D0 w \u05D1\x000B\u05D2 \u05D3\tx \u05D4",
                             {Run{3, 19, 300, 0}}, -1, PFA_LEFT, 480, 360},
                         Row{L"\u05D0\u05D1 \u05D2\t\u05D3 \u05D4\x000B\u05D5\t\u05D0 w \u05D1\x000B\u05D2 \u05D3\tx \u05D4",
                             {Run{3, 19, 300, 0}}, -1, PFA_LEFT, 480, -240},
                         Row{L"\u05D0\u05D1 \u05D2 w\u2029x y \u05D3 z\u2029\u05D4 1, \u05D5\u2029\u05D0 \u05D1 \u05D2\tw",
                             {Run{0, 9, 300, CFE_BOLD}}, -1, PFA_LEFT, 480, -240},
                         // Spaced closer than a line: lines reach over one another, the upper one
                         // keeps the points of both
                         Row{L"ab c\u2029de f\u2029gh i\x000Bjk l\u2029mn o", {Run{0, 5, 420, CFE_SUBSCRIPT}, Run{5, 10, 240, 0}},
                             -1, PFA_LEFT, 0, 0, 0, 5, 2, 9},
                         // An Arabic letter mark is a letter of a script and a font to pango: tabs and
                         // marks before the one a piece ends with took its font, those after the one
                         // that leads a piece its script
                         Row{L"\u202C\u000B\t\u0644\u063A\u0629 \u202C\u000B\t\u0644\u063A\u0629 ",
                             {Run{0, 7, 120, CFE_BOLD}, Run{7, 14, 420, CFE_BOLD}}, 228, PFA_LEFT, 600, 120, 0, 1},
                         Row{L"\u4E0B( \uFF08 (x) \u202A mmmm\u000B12\u000B\tw \u0644\u063A\u0629, \uFF09 {  \u202A\u000B\t"
                             L"\u0644\u063A\u0629 w w w w ",
                             {Run{0, 16, 240, 0}, Run{16, 29, 420, 0}, Run{29, 35, 420, CFE_BOLD | CFE_SUPERSCRIPT},
                              Run{35, 47, 180, CFE_SUPERSCRIPT}},
                             129, PFA_CENTER, 720, -240, 0, 0, 44}}) {
    const std::wstring text = row.text;
    jf::TextFormats formats;
    formats.Reset(LONG(text.size()));
    for (const Run& r : row.runs) {
      CHARFORMAT2W cf = formats.DefaultChar();
      cf.yHeight = r.height, cf.dwEffects = r.effects, cf.wWeight = r.effects & CFE_BOLD ? FW_BOLD : FW_NORMAL;
      formats.SetChar(r.from, std::min(r.to, LONG(text.size())), cf);
    }
    PARAFORMAT2 pf = formats.DefaultPara();
    pf.wAlignment = row.align, pf.dxStartIndent = row.indent, pf.dxOffset = row.offset, pf.dxRightIndent = row.right;
    pf.bLineSpacingRule = row.rule;
    pf.dyLineSpacing = row.spacing;
    formats.SetPara(LONG(text.size()), pf);
    RichTextLayout::Options options;
    options.wrapWidth = row.width;
    const std::vector<long> whole = f.Seen(text, formats, options, 1 << 28);
    for (int piece : {row.piece, 5, 9, 23})
      EXPECT_EQ(FirstDifference(f.Seen(text, formats, options, piece), whole), -1) << piece << " " << text.size();
  }
}

// Past 63 brackets open, pieces hold only where their letters take the levels of the whole
// paragraph: an Arabic digit typed late in it changes levels far before it, where the pieces
// before the edit (and after it) are taken over only if theirs still are those.
TEST(RichTextLayoutPieces, LevelsAnEditChangesFarAwayAreLaidOutAgain) {
  Fixture f;
  std::wstring text = std::wstring(64, L'(') + L" ( ((((((((  w\u000B word w w (x) \u4E0B( ], \u0644\u063A\u0629\u0009"
                                               L"(((((((( (((((((( (((((((( ((";
  jf::TextFormats formats;
  formats.Reset(LONG(text.size()));
  PARAFORMAT2 pf = formats.DefaultPara();
  pf.dxOffset = -480;
  formats.SetPara(LONG(text.size()), pf);
  struct Run {
    LONG from, to, height;
    DWORD effects;
  };
  for (const Run& r : {Run{0, 24, 420, 0}, Run{24, 77, 360, CFE_BOLD}, Run{77, 103, 120, 0}, Run{103, 200, 360, CFE_SUBSCRIPT}}) {
    CHARFORMAT2W cf = formats.DefaultChar();
    cf.yHeight = r.height, cf.dwEffects = r.effects, cf.wWeight = r.effects & CFE_BOLD ? FW_BOLD : FW_NORMAL;
    formats.SetChar(r.from, std::min(r.to, LONG(text.size())), cf);
  }
  RichTextLayout::Options options;
  options.wrapWidth = 20;
  jf::TestSetTextLayoutPiece(8);
  const RichTextLayout before(text, formats, f.font.get(), options);
  text.insert(131, 1, L'\u0663');
  formats.Replace(131, 131, 1, formats.CharAt(131));
  const RichTextLayout edited(text, formats, f.font.get(), options, const_cast<RichTextLayout*>(&before));
  const RichTextLayout fresh(text, formats, f.font.get(), options);
  jf::TestSetTextLayoutPiece(0);
  for (LONG cp = 0; cp <= LONG(text.size()); ++cp) {
    const RECT a = edited.CaretAt(cp), b = fresh.CaretAt(cp);
    ASSERT_TRUE(a.left == b.left && a.top == b.top) << cp << ": " << a.left << "," << a.top << " against " << b.left << "," << b.top;
  }
}

// A letter typed into a long right-to-left paragraph, or one between two isolates (whose
// levels are resolved), works out the bidi state around it, not the paragraph's.
TEST(RichTextLayoutPieces, LetterTypedWorksOutTheBidiStateAroundIt) {
  Fixture f;
  for (const wchar_t* ends : {L"", L"\u2069"}) {
    std::wstring text = ends[0] ? L"\u2067\u05D0\u2069 " : L"\u05D0 ";
    while (text.size() < 400000) text += L"\u05D0\u05D1\u05D2 w12 ";
    text += ends[0] ? L"\u2066name\u2069" : L"";
    jf::TextFormats formats;
    formats.Reset(LONG(text.size()));
    RichTextLayout::Options options;
    options.wrapWidth = 310;
    const RichTextLayout before(text, formats, f.font.get(), options);
    text.insert(text.size() / 2, L"q");
    formats.Replace(LONG(text.size() / 2), LONG(text.size() / 2), 1, formats.CharAt(0));
    const unsigned long worked = jf::TestTextLayoutBidiChars();
    const RichTextLayout after(text, formats, f.font.get(), options, const_cast<RichTextLayout*>(&before));
    EXPECT_LT(jf::TestTextLayoutBidiChars() - worked, 4000u) << ends[0];
  }
}

// Letters typed on before the layout before has laid out its rest (which a line pushed on
// every line after it leaves open) update the paragraph's bidi state in place: the open rest
// of a layout an edit was made of is never laid out, and needs no copy of the state.
TEST(RichTextLayoutPieces, LettersTypedOnUpdateTheBidiStateInPlace) {
  Fixture f;
  std::wstring text;
  while (text.size() < 400000) text += L"\u05D0\u05D1\u05D2 ";
  jf::TextFormats formats;
  formats.Reset(LONG(text.size()));
  RichTextLayout::Options options;
  options.wrapWidth = 310;
  auto layout = std::make_unique<RichTextLayout>(text, formats, f.font.get(), options);
  LONG at = LONG(text.size() / 2);
  for (int k = 0; k < 4; ++k, ++at) {
    text.insert(size_t(at), L"q");
    formats.Replace(at, at, 1, formats.CharAt(at));
    const unsigned long touched = jf::TestTextTouched();
    auto next = std::make_unique<RichTextLayout>(*layout, RichTextLayout::Edit{at, at, at + 1}, text, formats, options);
    EXPECT_LE(jf::TestTextTouched() - touched, 20000u) << k;
    EXPECT_FALSE(next->Done()) << k;
    layout = std::move(next);
  }
}

// An edit that changes two long paragraphs of ideographs (every line after each change moves)
// lays both out as afresh.
TEST(RichTextLayoutPieces, EditOfTwoParagraphsWithoutSpaces) {
  Fixture f;
  std::wstring text;
  for (int i = 0; i < 24001; ++i) text += i == 12000 ? L'\r' : L"\u4E0B\u8F7D\u4E2D\u6587"[i % 4];
  jf::TextFormats formats;
  formats.Reset(LONG(text.size()));
  RichTextLayout::Options options;
  options.wrapWidth = 310;
  const RichTextLayout before(text, formats, f.font.get(), options);
  const std::wstring pasted = std::wstring(8000, L'\u6587') + L"\r\u6587";
  text.replace(6000, 12000, pasted);
  formats.Replace(6000, 18000, LONG(pasted.size()), formats.CharAt(0));
  const RichTextLayout after(text, formats, f.font.get(), options, const_cast<RichTextLayout*>(&before));
  const RichTextLayout fresh(text, formats, f.font.get(), options);
  auto lines = [](const RichTextLayout& layout) {
    std::vector<long> seen = {layout.Height(), layout.Width(), layout.LineCount()};
    for (int line = 0; line < layout.LineCount(); ++line) seen.push_back(layout.LineStart(line));
    return seen;
  };
  EXPECT_EQ(FirstDifference(lines(after), lines(fresh)), -1);
}

namespace {

struct Edit {
  const char* name;
  double at;  // of the text, or the position from 1 on
  LONG remove;
  const wchar_t* insert;
  bool raise;  // the inserted characters raised
  unsigned long mostPieces;  // pango layouts made for the changed paragraph at most
  bool hebrew = false;       // every 40th word of the long paragraph a Hebrew one, in brackets
  // Or a paragraph without spaces: these letters over and over after `lead`, so aligned.
  const wchar_t* letters = nullptr;
  WORD align = PFA_LEFT;
  const wchar_t* lead = L"";
  int width = 310;  // -1: unwrapped
  bool across = false;  // the edit lets the paragraph go across: it is looked through whole
};

const wchar_t* const kBrokenWords = L"word one two\u2028";

const wchar_t* const kPasted =
    L"pasted text pasted text pasted text pasted text pasted text pasted text pasted text pasted text "
    L"pasted text pasted text pasted text pasted text pasted text pasted text pasted text pasted text "
    L"pasted text pasted text pasted text pasted text pasted text pasted text pasted text pasted text "
    L"pasted text pasted text pasted text pasted text pasted text pasted text pasted text pasted text ";

class RichTextLayoutEdit : public ::testing::TestWithParam<Edit> {
 protected:
  void TearDown() override { jf::TestSetTextLayoutPiece(0); }
};

}  // namespace

// An edit lays out again only the pieces from the change until the lines meet the old
// layout's again, and the result is the layout made afresh.
TEST_P(RichTextLayoutEdit, LaysOutOnlyWhatChanged) {
  Fixture f;
  const Edit& e = GetParam();
  std::wstring text = L"a short paragraph\r" + std::wstring(e.lead);
  const size_t cycle = e.letters ? wcslen(e.letters) : 0;
  for (int i = 0; i < 20000 && cycle; ++i) text += e.letters[size_t(i) % cycle];
  for (int i = 0; i < 3000 && !cycle; ++i)
    text += e.hebrew && i % 40 == 7 ? std::wstring(L"(\u05D0\u05D1\u05D2) ")
                                    : (i % 11 == 0 ? L"longerword" : L"w") + std::to_wstring(i) +
                                          (i % 13 == 12 && e.width > 0 ? L"\t" : L" ");  // (tabs across move)
  text += L"\rthe last one";
  jf::TextFormats formats;
  formats.Reset(LONG(text.size()));
  // Letters of one width (no runs of other sizes) never break their lines as before the edit again.
  for (LONG cp = 18; cp + 9 < LONG(text.size()) && !cycle; cp += 17) {
    CHARFORMAT2W cf = formats.DefaultChar();
    cf.dwEffects = cp % 3 ? CFE_BOLD : CFE_ITALIC;
    cf.wWeight = cp % 3 ? FW_BOLD : FW_NORMAL;
    cf.yHeight = cp % 5 ? 200 : 280;
    formats.SetChar(cp, cp + 9, cf);
  }
  PARAFORMAT2 pf = formats.DefaultPara();
  pf.wAlignment = e.align;
  formats.SetPara(LONG(text.find(L'\r', 18)), pf);
  RichTextLayout::Options options;
  options.wrapWidth = e.width;
  options.links = {CHARRANGE{30, 50}, CHARRANGE{9000, 9030}};
  const RichTextLayout before(text, formats, f.font.get(), options);
  RichTextLayout beforeTold(text, formats, f.font.get(), options);
  const LONG at = e.at >= 1 ? LONG(e.at) : LONG(double(text.size()) * e.at);
  // A paragraph break or separator put in or taken out changes the nesting of the rest of its paragraph.
  const auto breaks = [](const std::wstring& s) { return s.find_first_of(L"\r\u2029") != std::wstring::npos; };
  const bool broken = breaks(e.insert) || breaks(text.substr(size_t(at), size_t(e.remove)));
  text.replace(size_t(at), size_t(e.remove), e.insert);
  const LONG count = LONG(wcslen(e.insert));
  formats.Replace(at, at + e.remove, count, e.raise ? Superscript(formats) : formats.CharAt(at));
  for (CHARRANGE& link : options.links) {  // links move with the text after the change
    if (link.cpMin >= at + e.remove) link.cpMin += count - e.remove;
    if (link.cpMax >= at + e.remove) link.cpMax += count - e.remove;
  }
  const unsigned long made = jf::TestTextLayoutPieces();
  const RichTextLayout after(text, formats, f.font.get(), options, const_cast<RichTextLayout*>(&before));
  EXPECT_LE(jf::TestTextLayoutPieces() - made, e.mostPieces);
  const RECT caret = after.CaretAt(at + count);  // before the rest of the paragraph is laid out
  std::vector<unsigned char> pixels, freshPixels;
  const std::vector<long> seen = Observe(after, LONG(text.size()), &pixels);
  const unsigned long madeAfresh = jf::TestTextLayoutPieces();
  const RichTextLayout fresh(text, formats, f.font.get(), options);
  EXPECT_GT(jf::TestTextLayoutPieces() - madeAfresh, 20u);  // the long paragraph in pieces
  EXPECT_EQ(seen, Observe(fresh, LONG(text.size()), &freshPixels));
  const RECT freshCaret = fresh.CaretAt(at + count);
  EXPECT_EQ(std::vector<LONG>({caret.left, caret.top, caret.bottom}),
            std::vector<LONG>({freshCaret.left, freshCaret.top, freshCaret.bottom}));
  EXPECT_EQ(pixels, freshPixels);
  // Told the edit, a layout takes over the previous one's text, compares and copies only its
  // change, and lays out the same.
  const unsigned long touched = jf::TestTextTouched(), madeTold = jf::TestTextLayoutPieces();
  const RichTextLayout told(beforeTold, RichTextLayout::Edit{at, at + e.remove, at + count}, text, formats, options);
  EXPECT_LE(jf::TestTextTouched() - touched, broken || e.across ? 2 * text.size() : 2 * wcslen(kPasted) + 100);
  EXPECT_LE(jf::TestTextLayoutPieces() - madeTold, e.mostPieces);
  std::vector<unsigned char> toldPixels;
  EXPECT_EQ(seen, Observe(told, LONG(text.size()), &toldPixels));
  EXPECT_EQ(pixels, toldPixels);
}

INSTANTIATE_TEST_SUITE_P(Edits, RichTextLayoutEdit,
                         ::testing::Values(Edit{"letterInTheMiddle", 0.5, 0, L"q", false, 3},
                                           Edit{"letterRemoved", 0.37, 1, L"", false, 3},
                                           Edit{"wordRaised", 0.61, 0, L"raised words ", true, 3},
                                           Edit{"tabInserted", 0.45, 0, L"\t", false, 3},
                                           Edit{"nearTheStart", 0.01, 0, L"q", false, 3},
                                           Edit{"nearTheEnd", 0.99, 0, L"q", false, 3},
                                           // The new paragraph's tab stops are measured in its own first letter's font.
                                           Edit{"paragraphSplit", 0.5, 0, L"\r", false, 100},
                                           Edit{"paragraphsJoined", 17, 1, L"", false, 100},
                                           Edit{"longPaste", 0.3, 40, kPasted, false, 12},
                                           // Pieces after it start in the script state they had,
                                           // set by other letters.
                                           Edit{"hanLetterTyped", 0.5, 0, L"\u4E0B", false, 3},
                                           // Pieces of a paragraph with right-to-left words too.
                                           Edit{"letterInRightToLeft", 0.5, 0, L"q", false, 3, true},
                                           Edit{"hebrewLetterTyped", 0.5, 0, L"\u05D3", false, 3, true},
                                           // Whose bidi state is updated: after an embedding, between two isolates.
                                           Edit{"letterAfterEmbedding", 0.5, 0, L"q", false, 3, true, nullptr, PFA_LEFT,
                                                L"\u202B\u05D0 w\u202C "},
                                           Edit{"letterBetweenIsolates", 0.5, 0, L"\u05D3", false, 3, false, nullptr,
                                                PFA_LEFT, L"\u2067\u05D0\u2069 \u2066name\u2069 "},
                                           // Paragraphs without spaces, whose lines break between letters:
                                           // a letter of their width moves every line after it.
                                           Edit{"justifiedChinese", 0.5, 0, L"\u6587", false, 3, false,
                                                L"\u4E0B\u8F7D\u4E2D\u6587", PFA_JUSTIFY},
                                           Edit{"justifiedJapanese", 0.5, 0, L"\u672C", false, 3, false,
                                                L"\u65E5\u672C\u306E\u30C6\u30AD\u30B9\u30C8", PFA_JUSTIFY},
                                           Edit{"justifiedThai", 0.5, 0, L"q", false, 3, false,
                                                L"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35",
                                                PFA_JUSTIFY},
                                           Edit{"justifiedWord", 0.5, 0, L"q", false, 3, false, L"abcd", PFA_JUSTIFY},
                                           Edit{"chineseHebrew", 0.5, 0, L"\u6587", false, 3, false,
                                                L"\u4E0B\u8F7D\u4E2D\u6587", PFA_LEFT, L"\u05D0"},
                                           Edit{"chinese", 0.5, 0, L"\u6587", false, 3, false, L"\u4E0B\u8F7D\u4E2D\u6587"},
                                           // Unwrapped lines parted by paragraph separators, in pieces across.
                                           Edit{"separatedLinesTyped", 0.5, 0, L"q", false, 3, false, nullptr, PFA_LEFT,
                                                L"one two\u2029", -1},
                                           Edit{"separatorTyped", 0.5, 0, L"\u2029", false, 3, false, nullptr, PFA_LEFT,
                                                L"one two\u2029", -1},
                                           // Unwrapped lines kept from pieces across by a line break before
                                           // a paragraph separator: a letter far from them, and one between
                                           // them or the break taken out, after which the paragraph
                                           // goes across.
                                           Edit{"letterAfterBreakAndSeparator", 0.5, 0, L"q", false, 3, false,
                                                kBrokenWords, PFA_LEFT, L"one\u2028\u2029two ", -1},
                                           Edit{"letterBetweenBreakAndSeparator", 22, 0, L"q", false, 2000, false,
                                                kBrokenWords, PFA_LEFT, L"one\u2028\u2029two ", -1, true},
                                           Edit{"breakBeforeSeparatorRemoved", 21, 1, L"", false, 2000, false, kBrokenWords,
                                                PFA_LEFT, L"one\u2028\u2029two ", -1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Embeddings nested deeper than the bidi algorithm keeps levels, then an isolate and an
// embedding: fribidi would crash on them; they are laid out, the excess shown as nothing.
TEST(RichTextLayoutPieces, NestingPastTheDeepestLevelLaysOut) {
  Fixture f;
  const std::wstring text = L"\uFF08\uFF09" + std::wstring(63, L'\u202D') + L"\u2067\u2069\u202B w";
  jf::TextFormats formats;
  formats.Reset(LONG(text.size()));
  const RichTextLayout layout(text, formats, f.font.get(), RichTextLayout::Options());
  EXPECT_EQ(layout.LineCount(), 1);
  EXPECT_GT(layout.CaretAt(LONG(text.size())).left, layout.CaretAt(LONG(text.size()) - 1).left);
}

namespace {

// Each character's caret and line; then, pixel by pixel over the text and a little around
// it, the place and the character each point hits.
std::vector<long> HitsEverywhere(const RichTextLayout& layout, LONG length) {
  std::vector<long> seen;
  for (LONG cp = 0; cp <= length; ++cp) {
    const RECT r = layout.CaretAt(cp);
    seen.insert(seen.end(), {long(r.left), long(r.top), long(r.bottom), long(layout.LineOf(cp))});
  }
  for (int y = -2; y < layout.Height() + 2; ++y)
    for (int x = -2; x < layout.Width() + 2; ++x) seen.insert(seen.end(), {layout.CpAt(x, y), layout.CharAt(x, y)});
  return seen;
}

// Of runs that alternate with the default format: their height (twips, 0: the default's),
// effects and offset (twips).
struct Look {
  LONG height;
  DWORD effects;
  LONG offset;
};

struct HitCase {
  const char* name;
  const wchar_t* first;  // then
  const wchar_t* words;  // repeated
  int width;             // -1: unwrapped
  WORD align;
  LONG indent, offset;  // twips
  LONG every = 0;       // runs of so many characters take these looks in turn, then the default one
  std::vector<Look> looks = {};
  LONG spacing = 0;  // a multiple of the line's height, in twentieths (0: none)
};

void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

// A test of pieces leaves the pieces' length as it found it.
template <typename Param>
class Pieced : public ::testing::TestWithParam<Param> {
 protected:
  void TearDown() override { jf::TestSetTextLayoutPiece(0); }
};
using RichTextLayoutHits = Pieced<HitCase>;

}  // namespace

// A point hits in pieces the character it hits in one layout, wherever it is: on a line that
// two pieces show (the paragraph's first line, indented and tabbed as no later line is), in the
// gaps between lines or where they overlap, left and right of them, and along one long line
// laid out in pieces across.
TEST_P(RichTextLayoutHits, PointsHitAsInOneLayout) {
  Fixture f;
  const HitCase& c = GetParam();
  std::wstring text = c.first;
  for (int i = 0; i < 12; ++i) text += c.words;
  jf::TextFormats formats;
  formats.Reset(LONG(text.size()));
  for (LONG cp = 0, k = 0; c.every && cp < LONG(text.size()); cp += c.every, ++k) {
    if (size_t(k) % (c.looks.size() + 1) == c.looks.size()) continue;
    const Look& look = c.looks[size_t(k) % (c.looks.size() + 1)];
    CHARFORMAT2W cf = formats.DefaultChar();
    cf.dwEffects = look.effects;
    cf.wWeight = (look.effects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
    if (look.height) cf.yHeight = look.height;
    cf.yOffset = look.offset;
    formats.SetChar(cp, std::min(cp + c.every, LONG(text.size())), cf);
  }
  PARAFORMAT2 pf = formats.DefaultPara();
  pf.wAlignment = c.align;
  pf.dxStartIndent = c.indent;
  pf.dxOffset = c.offset;
  pf.bLineSpacingRule = c.spacing ? 5 : 0;
  pf.dyLineSpacing = c.spacing;
  formats.SetPara(LONG(text.size()), pf);
  RichTextLayout::Options options;
  options.wrapWidth = c.width;
  options.alignWidth = 200;
  jf::TestSetTextLayoutPiece(1 << 28);
  const RichTextLayout whole(text, formats, f.font.get(), options);
  const std::vector<long> expected = HitsEverywhere(whole, LONG(text.size()));
  for (int piece : {12, 20, 33}) {
    jf::TestSetTextLayoutPiece(piece);
    const unsigned long made = jf::TestTextLayoutPieces();
    const RichTextLayout pieces(text, formats, f.font.get(), options);
    EXPECT_GT(jf::TestTextLayoutPieces() - made, 2u) << piece;
    const std::vector<long> seen = HitsEverywhere(pieces, LONG(text.size()));
    const long at = FirstDifference(seen, expected);
    EXPECT_EQ(at, -1) << "pieces of " << piece << ", " << (at < 4 * LONG(text.size() + 1) ? "caret" : "hit");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Hits, RichTextLayoutHits,
    // The first piece keeps only the first line where the second starts with a blank.
    ::testing::Values(HitCase{"firstLineIndentedWithTab", L"a\tword\x000B after", L" word wd", 90, PFA_LEFT, 720, -720},
                      HitCase{"unwrappedFirstLineIndented", L"a\tword\x000B 12", L" w\x000Bword\t12", -1, PFA_LEFT, 0, 360},
                      HitCase{"rightToLeftRightAligned", L"\u0644\u063A\u0629\t(x)\x000B ", L"\u05D0\u05D1 (x) ", 110, PFA_RIGHT, 300, 300},
                      HitCase{"justified", L"", L"word \u4E0B\u8F7D mm ", 80, PFA_JUSTIFY, 600, -300},
                      HitCase{"oneLineAcross", L"", L"words and more words \u4E0B\u8F7D ", -1, PFA_CENTER, 0, 0, 9,
                              {Look{0, CFE_BOLD, 0}}},
                      HitCase{"oneLineTabsIndented", L"a\tb ", L"words\tand more\t\twords ", -1, PFA_LEFT, 540, -360, 7,
                              {Look{0, CFE_BOLD, 0}, Look{0, CFE_UNDERLINE, 0}}},
                      HitCase{"oneLineSizesAndRises", L"", L"words and\tmore words ", -1, PFA_RIGHT, 300, 0, 5,
                              {Look{320, 0, 0}, Look{0, CFE_SUPERSCRIPT, 0}, Look{160, CFE_UNDERLINE, -80}}},
                      HitCase{"oneLineRightToLeft", L"w ", L"words \u05D1\u05D2 more \u05D3 12 ", -1, PFA_LEFT, 300, 0, 5,
                              {Look{320, 0, 0}, Look{0, CFE_BOLD, 0}}},
                      HitCase{"linesSeparatedAcross", L"", L"words and\u2029more words ", -1, PFA_CENTER, 300, -200, 5,
                              {Look{320, 0, 0}, Look{0, CFE_SUPERSCRIPT, 0}}},
                      HitCase{"rightToLeftLine", L"\u05D0 ", L"words \u05D1\u05D2 more \u05D3 12 ", -1, PFA_LEFT, 300, 0, 5,
                              {Look{320, 0, 0}, Look{0, CFE_BOLD, 0}}},
                      // Lines closer than their height: a lowered line reaches below the raised one after it.
                      HitCase{"overlappingLines", L"abc\x000B", L"mmmm\x000B[\u8F7D\x000B", 95, PFA_LEFT, 0, 0, 4,
                              {Look{360, CFE_SUBSCRIPT, -56}, Look{300, CFE_SUPERSCRIPT, 0}}, 13}),
    [](const auto& info) { return std::string(info.param.name); });

// Cuts where a piece alone would see otherwise than one layout: blanks and soft hyphens on two
// lines of a large run before its first letter (pango gives them that letter's font), text
// between two isolates (fribidi lets the later steer the earlier), a line after a paragraph
// separator in an indented paragraph (one layout indents it as a first line); across, the
// digits that start a line after a break (pango gives them the script of the ideographs before,
// whose baseline the whole line stands on), and a line of no strong letter after a separator
// (it takes the direction of the one before, in one layout from no mark in the paragraph's
// first font, which is larger).
struct Cut {
  const char* name;
  std::wstring text;
  int width;
  LONG indent, offset;  // twips
  struct Run {
    LONG from, to, height;  // twips
    DWORD effects;
    const wchar_t* face = nullptr;
  };
  std::vector<Run> runs;
  std::vector<int> pieces;
  BYTE spacingRule = 0;
  LONG spacing = 0;
  // A letter typed there, laid out with the pieces before (-1: none).
  LONG typedAt = -1;
  wchar_t typed = L'q';
};

using RichTextLayoutCuts = ::testing::TestWithParam<Cut>;  // Seen sets the piece size back

TEST_P(RichTextLayoutCuts, PiecesMeetAsOneLayout) {
  Fixture f;
  const Cut& c = GetParam();
  jf::TextFormats formats;
  formats.Reset(LONG(c.text.size()));
  for (const Cut::Run& r : c.runs) {
    CHARFORMAT2W cf = formats.DefaultChar();
    cf.yHeight = r.height;
    cf.dwEffects |= r.effects;
    cf.wWeight = (r.effects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
    if (r.face) wcscpy(cf.szFaceName, r.face);
    formats.SetChar(r.from, r.to, cf);
  }
  PARAFORMAT2 pf = formats.DefaultPara();
  pf.dxStartIndent = c.indent;
  pf.dxOffset = c.offset;
  pf.bLineSpacingRule = c.spacingRule;
  pf.dyLineSpacing = c.spacing;
  formats.SetPara(LONG(c.text.size()), pf);
  RichTextLayout::Options options;
  options.wrapWidth = c.width;
  const std::vector<long> whole = f.Seen(c.text, formats, options, 1 << 28);
  for (int piece : c.pieces) EXPECT_EQ(FirstDifference(f.Seen(c.text, formats, options, piece), whole), -1) << piece;
  if (c.typedAt < 0) return;
  options.alignWidth = 400;  // (as the fuzz target lays out)
  std::wstring text = c.text;
  text.insert(size_t(c.typedAt), 1, c.typed);
  jf::TextFormats typed = formats;
  typed.Replace(c.typedAt, c.typedAt, 1, typed.CharAt(c.typedAt));
  const std::vector<long> wholeTyped = f.Seen(text, typed, options, 1 << 28);
  for (int piece : c.pieces) {
    jf::TestSetTextLayoutPiece(piece);
    const RichTextLayout before(c.text, formats, f.font.get(), options);
    const RichTextLayout after(text, typed, f.font.get(), options, const_cast<RichTextLayout*>(&before));
    jf::TestSetTextLayoutPiece(0);
    std::vector<unsigned char> pixels;
    EXPECT_EQ(FirstDifference(Observe(after, LONG(text.size()), &pixels), wholeTyped), -1) << "typed, " << piece;
  }
}

std::wstring Repeated(const std::wstring& part, int times) {
  std::wstring text;
  for (int i = 0; i < times; ++i) text += part;
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, RichTextLayoutCuts,
    ::testing::Values(
        Cut{"blanksBeforeALetter",
            L"]" + Repeated(L" \uFF09", 6) + L"\t12 }" + Repeated(L" \u00AD", 7) +
                L"\t\u05D0\u05D1\u05D2\t\u05D0\u05B8 ] \uFF09 \u00AD \u00AD, \uFF09 ",
            71, 120, -240,
            {{0, 12, 420, CFE_SUPERSCRIPT}, {12, 19, 120, CFE_BOLD}, {19, 37, 540, CFE_BOLD | CFE_SUBSCRIPT},
             {37, 42, 360, 0}, {42, 46, 420, CFE_BOLD}, {46, 51, 540, CFE_BOLD | CFE_SUBSCRIPT}},
            {32, 20, 24, 28}},
        Cut{"betweenIsolates",
            L"\u0644\u063A\u0629, " + std::wstring(20, L'i') + L"\x000B\u300D \u2067  w  (x)\t(x) \u2069\x000B\u2069" +
                Repeated(L" 12", 10) + L"\x000B\u202B" + Repeated(L" 12", 9) + L" \u2066\t\u202B\t12 12 w w w",
            262, 240, -240, {}, {50, 40, 60}},
        Cut{"afterParagraphSeparators", Repeated(L"word wo \u4E0B\u8F7D, \u2029\t] \u2029", 12), 185, 600, 120, {},
            {30, 40, 53}},
        Cut{"digitsAfterABreakAcross", L"\u4E0B\u8F7D\x000B" L"12, w ", -1, 480, -480,
            {{0, 7, 480, CFE_BOLD | CFE_SUPERSCRIPT}, {7, 9, 240, 0}}, {8, 10}, 5, 43},
        Cut{"pairAfterManyBracketsOpen",
            L"\u05D0 " + Repeated(L"[\u05D1 ", 40) + L"\u202A" + Repeated(L"[\u05D1 ", 40) + L"\u202B" +
                Repeated(L"w (x) \u05D3 ", 8),
            150, 0, 0, {}, {40, 64}},
        Cut{"tabOnASpacedLineOfSmallerTextAcross", L"mmmm\u2029" + Repeated(L"w ", 12) + L"\tw w", -1, 0, 0,
            {{0, 5, 360, 0}, {5, 33, 120, 0}}, {8, 12}, 1},
        Cut{"neutralLineAfterASeparatorAcross", L"\u0644\u063A\u0629\u2029}\u2029w w w w ", -1, 0, 0,
            {{0, 4, 480, 0}}, {8, 12}},
        // A letter typed on a line across, whose next piece the old layout started a line later.
        Cut{"letterBeforeALineAcross", L"\u00AD \u4E0B\u8F7D\u2029\uFF09 \u4E0B\u8F7D\u2029w ", -1, 0, -480,
            {{0, 10, 120, 0}, {10, 12, 420, CFE_BOLD}}, {9}, 0, 0, 6},
        // A letter that gives a right-to-left paragraph's neutral line after a separator its
        // direction, and so the lines after it theirs.
        Cut{"letterTurnsTheLinesAfterIt", L"\u0627\u0661,2\u2029\uFF09\u2029\uFF09\u2029\uFF09 ", -1, 0, 120,
            {{0, 11, 420, CFE_BOLD}}, {8}, 0, 0, 5},
        // Past the brackets fribidi pairs, a line break that ends a line kept, with a tab after
        // it: pango gives blanks the font of the next letter in their run, which ends there in
        // one layout (the letter after the tab takes the level of the Hebrew letters to come)
        // but not in a piece that ends before them.
        Cut{"breakBeforeALetterOfAnotherLevel",
            L"w " + Repeated(L"{ ", 64) + Repeated(L"\t\u0644\u063A\u0629\x000B\t\uFF09 \uFF09 \uFF09\x000B\x000B\u05D0 ", 12),
            239, 0, 0, {{130, 400, 420, CFE_BOLD, L"DejaVu Sans Mono"}}, {12, 40, 80, 137}}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// Pango reverses the text of each level above the line's as a whole: an unwrapped line cut
// inside an embedding, override or isolate left open stands as one layout only where that text
// keeps the line's order (inside one isolate of the line's direction).
TEST(RichTextLayoutPieces, LinesCutInsideWhatIsLeftOpenStandAsOneLayout) {
  Fixture f;
  const std::wstring words = L" cd ef gh ij kl mn op qr st uv wx yz";
  const std::wstring hebrew = L" \u05D2\u05D3 \u05D2\u05D3 ab cd \u05D2\u05D3 \u05D2\u05D3 \u05D2\u05D3 \u05D2\u05D3";
  const std::wstring texts[] = {
      L"(x) \u202B [\u8F7D q{ w w w ",  // right-to-left embedding in left-to-right text
      L"ab \u202B" + words,              // the same, Latin after it
      L"ab \u202E" + words,              // right-to-left override
      L"ab \u2067" + words,              // right-to-left isolate
      L"\u05D0\u05D1 \u202A" + hebrew,   // left-to-right embedding in right-to-left text
      L"\u05D0\u05D1 \u2066" + hebrew,   // left-to-right isolate
      L"ab \u202A" + words,              // of the line's direction
      L"ab \u2066" + words + L" \u05D0\u05D1 \u05D0\u05D1" + words,
      L"\u05D0\u05D1 \u2067" + hebrew,
      L"ab \u2066 cd ef \u2066" + words,  // nested
      L"ab \u2067 \u05D2\u05D3 \u2066" + words,
      L"ab \u202A cd ef \u202A" + words,
      L"ab \u05D0\u05D1 \u05D0\u05D1 \u202A" + words,
      L"ab \u2068" + words + L" \u05D2\u05D3" + words,  // first strong
  };
  for (const std::wstring& text : texts) {
    jf::TextFormats formats;
    formats.Reset(LONG(text.size()));
    RichTextLayout::Options options;
    options.wrapWidth = -1;
    const std::vector<long> pieces = f.Seen(text, formats, options, 8), whole = f.Seen(text, formats, options, 1 << 28);
    EXPECT_EQ(FirstDifference(pieces, whole), -1) << testing::PrintToString(text);
  }
}

}  // namespace

namespace {

// The text in one size of a face that lacks ideographs (pango draws them in another font).
jf::TextFormats InSerif(const std::wstring& text, LONG height) {
  jf::TextFormats formats;
  formats.Reset(LONG(text.size()));
  CHARFORMAT2W cf = formats.DefaultChar();
  cf.yHeight = height;
  wcscpy(cf.szFaceName, L"DejaVu Serif");
  formats.SetChar(0, LONG(text.size()), cf);
  return formats;
}

// A character typed at `at` into an unwrapped text in one size of serif, in the format of the
// one at `formatOf`, laid out in pieces of 8 with the layout before it told the edit (the rest
// too): where it parts from one layout of the text (-1: nowhere).
long TypedApart(Fixture& f, std::wstring text, LONG height, LONG at, wchar_t typed, LONG formatOf) {
  jf::TextFormats formats = InSerif(text, height);
  RichTextLayout::Options options;
  options.wrapWidth = -1;
  jf::TestSetTextLayoutPiece(8);
  RichTextLayout before(text, formats, f.font.get(), options);
  text.insert(size_t(at), 1, typed);
  formats.Replace(at, at, 1, formats.CharAt(formatOf));
  const RichTextLayout after(before, RichTextLayout::Edit{at, at, at + 1}, text, formats, options);
  std::vector<unsigned char> pixels;
  const std::vector<long> seen = Observe(after, LONG(text.size()), &pixels);
  jf::TestSetTextLayoutPiece(0);
  return FirstDifference(seen, f.Seen(text, formats, options, 1 << 28));
}

// Pango gives a text of one direction the base level without resolving it, which drops the
// levels of its embeddings and overrides (its runs then end elsewhere, and blanks and marks
// take other fonts): a letter typed far from one, which makes pango resolve the paragraph, or
// no longer, lays the pieces holding it out as one layout does.
TEST(RichTextLayoutPieces, LetterFarFromAnEmbeddingResolvesItAsOneLayout) {
  Fixture f;
  struct Row {
    std::wstring text;
    int width;
    LONG at;
    wchar_t typed;
  };
  const std::wstring lines = L"\u202D\t\u300C\u4E0B\x000Bq\x000B\uFF08\tw ";
  const Row rows[] = {
      {lines, -1, 11, L'\u05D3'},  // an override left open, then a right-to-left letter
      {lines, 90, 11, L'\u05D3'},
      {lines + lines + lines, -1, 33, L'\u05D3'},
      {lines + lines + lines, 90, 33, L'\u0663'},  // an Arabic digit
      {lines + lines + lines, -1, 31, L'\u2066'},  // an isolate
  };
  for (const Row& row : rows) {
    std::wstring text = row.text;
    jf::TextFormats formats = InSerif(text, 540);
    RichTextLayout::Options options;
    options.wrapWidth = row.width;
    jf::TestSetTextLayoutPiece(8);
    RichTextLayout before(text, formats, f.font.get(), options);
    const LONG at = std::min(row.at, LONG(text.size()));
    text.insert(size_t(at), 1, row.typed);
    formats.Replace(at, at, 1, formats.CharAt(at > 0 ? at - 1 : 0));
    const RichTextLayout after(before, RichTextLayout::Edit{at, at, at + 1}, text, formats, options);
    jf::TestSetTextLayoutPiece(0);
    std::vector<unsigned char> pixels;
    const std::vector<long> typed = Observe(after, LONG(text.size()), &pixels);
    EXPECT_EQ(FirstDifference(typed, f.Seen(text, formats, options, 1 << 28)), -1) << &row - rows;
  }
}

}  // namespace

namespace {

// Where a right-to-left letter, Arabic digit or isolate anywhere makes pango resolve a
// left-to-right paragraph (a left-to-right letter, a digit or an isolate a right-to-left one), a
// piece holding an embedding or override of its direction and none of them resolves its
// levels too: laid out in pieces, not whole, and as one layout, in any size and wherever the
// letter stands; and again once the letter is gone.
TEST(RichTextLayoutPieces, EmbeddingsOfTheLineDirectionResolveInPiecesAsTheParagraph) {
  Fixture f;
  struct Row {
    const wchar_t* open;  // LRE or LRO (RLE or RLO)
    const wchar_t* far;   // what makes pango resolve the paragraph
    bool farFirst;        // before the embeddings, or after them
    int width;
    LONG firstSize;       // of the paragraph's first word (twips); the rest 200
  };
  const Row rows[] = {
      {L"\u202A", L"\u05D0", false, -1, 200},  {L"\u202A", L"\u05D0", true, -1, 200},
      {L"\u202D", L"\u05D0", false, -1, 400},  {L"\u202A", L"\u0663", true, -1, 400},
      {L"\u202A", L"\u2066x\u2069", false, -1, 200}, {L"\u202A", L"\u05D0", false, 160, 200},
      {L"\u202D", L"\u05D0", true, 160, 400},  {L"\u202A", L"\u0663", false, 90, 400},
      {L"\u202B", L"x", false, -1, 200},       {L"\u202B", L"x", true, -1, 400},
      {L"\u202E", L"5", false, -1, 200},       {L"\u202B", L"\u2067\u05D0\u2069", true, -1, 200},
      {L"\u202B", L"x", false, 160, 200},      {L"\u202E", L"5", true, 90, 400},
  };
  for (const Row& row : rows) {
    // (right-to-left words in a right-to-left paragraph)
    const bool right = row.open[0] == 0x202B || row.open[0] == 0x202E;
    auto word = [&](int i) { return (right ? L"\u05D1\u05D2" : L"w") + std::wstring(i % 3 + 1, right ? L'\u05D3' : L'v'); };
    std::wstring words;
    for (int i = 0; i < 120; ++i) words += i % 6 == 2 ? row.open + word(i) + L"\u202C " : word(i) + L" ";
    const std::wstring far = std::wstring(row.far) + L" ";
    std::wstring text = (right ? L"\u05D4\u05D5\u05D6 " : L"Big ") + (row.farFirst ? far + words : words + far);
    jf::TextFormats formats = InSerif(text, 200);
    CHARFORMAT2W big = formats.CharAt(0);
    big.yHeight = row.firstSize;
    formats.SetChar(0, 3, big);
    RichTextLayout::Options options;
    options.wrapWidth = row.width;
    const std::vector<long> whole = f.Seen(text, formats, options, 1 << 28);
    jf::TestSetTextLayoutPiece(8);
    RichTextLayout pieced(text, formats, f.font.get(), options);
    EXPECT_LT(jf::TestTextLayoutLongestPiece(), LONG(text.size()) / 2) << &row - rows;  // (not whole)
    jf::TestSetTextLayoutPiece(0);
    std::vector<unsigned char> pixels;
    EXPECT_EQ(FirstDifference(Observe(pieced, LONG(text.size()), &pixels), whole), -1) << &row - rows;
    // The letter taken out: pango takes its shortcut for the pieces again, as for the paragraph.
    const LONG at = LONG(row.farFirst ? 4 : 4 + words.size());
    text.erase(size_t(at), far.size());
    formats.Replace(at, at + LONG(far.size()), 0, formats.CharAt(at));
    jf::TestSetTextLayoutPiece(8);
    const RichTextLayout after(pieced, RichTextLayout::Edit{at, at + LONG(far.size()), at}, text, formats, options);
    EXPECT_LT(jf::TestTextLayoutLongestPiece(), LONG(text.size()) / 2) << &row - rows;
    jf::TestSetTextLayoutPiece(0);
    EXPECT_EQ(FirstDifference(Observe(after, LONG(text.size()), &pixels), f.Seen(text, formats, options, 1 << 28)), -1)
        << &row - rows;
  }
}

// A blank, tab or break after a line break goes on in the font the text before the break is
// drawn in, one the face lacks a letter of too: a piece starting there stands it as one layout.
TEST(RichTextLayoutPieces, BlanksAfterABreakTakeTheFontOfTheTextBefore) {
  Fixture f;
  std::wstring ideographs, latin, mixed;
  for (int i = 0; i < 12; ++i) {
    ideographs += L"\u300C\u4E0B\x000B\x000Bw w w w w ";
    latin += L"w w w\x000B\tw w w w w\x000B w w\x000B\x000Bw w w ";
    mixed += L"\uFF08\x000B \uFF08\x000B\tx) w \u4E0B\x000B\x000B\u4E0B ";
  }
  for (const std::wstring& text : {ideographs, latin, mixed}) {
    const jf::TextFormats formats = InSerif(text, 420);
    RichTextLayout::Options options;
    options.wrapWidth = -1;
    EXPECT_EQ(FirstDifference(f.Seen(text, formats, options, 8), f.Seen(text, formats, options, 1 << 28)), -1)
        << testing::PrintToString(text.substr(0, 12));
  }
}

}  // namespace

namespace {

// Blanks after a break go on in the font of the letter before them, as far back as it stands:
// a letter typed there, or after them, that the face lacks lays them out as one layout does.
TEST(RichTextLayoutPieces, LetterTypedBeforeBlanksAndABreakGivesThemItsFont) {
  Fixture f;
  std::wstring base;
  for (int i = 0; i < 40; ++i) base += L"ab cd  \t\x000B  ef gh ";
  struct Row {
    LONG at;
    wchar_t typed;
  };
  // (before the blanks before a break, or between them and a tab; after the blanks after it)
  const LONG middle = LONG(base.size() / 2);
  const Row rows[] = {{middle + 5, L'\uFF08'}, {middle + 7, L'\uFF08'}, {middle + 11, L'\u4E0B'}};
  for (const Row& row : rows) EXPECT_EQ(TypedApart(f, base, 420, row.at, row.typed, row.at - 1), -1) << &row - rows;
}

}  // namespace

namespace {

// A letter typed on a line across moves the lines after it only as far as that line grew or
// shrank, spaced or not: a taller one, then one as tall as the line's.
TEST(RichTextLayoutPieces, LetterTypedOnALineAcrossMovesTheLinesAfterIt) {
  Fixture f;
  std::wstring words;
  for (int i = 0; i < 300; ++i) words += L"w" + std::to_wstring(i) + (i % 6 == 5 ? L"\x000B" : L" ");
  for (const BYTE rule : {BYTE(0), BYTE(1), BYTE(5)}) {
    std::wstring text = words;
    jf::TextFormats formats;
    formats.Reset(LONG(text.size()));
    PARAFORMAT2 pf = formats.DefaultPara();
    pf.bLineSpacingRule = rule;
    pf.dyLineSpacing = 30;  // (a multiple of 1.5 lines)
    formats.SetPara(LONG(text.size()), pf);
    RichTextLayout::Options options;
    options.wrapWidth = -1;
    jf::TestSetTextLayoutPiece(8);
    auto layout = std::make_unique<RichTextLayout>(text, formats, f.font.get(), options);
    const LONG at = LONG(text.size() / 2);
    for (const LONG size : {LONG(640), LONG(200)}) {
      CHARFORMAT2W cf = formats.DefaultChar();
      cf.yHeight = size;
      text.insert(size_t(at), 1, L'Q');
      formats.Replace(at, at, 1, cf);
      layout = std::make_unique<RichTextLayout>(*layout, RichTextLayout::Edit{at, at, at + 1}, text, formats, options);
      jf::TestSetTextLayoutPiece(0);
      std::vector<unsigned char> pixels;
      EXPECT_EQ(FirstDifference(Observe(*layout, LONG(text.size()), &pixels), f.Seen(text, formats, options, 1 << 28)), -1)
          << int(rule) << " " << size;
      jf::TestSetTextLayoutPiece(8);
    }
    jf::TestSetTextLayoutPiece(0);
  }
}

}  // namespace

namespace {

// An embedding typed and left open builds the bidi state afresh, and changes where the lines
// after every line break after it may start, far from it: in right-to-left text, the
// paragraph then goes whole, as laid out afresh.
TEST(RichTextLayoutPieces, EmbeddingTypedBeforeLineBreaksKeepsThemFromStartingPieces) {
  Fixture f;
  std::wstring text = L"\u05D0\u05D1\u05D2 w w w w \u300D\t\u4E0B(, \uFF09 \uFF09 \u4E0B\u8F7D\x000B\u4E0B(\x000B" L"12, mmmm ";
  jf::TextFormats formats;
  formats.Reset(LONG(text.size()));
  PARAFORMAT2 pf = formats.DefaultPara();
  pf.wAlignment = PFA_LEFT;
  pf.dxStartIndent = 480, pf.dxOffset = 360, pf.dxRightIndent = 240;
  pf.bLineSpacingRule = 5, pf.dyLineSpacing = 10;  // (a half line: each reaches below the next)
  struct Run {
    LONG from, to, size;
    DWORD effects;
    WORD weight;
    LONG offset;
    const wchar_t* face;
  };
  for (const Run& r : {Run{0, 4, 120, 0, 400, 0, L"Tahoma"}, Run{4, 18, 120, 0, 400, 0, L"Tahoma"},
                       Run{18, 22, 240, CFE_BOLD, 700, 0, L"DejaVu Sans Mono"}, Run{22, 37, 180, 0, 400, 14, L"Tahoma"}}) {
    CHARFORMAT2W cf = formats.DefaultChar();
    cf.yHeight = r.size, cf.dwEffects = r.effects, cf.wWeight = r.weight, cf.yOffset = r.offset;
    wcscpy(cf.szFaceName, r.face);
    formats.SetChar(r.from, r.to, cf);
  }
  formats.SetPara(LONG(text.size()), pf);
  RichTextLayout::Options options;
  options.wrapWidth = -1;
  options.alignWidth = 400;
  jf::TestSetTextLayoutPiece(8);
  jf::TestSetTextLayoutBidiStretch(19);
  text.insert(size_t(18), 1, L'q');
  formats.Replace(18, 18, 1, formats.CharAt(18));
  RichTextLayout before(text, formats, f.font.get(), options);
  text.insert(size_t(16), 1, L'\u202B');
  formats.Replace(16, 16, 1, formats.CharAt(16));
  const RichTextLayout embedded(before, RichTextLayout::Edit{16, 16, 17}, text, formats, options);
  std::vector<unsigned char> pixels;
  const std::vector<long> seen = Observe(embedded, LONG(text.size()), &pixels);
  const RichTextLayout fresh(text, formats, f.font.get(), options);
  const std::vector<long> made = Observe(fresh, LONG(text.size()), &pixels);
  jf::TestSetTextLayoutPiece(0);
  jf::TestSetTextLayoutBidiStretch(0);
  EXPECT_EQ(FirstDifference(seen, made), -1);
  EXPECT_EQ(FirstDifference(made, f.Seen(text, formats, options, 1 << 28)), -1);
}

}  // namespace

namespace {

// A bracket typed that pairs with one after a line break (fribidi pairs them, in text holding
// right-to-left letters) changes whether a piece may start after that break, far from it: the
// lines stand as laid out afresh, wherever it is typed.
TEST(RichTextLayoutPieces, BracketTypedPairingPastLineBreaksStandsAsOneLayout) {
  Fixture f;
  const std::wstring texts[] = {
      L"\u05D0\u05D1 w w \u05D2 w w\x000B" L"w w) \u05D3 w w\x000B" L"w \u05D4 w w",
      L"\u05D0\u05D1 \u05D2 \u05D3 \u05D4\x000B\u05D5 \u05D0) \u05D1 \u05D2\x000B\u05D3 w",
      L"a \u05D0\u05D1 w w \u05D2 w w\x000B" L"w w] \u05D3 w w\x000B" L"w \u05D4 w w",
      L"\u05D0\u05D1 12 w \u05D2 w 3\x000B" L"4 w) 5 w w\x000B" L"w \u05D4 w w",
  };
  for (const std::wstring& text : texts) {
    const wchar_t bracket = text.find(L']') != std::wstring::npos ? L'[' : L'(';
    for (LONG at = 1; at < 12; ++at)
      EXPECT_EQ(TypedApart(f, text, 240, at, bracket, at), -1) << (&text - texts) << " at " << at;
  }
}

}  // namespace
