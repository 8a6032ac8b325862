// A paragraph's bidi state edited on and on (characters of every bidi type typed, runs taken
// out, both at once), its levels resolved in stretches as short as the input asks: wherever
// the state follows an edit, every answer the layout asks of it must be that of a state made
// afresh on the edited text. Where it cannot follow, it is made afresh, and the edits go on.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/src/controls/RichTextLayoutBidi.h"
#include "platform/testing/hooks/textlayout.h"
#include "tests/fuzz/FuzzBytes.h"
#include "tests/support/BidiAnswers.h"

namespace {

using Bidi = jf::RichTextLayout::Bidi;

using Bytes = FuzzBytes;

// Characters of every bidi type, and words that hold them, as the paragraph's tokens.
const wchar_t* const kTokens[] = {
    L"w",       L"abc",      L"\u05D0",   L"\u05D0\u05D1", L"\u0644",  L"\u0644\u063A", L"1",       L"12",
    L"\u0661",  L"\u06F1",   L"+",        L"-",            L",",       L".",            L"$",       L"%",
    L"\u05B0",  L"\u0300",   L" ",        L"  ",           L"\t",      L"!",            L"(",       L")",
    L"[",       L"]",        L"{",        L"}",            L"\u202A",  L"\u202B",       L"\u202D",  L"\u202E",
    L"\u202C",  L"\u2066",   L"\u2067",   L"\u2068",       L"\u2069",  L"\u200B",       L"\u200E",  L"\u200F",
    L"\u061C",  L"\u2029",   L"\u4E2D",   L"\u4E2D\u6587", L"\u2067w12\u2069 ", L"\u2066\u05D0\u2069 ",
    L"\u2068x\u2069 ", L"\u202Bw\u202C ", L"\u00A0", L"\u2028", L"\u000B", L"\uFEFF", L"\u0600", L"\u066B"};
constexpr unsigned kTokenCount = sizeof kTokens / sizeof kTokens[0];

std::wstring Token(Bytes& bytes) { return kTokens[bytes.Next() % kTokenCount]; }

[[noreturn]] void Differs(const std::wstring& was, const Bidi::Edit& edit, const std::wstring& text) {
  auto show = [](const std::wstring& s) {
    std::string out;
    for (wchar_t c : s) {
      char b[12];
      snprintf(b, sizeof b, c >= 32 && c < 127 ? "%c" : "\\u%04X", unsigned(c));
      out += b;
    }
    return out;
  };
  fprintf(stderr, "updated state differs from a fresh one\n  before: \"%s\"\n  edit at %ld removed \"%s\" inserted %ld\n  after: \"%s\"\n",
          show(was).c_str(), long(edit.at), show(edit.removed).c_str(), long(edit.inserted), show(text).c_str());
  abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes bytes(data, size);
  // (0: the usual stretches; else levels resolved apart every few characters)
  const unsigned stretch = bytes.Next() % 8;
  jf::TestSetTextLayoutBidiStretch(stretch == 0 ? 0 : int(stretch * 3));
  std::wstring text;
  for (unsigned tokens = bytes.Next() % 64 + 1; tokens > 0; --tokens) text += Token(bytes);
  Bidi bidi(text, 0, LONG(text.size()));
  for (int edits = 0; edits < 24 && !bytes.Done(); ++edits) {
    const LONG length = LONG(text.size());
    const unsigned how = bytes.Next();
    const LONG at = length == 0 ? 0 : LONG((bytes.Next() << 8 | bytes.Next()) % unsigned(length + 1));
    const LONG removed = std::min<LONG>(LONG(how % 4), length - at);
    std::wstring typed;
    for (unsigned n = (how >> 2) % 3; n > 0; --n) typed += Token(bytes);
    const Bidi::Edit edit{at, text.substr(size_t(at), size_t(removed)), LONG(typed.size())};
    const std::wstring was = text;
    text.replace(size_t(at), size_t(removed), typed);
    const Bidi fresh(text, 0, LONG(text.size()));
    if (!bidi.Update(text, 0, LONG(text.size()), edit)) {
      bidi = fresh;
      continue;
    }
    if (jf::testing::Answers(bidi, LONG(text.size())) != jf::testing::Answers(fresh, LONG(text.size())))
      Differs(was, edit, text);
  }
  jf::TestSetTextLayoutBidiStretch(0);
  return 0;
}
