// Rich edit layout benchmark: one paragraph of many format runs streamed in as RTF into a rich
// edit of an off-screen window and laid out (the window painted), for 5,000 to 80,000 runs, of
// each kind: left-aligned, justified, unwrapped (an edit that scrolls across, a line break
// after every tenth run) and holding one Hebrew letter; the same without spaces (Chinese,
// Japanese, Thai, one word) justified, Chinese with one Hebrew letter, unwrapped in one line,
// with one embedding, override or isolate, with a paragraph separator, right to left inside
// brackets; one unwrapped line plain, changing colour, underline and background word by word,
// of several sizes, raised runs, right-to-left words or tabs; two isolates far apart, an
// embedding or isolate left open, 64 brackets open, every word an isolate, a tab at every
// line's start, a control with no size yet, and two unwrapped lines parted by a paragraph
// separator, right-to-left words with tabs in one line (after a left-to-right word or a
// right-to-left one) or in two parted by a paragraph separator, one line spaced one and a half
// lines, one line ending with a line break, one of isolated words, one line in two faces, long
// lines starting with a tab after a line break. One letter
// is typed in the middle of the
// paragraphs of 10,000 and 80,000 runs, then eight more at 80,000 before the rest left for a
// timer is laid out, then one at each of seven places around the middle (their median: the
// middle alone may fall where a letter lays out more pieces at one size than at the other);
// then one unbroken word of 10,000 letters is laid out.
// Each figure is the best of the rounds, in the process's CPU time (a busy machine stretches
// the wall clock's).
//   richedit_bench [rounds, 5] [kind names by commas, all by default] [runs at most, 80000]
#include <windows.h>
#include <richedit.h>
#include <textserv.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ui/base/ContainerUI.h"
#include "ui/base/WindowManagerUI.h"
#include "ui/base/WindowWnd.h"
#include "bench/BenchWnd.h"
#include "ui/richedit/RichEditUI.h"

using namespace SkinUI;

namespace {

// Milliseconds of CPU time the process has used.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Source {
  const std::string* data;
  size_t read;
};

DWORD CALLBACK Read(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* done) {
  auto* s = reinterpret_cast<Source*>(cookie);
  const size_t n = std::min(size_t(cb), s->data->size() - s->read);
  std::memcpy(buffer, s->data->data() + s->read, n);
  s->read += n;
  *done = LONG(n);
  return 0;
}

enum Kind {
  kLeft, kJustified, kUnwrapped, kRightToLeft,
  // Text without spaces, lines of one line, and explicit bidi controls.
  kJustifiedChinese, kJustifiedJapanese, kJustifiedThai, kJustifiedWord, kChineseHebrew, kOneLine,
  kOneLineChinese, kEmbedding, kOverride, kIsolate, kSeparator, kBracketed,
  // One line in one face: plain, or its colour, underline and background changing word by word;
  // of several sizes, raised runs, right-to-left words or tabs.
  kPlainLine, kColourLine, kSizesLine, kRaisedLine, kRightToLeftLine, kTabsLine,
  // Two isolates far apart, an embedding or isolate never closed, 64 brackets open, every word
  // an isolate, a tab at every line's start, and a control with no size yet.
  kTwoIsolates, kEmbeddingOpen, kIsolateOpen, kBrackets64, kWordIsolates, kTabbedLines, kNoSize,
  // Unwrapped lines of one paragraph, a paragraph separator between them; right-to-left words
  // with tabs in one line (the first word left to right, or right to left), and in two lines
  // parted by a paragraph separator; one line spaced one and a half lines, and two; two lines
  // parted by a line break.
  kSeparatorLine, kRightToLeftTabsLine, kRightToLeftFirstTabsLine, kRightToLeftSeparatorLine, kSpacedLine,
  kSpacedSeparatorLine, kBrokenLine,
  // One line ending with a line break, one of isolated words, one with every fourth word in
  // another face, and lines of 300 words each starting with a tab after a line break.
  kBreakAtEndLine, kFacesLine, kIsolatesLine, kTabbedLongLines,
  // Left-to-right text with a right-to-left letter at its start and every twentieth word in a
  // left-to-right embedding, wrapped and in one line; right-to-left text with a Latin letter at
  // its end and every twentieth word in a right-to-left embedding, likewise.
  kLeftEmbeddings, kLeftEmbeddingsLine, kRightEmbeddings, kRightEmbeddingsLine, kKinds
};
const char* const kKindNames[] = {"left", "justified", "unwrapped", "one RTL letter", "justified Chinese",
                                  "justified Japanese", "justified Thai", "justified word", "Chinese with Hebrew",
                                  "one line", "one line Chinese", "embedding", "override", "isolate",
                                  "U+2029", "RTL in brackets", "plain line", "colour line", "sizes line",
                                  "raised line", "RTL line", "tabs line", "two isolates", "embedding open",
                                  "isolate open", "64 brackets", "word isolates", "tabbed lines", "no size",
                                  "U+2029 line", "RTL tabs line", "RTL first tabs line", "RTL U+2029 line",
                                  "spaced line", "spaced U+2029 line", "line break line", "break at end line",
                                  "faces line", "isolates line", "tabbed long lines", "left embeddings",
                                  "left embeddings line", "right embeddings", "right embeddings line"};

enum Host { kWrapped, kAcross, kUnsized };
Host HostOf(Kind kind) {
  if (kind == kNoSize) return kUnsized;
  if (kind == kLeftEmbeddings || kind == kRightEmbeddings) return kWrapped;
  return kind == kUnwrapped || kind == kOneLine || kind == kOneLineChinese || (kind >= kPlainLine && kind <= kTabsLine) ||
                 kind >= kSeparatorLine
             ? kAcross
             : kWrapped;
}

// A character as RTF writes it.
std::string U(int c) { return "\\u" + std::to_string(c > 32767 ? c - 65536 : c) + "?"; }

// The words of a run: Latin ones end with a space, the others run on without one.
std::string Word(int i, Kind kind) {
  static const int kChinese[] = {0x4E0B, 0x8F7D, 0x4E2D, 0x6587};
  static const int kJapanese[] = {0x65E5, 0x672C, 0x306E, 0x30C6, 0x30AD, 0x30B9, 0x30C8};
  static const std::vector<std::vector<int>> kThai = {
      {0x0E20, 0x0E32, 0x0E29, 0x0E32}, {0x0E44, 0x0E17, 0x0E22}, {0x0E2A, 0x0E27, 0x0E31, 0x0E2A, 0x0E14, 0x0E35}};
  std::string w;
  switch (kind) {
    case kJustifiedChinese:
    case kChineseHebrew:
    case kOneLineChinese:
      for (int k = 0; k < 3; ++k) w += U(kChinese[(i + k) % 4]);
      return w;
    case kJustifiedJapanese:
      for (int k = 0; k < 3; ++k) w += U(kJapanese[(i * 3 + k) % 7]);
      return w;
    case kJustifiedThai:
      for (int c : kThai[size_t(i) % kThai.size()]) w += U(c);
      return w;
    case kJustifiedWord: return "abcd";
    case kBracketed: return U(0x05D0) + U(0x05D1) + U(0x05D2) + " ";
    case kRightToLeftLine:
    case kRightToLeftSeparatorLine:
      return i % 3 ? U(0x05D0) + U(0x05D1) + U(0x05D2) + " " : "w" + std::to_string(i % 1000) + " ";
    case kRightToLeftTabsLine:
    case kRightToLeftFirstTabsLine:
      return (i % 3 ? U(0x05D0) + U(0x05D1) + U(0x05D2) : "w" + std::to_string(i % 1000)) + (i % 10 == 9 ? "\\tab " : " ");
    case kWordIsolates:
    case kIsolatesLine: return U(0x2067) + "w" + std::to_string(i % 1000) + U(0x2069) + " ";
    case kTabsLine: return "w" + std::to_string(i % 1000) + (i % 10 == 9 ? "\\tab " : " ");
    case kTabbedLines: return "w" + std::to_string(i % 1000) + (i % 8 == 7 ? "\\line\\tab " : " ");
    case kTabbedLongLines: return "w" + std::to_string(i % 1000) + (i % 300 == 299 ? "\\line\\tab " : " ");
    case kLeftEmbeddings:
    case kLeftEmbeddingsLine: return i % 20 == 5 ? U(0x202A) + "w" + std::to_string(i % 1000) + U(0x202C) + " " : "w" + std::to_string(i % 1000) + " ";
    case kRightEmbeddings:
    case kRightEmbeddingsLine:
      w = U(0x05D0 + i % 20) + U(0x05D0 + i / 20 % 20) + U(0x05D0 + i / 400 % 20);
      return i % 20 == 5 ? U(0x202B) + w + U(0x202C) + " " : w + " ";
    default: return "w" + std::to_string(i % 1000) + (kind == kUnwrapped && i % 10 == 9 ? "\\line " : " ");
  }
}

// The format of a run, against its neighbours'.
const char* FormatOf(int i, Kind kind) {
  static const char* const kFonts[] = {"\\b ", "\\b0\\cf1 ", "\\cf0\\i ", "\\i0 "};
  static const char* const kLooks[] = {"\\cf1 ", "\\cf0\\ul ", "\\ulnone\\highlight2 ", "\\highlight0 "};
  static const char* const kSizes[] = {"\\fs28 ", "\\fs20 ", "\\fs24\\cf1 ", "\\fs20\\cf0 "};
  static const char* const kRaised[] = {"\\super ", "\\nosupersub ", "\\up6 ", "\\up0 "};
  switch (kind) {
    case kPlainLine: return "";
    case kFacesLine: return i % 4 == 0 ? "\\f1 " : i % 4 == 1 ? "\\f0 " : "";
    case kColourLine: return kLooks[i % 4];
    case kSizesLine: return kSizes[i % 4];
    case kRaisedLine: return kRaised[i % 4];
    default: return kFonts[i % 4];
  }
}

// One paragraph of `runs` words, each in a format of its own against its neighbours.
std::string Runs(int runs, Kind kind) {
  std::string doc = "{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}{\\f1 Courier New;}}{\\colortbl ;\\red200\\green0\\blue0;\\red250\\green250"
                    "\\blue120;}\\pard";
  const bool justified = kind == kJustified || (kind >= kJustifiedChinese && kind <= kJustifiedWord);
  doc += justified ? "\\qj" : "";
  doc += kind == kSpacedLine || kind == kSpacedSeparatorLine ? "\\sl360\\slmult1" : "";
  doc += "\\f0\\fs20 ";
  if (kind == kRightToLeft || kind == kSeparator || kind == kRightToLeftFirstTabsLine || kind == kRightToLeftSeparatorLine)
    doc += U(0x05D0) + " ";
  if (kind == kChineseHebrew) doc += U(0x05D0);
  if (kind == kLeftEmbeddings || kind == kLeftEmbeddingsLine) doc += "a " + U(0x05D0) + " ";
  if (kind == kRightEmbeddings || kind == kRightEmbeddingsLine) doc += U(0x05D0) + " ";
  if (kind == kBracketed) doc += "(";
  if (kind == kBrackets64) {  // in a right-to-left paragraph, where brackets pair
    doc += U(0x05D0) + " ";
    for (int k = 0; k < 64; ++k) doc += "( ";
  }
  if (kind == kTwoIsolates) doc += U(0x2067) + U(0x05D0) + U(0x05D1) + U(0x2069) + " ";
  for (int i = 0; i < runs; ++i) {
    doc += FormatOf(i, kind);
    // One embedding, override or isolate of a few runs near the start; a paragraph separator in the middle.
    if (i == 3)
      doc += kind == kEmbedding || kind == kEmbeddingOpen ? U(0x202B)
             : kind == kOverride                           ? U(0x202E)
             : kind == kIsolate || kind == kIsolateOpen    ? U(0x2067)
                                                           : "";
    if (i == 7) doc += kind == kEmbedding || kind == kOverride ? U(0x202C) : kind == kIsolate ? U(0x2069) : "";
    if (i == runs / 2 &&
        (kind == kSeparator || kind == kSeparatorLine || kind == kRightToLeftSeparatorLine || kind == kSpacedSeparatorLine))
      doc += U(0x2029);
    if (i == runs / 2 && kind == kBrokenLine) doc += "\\line ";
    doc += Word(i, kind);
  }
  if (kind == kBracketed) doc += ")";
  if (kind == kTwoIsolates) doc += U(0x2066) + "name" + U(0x2069);
  if (kind == kBreakAtEndLine) doc += "\\line ";
  if (kind == kRightEmbeddings || kind == kRightEmbeddingsLine) doc += "x";
  return doc + "\\par}";
}

std::string Letters(int letters) { return "{\\rtf1\\ansi\\pard " + std::string(size_t(letters), 'x') + "\\par}"; }

class Bench {
 public:
  explicit Bench(Host host) : host_(host) {}
  bool Make() {
    hwnd_ = wnd_.Create(nullptr, L"richedit bench", WS_POPUP | WS_VISIBLE, 0, 0, 0, 640, 480);
    if (!hwnd_) return false;
    BenchWnd::Pump();
    auto* root = new CContainerUI;
    root->SetBkColor(0xFFFFFFFF);
    wnd_.manager.AttachDialog(root);
    edit_ = new CRichEditUI;
    edit_->SetAttribute(L"rich", L"true");
    edit_->SetAttribute(L"multiline", L"true");
    if (host_ == kAcross) edit_->SetAttribute(L"autohscroll", L"true");
    edit_->SetFloat(true);
    edit_->SetAttribute(L"pos", host_ == kUnsized ? L"10,10,10,10" : L"10,10,610,460");
    root->Add(edit_);
    Paint();
    Send(EM_EXLIMITTEXT, 0, 16 << 20);
    return true;
  }
  ~Bench() {
    if (hwnd_) DestroyWindow(hwnd_);
    BenchWnd::Pump();
  }
  LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) {
    LRESULT result = 0;
    edit_->TxSendMessage(msg, w, l, &result);
    return result;
  }
  void Paint() {
    InvalidateRect(hwnd_, nullptr, FALSE);
    UpdateWindow(hwnd_);
    BenchWnd::Pump();
  }
  // Streams the document in and paints it; the milliseconds it took.
  double Load(const std::string& doc) {
    Send(WM_SETTEXT, 0, LPARAM(L""));
    Paint();
    Source source{&doc, 0};
    EDITSTREAM es = {DWORD_PTR(&source), 0, Read};
    const double t0 = CpuMs();
    Send(EM_STREAMIN, SF_RTF, LPARAM(&es));
    Send(EM_SETSEL, 0, 0);
    Paint();
    const double ms = CpuMs() - t0;
    if (es.dwError) printf("stream error %lu\n", (unsigned long)es.dwError);
    return ms;
  }
  // One letter typed in the middle of the text and painted again.
  double Type() {
    const LONG middle = LONG(Send(WM_GETTEXTLENGTH) / 2);
    Send(EM_SETSEL, WPARAM(middle), LPARAM(middle));
    const double t0 = CpuMs();
    Send(WM_CHAR, L'q', 0);
    Paint();
    return CpuMs() - t0;
  }
  // One letter typed at each of `places` places around the middle, a few lines apart, and
  // painted (the rest each leaves laid out before the next): the median milliseconds. Where a letter falls against
  // the pieces the paragraph was laid out in changes what it lays out again.
  double TypeAround(int places) {
    const LONG length = LONG(Send(WM_GETTEXTLENGTH));
    std::vector<double> ms;
    for (int k = 0; k < places; ++k) {
      Lines();  // (which lays out what the one before left for the timer)
      const LONG at = length / 2 + (k - places / 2) * 377;
      Send(EM_SETSEL, WPARAM(at), LPARAM(at));
      const double t0 = CpuMs();
      Send(WM_CHAR, L'q', 0);
      InvalidateRect(hwnd_, nullptr, FALSE);
      UpdateWindow(hwnd_);
      ms.push_back(CpuMs() - t0);
      BenchWnd::Pump();  // (a slice of the rest the timer lays out is no part of the letter)
    }
    BenchWnd::Pump();
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
  }
  // Letters typed on after it, each painted, before the timer lays out the rest the one before
  // left (no message is pumped, so no slice of it runs): the mean milliseconds a letter.
  double TypeOn(int letters) {
    const double t0 = CpuMs();
    for (int i = 0; i < letters; ++i) {
      Send(WM_CHAR, L'q', 0);
      InvalidateRect(hwnd_, nullptr, FALSE);
      UpdateWindow(hwnd_);
    }
    const double ms = (CpuMs() - t0) / letters;
    BenchWnd::Pump();
    return ms;
  }
  LONG Lines() { return LONG(Send(EM_GETLINECOUNT)); }

 private:
  Host host_;
  BenchWnd wnd_{host_ == kWrapped ? L"JfRichEditBench" : host_ == kAcross ? L"JfRichEditBenchAcross" : L"JfRichEditBenchUnsized"};
  HWND hwnd_ = nullptr;
  CRichEditUI* edit_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
  const std::string only = argc > 2 && *argv[2] ? "," + std::string(argv[2]) + "," : "";  // kinds named, by commas
  const int most = argc > 3 ? atoi(argv[3]) : 80000;  // runs at most (roads laid out whole take minutes)
  Bench wrapped(kWrapped), across(kAcross), unsized(kUnsized);
  if (!wrapped.Make() || !across.Make() || !unsized.Make()) return 1;
  const std::vector<int> sizes = {5000, 10000, 20000, 40000, 80000};
  std::vector<std::vector<double>> best(kKinds, std::vector<double>(sizes.size(), 0));
  std::vector<std::vector<double>> typed(kKinds, std::vector<double>(2, 0));  // at 10k and 80k
  std::vector<double> typedOn(kKinds, 0);  // eight more at 80k
  std::vector<std::vector<double>> around(kKinds, std::vector<double>(2, 0));  // at 10k and 80k, the median of places
  std::vector<LONG> lines(kKinds, 0);
  auto named = [&](int k) { return only.empty() || only.find("," + std::string(kKindNames[k]) + ",") != std::string::npos; };
  auto keep = [](double& b, double ms) { b = b == 0 ? ms : std::min(b, ms); };
  double word = 1e300;
  LONG wordLines = 0;
  for (int r = 0; r < rounds; ++r) {
    for (int k = 0; k < kKinds; ++k) {
      if (!named(k)) continue;
      Bench& bench = HostOf(Kind(k)) == kWrapped ? wrapped : HostOf(Kind(k)) == kAcross ? across : unsized;
      for (size_t i = 0; i < sizes.size() && sizes[i] <= most; ++i) {
        keep(best[size_t(k)][i], bench.Load(Runs(sizes[i], Kind(k))));
        if (sizes[i] == 40000 || sizes[i] == most) lines[size_t(k)] = bench.Lines();
        if (sizes[i] == 10000 || sizes[i] == 80000) keep(typed[size_t(k)][sizes[i] == 80000], bench.Type());
        if (sizes[i] == 80000) keep(typedOn[size_t(k)], bench.TypeOn(8));
        if (sizes[i] == 10000 || sizes[i] == 80000) keep(around[size_t(k)][sizes[i] == 80000], bench.TypeAround(7));
      }
      bench.Load(Letters(1));
    }
    word = std::min(word, wrapped.Load(Letters(10000)));
    wordLines = wrapped.Lines();
  }
  printf("best of %d rounds: stream in and lay out one paragraph (ms of CPU time); a letter typed in it\n", rounds);
  printf("  %-19s", "runs");
  for (int size : sizes) printf("%9d", size);
  printf("  40k/20k    lines   typed at 10k    80k  80k/10k  8 on   7 places: 10k    80k  80k/10k\n");
  for (int k = 0; k < kKinds; ++k) {
    if (!named(k)) continue;
    const auto& b = best[size_t(k)];
    const auto& t = typed[size_t(k)];
    printf("  %-19s", kKindNames[k]);
    for (double ms : b) printf("%9.1f", ms);
    const auto& a = around[size_t(k)];
    printf("  %7.2f %8ld %11.1f %8.1f %6.2f %6.1f %14.1f %6.1f %6.2f\n", b[2] > 0 ? b[3] / b[2] : 0.0,
           long(lines[size_t(k)]), t[0], t[1], t[0] > 0 ? t[1] / t[0] : 0.0, typedOn[size_t(k)], a[0], a[1],
           a[0] > 0 ? a[1] / a[0] : 0.0);
  }
  printf("  a 10000-letter word:    %10.1f ms (%ld lines)\n", word, long(wordLines));
  return 0;
}
