// Documents in the rich text format as the text services stream them in (breaks, list text,
// fonts of every character set and documents of every code page among them): read, written
// back and read again (the same text and the same formats must come back), and short ones
// laid out. The text read, written again as raw Japanese or Chinese bytes with escaped trail
// bytes, reads back the same.
// fuzz-dict: rtf.dict
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/src/controls/RichTextLayout.h"
#include "platform/src/controls/RtfReader.h"
#include "platform/src/controls/RtfWriter.h"
#include "platform/src/controls/TextFormats.h"

namespace {

[[noreturn]] void Differs(const char* what, LONG cp, const std::string& written, const std::wstring& text,
                          const std::wstring& again) {
  fprintf(stderr, "%s differs at %ld\nwritten:\n%s\nread:", what, long(cp), written.c_str());
  for (wchar_t c : text) fprintf(stderr, " %x", unsigned(c));
  fprintf(stderr, "\nread again:");
  for (wchar_t c : again) fprintf(stderr, " %x", unsigned(c));
  fprintf(stderr, "\n");
  abort();
}

// Every character's format, the end's, and the format of every paragraph.
void Compare(const jf::RtfReader& first, const jf::RtfReader& second, const std::string& written) {
  const std::wstring& text = first.Text();
  if (second.Text() != text) Differs("text", 0, written, text, second.Text());
  const jf::TextFormats& a = first.Formats();
  const jf::TextFormats& b = second.Formats();
  for (LONG cp = 0; cp <= LONG(text.size()); ++cp) {
    const CHARFORMAT2W &x = a.CharAt(cp), &y = b.CharAt(cp);
    if (!jf::TextFormats::Same(x, y)) {
      fprintf(stderr, "effects %x %x, height %d %d, offset %d %d, colours %x/%x %x/%x, weight %d %d, set %d %d\n",
              x.dwEffects, y.dwEffects, x.yHeight, y.yHeight, x.yOffset, y.yOffset, x.crTextColor, x.crBackColor,
              y.crTextColor, y.crBackColor, x.wWeight, y.wWeight, x.bCharSet, y.bCharSet);
      Differs("character format", cp, written, text, text);
    }
    const PARAFORMAT2 &p = a.ParaAt(cp), &q = b.ParaAt(cp);
    if ((cp == LONG(text.size()) || text[size_t(cp)] == L'\r') && !jf::TextFormats::Same(p, q)) {
      fprintf(stderr, "indents %d/%d/%d %d/%d/%d, spacing %d:%d %d:%d\n", p.dxStartIndent, p.dxOffset,
              p.dxRightIndent, q.dxStartIndent, q.dxOffset, q.dxRightIndent, p.bLineSpacingRule, p.dyLineSpacing,
              q.bLineSpacingRule, q.dyLineSpacing);
      Differs("paragraph format", cp, written, text, text);
    }
  }
}

// The text as a writer of raw double-byte text writes it in a Japanese or Chinese page: each
// letter the page converts both ways as its bytes, lead bytes raw and in hex by turns, a trail
// byte that is RTF's own character escaped; the other letters as \u.
std::string RawDoubleByte(const std::wstring& text, UINT page) {
  std::string out = "{\\rtf1\\ansi\\ansicpg" + std::to_string(page) + " ";
  char hex[16];
  bool hexLead = false;
  for (wchar_t c : text) {
    char bytes[4];
    BOOL lost = FALSE;
    wchar_t back = 0;
    const int n = c < 0x10000 ? WideCharToMultiByte(page, 0, &c, 1, bytes, sizeof bytes, nullptr, &lost) : 0;
    if (c == L'\r') {
      out += "\\par ";
    } else if (n > 0 && !lost && MultiByteToWideChar(page, 0, bytes, n, &back, 1) == 1 && back == c) {
      for (int k = 0; k < n; ++k) {
        const unsigned char b = static_cast<unsigned char>(bytes[k]);
        snprintf(hex, sizeof hex, "\\'%02x", b);
        if (b == '\\' || b == '{' || b == '}') out += std::string("\\") + char(b);
        else if (b < 0x20 || (b >= 0x80 && (hexLead = !hexLead))) out += hex;
        else out += char(b);
      }
    } else {
      const unsigned u = unsigned(c);
      auto unit = [&](unsigned v) { out += "\\u" + std::to_string(int(short(v))) + "?"; };
      if (u >= 0x10000) {
        unit(0xD800 + ((u - 0x10000) >> 10));
        unit(0xDC00 + ((u - 0x10000) & 0x3FF));
      } else {
        unit(u);
      }
    }
  }
  return out + "}";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const jf::TextFormats defaults;
  jf::RtfReader reader(defaults.DefaultChar(), defaults.DefaultPara(), 32767);
  if (!reader.Read(input, true)) return 0;
  const std::wstring& text = reader.Text();
  const jf::TextFormats& formats = reader.Formats();
  // No input puts U+0000 into a text, whatever its code page.
  if (text.find(L'\0') != std::wstring::npos) Differs("a NUL in the text", LONG(text.find(L'\0')), input, text, L"");
  const std::string out = jf::RtfWriter::Write(text, formats, 0, formats.Size(), true);
  jf::RtfReader again(defaults.DefaultChar(), defaults.DefaultPara(), 32767);
  if (!again.Read(out, true)) Differs("reading", 0, out, text, L"");
  Compare(reader, again, out);
  const std::string raw = RawDoubleByte(text, size % 2 ? 932 : 950);
  jf::RtfReader rawRead(defaults.DefaultChar(), defaults.DefaultPara(), 32767);
  if (!rawRead.Read(raw) || rawRead.Text() != text) Differs("raw double-byte text", 0, raw, text, rawRead.Text());
  if (text.size() <= 64) {
    jf::RichTextLayout::Options options;
    options.wrapWidth = 120;
    options.alignWidth = 120;
    jf::RichTextLayout layout(text, formats, nullptr, options);
    for (LONG cp = 0; cp <= LONG(text.size()); ++cp) {
      layout.CaretAt(cp);
      layout.LineOf(cp);
    }
    layout.CpAt(10, 10);
  }
  return 0;
}
