// A paragraph's bidi state updated for an edit answers as one made afresh on the edited text.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/src/controls/RichTextLayoutBidi.h"
#include "platform/testing/hooks/textlayout.h"
#include "tests/support/BidiAnswers.h"

namespace {

using Bidi = jf::RichTextLayout::Bidi;
using jf::testing::Answers;

// Paragraphs of words, each kind of a few ways to hold right-to-left text.
std::wstring Paragraph(int kind, int words) {
  static const wchar_t* const kLeads[] = {L"\u05D0 ",  L"\u202Bw \u05D0 x\u202C ", L"\u202Ew \u05D0 \u202C ",
                                          L"\u2067\u05D0 w\u2069 ", L"\u2067\u05D0\u05D1\u2069 ", L"(",
                                          L"\u0627 ", L"\u05D0 \u202Aw x\u202C "};
  static const wchar_t* const kWords[] = {L"w", L"\u05D0\u05D1\u05D2", L"12", L"\u0644\u063A\u0629", L"[x]",
                                          L"(\u05D3 w)", L"\u0661\u0662", L"a,b", L"$5", L"\u202Ax\u202C"};
  std::wstring text = kLeads[kind % 8];
  for (int i = 0; i < words; ++i) {
    text += kWords[(i * (kind + 1) + i / 3) % (kind % 3 == 0 ? 1 : kind % 3 == 1 ? 4 : 10)] + std::to_wstring(i % 13);
    text += i % 11 == 10 ? L"\t" : i == words / 2 && kind % 5 == 4 ? L"\u2029" : L" ";
  }
  if (kind % 8 == 5) text += L")";
  if (kind == 13) text.insert(text.size() / 3, 64, L'(');  // past the brackets fribidi pairs
  if (kind % 8 == 4 || (kind >= 8 && kind < 15)) text += L"\u2066name\u2069";
  return text;
}

}  // namespace

// A sweep of edits of every bidi type of character (letters, digits, separators, marks,
// brackets, controls, paragraph separators) and deletions, on paragraphs of every kind: where
// the state updates, it answers as a fresh one; most typed letters update.
TEST(RichTextLayoutBidi, UpdatedAnswersAsMadeAfresh) {
  const std::wstring kTyped[] = {L"q",      L"\u05D3",       L"\u0639", L"7",      L"\u0663", L"+",      L"%",
                                 L",",      L"\u05B0",       L" ",      L"\t",     L"!",      L"(",      L")",
                                 L"]",      L"\u202B",       L"\u202C", L"\u2067", L"\u2069", L"\u2029", L"\u200B",
                                 L"qq \u05D3", L"",          L"",       L"",       L"",       L"",       L""};
  std::mt19937 random(54);
  int updated = 0, letters = 0, lettersUpdated = 0;
  const LONG start = 7;  // after "before\r"
  for (int kind = 0; kind < 16; ++kind) {
    std::wstring text = L"before\r" + Paragraph(kind, 60 + kind * 7) + L"\rafter";
    LONG length = LONG(text.size()) - start - 6;
    Bidi bidi(text, start, length);
    LONG at = 0;
    // One state edited on and on, as by typing; made afresh where it cannot follow.
    for (int edit = 0; edit < 150; ++edit) {
      const std::wstring& typed = kTyped[random() % (sizeof kTyped / sizeof kTyped[0])];
      // Half the edits near the one before, as typing goes on; some at the start, some at the end.
      at = random() % 2 ? LONG(random() % size_t(length)) : std::clamp<LONG>(at + LONG(random() % 9) - 6, 0, length - 1);
      if (random() % 10 == 0) at = length;
      const LONG cut = std::min<LONG>(typed.empty() ? LONG(random() % 3) + 1 : LONG(random() % 4 == 0), length - at);
      const Bidi::Edit change{at, text.substr(size_t(start + at), size_t(cut)), LONG(typed.size())};
      text.replace(size_t(start + at), size_t(cut), typed);
      length += LONG(typed.size()) - cut;
      const bool letter = typed == L"q" && cut == 0;
      letters += letter;
      const Bidi fresh(text, start, length);
      if (!bidi.Update(text, start, length, change)) {
        bidi = fresh;
        continue;
      }
      ++updated;
      lettersUpdated += letter;
      ASSERT_EQ(Answers(bidi, length), Answers(fresh, length))
          << "kind " << kind << " at " << at << " removed " << cut << " typed " << int(typed.empty() ? 0 : typed[0]);
    }
  }
  EXPECT_GT(updated, 500);
  EXPECT_GT(lettersUpdated * 10, letters * 4);  // (controls typed before leave levels open)
}

// Edits whose effect reaches past the strong letters around them: a letter that makes pango
// resolve the left-to-right embedding before it otherwise; letters next to a bracket of a pair
// that resolves as the paragraph's direction; after an embedding's start or end.
TEST(RichTextLayoutBidi, UpdatedWhereTheEditReachesFar) {
  struct Row {
    const wchar_t* text;
    LONG at, removed;
    const wchar_t* typed;
  };
  for (const Row& row : {Row{L"\u05D0 \u202Aw x\u202C w1 w2 w3", 14, 0, L"\u05D3"},
                         Row{L"\u05D0 \u202Aw x\u202C w1 \u05D3 w3", 14, 2, L""},
                         Row{L"\u05D0 w (\u05D1 w \u05D2) w", 5, 0, L"q"}, Row{L"\u05D0 w (\u05D1 w \u05D2) w", 11, 0, L"q"},
                         Row{L"\u05D0 w (\u05D1 w \u05D2) w", 6, 1, L""}, Row{L"\u05D0 \u202Bw\u202C w w", 5, 0, L"q"},
                         // The first letter after an embedding opens taken out: the next one
                         // starts the run, and holds what stood before it.
                         Row{L"\u063A\u202Bab", 2, 1, L""}, Row{L"\u05D0 \u202Bab c", 3, 1, L""},
                         // In an override, an Arabic number is a letter of its direction too.
                         Row{L"\u202D\u0644\u066B", 2, 1, L"\u066B!"}, Row{L"w\u202D\u0600", 2, 1, L"\u066B!"},
                         // At a paragraph's start, before its first strong letter.
                         Row{L"w \u05D0 x", 0, 0, L"\u05D3"}, Row{L"w \u05D0 x", 0, 1, L"q"},
                         Row{L"\u05D0 x\u2029 w \u05D1", 4, 0, L"\u05D3"}, Row{L"\u05D0 x\u2029 w \u05D1", 4, 2, L" \u05D3"},
                         // Between two Arabic letters, where isolates that take their direction
                         // from their text, nested ones too, make fribidi change levels far away.
                         Row{L"\u0661\u0662%\u0639,+\u2068\u2068x\u2069 \u2068x\u2069q \u200E12!!(\u05D3abc\u063A($!\u2066\u05D0"
                             L"\u2069 \u200B\u2068x,\u2069 [\u2068\u0009\u202A7,\u2069 \u2066\u2069\u202C\u202D\u2069+ , \u2066\u05D0"
                             L"\u2069 \u0644\u063A \u200F\u2066)\u2066\u2067w1 )\u2068\u202C\u202D\u0644\u063A,\u2068x\u2069 \u2067"
                             L"\u200B \u2068[$(\u05D0\u05D1",
                             62, 0, L"q"}}) {
    std::wstring text = row.text;
    Bidi bidi(text, 0, LONG(text.size()));
    const Bidi::Edit edit{row.at, text.substr(size_t(row.at), size_t(row.removed)), LONG(wcslen(row.typed))};
    text.replace(size_t(row.at), size_t(row.removed), row.typed);
    const Bidi fresh(text, 0, LONG(text.size()));
    if (!bidi.Update(text, 0, LONG(text.size()), edit)) continue;
    EXPECT_EQ(Answers(bidi, LONG(text.size())), Answers(fresh, LONG(text.size()))) << row.at;
  }
}

namespace {

// A paragraph of random bidi tokens: letters of each direction, digits, separators, marks,
// blanks, brackets, embeddings, overrides and isolates (often, so that its levels are resolved).
std::wstring RandomParagraph(std::mt19937& random, int tokens) {
  static const wchar_t* const kTokens[] = {
      L"w",       L"abc",     L"\u05D0\u05D1", L"\u0644\u063A", L"12",     L"\u0661\u0662", L"+",      L",",
      L"$",       L"\u05B0",  L" ",            L" ",            L" ",      L"\t",           L"!",      L"(",
      L")",       L"[",       L"]",            L"\u202A",       L"\u202B", L"\u202D",       L"\u202E", L"\u202C",
      L"\u2066",  L"\u2067",  L"\u2068",       L"\u2069",       L"\u2069", L"\u200B",       L"\u200E", L"\u200F",
      L"\u2067w12\u2069 ", L"\u2066\u05D0\u2069 ", L"\u2068x\u2069 ", L" \u2067", L"\u2069 "};
  std::wstring text;
  const bool fsi = random() % 4 == 0;  // (fribidi's levels with one are not cut)
  for (int i = 0; i < tokens; ++i) {
    const std::wstring token = kTokens[random() % (sizeof kTokens / sizeof kTokens[0])];
    if (fsi || token.find(L'\u2068') == std::wstring::npos) text += token;
  }
  return text;
}

struct Stretch {
  explicit Stretch(int chars) { jf::TestSetTextLayoutBidiStretch(chars); }
  ~Stretch() { jf::TestSetTextLayoutBidiStretch(0); }
};

std::vector<int> Levels(const std::wstring& text, int stretch) {
  const Stretch set(stretch);
  const Bidi bidi(text, 0, LONG(text.size()));
  std::vector<int> levels;
  if (bidi.Whole() || !bidi.Checked()) return levels;
  for (LONG i = 0; i < LONG(text.size()); ++i) levels.push_back(bidi.LevelAt(i));
  return levels;
}

}  // namespace

// A paragraph's levels resolved in stretches are those pango gives it in one pass: random
// paragraphs of every bidi type, many of them cut every few characters.
TEST(RichTextLayoutBidi, LevelsResolvedInStretchesAsInOnePass) {
  std::mt19937 random(4054);
  int checked = 0, cut = 0;
  for (int round = 0; round < 3000; ++round) {
    const std::wstring text = RandomParagraph(random, 20 + int(random() % 200));
    const std::vector<int> whole = Levels(text, 1 << 30);
    if (whole.empty()) continue;
    ++checked;
    const int stretch = 1 + int(random() % 24);
    const std::vector<int> stretched = Levels(text, stretch);
    cut += jf::TestTextLayoutBidiLongest() < text.size();
    std::string shown;
    for (wchar_t c : text) shown += c < 128 ? std::string(1, char(c)) : "<" + std::to_string(int(c)) + ">";
    ASSERT_EQ(stretched, whole) << "round " << round << " stretch " << stretch << " " << shown;
  }
  EXPECT_GT(checked, 1000);
  EXPECT_GT(cut, checked / 4);
  // An isolate that starts with a mark on a letter, after another one: fribidi resolves it by
  // whether one follows it.
  for (const wchar_t* text : {L"\u2066\u05D0\u2069\u2066\u05B0\u05D0\u2069 \u2066\u05D0",
                              L"\u2066\u05D0\u2069 \u2066\u05B0\u05D0\u2069 \u2066\u05D1\u2069 \u2066\u05D2\u2069"})
    for (int stretch = 1; stretch < 12; ++stretch) EXPECT_EQ(Levels(text, stretch), Levels(text, 1 << 30)) << stretch;
}

// Every word an isolate, no strong letter outside: the levels come from short passes, so their
// cost grows with the paragraph, not with its square.
TEST(RichTextLayoutBidi, IsolatedWordsResolvedInShortPasses) {
  std::wstring text;
  for (int i = 0; i < 2000; ++i) text += L"\u2067w" + std::to_wstring(i % 1000) + L"\u2069 ";
  const Stretch set(64);
  const Bidi bidi(text, 0, LONG(text.size()));
  ASSERT_TRUE(bidi.Checked());
  EXPECT_LE(jf::TestTextLayoutBidiLongest(), 80u);
  EXPECT_EQ(bidi.LevelAt(LONG(text.size()) - 3), 2);  // a digit of the last word
}

// A letter typed inside an embedding, override or isolate, left open or closed (every word an
// isolate, whose levels are resolved), works out the state around it, not the paragraph's, and
// answers as a state made afresh, whether or not it changes its run's last strong letter; so
// does one typed outside them.
TEST(RichTextLayoutBidi, LetterTypedInsideWorksOutTheStateAroundIt) {
  struct Row {
    const wchar_t* lead;
    const wchar_t* word;
    const wchar_t* typed;
    wchar_t after;  // the letter it is typed after, in the middle
    bool near = true;  // the state worked out only near it
    bool erased = false;  // and again, near it, once the typed letters are taken out
  };
  // Words of either direction, every other one in an embedding of its own direction.
  const wchar_t* const kRight = L"\u05D1\u05D2 \u202B\u05D3\u05D4\u202C ";
  const wchar_t* const kLeft = L"w1 \u202Aw2\u202C ";
  for (const Row& row : {Row{L"\u05D0 w1 \u202B", L"w123 ", L"q", L'w'}, Row{L"\u05D0 w1 \u2067", L"w123 ", L"q", L'w'},
                         Row{L"\u05D0 \u202E", L"w123 ", L"q", L'w'}, Row{L"\u05D0 \u2067w \u202Bw1 ", L"w12 ", L"q", L'w'},
                         Row{L"", L"\u2067w123\u2069 ", L"q", L'w'}, Row{L"\u05D0 \u2067", L"\u05D1\u05D2 w ", L"\u05D3", L'\u05D1'},
                         Row{L"", L"\u2067\u05D1 w\u2069 ", L"q", L'w'}, Row{L"\u05D0 \u202B", L"w123 ", L" ", L'w'},
                         // At an isolate's end, and a digit after a letter.
                         Row{L"", L"\u2067w12\u2069 ", L"q", L'2'}, Row{L"\u05D0 \u2067", L"w1 ", L"5", L'w'},
                         Row{L"", L"\u2066w12\u2069 ", L"q", L'\u2066'},
                         // Outside isolates, in a paragraph with no strong letter outside them:
                         // the run outside now has one, of the paragraph's direction.
                         Row{L"", L"\u2067w12\u2069 ", L"q", L'\u2069', true, true},
                         Row{L"", L"\u2067w12\u2069 ", L"q", L' ', true, true},
                         Row{L"", L"\u2067w12\u2069 ", L"qq ", L' ', true, true},
                         // (of the other direction than the last letter in any run, whose state is
                         // not kept: the marks are walked on to the next strong letter outside)
                         Row{L"\u05D0 ", L"\u2066w12\u2069 ", L"\u05D3", L' ', false},
                         Row{L"\u05D0 ", L"\u2067w\u2069 \u05D1 ", L",", L'\u2069'},
                         // Letters that change their run's last strong letter: at an isolate's
                         // start; a Latin letter in a right-to-left embedding, and at its end, where
                         // the text after it starts a run outside that the letter now crosses; a
                         // Latin one after a Hebrew one in a left-to-right embedding, likewise; and
                         // each taken out again.
                         Row{L"", L"\u2067w123\u2069 ", L"q", L'\u2067', true, true},
                         Row{L"", L"\u2067\u05D1 w\u2069 ", L"\u05D3", L'\u2067', true, true},
                         Row{L"\u05D0 ", L"\u2066w \u05D1\u2069 ", L"\u05D3", L'\u2066', true, true},
                         Row{L"\u05D0 ", kRight, L"q", L'\u05D3', true, true}, Row{L"\u05D0 ", kRight, L"q", L'\u05D4', true, true},
                         Row{L"\u05D0 ", kRight, L"qq \u05D3", L'\u05D3', true, true},
                         Row{L"\u05D0 ", L"\u05D1 \u202A\u05D2 x\u202C ", L"q", L'\u05D2', true, true},
                         Row{L"\u05D0 ", L"\u05D1 \u202Ax \u05D2\u202C ", L"q", L'\u05D2', true, true},
                         // Outside, before an embedding whose run starts from the letter typed.
                         Row{L"\u05D0 ", kRight, L"q", L'\u05D2', true, true},
                         Row{L"\u05D0 ", L"\u05D1\u05D2 \u202A\u05D3 x\u202C ", L"q", L'\u05D2', true, true},
                         // Right after an embedding opens or closes, where the letter typed starts
                         // the run the one after it started.
                         Row{L"\u05D0 ", kRight, L"q", L'\u202B', true, true}, Row{L"\u05D0 ", kRight, L"\u05D5", L'\u202B', true, true},
                         Row{L"\u05D0 ", kRight, L"q", L'\u202C', true, true}, Row{L"a \u05D0 ", kLeft, L"q", L'\u202A', true, true},
                         Row{L"a \u05D0 ", kLeft, L"q", L'\u202C', true, true},
                         Row{L"\u05D0 ", L"\u05D1 \u202Ew2\u202C ", L"q", L'\u202C', true, true}}) {
    std::wstring text = row.lead;
    while (text.size() < 60000) text += row.word;
    LONG at = LONG(text.size() / 2);
    while (text[size_t(at) - 1] != row.after) ++at;
    Bidi bidi(text, 0, LONG(text.size()));
    ASSERT_FALSE(bidi.Whole()) << int(row.lead[0]);
    text.insert(size_t(at), row.typed);
    const unsigned long worked = jf::TestTextLayoutBidiChars();
    ASSERT_TRUE(bidi.Update(text, 0, LONG(text.size()), Bidi::Edit{at, L"", LONG(wcslen(row.typed))}))
        << int(row.lead[0]) << " " << int(row.word[0]);
    if (row.near) {
      EXPECT_LT(jf::TestTextLayoutBidiChars() - worked, 6000u) << int(row.lead[0]) << " " << int(row.word[0]);
    }
    const Bidi fresh(text, 0, LONG(text.size()));
    EXPECT_EQ(Answers(bidi, LONG(text.size())), Answers(fresh, LONG(text.size()))) << int(row.word[0]);
    // Then taken out again, as by backspace, where the run before them carries a mark.
    if (!row.erased) continue;
    const std::wstring typed = text.substr(size_t(at), wcslen(row.typed));
    text.erase(size_t(at), typed.size());
    const unsigned long erased = jf::TestTextLayoutBidiChars();
    ASSERT_TRUE(bidi.Update(text, 0, LONG(text.size()), Bidi::Edit{at, typed, 0})) << int(row.word[0]) << " " << int(row.after);
    EXPECT_LT(jf::TestTextLayoutBidiChars() - erased, 6000u) << int(row.word[0]) << " " << int(row.after);
    EXPECT_EQ(Answers(bidi, LONG(text.size())), Answers(Bidi(text, 0, LONG(text.size())), LONG(text.size())))
        << int(row.word[0]) << " " << int(row.after);
  }
}

// Letters typed at the end of a paragraph holding right-to-left text (where typing mostly
// goes), outside isolates and inside embeddings and overrides left open there, work out the
// state near the end, not the paragraph's, and answer as a state made afresh; so do the same
// letters taken out again.
TEST(RichTextLayoutBidi, TypedAtTheEndWorksOutTheStateNearIt) {
  struct Row {
    const wchar_t* lead;
    const wchar_t* word;
    const wchar_t* typed;
  };
  for (const Row& row : {Row{L"", L"\u05D0\u05D1 ", L"\u05D2"}, Row{L"", L"\u05D0\u05D1 ", L"q"}, Row{L"", L"\u05D0\u05D1 ", L" 12"},
                         Row{L"", L"\u2067w12\u2069 ", L"q"}, Row{L"", L"\u2067w12\u2069 ", L" q"},
                         Row{L"\u05D0 ", L"\u05D1\u05D2 \u202B\u05D3\u05D4\u202C ", L"\u05D5"},
                         Row{L"\u05D0 \u202B", L"w1 \u05D1 ", L"q"}, Row{L"\u05D0 \u202E", L"w1 ", L"\u05D3"},
                         Row{L"\u05D0 \u202A", L"\u05D1 w ", L"q"}}) {
    std::wstring text = row.lead;
    while (text.size() < 60000) text += row.word;
    Bidi bidi(text, 0, LONG(text.size()));
    ASSERT_FALSE(bidi.Whole()) << int(row.word[0]);
    const LONG at = LONG(text.size());
    text += row.typed;
    const unsigned long worked = jf::TestTextLayoutBidiChars();
    ASSERT_TRUE(bidi.Update(text, 0, LONG(text.size()), Bidi::Edit{at, L"", LONG(wcslen(row.typed))}))
        << int(row.lead[0]) << " " << int(row.word[0]) << " " << int(row.typed[0]);
    EXPECT_LT(jf::TestTextLayoutBidiChars() - worked, 6000u) << int(row.word[0]) << " " << int(row.typed[0]);
    EXPECT_EQ(Answers(bidi, LONG(text.size())), Answers(Bidi(text, 0, LONG(text.size())), LONG(text.size())))
        << int(row.word[0]) << " " << int(row.typed[0]);
    const std::wstring typed = text.substr(size_t(at));
    text.erase(size_t(at));
    const unsigned long erased = jf::TestTextLayoutBidiChars();
    if (!bidi.Update(text, 0, LONG(text.size()), Bidi::Edit{at, typed, 0})) continue;  // (where the state is not kept)
    EXPECT_LT(jf::TestTextLayoutBidiChars() - erased, 6000u) << int(row.word[0]) << " " << int(row.typed[0]);
    EXPECT_EQ(Answers(bidi, LONG(text.size())), Answers(Bidi(text, 0, LONG(text.size())), LONG(text.size())))
        << int(row.word[0]) << " " << int(row.typed[0]);
  }
}

// Random paragraphs of every bidi type, their levels resolved in short stretches, edited on and
// on by plain characters (letters of either direction, digits, blanks, neutrals) and deletions,
// inside and outside embeddings, overrides and isolates: where the state updates, it answers as
// a fresh one.
TEST(RichTextLayoutBidi, UpdatedInRandomParagraphsAsMadeAfresh) {
  const std::wstring kTyped[] = {L"q", L"\u05D3", L"\u0639", L"7", L"\u0663", L" ", L"+", L"%", L",", L"\u05B0",
                                 L"qq", L"", L"", L""};
  std::mt19937 random(5454);
  int updated = 0, inside = 0;
  for (int round = 0; round < 1000; ++round) {
    const Stretch set(1 + int(random() % 24));
    std::wstring text = RandomParagraph(random, 20 + int(random() % 120));
    if (text.empty()) continue;
    Bidi bidi(text, 0, LONG(text.size()));
    for (int edit = 0; edit < 30 && !text.empty(); ++edit) {
      const std::wstring& typed = kTyped[random() % (sizeof kTyped / sizeof kTyped[0])];
      const LONG length = LONG(text.size());
      const LONG at = LONG(random() % size_t(length));
      const LONG cut = typed.empty() ? std::min<LONG>(LONG(random() % 3) + 1, length - at) : 0;
      const Bidi::Edit change{at, text.substr(size_t(at), size_t(cut)), LONG(typed.size())};
      const std::wstring was = text;
      text.replace(size_t(at), size_t(cut), typed);
      const Bidi fresh(text, 0, LONG(text.size()));
      if (!bidi.Update(text, 0, LONG(text.size()), change)) {
        bidi = fresh;
        continue;
      }
      ++updated;
      int depth = 0;  // (roughly: fribidi's rules for unmatched closers aside)
      for (LONG i = 0; i < at; ++i) {
        const wchar_t c = was[size_t(i)];
        depth += (c >= 0x202A && c <= 0x202B) || (c >= 0x202D && c <= 0x202E) || (c >= 0x2066 && c <= 0x2068);
        depth -= depth > 0 && (c == 0x202C || c == 0x2069);
      }
      inside += depth > 0;
      std::string shown;
      for (wchar_t c : was) shown += c < 128 ? std::string(1, char(c)) : "<" + std::to_string(int(c)) + ">";
      ASSERT_EQ(Answers(bidi, LONG(text.size())), Answers(fresh, LONG(text.size())))
          << "round " << round << " at " << at << " removed " << cut << " typed " << int(typed.empty() ? 0 : typed[0])
          << " in " << shown;
    }
  }
  EXPECT_GT(updated, 3000);
  EXPECT_GT(inside, 2000);
}

// Paragraphs pango resolves otherwise than the pieces could follow (a separator that ends no
// paragraph for pango but ends fribidi's embeddings; embeddings nested past fribidi's levels)
// are laid out whole: their state still answers what the layout asks of every paragraph, its
// direction from its first strong letter, and pairs no piece.
TEST(RichTextLayoutBidi, WholeStateAnswersWhatEveryParagraphIsAsked) {
  struct Row {
    std::wstring text;
    bool rightToLeftFirst;
  };
  const std::wstring deep(70, L'\u202A');  // (past the levels fribidi raises to)
  for (const Row& row : {Row{L"w \u05D0\x001E" L"b", false}, Row{L"\u05D0 w\x001C", true}, Row{L"\x001D\u05D0 \u202Aw\u202C", true},
                         Row{L"12 w\u0085\u05D0", false}, Row{L"\u202A\u05D0\x001E\u2066w\u2069", false},
                         Row{L"w \u05D0 " + deep + L"x", false}, Row{L"\u05D0 " + deep + L"x", true}}) {
    const Bidi bidi(row.text, 0, LONG(row.text.size()));
    ASSERT_TRUE(bidi.Whole()) << int(row.text[0]);
    EXPECT_EQ(bidi.RightToLeftFirst(), row.rightToLeftFirst) << int(row.text[0]) << " " << row.text.size();
    EXPECT_FALSE(bidi.Paired()) << int(row.text[0]) << " " << row.text.size();
  }
}
