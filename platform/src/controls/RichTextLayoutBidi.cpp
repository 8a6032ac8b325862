#include "platform/src/controls/RichTextLayoutBidi.h"

#include <algorithm>
#include <atomic>

#include <pango/pango.h>

#include "platform/src/internal/vectors.h"
#include "platform/testing/hooks/textlayout.h"

namespace jf {

namespace {

unsigned long g_chars = 0;     // whose bidi state was worked out
constexpr LONG kReach = 4096;  // how far an update looks around its edit for levels it can resolve alone
constexpr size_t kRoom = 4096;  // characters edits may add before the arrays are copied anew
constexpr LONG kStretch = 1024;  // characters of a paragraph whose levels are resolved at once, at least
std::atomic<int> g_stretch{0};
std::atomic<unsigned long> g_longest{0};

// A character the explicit rules pass at the level they are at: none that raises or lowers it,
// ends a paragraph or is skipped.
bool Passed(FriBidiCharType t) {
  return !FRIBIDI_IS_EXPLICIT(t) && !FRIBIDI_IS_ISOLATE(t) && t != FRIBIDI_TYPE_BS && t != FRIBIDI_TYPE_BN;
}
bool Bracket(wchar_t c) { return fribidi_get_bracket(FriBidiChar(c)) != FRIBIDI_NO_BRACKET; }
// What an edit may insert or take away and leave levels, runs and bracket pairs as they were.
bool Plain(wchar_t c, FriBidiCharType t) { return Passed(t) && !Bracket(c); }
// A space, tab or paragraph separator, after which a piece may start.
bool Spaced(FriBidiCharType t) { return t == FRIBIDI_TYPE_WS || t == FRIBIDI_TYPE_SS || t == FRIBIDI_TYPE_BS; }
// A character that makes pango call fribidi for left-to-right text; and one that makes it call
// fribidi for right-to-left text (its shortcut gives text whose strong characters are all right
// to left, of no number nor isolate, level one).
LONG Tasted(FriBidiCharType t) { return FRIBIDI_IS_RTL(t) || FRIBIDI_IS_ARABIC(t) || FRIBIDI_IS_ISOLATE(t); }
LONG RightTasted(FriBidiCharType t) {
  return FRIBIDI_IS_ISOLATE(t) || FRIBIDI_IS_NUMBER(t) || (FRIBIDI_IS_STRONG(t) && !FRIBIDI_IS_RTL(t));
}

// The marks as kept per character.
char Code(wchar_t mark) {
  return mark == kLeftToRightMark ? 1 : mark == kRightToLeftMark ? 2 : mark == richtext::kArabicLetterMark ? 3 : 0;
}
wchar_t Uncode(char code) {
  return code == 1 ? kLeftToRightMark : code == 2 ? kRightToLeftMark : code == 3 ? richtext::kArabicLetterMark : 0;
}

// `removed` values at `at` become `inserted` ones of `value` (those after move once, in the
// room the arrays keep for edits). The value is a copy: it is often one of the vector's own,
// which a vector without room (a copy of a state) moves as it grows.
template <typename T>
void Replace(std::vector<T>& v, LONG at, LONG removed, LONG inserted, const typename std::vector<T>::value_type value) {
  MakeRoom(v, size_t(at), size_t(removed), size_t(inserted));
  std::fill(v.begin() + at, v.begin() + at + inserted, value);
}
template <typename T>
void Replace(GapArray<T>& v, LONG at, LONG removed, LONG inserted, const typename GapArray<T>::value_type value) {
  v.Replace(size_t(at), size_t(removed), size_t(inserted), value);
}
// Positions from `at` on move by `shift`, in the values from `from` on (without a branch, so
// that the loop runs on vectors).
void Shift(std::vector<LONG>& v, size_t from, LONG at, LONG shift) {
  LONG* values = v.data();
  for (size_t i = from; i < v.size(); ++i) values[i] += shift & -LONG(values[i] >= at);
}

}  // namespace

unsigned long TestTextLayoutBidiChars() { return g_chars; }
void TestSetTextLayoutBidiStretch(int chars) { g_stretch = chars, g_longest = 0; }
unsigned long TestTextLayoutBidiLongest() { return g_longest; }
void RichTextLayout::Bidi::Count(LONG chars) { g_chars += static_cast<unsigned long>(chars); }

// Pango takes each bidi paragraph's direction from its first strong letter or embedding, or
// from the paragraph before it when it has none; the first from the first in all its text.
void RichTextLayout::Bidi::Bases() {
  base_.assign(size_t(length_) + 1, 0);
  auto first = [&](LONG from, LONG end) {
    for (LONG i = from; i < end; ++i) {
      const FriBidiCharType t = types_[size_t(i)];
      if (Directs(t)) return FRIBIDI_IS_RTL(t) ? kRightToLeftMark : kLeftToRightMark;
    }
    return wchar_t(0);
  };
  wchar_t previous = first(0, length_);
  for (LONG from = 0; from <= length_;) {
    LONG end = from;
    while (end < length_ && types_[size_t(end)] != FRIBIDI_TYPE_BS) ++end;
    wchar_t direction = first(from, end);
    if (!direction) direction = previous;
    for (LONG i = from; i <= end && i <= length_; ++i) base_[size_t(i)] = direction;
    separated_ = separated_ || end < length_;
    previous = direction;
    from = end + 1;
  }
}

// Pango resolves a bidi paragraph without fribidi, all left to right, when it holds no
// right-to-left, Arabic or isolate character: left-to-right embeddings and overrides then raise
// no level (and start no run of their own). A part of a paragraph that holds such embeddings
// or overrides but none of those characters, in a paragraph that holds some, would be resolved
// otherwise alone.
void RichTextLayout::Bidi::Tastes() {
  tastes_.assign(size_t(length_) + 1, 0);
  raised_.assign(size_t(length_) + 1, 0);
  std::vector<LONG> separators;
  for (LONG i = 0; i < length_; ++i) {
    const FriBidiCharType t = types_[size_t(i)];
    tastes_[size_t(i) + 1] = tastes_[size_t(i)] + Tasted(t);
    rightTastes_ += RightTasted(t);
    raised_[size_t(i) + 1] = raised_[size_t(i)] + (t == FRIBIDI_TYPE_LRE || t == FRIBIDI_TYPE_LRO);
    if (t == FRIBIDI_TYPE_BS) separators.push_back(i);
  }
  starts_.Assign(separators, length_);
  ends_.Assign(std::move(separators), length_);
}

// Whether pango resolves [from, to), within one bidi paragraph, as part of it.
bool RichTextLayout::Bidi::Alike(LONG from, LONG to) const {
  // (a piece inside a left-to-right embedding or override opens it before its text)
  const bool lifted = !inside_.empty() && inside_[size_t(from)] >= 0 && openers_[size_t(inside_[size_t(from)])].lifted;
  if (from >= to || (Raised(to) == Raised(from) && !lifted) ||
      tastes_[size_t(to)] > tastes_[size_t(from)])
    return true;
  const LONG start = starts_[size_t(from)], end = ends_[size_t(from)];
  return tastes_[size_t(end)] == tastes_[size_t(start)] || Paired();
}

// The explicit levels, the runs of text they make and the bracket pairs in each run. False for
// levels or brackets nested deeper than the algorithm follows them.
bool RichTextLayout::Bidi::Scan(const std::wstring& text, LONG start, Pairs* pairs) {
  std::vector<Entry> stack;
  std::vector<Run> runs;  // of the isolates open, each going on after its isolate
  int lastLevel = 0;
  size_t opened = 0;  // isolates, in this bidi paragraph
  wchar_t any = 0;    // the direction of the last letter or number in it, in any run
  auto begin = [&](LONG i) {
    opened = 0, any = 0;
    lastLevel = base_[size_t(i)] == kRightToLeftMark;
    stack.assign(1, Entry{lastLevel, false, false, -1, 0});
    runs.assign(1, Run());
  };
  ScanArrays();
  // (what a piece starting at `i` inside carries: see inner_)
  auto inner = [&](LONG i, int node, wchar_t carried) {
    if (node >= 0 && stack.back().until <= i && (runs.size() == 1 || opened < runs.size()) && carried)
      inner_[size_t(i)] = carried;
  };
  std::vector<char> isolates(size_t(length_), 0);  // where one starts
  std::vector<LONG> first, closing;
  Isolates(&first, &closing);
  bool pairing = true;  // fribidi pairs no brackets past those it follows, to the paragraph's end
  begin(0);
  for (LONG i = 0; i < length_; ++i) {
    outer_[size_t(i)] = stack.size() == 1;
    // Inside an embedding, override or isolate, a piece starts with the mark of its run; not
    // in an isolate after another one closed (fribidi pairs brackets of one in the other) or
    // one closed later (the text around it goes on after its end), nor where the last letter
    // before, in any run, is of the other direction (fribidi resolves a bracket pair by it).
    const int node = inside_[size_t(i)] = stack.back().node;
    const wchar_t carried = RunState(runs.back(), any);
    carried_[size_t(i)] = Code(carried);
    inner(i, node, carried);
    const FriBidiCharType t = types_[size_t(i)];
    const int top = stack.back().level;
    if (t == FRIBIDI_TYPE_BS) {
      begin(i + 1);
      pairing = true;
      continue;
    }
    const LONG strong = t == FRIBIDI_TYPE_FSI ? first[size_t(i)] : 0;
    firstStrong_ = firstStrong_ || t == FRIBIDI_TYPE_FSI;
    const bool rtl = t == FRIBIDI_TYPE_RLE || t == FRIBIDI_TYPE_RLO || t == FRIBIDI_TYPE_RLI ||
                     (strong < length_ && strong > 0 && types_[size_t(strong)] != FRIBIDI_TYPE_LTR);
    const int raised = rtl ? (top + 1) | 1 : (top + 2) & ~1;
    if (raised > 120 && (FRIBIDI_IS_EXPLICIT(t) || FRIBIDI_IS_ISOLATE(t)) && t != FRIBIDI_TYPE_PDF && t != FRIBIDI_TYPE_PDI)
      return false;
    if (t == FRIBIDI_TYPE_LRE || t == FRIBIDI_TYPE_RLE || t == FRIBIDI_TYPE_LRO || t == FRIBIDI_TYPE_RLO) {
      const bool override = t == FRIBIDI_TYPE_LRO || t == FRIBIDI_TYPE_RLO;
      const int embedding = Open(text[size_t(start + i)], t, stack.back().node);
      stack.push_back(Entry{raised, override, false, embedding, stack.back().until});
      continue;
    }
    if (t == FRIBIDI_TYPE_PDF && stack.size() > 1 && !stack.back().isolate) stack.pop_back();
    if (t == FRIBIDI_TYPE_PDF || t == FRIBIDI_TYPE_BN) continue;
    // (an isolate's end, where the run before it goes on)
    const bool resumed = t == FRIBIDI_TYPE_PDI && CloseIsolate(stack, runs);
    const int level = stack.back().level;
    Run& run = runs.back();
    StartRun(run, i, level, lastLevel, resumed, stack.size() == 1, any);
    lastLevel = level;
    if (t == FRIBIDI_TYPE_ON && !stack.back().override && pairing &&
        !Match(run, fribidi_get_bracket(FriBidiChar(text[size_t(start + i)])), i, pairs)) {
      // The rest is cut, and its pieces checked against the paragraph's levels (theirs pair).
      if (separated_) return false;  // pango resolves each bidi paragraph alone
      pairing = false;
      checked_ = true;
    }
    // (an override makes every character a letter of its direction)
    const wchar_t overriding = !stack.back().override ? 0 : (level & 1) ? kRightToLeftMark : kLeftToRightMark;
    Follow(run, t, overriding, pairs->opener[size_t(i)] >= 0, &any);
    if (t == FRIBIDI_TYPE_LRI || t == FRIBIDI_TYPE_RLI || t == FRIBIDI_TYPE_FSI) {
      isolates[size_t(i)] = 1;
      // (one that takes its direction from its text opens a piece as it resolves)
      const wchar_t c = t != FRIBIDI_TYPE_FSI ? text[size_t(start + i)] : rtl ? wchar_t(0x2067) : wchar_t(0x2066);
      const int isolate = Open(c, t, stack.back().node);
      nested_ = nested_ || std::any_of(stack.begin(), stack.end(), [](const Entry& e) { return e.isolate; });
      stack.push_back(Entry{raised, false, true, isolate, std::max({stack.back().until, strong, closing[size_t(i)]})});
      ++opened;
      runs.emplace_back();
    }
  }
  outer_[size_t(length_)] = stack.size() == 1;
  inside_[size_t(length_)] = stack.back().node;
  carried_[size_t(length_)] = Code(RunState(runs.back(), any));  // (what text added at the end goes on from)
  inner(length_, stack.back().node, RunState(runs.back(), any));
  Tangle(isolates);
  return true;
}

void RichTextLayout::Bidi::ScanArrays() {
  outer_.assign(size_t(length_) + 1, 0);
  sos_.assign(size_t(length_), 0);
  crossed_.assign(size_t(length_), 0);
  inside_.assign(size_t(length_) + 1, -1);
  inner_.assign(size_t(length_) + 1, 0);
  carried_.assign(size_t(length_) + 1, 0);
}

// The mark a run carries to its next character (see carried_), given the direction of the last
// letter or number in any run.
wchar_t RichTextLayout::Bidi::RunState(const Run& run, wchar_t any) {
  return !run.steered && any && Direction(any) == Direction(run.last) ? run.last : 0;
}

// The character at `i`, at `level` after one at `lastLevel`: outside any embedding, a new level
// starts a run of its own from its start's direction (fribidi resolves a bracket pair there by
// the last letter in any run, which `crossed_` tells differs); a run of another level starts
// afresh.
void RichTextLayout::Bidi::StartRun(Run& run, LONG i, int level, int lastLevel, bool resumed, bool outer, wchar_t any) {
  const wchar_t sos = (std::max(level, lastLevel) & 1) ? kRightToLeftMark : kLeftToRightMark;
  if (outer && !resumed && level != lastLevel) {
    sos_[size_t(i)] = sos;
    crossed_[size_t(i)] = any && Direction(any) != Direction(sos);
  }
  if (run.level == level) return;
  run = Run{level, {}, sos};
  // (what is put in before a run's first character starts the run itself)
  if (!resumed) carried_[size_t(i)] = Code(RunState(run, any));
}

// At an isolate's end: closes it and what is open inside it, and drops its run. False where no
// isolate is open (the mark is then a neutral like any other).
bool RichTextLayout::Bidi::CloseIsolate(std::vector<Entry>& stack, std::vector<Run>& runs) {
  if (std::none_of(stack.begin(), stack.end(), [](const Entry& e) { return e.isolate; })) return false;
  while (!stack.back().isolate) stack.pop_back();
  openers_[size_t(stack.back().node)].closed = true;
  stack.pop_back();
  runs.pop_back();
  return true;
}

// A bracket in its run: an opening one kept open, a closing one matched with the nearest open
// one of its kind. False past the 63 brackets open that fribidi follows.
bool RichTextLayout::Bidi::Match(Run& run, FriBidiBracketType bracket, LONG i, Pairs* pairs) const {
  if (bracket == FRIBIDI_NO_BRACKET) return true;
  if (FRIBIDI_IS_BRACKET_OPEN(bracket)) {
    if (run.open.size() == 63) {
      // A piece that starts among the brackets open holds too few to stop pairing there.
      const LONG o = run.open.front().second;
      ++pairs->across[size_t(o) + 1], --pairs->across[size_t(i) + 1];
      ++pairs->mixed[size_t(o) + 1], --pairs->mixed[size_t(i) + 1];
      return false;
    }
    run.open.emplace_back(FRIBIDI_BRACKET_ID(bracket), i);
    return true;
  }
  auto match = std::find_if(run.open.rbegin(), run.open.rend(),
                            [&](const auto& o) { return o.first == FRIBIDI_BRACKET_ID(bracket); });
  if (match == run.open.rend()) return true;
  const LONG o = match->second;
  ++pairs->across[size_t(o) + 1];
  --pairs->across[size_t(i) + 1];
  const wchar_t direction = Direction(base_[size_t(o)]);
  auto of = [&](LONG k) { return Mark(types_[size_t(k)]) && Direction(Mark(types_[size_t(k)])) == direction; };
  const LONG first = pairs->next[size_t(o) + 1], last = pairs->last[size_t(i)];
  if (match != run.open.rbegin() || !outer_[size_t(o)] || pairs->controls[size_t(i)] != pairs->controls[size_t(o) + 1] ||
      first >= i || last <= o || !of(first) || !of(last))
    ++pairs->mixed[size_t(o) + 1], --pairs->mixed[size_t(i) + 1];
  pairs->opener[size_t(i)] = o;
  run.open.erase(std::prev(match.base()), run.open.end());
  return true;
}

// Where each isolate starts: its first strong letter outside isolates inside it, up to its end
// or the paragraph's (the length if none), for one that takes its direction from it; and where
// the text after its end starts (0: the paragraph's end; a piece starting at the end itself would
// open the isolate again and close it, the text after then going on from the marks before it).
void RichTextLayout::Bidi::Isolates(std::vector<LONG>* first, std::vector<LONG>* end) const {
  first->assign(size_t(length_), length_);
  end->assign(size_t(length_), 0);
  std::vector<LONG> open;  // where the isolates open start
  for (LONG i = 0; i < length_; ++i) {
    const FriBidiCharType t = types_[size_t(i)];
    if (t == FRIBIDI_TYPE_BS) open.clear();
    else if (t == FRIBIDI_TYPE_PDI && !open.empty()) (*end)[size_t(open.back())] = i + 1, open.pop_back();
    else if (t == FRIBIDI_TYPE_LRI || t == FRIBIDI_TYPE_RLI || t == FRIBIDI_TYPE_FSI) open.push_back(i);
    else if (Mark(t) && !open.empty() && (*first)[size_t(open.back())] == length_) (*first)[size_t(open.back())] = i;
  }
}

// An embedding, override or isolate opened inside `parent`: its node.
int RichTextLayout::Bidi::Open(wchar_t c, FriBidiCharType t, int parent) {
  const bool lifted =
      (parent >= 0 && openers_[size_t(parent)].lifted) || t == FRIBIDI_TYPE_LRE || t == FRIBIDI_TYPE_LRO;
  openers_.push_back(Opener{c, parent, lifted});
  return int(openers_.size()) - 1;
}

// The last strong letter of a run and whether anything steers the neutrals after it since
// (as in Marks), and the direction of the last letter or number in any run.
void RichTextLayout::Bidi::Follow(Run& run, FriBidiCharType t, wchar_t overriding, bool paired, wchar_t* any) {
  if (const wchar_t mark = overriding ? overriding : Mark(t))
    run.last = *any = mark, run.steered = false;
  else if (t == FRIBIDI_TYPE_EN || t == FRIBIDI_TYPE_AN)
    *any = t == FRIBIDI_TYPE_EN && run.last == kLeftToRightMark ? kLeftToRightMark : kRightToLeftMark;
  // (in an override, a number is a letter too)
  if (!overriding && ((t == FRIBIDI_TYPE_AN && Direction(run.last) == kLeftToRightMark) || paired)) run.steered = true;
}

// Fribidi lets one isolate steer the levels in another (it pairs their brackets, for one): no
// piece starts or ends between two.
void RichTextLayout::Bidi::Tangle(const std::vector<char>& isolates) {
  tangled_.assign(size_t(length_) + 1, 0);
  for (LONG i = 0, before = 0; i < length_; ++i) {
    before = types_[size_t(i)] == FRIBIDI_TYPE_BS ? 0 : before || isolates[size_t(i)];
    tangled_[size_t(i) + 1] = char(before);
  }
  for (LONG i = length_ - 1, after = 0; i >= 0; --i) {
    after = types_[size_t(i)] == FRIBIDI_TYPE_BS ? 0 : after || isolates[size_t(i)];
    tangled_[size_t(i)] = char(tangled_[size_t(i)] && after);
  }
  tangled_[size_t(length_)] = 0;  // (no isolate after the end, for text put there)
}

// The levels of the paragraph's characters as pango resolves them, in the direction it finds.
// Or of [from, to) alone, where no rule reaches past it. The whole paragraph is resolved in
// stretches (fribidi takes time that grows with the square of the runs it skips to find the
// letter that resolves a neutral, isolates between them, say).
void RichTextLayout::Bidi::Resolve(const std::wstring& text, LONG start, LONG from, LONG to) {
  const bool whole = to < 0;
  if (whole) to = length_;
  Count(to - from);
  std::string utf8;
  auto resolve = [&](LONG begin, LONG end) {
    if (static_cast<unsigned long>(end - begin) > g_longest) g_longest = static_cast<unsigned long>(end - begin);
    utf8.clear();
    utf8.reserve(size_t(end - begin) * 2);
    for (LONG i = begin; i < end; ++i) {
      char bytes[6];
      utf8.append(bytes, size_t(g_unichar_to_utf8(gunichar(text[size_t(start + i)]), bytes)));
    }
    PangoDirection direction = base_[0] == kRightToLeftMark  ? PANGO_DIRECTION_RTL
                               : base_[0] == kLeftToRightMark ? PANGO_DIRECTION_LTR
                                                              : PANGO_DIRECTION_WEAK_LTR;
    guint8* levels = pango_log2vis_get_embedding_levels(utf8.data(), int(utf8.size()), &direction);
    for (LONG i = begin; i < end; ++i) levels_[size_t(i)] = levels[i - begin];
    g_free(levels);
  };
  if (!whole) return resolve(from, to);
  levels_.reserve(size_t(length_) + kRoom);
  levels_.assign(size_t(length_), 0);
  cuts_ = Stretches(text, start);
  for (size_t k = 0; k + 1 < cuts_.size(); ++k) resolve(cuts_[k], cuts_[k + 1]);
}

// Where the paragraph's levels may be resolved apart, about a stretch's length from each other
// (its start and end among them): after a space, at a letter or isolate outside any embedding,
// override or isolate, where each rule that could reach across meets what it meets at a
// paragraph's start or end. No bracket is open before that a later one could close (any one
// open that fribidi does not pair stops the cuts); the last strong letter of the paragraph's
// own run before it is of the paragraph's direction, or there is none, as at its start (with a
// bracket pair anywhere, the last one in any run too: fribidi looks past isolates for a pair's
// context); and the blanks and isolate marks before it, which stand at the paragraph's level at
// a line's end, stand there inside too (none closes an isolate on a blank of its own). Fribidi
// resolves the text of all isolates as one run: the last one before ends with a letter or
// number and the next one starts with a letter, so that no rule reaches from one to the other
// (nor from the next one to the last one before, which starts with a letter too: one that
// starts with a mark on a letter resolves otherwise where another follows it);
// none is nested in another, and none takes its direction from its text.
std::vector<LONG> RichTextLayout::Bidi::Stretches(const std::wstring& text, LONG start) const {
  const LONG stretch = g_stretch > 0 ? LONG(g_stretch) : kStretch;
  if (length_ / 2 < stretch) return {0, length_};
  for (LONG i = 0, depth = 0; i < length_; ++i) {
    const FriBidiCharType t = types_[size_t(i)];
    if (t == FRIBIDI_TYPE_FSI || ((t == FRIBIDI_TYPE_LRI || t == FRIBIDI_TYPE_RLI) && depth++ > 0)) return {0, length_};
    if (t == FRIBIDI_TYPE_PDI && depth > 0) --depth;
  }
  // Whether the next isolate from each place on starts with a letter (or there is none).
  std::vector<char> starts(size_t(length_) + 1, 1);
  for (LONG i = length_; i-- > 0;) {
    const FriBidiCharType t = types_[size_t(i)];
    starts[size_t(i)] = t == FRIBIDI_TYPE_LRI || t == FRIBIDI_TYPE_RLI ? i + 1 < length_ && Mark(types_[size_t(i + 1)])
                                                                         : starts[size_t(i) + 1];
  }
  std::vector<LONG> cuts{0};
  CutWalk walk = CutStart();
  for (LONG i = 0; i < length_; ++i) {
    if (i - cuts.back() >= stretch && Cuttable(walk, i, starts[size_t(i)])) cuts.push_back(i), walk.isolated = false;
    CutStep(walk, text, start, i);
  }
  const bool isolated = walk.isolated;
  if (!isolated && cuts.size() > 1) cuts.pop_back();  // (the last stretch goes on to the end)
  cuts.push_back(length_);
  return cuts;
}

RichTextLayout::Bidi::CutWalk RichTextLayout::Bidi::CutStart() const {
  const FriBidiCharType own = base_[0] == kRightToLeftMark ? FRIBIDI_TYPE_RTL : FRIBIDI_TYPE_LTR;
  return CutWalk{own, own};
}

void RichTextLayout::Bidi::CutStep(CutWalk& walk, const std::wstring& text, LONG start, LONG i) const {
  const FriBidiCharType t = types_[size_t(i)];
  if (sos_[size_t(i)]) walk.last = sos_[size_t(i)] == kRightToLeftMark ? FRIBIDI_TYPE_RTL : FRIBIDI_TYPE_LTR;
  if (Steers(t)) {
    walk.any = t;
    if (outer_[size_t(i)]) walk.last = t;
  }
  const wchar_t c = text[size_t(start + i)];
  if (FRIBIDI_IS_BRACKET_OPEN(fribidi_get_bracket(FriBidiChar(c)))) ++walk.open;
  if (pairs_.Opener(size_t(i)) >= 0) --walk.open;
  if (t == FRIBIDI_TYPE_WS || t == FRIBIDI_TYPE_BN || FRIBIDI_IS_EXPLICIT(t) || FRIBIDI_IS_ISOLATE(t))
    walk.blanks = walk.blanks && outer_[size_t(i) + 1] && (outer_[size_t(i)] || t == FRIBIDI_TYPE_PDI);
  else
    walk.blanks = true;
  if (t == FRIBIDI_TYPE_LRI || t == FRIBIDI_TYPE_RLI)
    walk.isolate = i, walk.isolated = true, walk.begins = i + 1 < length_ && Mark(types_[size_t(i) + 1]);
  if (t == FRIBIDI_TYPE_PDI && walk.isolate >= 0)
    walk.ends = i - 1 > walk.isolate && Steers(types_[size_t(i - 1)]), walk.isolate = -1;
}

// Whether the levels may be resolved apart at `i`, the walk come from the place before where
// they were; `starts`: whether the next isolate from `i` on starts with a letter.
bool RichTextLayout::Bidi::Cuttable(const CutWalk& walk, LONG i, bool starts) const {
  const FriBidiCharType t = types_[size_t(i)];
  const FriBidiCharType own = CutStart().last;
  return i > 0 && walk.isolated && walk.open == 0 && walk.last == own && (!paired_ || walk.any == own) && walk.blanks &&
         walk.ends && walk.begins && starts && walk.isolate < 0 && outer_[size_t(i)] &&
         types_[size_t(i - 1)] == FRIBIDI_TYPE_WS && (Mark(t) || t == FRIBIDI_TYPE_LRI || t == FRIBIDI_TYPE_RLI);
}

// Whether the next isolate from `i` on starts with a letter (or there is none).
bool RichTextLayout::Bidi::IsolateStartsWithLetter(LONG i) const {
  for (; i < length_; ++i) {
    const FriBidiCharType t = types_[size_t(i)];
    if (t == FRIBIDI_TYPE_LRI || t == FRIBIDI_TYPE_RLI) return i + 1 < length_ && Mark(types_[size_t(i + 1)]);
  }
  return true;
}

// At each place, the opening bracket of the innermost pair open there (-1: none).
std::vector<LONG> RichTextLayout::Bidi::Innermost(const std::vector<LONG>& opener) const {
  std::vector<LONG> closing(size_t(length_), -1);
  for (LONG c = 0; c < length_; ++c)
    if (opener[size_t(c)] >= 0) closing[size_t(opener[size_t(c)])] = c;
  std::vector<LONG> inner(size_t(length_) + 1, -1);
  std::vector<LONG> open;  // innermost last
  for (LONG i = 0; i <= length_; ++i) {
    while (!open.empty() && closing[size_t(open.back())] < i) open.pop_back();
    inner[size_t(i)] = open.empty() ? -1 : open.back();
    if (i < length_ && closing[size_t(i)] >= 0) open.push_back(i);
  }
  return inner;
}

// Where no Arabic number stands, the walk before the paragraph's first strong letter goes on as
// after a letter of its direction (see Marks): both keep one code, so that a letter typed
// before the first one outside isolates leaves the walk's state after it as it was.
unsigned char RichTextLayout::Bidi::WalkCode(const Walk& walk, LONG i) const {
  const bool start = !arabicNumbers_ && (!walk.last || walk.last == base_[size_t(i)]);
  const int last = start ? 0 : Code(walk.last) | (walk.at >= 0) << 2;
  return static_cast<unsigned char>(last | walk.steered << 3 | walk.spaced << 4);
}

// (where no pair is kept, where the last strong letter stands tells only whether one came)
RichTextLayout::Bidi::Walk RichTextLayout::Bidi::WalkAt(LONG i) const {
  const unsigned char code = walks_[size_t(i)];
  return Walk{Uncode(char(code & 3)), (code & 4) ? 0 : -1, (code & 8) != 0, (code & 16) != 0};
}

LONG RichTextLayout::Bidi::Marks(Pairs& pairs, LONG from, LONG to, Walk walk, LONG settle, bool record) {
  std::vector<int>& across = pairs.across;
  std::vector<int>& mixed = pairs.mixed;
  const bool update = to >= 0;  // (an update's walk notes where it changes a cut or end: see Recut)
  if (to < 0) {
    to = length_;
    pairs.inner = Innermost(pairs.opener);
    pairs.inner.reserve(pairs.inner.size() + kRoom);
    before_.assign(size_t(length_) + 1, 0);
    mark_.assign(size_t(length_) + 1, 0);
    cut_.assign(size_t(length_) + 1, 0);
    end_.assign(size_t(length_) + 1, 0);
    walks_.assign(size_t(length_) + 1, 0);
    for (size_t i = 1; i < across.size(); ++i) across[i] += across[i - 1], mixed[i] += mixed[i - 1];
  }
  wchar_t last = walk.last;
  LONG at = walk.at;              // where that letter stands (-1: the start of the run)
  bool steered = walk.steered;  // since the last strong letter
  bool spaced = walk.spaced;    // the character before is a space or a tab
  for (LONG i = from; i < to; ++i) {
    if (record) {
      const unsigned char state = WalkCode(Walk{last, at, steered, spaced}, i);
      // (past the edit and the character after it, each character's marks follow from the state alone)
      if (settle >= 0 && i >= settle && walks_[size_t(i)] == state) {
        cut_[0] = 1;
        return i;
      }
      walks_[size_t(i)] = state;
    }
    const char wasCut = cut_[size_t(i)], wasEnd = end_[size_t(i)];
    mark_[size_t(i)] = 0;
    const FriBidiCharType type = types_[size_t(i)];
    const wchar_t base = base_[size_t(i)];
    // (fribidi resolves a bracket pair there by the last letter before in any run)
    if (sos_[size_t(i)]) last = sos_[size_t(i)], at = -1, steered = crossed_[size_t(i)];
    const bool outer = outer_[size_t(i)];
    const bool closed = outer && pairs.Across(size_t(i)) == 0;
    // What European digits and neutrals here follow: the last strong letter, or the start.
    const wchar_t context = !last ? base : Direction(last);
    // Inside pairs that resolve as the paragraph's direction whatever is around them (a piece
    // starts there after a letter of that direction).
    const bool plain = outer && pairs.Mixed(size_t(i)) == 0;
    // (there, the text after the innermost pair's opening bracket follows it, as of that direction)
    const bool held = plain && (at > pairs.Inner(size_t(i)) || Direction(context) == Direction(base));
    // (outside, a mark of the paragraph's direction is none: see Lead)
    before_[size_t(i)] = last == base ? 0 : last;
    // Between two strong letters of one direction (two ideographs) the last one is all
    // that crosses too.
    const bool strong = i > 0 && Mark(type) && Mark(type) == Mark(types_[size_t(i) - 1]);
    const bool free = !tangled_[size_t(i)] || checked_;
    cut_[size_t(i)] = (closed || held) && (spaced || strong) && !steered && free &&
                      Alike(i, ends_[size_t(i)]);
    // Where pieces are checked, one may also end after a blank outside any pair or isolate.
    end_[size_t(i)] = checked_ && closed && spaced;
    if (!outer) {
      // Inside an embedding, override or isolate, where no bracket pair is open: the openers
      // and the mark of the run's last strong letter carry it into a piece; one stops at a
      // strong letter.
      const bool clear = pairs.Across(size_t(i)) == 0 && free;
      before_[size_t(i)] = inner_[size_t(i)];
      cut_[size_t(i)] = clear && inner_[size_t(i)] && (spaced || strong) && Alike(i, ends_[size_t(i)]);
      mark_[size_t(i)] = Mark(type);
      end_[size_t(i)] = clear && Mark(type) && inner_[size_t(i)];
    } else {
      if (const wchar_t mark = Mark(type)) {
        mark_[size_t(i)] = mark;
        end_[size_t(i)] = plain && free;
        last = mark;
        at = i;
        steered = false;
      } else if (type == FRIBIDI_TYPE_EN || type == FRIBIDI_TYPE_AN) {
        // A piece may also stop at a number after a space: the neutrals before it take the
        // direction it resolves to (a European one that of the letter before it, an Arabic
        // one right to left), which a first piece's trail must not give it another way.
        const wchar_t resolved = type == FRIBIDI_TYPE_EN ? context : kRightToLeftMark;
        if (closed && spaced && (last || resolved == base))
          mark_[size_t(i)] = resolved, end_[size_t(i)] = free;
        // An Arabic digit after left-to-right text steers the neutrals after it another way.
        if (resolved != context) steered = true;
      }
      if (pairs.Opener(size_t(i)) >= 0) steered = true;  // a pair, resolved either way
    }
    // A paragraph separator starts the algorithm afresh.
    if (type == FRIBIDI_TYPE_BS) last = 0, at = -1, steered = false;
    spaced = Spaced(type);
    if (update && (cut_[size_t(i)] != wasCut || end_[size_t(i)] != wasEnd)) recut_.push_back(i);
  }
  // (an edit's splice at the end leaves a character's values at the paragraph's end)
  if (to == length_) {
    before_[size_t(length_)] = last == base_[size_t(length_)] ? 0 : last;
    mark_[size_t(length_)] = 0, cut_[size_t(length_)] = 0;
    if (record) walks_[size_t(length_)] = WalkCode(Walk{last, at, steered, spaced}, length_);
  }
  cut_[0] = 1;
  end_[size_t(length_)] = 1;
  return to;
}

// An edit of plain characters (no control, bracket or paragraph separator) after one the
// explicit rules pass leaves the levels, runs and pairs as they were: the arrays are spliced,
// positions after it moved, and the marks walked again from the strong letter before it to
// the one after it, where the walk is in the state it was in. Between two isolates, the
// levels from the strong letter before it to the one after it are resolved again alone.
bool RichTextLayout::Bidi::Update(const std::wstring& text, LONG start, LONG length, const Edit& edit) {
  const LONG at = edit.at, removed = LONG(edit.removed.size());
  if (whole_ || at < 0 || edit.inserted < 0 || at + removed > length_ || length_ - removed + edit.inserted != length)
    return false;
  Count(removed + edit.inserted);
  recut_.clear();
  recutKnown_ = true;
  spliced_ = false;
  if (!rtl_) {
    length_ = length;
    return !RightToLeft(text, start + at, start + at + edit.inserted);
  }
  Change change;
  LONG from = 0, to = 0;
  if (!Follows(text, start, edit, &change)) return false;
  const bool near = checked_ && LevelWindow(text, start, edit, &from, &to);
  const wchar_t outerLast = before_[size_t(length_)];  // the walk's at the end, which an edit inside leaves
  const unsigned char walkBefore = walks_.empty() ? 0 : walks_[size_t(at)];  // its state before the edit
  // (the run's state where known, and what starts a run where the edit's first character may
  // now; text put at the end goes on from the state after the last character, where none starts)
  const bool end = at == length_;
  const Before before{Uncode(carried_[size_t(at)]), end ? wchar_t(0) : wchar_t(sos_[size_t(at)]),
                      end ? char(0) : crossed_[size_t(at)], inner_[size_t(at)]};
  Splice(edit, change);
  if (change.reopened) Reopen(edit, before);
  if (checked_) {
    if (!near && !StretchWindow(text, start, edit, &from, &to)) return false;
    MoveCuts(from, to, edit);
    Resolve(text, start, from, to + edit.inserted - removed);
    changedFrom_ = from, changedTo_ = to + edit.inserted - removed;
  }
  if (!outer_[size_t(at)]) return Inside(edit, change, before, walkBefore, outerLast);
  if (change.carried && pairs_.across.empty()) {
    // The walk goes on from the state before the edit until it meets its old one again.
    walks_[size_t(at)] = walkBefore;
    Count(Marks(pairs_, at, length_, WalkAt(at), at + edit.inserted + 1) - at);
    return true;
  }
  Walk walk{};
  const LONG first = WalkFrom(at, &walk);
  // The walk meets its old state again past the first strong letter (or paragraph separator)
  // outside any level raised. (An embedding, override or isolate opened before that starts its
  // run from the letters before it: where the edit changed their state, it is followed on
  // through them as Scan does.)
  const LONG settled = change.carried ? -1 : Rescan(edit, before, change.reopened);
  LONG last = at + edit.inserted;
  for (; last < length_ && !(outer_[size_t(last)] && Mark(types_[size_t(last)])) && types_[size_t(last)] != FRIBIDI_TYPE_BS;
       ++last) {
    const FriBidiCharType t = types_[size_t(last)];
    if (!change.carried && settled < 0 &&
        ((FRIBIDI_IS_EXPLICIT(t) && t != FRIBIDI_TYPE_PDF) || (FRIBIDI_IS_ISOLATE(t) && t != FRIBIDI_TYPE_PDI)))
      return false;
  }
  last = std::min(std::max(last + 1, settled), length_);
  Count(last - first);
  Marks(pairs_, first, last, walk);
  // Up to that letter, the run's state is no longer known where it was not followed (and no
  // edit that would change it follows).
  for (LONG i = at; !change.carried && settled < 0 && i < last; ++i) carried_[size_t(i)] = 0;
  return true;
}

// An edit inside an embedding, override or isolate (the arrays spliced, the levels resolved):
// the state followed on from it, and the marks of what it changed walked again.
bool RichTextLayout::Bidi::Inside(const Edit& edit, const Change& change, const Before& before,
                                  unsigned char walkBefore, wchar_t outerLast) {
  const LONG at = edit.at;
  // Inside, a character's marks are its own and its run's: those of the edit's characters and
  // of the one after them (which follow the one before) change, and, where the edit changed
  // its run's last strong letter, those of each character up to where its run's state is as it
  // was; outside, the walk from the first run whose start that changed (see Rescan).
  const LONG settled = change.carried ? at + edit.inserted : Rescan(edit, before, change.reopened);
  if (settled < 0) return false;
  const LONG last = std::min(std::max(settled, at + edit.inserted + 1), length_);
  LONG crossed = -1;  // the first run outside whose start the edit's state reached
  Count(last - at);
  LONG i = at;
  do {
    for (; i < last && outer_[size_t(i)]; ++i)
      if (crossed < 0 && sos_[size_t(i)]) crossed = i;
    LONG j = i;
    while (j < last && !outer_[size_t(j)]) ++j;
    const FriBidiCharType prior = i > 0 ? FriBidiCharType(types_[size_t(i - 1)]) : FRIBIDI_TYPE_ON;
    // (an empty stretch at the paragraph's end still sets what stands after its last character)
    if (j > i || j == length_) Marks(pairs_, i, j, Walk{0, -1, false, Spaced(prior)}, -1, false);
    i = j;
  } while (i < last);
  before_[size_t(length_)] = outerLast;
  // (the walk outside passes the edit's characters in the state it found; only whether a
  // space is before each changes)
  if (!walks_.empty()) {
    walks_[size_t(at)] = walkBefore;
    Walk outside = WalkAt(at);
    for (LONG i = at + 1; i <= at + edit.inserted; ++i) {
      outside.spaced = Spaced(types_[size_t(i - 1)]);
      walks_[size_t(i)] = WalkCode(outside, i);
    }
  }
  if (crossed >= 0) {
    // (where a bracket pair is, the walk's state kept is not enough to resume it)
    if (!pairs_.across.empty() || walks_.empty()) return false;
    Count(Marks(pairs_, crossed, length_, WalkAt(crossed), crossed + 1) - crossed);
  }
  return true;
}

// Whether the state can follow the edit: plain characters after one the explicit rules pass
// (so the edit's stand at its level, in its run, and start no run of their own), the
// paragraph's direction set by a strong letter before them, pango's choice to call fribidi on
// its left-to-right embeddings unchanged, and the first and last strong letters or numbers
// inside the bracket pairs around them too (which tell how a pair resolves).
bool RichTextLayout::Bidi::Follows(const std::wstring& text, LONG start, const Edit& edit, Change* change) const {
  const LONG at = edit.at, removed = LONG(edit.removed.size()), shift = edit.inserted - removed;
  const LONG begin = starts_[size_t(at)];
  // (after an isolate's end, the run it is in goes on at its level; at the start of an isolate
  // closed later, where no piece starts, the edit's characters start its run)
  const FriBidiCharType prior = at > begin ? FriBidiCharType(types_[size_t(at - 1)]) : FRIBIDI_TYPE_ON;
  // (where a character began the run and one still does: a piece may start at the isolate's
  // end, which follows a run begun inside)
  const LONG after = at + LONG(edit.removed.size());
  const bool initiated = (prior == FRIBIDI_TYPE_LRI || prior == FRIBIDI_TYPE_RLI) && inside_[size_t(at)] >= 0 &&
                         openers_[size_t(inside_[size_t(at)])].closed && at < length_ && Passed(types_[size_t(at)]) &&
                         (edit.inserted > 0 || (after < length_ && Passed(types_[size_t(after)])));
  // (right after an embedding or override opens or closes, the character there starts a run:
  // the edit's first starts it now)
  const bool reopened = at > begin && FRIBIDI_IS_EXPLICIT(prior) && at < length_ && Passed(types_[size_t(at)]) &&
                        (edit.inserted > 0 || (after < length_ && Passed(types_[size_t(after)]))) &&
                        CarriesIn(inside_[size_t(at)]) >= 0;
  if (at > begin && !Passed(prior) && prior != FRIBIDI_TYPE_PDI && !initiated && !reopened) return false;
  change->reopened = reopened;
  // Inside an embedding, override or isolate, the run's last letter is carried into a piece:
  // where the edit changes it, the state is followed on from it (see Rescan); fribidi finds the
  // direction of an isolate that takes it from its text anew.
  change->carried = Carried(text, start, edit);
  if (!outer_[size_t(at)] && firstStrong_) return false;
  change->rightToLeft = rightToLeft_;
  for (LONG i = 0; i < removed; ++i) {
    const FriBidiCharType t = types_[size_t(at + i)];
    if (!Plain(edit.removed[size_t(i)], t)) return false;
    change->rightToLeft -= RightToLeft(edit.removed, i, i + 1);
    change->tastes -= Tasted(t);
    change->rightTastes -= RightTasted(t);
  }
  change->types.resize(size_t(edit.inserted));
  for (LONG i = 0; i < edit.inserted; ++i) {
    const wchar_t c = text[size_t(start + at + i)];
    const FriBidiCharType t = fribidi_get_bidi_type(FriBidiChar(c));
    // (the marks' walk keeps less where none stands: see WalkCode)
    if (!Plain(c, t) || (t == FRIBIDI_TYPE_AN && !arabicNumbers_)) return false;
    change->types[size_t(i)] = t;
    change->rightToLeft += RightToLeft(text, start + at + i, start + at + i + 1);
    change->tastes += Tasted(t);
    change->rightTastes += RightTasted(t);
  }
  if (change->rightToLeft == 0) return false;  // all left to right now: nothing to keep
  // The first strong letter or embedding of the paragraph, before the edit or after its start,
  // of the direction it had.
  auto sets = [](FriBidiCharType t) { return Mark(t) || (FRIBIDI_IS_EXPLICIT(t) && t != FRIBIDI_TYPE_PDF); };
  LONG k = at - 1;
  while (k >= begin && !sets(types_[size_t(k)])) --k;
  Count(at - k);
  if (k < begin) {
    FriBidiCharType first = FRIBIDI_TYPE_ON;
    for (auto t = change->types.begin(); t != change->types.end() && !sets(first); ++t) first = *t;
    for (k = at + removed; !sets(first) && k < length_ && k - at < kReach && types_[size_t(k)] != FRIBIDI_TYPE_BS; ++k)
      first = types_[size_t(k)];
    Count(k - at);
    if (!sets(first) || (FRIBIDI_IS_RTL(first) ? kRightToLeftMark : kLeftToRightMark) != base_[size_t(at)]) return false;
  }
  if (change->tastes != 0 && Raised(ends_[size_t(at)]) != Raised(begin)) return false;
  if (pairs_.Across(size_t(at)) == 0) return true;
  for (k = at - 1; k >= begin && !Steers(types_[size_t(k)]); --k)
    if (Bracket(text[size_t(start + k)])) return false;
  Count(at - k);
  for (k = at + removed; k < length_ && !Steers(types_[size_t(k)]) && types_[size_t(k)] != FRIBIDI_TYPE_BS; ++k)
    if (Bracket(text[size_t(start + k + shift)])) return false;
  Count(k - at - removed);
  return true;
}

// The characters of the old paragraph whose levels the edit may change, [from, to): from the
// strong letter before it to the one after it, at the paragraph's own level, with no control,
// bracket or separator between and no bracket pair around, so that every rule that resolves
// them stops at those two letters. False where there are none such near.
bool RichTextLayout::Bidi::LevelWindow(const std::wstring& text, LONG start, const Edit& edit, LONG* from, LONG* to) const {
  const LONG at = edit.at, end = at + LONG(edit.removed.size()), shift = edit.inserted - LONG(edit.removed.size());
  // (fribidi changes the levels of the text of an isolate nested in another, or of one that
  // takes its direction from its text, with text far away)
  if (!outer_[size_t(at)] || pairs_.Across(size_t(at)) != 0 || firstStrong_ || nested_) return false;
  auto plain = [&](LONG i) { return Plain(text[size_t(start + (i < at ? i : i + shift))], types_[size_t(i)]); };
  LONG s = at - 1;
  while (s >= 0 && at - s < kReach && !Mark(types_[size_t(s)]) && plain(s)) --s;
  LONG e = end;
  while (e < length_ && e - end < kReach && !Mark(types_[size_t(e)]) && plain(e)) ++e;
  Count(e - s);
  if (s < 0 || e >= length_ || !Mark(types_[size_t(s)]) || !Mark(types_[size_t(e)])) return false;
  *from = s;
  *to = e + 1;
  return true;
}

// Whether the edit leaves the state Scan carries from one character of its run to the next
// (the last strong letter, whether anything steered the neutrals since, the direction of the
// last letter or number in any run) as it found it: each character it takes away or inserts
// does, where that state is known (see carried_), or changes none of it.
bool RichTextLayout::Bidi::Carried(const std::wstring& text, LONG start, const Edit& edit) const {
  const int node = inside_[size_t(edit.at)];
  const wchar_t opener = node >= 0 ? openers_[size_t(node)].c : 0;
  const wchar_t overriding = opener == 0x202D ? kLeftToRightMark : opener == 0x202E ? kRightToLeftMark : 0;
  const wchar_t state = Uncode(carried_[size_t(edit.at)]);
  auto leaves = [&](FriBidiCharType t) {
    if (overriding) return state == overriding;  // (every character a letter of its direction)
    if (const wchar_t mark = Mark(t)) return state == mark;
    if (t == FRIBIDI_TYPE_EN) return state != 0;  // of the direction of the letter before
    if (t == FRIBIDI_TYPE_AN) return state != 0 && Direction(state) == kRightToLeftMark;
    return true;
  };
  for (size_t i = 0; i < edit.removed.size(); ++i)
    if (!leaves(types_[size_t(edit.at) + i])) return false;
  for (LONG i = 0; i < edit.inserted; ++i)
    if (!leaves(fribidi_get_bidi_type(FriBidiChar(text[size_t(start + edit.at + i)])))) return false;
  return true;
}

// The explicit level of the text inside an embedding, override or isolate (-1: outside any),
// in the bidi paragraph that holds `i`.
int RichTextLayout::Bidi::LevelOf(int node, LONG i) const {
  if (node < 0) return base_[size_t(i)] == kRightToLeftMark;
  const wchar_t c = openers_[size_t(node)].c;
  const int top = LevelOf(openers_[size_t(node)].parent, i);
  return c == 0x202B || c == 0x202E || c == 0x2067 ? (top + 1) | 1 : (top + 2) & ~1;
}

// The innermost isolate an embedding, override or isolate is in (itself, if one), or -1.
int RichTextLayout::Bidi::IsolateOf(int node) const {
  for (; node >= 0; node = openers_[size_t(node)].parent)
    if (openers_[size_t(node)].c == 0x2066 || openers_[size_t(node)].c == 0x2067) return node;
  return -1;
}

// Whether the text inside `node` starts a piece with the mark its run carries (see Scan): not
// outside, nor inside an isolate closed later; -1 where that depends on isolates closed before
// (inside one left open).
int RichTextLayout::Bidi::CarriesIn(int node) const {
  if (node < 0) return 0;
  const int isolate = IsolateOf(node);
  return isolate < 0 ? 1 : openers_[size_t(isolate)].closed ? 0 : -1;
}

// After an edit (the arrays spliced) that changes its run's last strong letter, inside an
// embedding, override or isolate or outside them: what each character after it carries (see
// carried_, inner_) changes until its run meets another strong letter (or a level of its own
// starts it afresh), and the direction of the last letter or number in any run until any run
// meets one, which also tells outside, where a run starts, whether its start crosses it
// (crossed_). Follows the explicit rules from the edit as Scan does until both are as they
// were: the first character whose state the edit leaves. The run's state before the edit is
// known where it carries a mark (`edge.run`, see carried_) or at an isolate's start, else from
// the first strong letter inserted on. -1 where it cannot tell: none of these (a number
// inserted before that letter, or none, or a deletion where the state is not kept), or the
// isolate around the edit closed while the direction still differs (the run around it resumes
// a state not kept). `starts`: the edit's first character starts its run (see Reopen).
LONG RichTextLayout::Bidi::Rescan(const Edit& edit, const Before& edge, bool starts) {
  const LONG at = edit.at, end = at + edit.inserted;
  const int node = inside_[size_t(at)];
  const wchar_t opener = node >= 0 ? openers_[size_t(node)].c : 0;
  if (opener == 0x202D || opener == 0x202E || CarriesIn(node) < 0) return -1;
  int lastLevel = LevelOf(node, at);
  // The run's state before the edit: one that carries a mark has met no number nor pair since
  // its last strong letter, and the last letter or number in any run is of its direction; an
  // isolate's run starts afresh. Else the state after the first strong letter inserted.
  Run run{lastLevel, {}, edge.run};
  wchar_t any = edge.run;
  LONG first = at;  // the first character whose state is followed
  if (!edge.run && !IsolateStart(at, node, &run, &any)) {
    while (first < end && !Mark(types_[size_t(first)])) {
      if (types_[size_t(first)] == FRIBIDI_TYPE_EN || types_[size_t(first)] == FRIBIDI_TYPE_AN) return -1;
      ++first;
    }
    if (first == end) return -1;
    run.last = any = Mark(types_[size_t(first++)]);
  }
  // The runs opened since the edit, its own first; whether its own and the last direction in
  // any run still differ from what they were.
  std::vector<Run> runs(1, run);
  bool runDiffers = true, anyDiffers = true;
  auto follow = [&](LONG i, wchar_t overriding) {
    const FriBidiCharType t = types_[size_t(i)];
    Follow(runs.back(), t, overriding, pairs_.Opener(size_t(i)) >= 0, &any);
    const bool own = runs.size() == 1 && runDiffers;
    if (overriding || Mark(t)) runDiffers = runDiffers && !own, anyDiffers = false;
    else if (t == FRIBIDI_TYPE_EN) anyDiffers = own;
    else if (t == FRIBIDI_TYPE_AN) anyDiffers = false;
  };
  for (LONG i = first; i < end; ++i) {
    const wchar_t carried = RunState(runs.back(), any);
    carried_[size_t(i)] = Code(carried);
    // (the first character of a run holds the state before it: see Reopen)
    if (!starts || i > at) inner_[size_t(i)] = CarriesIn(node) ? carried : 0;
    follow(i, 0);
  }
  // (the state after a letter is that before it only where the letter stands in the old text too)
  runDiffers = anyDiffers = true;
  for (LONG i = end; i < length_; ++i) {
    if (!runDiffers && !anyDiffers) return i;
    const wchar_t carried = RunState(runs.back(), any);
    const int here = inside_[size_t(i)];
    const int carries = CarriesIn(here);
    if (carries < 0) return -1;
    carried_[size_t(i)] = Code(carried);
    if (!starts || i > at) inner_[size_t(i)] = carries ? carried : 0;  // (a deletion's too: see Reopen)
    const FriBidiCharType t = types_[size_t(i)];
    if (t == FRIBIDI_TYPE_BS) return i + 1;  // (the next bidi paragraph starts afresh)
    if (FRIBIDI_IS_EXPLICIT(t) || t == FRIBIDI_TYPE_BN) continue;  // (opened or closed: the next character's level tells)
    // (an isolate's end: the run around it resumes, as it was unless it is the edit's own)
    const int isolate = t == FRIBIDI_TYPE_PDI ? IsolateOf(here) : -1;
    const int top = isolate >= 0 ? openers_[size_t(isolate)].parent : here;
    if (isolate >= 0) {
      if (runs.size() == 1) return anyDiffers ? -1 : i + 1;
      runs.pop_back();
    }
    const int level = LevelOf(top, i);
    Run& run = runs.back();
    if (top < 0 && isolate < 0 && level != lastLevel)
      crossed_[size_t(i)] = any && Direction(any) != Direction(sos_[size_t(i)]);
    if (run.level != level) {
      run = Run{level, {}, (std::max(level, lastLevel) & 1) ? kRightToLeftMark : kLeftToRightMark};
      if (runs.size() == 1) runDiffers = false;
      if (isolate < 0) carried_[size_t(i)] = Code(RunState(run, any));
    }
    lastLevel = level;
    const wchar_t c = top >= 0 ? openers_[size_t(top)].c : 0;
    follow(i, c != 0x202D && c != 0x202E ? 0 : (level & 1) ? kRightToLeftMark : kLeftToRightMark);
    if (t == FRIBIDI_TYPE_LRI || t == FRIBIDI_TYPE_RLI || t == FRIBIDI_TYPE_FSI) runs.emplace_back();
  }
  // (what text put at the end goes on from)
  const int carries = CarriesIn(inside_[size_t(length_)]);
  if (carries < 0) return -1;
  carried_[size_t(length_)] = Code(RunState(runs.back(), any));
  inner_[size_t(length_)] = carries ? RunState(runs.back(), any) : 0;
  return length_;
}

// At an isolate's first character, whose run carries no mark: the run as it starts there, and
// the last letter or number in any run before it, whose direction is then not the start's (or
// none). False elsewhere, or where no letter or number stands within reach before it.
bool RichTextLayout::Bidi::IsolateStart(LONG at, int node, Run* run, wchar_t* any) const {
  if (at == 0 || node < 0 || (types_[size_t(at - 1)] != FRIBIDI_TYPE_LRI && types_[size_t(at - 1)] != FRIBIDI_TYPE_RLI))
    return false;
  const wchar_t start = openers_[size_t(node)].c == 0x2067 ? kRightToLeftMark : kLeftToRightMark;
  *run = Run{run->level, {}, start};
  *any = 0;
  const LONG begin = starts_[size_t(at)];
  LONG k = at - 1;
  for (; k >= begin && at - k < kReach; --k) {
    const FriBidiCharType t = types_[size_t(k)];
    const int n = inside_[size_t(k)];
    // (in an override, every character is a letter of its direction)
    if (n >= 0 && (openers_[size_t(n)].c == 0x202D || openers_[size_t(n)].c == 0x202E)) break;
    if (Mark(t) || t == FRIBIDI_TYPE_EN || t == FRIBIDI_TYPE_AN) {
      *any = start == kRightToLeftMark ? kLeftToRightMark : kRightToLeftMark;
      break;
    }
  }
  Count(at - k);
  return *any || k < begin;
}

// Right after an embedding or override opens or closes, a run started at the character there:
// the edit's first character starts it now (the arrays spliced), and those after it in the run
// hold what it carries.
void RichTextLayout::Bidi::Reopen(const Edit& edit, const Before& before) {
  const LONG at = edit.at, end = at + edit.inserted;
  if (before.sos) {
    if (end < length_) sos_[size_t(end)] = 0, crossed_[size_t(end)] = 0;
    sos_[size_t(at)] = before.sos, crossed_[size_t(at)] = before.crossed;
  }
  // (a run's first character holds the state before the run, and carries the run's own at its start)
  inner_[size_t(at)] = before.inner;
  carried_[size_t(at)] = Code(before.run);
  const bool carries = CarriesIn(inside_[size_t(at)]) == 1;
  for (LONG i = at + 1; i <= end; ++i) inner_[size_t(i)] = carries ? Uncode(carried_[size_t(i)]) : 0;
}

// Where the levels are resolved again for an edit of the paragraph (this one's arrays already
// spliced), [from, to) in the old paragraph: the stretch between the places around it where
// they were resolved apart, as long as each still is one (the rules that reach across it meet
// what they meet at a paragraph's start or end).
bool RichTextLayout::Bidi::StretchWindow(const std::wstring& text, LONG start, const Edit& edit, LONG* from,
                                         LONG* to) const {
  const LONG at = edit.at, end = at + LONG(edit.removed.size()), shift = edit.inserted - LONG(edit.removed.size());
  if (cuts_.size() < 2) return false;
  auto first = std::lower_bound(cuts_.begin(), cuts_.end(), at);
  if (first != cuts_.begin()) --first;  // (the last one before the edit, or the paragraph's start)
  const auto last = std::lower_bound(std::next(first), cuts_.end(), end);
  if (last == cuts_.end()) return false;
  *from = *first;
  *to = *last;
  const LONG until = *last + shift;
  Count(until - *from);
  if (*from > 0 && !IsolateStartsWithLetter(*from)) return false;
  if (until >= length_) return true;
  CutWalk walk = CutStart();
  for (LONG i = *from; i < until; ++i) CutStep(walk, text, start, i);
  return Cuttable(walk, until, IsolateStartsWithLetter(until));
}

// The places where levels were resolved apart, after an edit whose levels are resolved again
// over [from, to) of the old paragraph: those inside it go, those after it move.
void RichTextLayout::Bidi::MoveCuts(LONG from, LONG to, const Edit& edit) {
  const LONG end = edit.at + LONG(edit.removed.size()), shift = edit.inserted - LONG(edit.removed.size());
  cuts_.erase(std::remove_if(cuts_.begin(), cuts_.end(), [&](LONG c) { return c > from && c < to; }), cuts_.end());
  for (LONG& c : cuts_)
    if (c >= end && c > from) c += shift;
}

void RichTextLayout::Bidi::RecutAgainst(const Bidi& old, const Edit& edit) {
  recut_.clear();
  recutKnown_ = rtl_ && !whole_ && old.rtl_ && !old.whole_;
  if (!recutKnown_) return;
  const LONG removed = LONG(edit.removed.size()), end = edit.at + edit.inserted;
  Count(length_);
  for (LONG i = 0; i < length_; ++i) {
    if (i >= edit.at && i <= end) continue;  // (its own characters, and the one after, which reads them)
    // (the old arrays, moved by the edit already or not)
    const LONG j = old.spliced_ || i < edit.at ? i : i - edit.inserted + removed;
    if (cut_[size_t(i)] != old.cut_[size_t(j)] || end_[size_t(i)] != old.end_[size_t(j)]) recut_.push_back(i);
  }
}

// The arrays of the edited paragraph: the edit's characters take the values of the place
// before them (those of the marks are walked again), and positions after it move.
void RichTextLayout::Bidi::Splice(const Edit& edit, const Change& change) {
  spliced_ = true;
  const LONG at = edit.at, removed = LONG(edit.removed.size()), inserted = edit.inserted, shift = inserted - removed;
  const size_t after = size_t(at + inserted) + 1;  // the first value that moves with the text after the edit
  // No piece starts inside an isolate closed later: up to its end, where the edit's characters
  // now stand before.
  const bool closes =
      at < length_ && types_[size_t(at)] == FRIBIDI_TYPE_PDI && inside_[size_t(at) + 1] != inside_[size_t(at)];
  const wchar_t inner = closes ? 0 : wchar_t(inner_[size_t(at)]);
  Replace(types_, at, removed, inserted, TypeByte());
  for (LONG i = 0; i < inserted; ++i) types_[size_t(at + i)] = change.types[size_t(i)];
  Replace(base_, at, removed, inserted, base_[size_t(at)]);
  Replace(sos_, at, removed, inserted, wchar_t(0));
  Replace(crossed_, at, removed, inserted, char(0));
  Replace(outer_, at, removed, inserted, outer_[size_t(at)]);
  Replace(tangled_, at, removed, inserted, tangled_[size_t(at)]);
  Replace(inside_, at, removed, inserted, inside_[size_t(at)]);
  Replace(inner_, at, removed, inserted, inner);
  Replace(carried_, at, removed, inserted, carried_[size_t(at)]);
  Replace(walks_, at, removed, inserted, walks_[size_t(at)]);
  if (checked_) Replace(levels_, at, removed, inserted, guint8(0));
  else levels_.clear();  // (those of pieces across are resolved again)
  if (!raised_.empty()) Replace(raised_, at + 1, removed, inserted, raised_[size_t(at)]);
  Replace(tastes_, at + 1, removed, inserted, tastes_[size_t(at)]);
  for (LONG i = 0; i < inserted; ++i) tastes_[size_t(at + i) + 1] = tastes_[size_t(at + i)] + Tasted(change.types[size_t(i)]);
  if (change.tastes)
    for (size_t i = after; i < tastes_.size(); ++i) tastes_[i] += change.tastes;
  rightTastes_ += change.rightTastes;
  starts_.Splice(at, removed, inserted);
  ends_.Splice(at, removed, inserted);
  if (!pairs_.across.empty()) {
    Replace(pairs_.across, at + 1, removed, inserted, pairs_.across[size_t(at)]);
    Replace(pairs_.mixed, at + 1, removed, inserted, pairs_.mixed[size_t(at)]);
    Replace(pairs_.opener, at, removed, inserted, LONG(-1));
    Shift(pairs_.opener, after - 1, at, shift);
    Replace(pairs_.inner, at + 1, removed, inserted, pairs_.inner[size_t(at)]);
    Shift(pairs_.inner, after, at, shift);
  }
  for (GapArray<MarkByte>* v : {&before_, &mark_}) Replace(*v, at + 1, removed, inserted, MarkByte());
  for (GapArray<char>* v : {&cut_, &end_}) Replace(*v, at + 1, removed, inserted, char(0));
  rightToLeft_ = change.rightToLeft;
  length_ += shift;
}

// Where the marks are walked again from before `at`, and the walk's state there: after the
// last strong letter outside any level raised, or at the start of the bidi paragraph.
LONG RichTextLayout::Bidi::WalkFrom(LONG at, Walk* walk) const {
  const LONG begin = starts_[size_t(at)];
  for (LONG k = at - 1; k >= begin; --k) {
    if (!outer_[size_t(k)] || !Mark(types_[size_t(k)])) continue;
    *walk = Walk{Mark(types_[size_t(k)]), k, false, false};
    return k + 1;
  }
  *walk = Walk{0, -1, false, begin > 0};
  return begin;
}

// Room in the arrays for what edits add, so that an update moves their ends rather than copies
// them into memory of their own (whose pages the first keystroke would pay for).
void RichTextLayout::Bidi::Reserve() {
  const size_t room = size_t(length_) + 2 + kRoom;
  types_.reserve(room);
  for (auto* v : {&base_, &sos_, &before_, &mark_, &inner_}) v->reserve(room);
  inside_.reserve(room);
  for (auto* v : {&outer_, &tangled_, &cut_, &end_, &carried_, &crossed_}) v->reserve(room);
  walks_.reserve(room);
  for (auto* v : {&tastes_, &raised_}) v->reserve(room);
  pairs_.opener.reserve(room);
  for (auto* v : {&pairs_.across, &pairs_.mixed}) v->reserve(room);
}

}  // namespace jf
