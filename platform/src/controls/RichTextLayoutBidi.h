// The bidi state of a paragraph as its pieces need it: where a piece may start and end, and
// the marks that make its letters resolve as they do in the whole paragraph.
#pragma once
#include <fribidi.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "platform/src/controls/RichTextLayout.h"
#include "platform/src/internal/GapArray.h"

namespace jf {
namespace richtext {

// Where pango starts a paragraph of its own inside a layout (following scripts and levels afresh).
inline bool ParagraphBreak(wchar_t c) { return c == L'\n' || c == 0x2029; }

// Right-to-left letters, embeddings, overrides or isolates (left-to-right ones raise levels too)
// make every bidi level of a paragraph depend on all of it.
inline bool RightToLeft(const std::wstring& text, LONG from, LONG to) {
  for (LONG i = from; i < to; ++i) {
    const unsigned c = unsigned(text[size_t(i)]);
    if (c < 0x0590) continue;  // most text, fast
    if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
        (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF) || c == 0x061C || c == 0x200F ||
        (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
      return true;
  }
  return false;
}

// The mark of a strong bidi type: the letter a piece's text is resolved against.
constexpr wchar_t kLeftToRightMark = 0x200E, kRightToLeftMark = 0x200F, kArabicLetterMark = 0x061C;
inline wchar_t Mark(FriBidiCharType type) {
  return type == FRIBIDI_TYPE_LTR   ? kLeftToRightMark
         : type == FRIBIDI_TYPE_RTL ? kRightToLeftMark
         : type == FRIBIDI_TYPE_AL  ? kArabicLetterMark
                                    : 0;
}

// What pango takes a bidi paragraph's direction from: its first strong letter, embedding or override.
inline bool Directs(FriBidiCharType t) {
  return Mark(t) || t == FRIBIDI_TYPE_LRE || t == FRIBIDI_TYPE_RLE || t == FRIBIDI_TYPE_LRO || t == FRIBIDI_TYPE_RLO;
}

// A strong letter or a number: what the neutrals beside a bracket pair resolve by.
inline bool Steers(FriBidiCharType type) { return Mark(type) || type == FRIBIDI_TYPE_EN || type == FRIBIDI_TYPE_AN; }

}  // namespace richtext

// Inside the layout's own files these read as plain names.
using richtext::kLeftToRightMark;
using richtext::kRightToLeftMark;
using richtext::Directs;
using richtext::Mark;
using richtext::ParagraphBreak;
using richtext::RightToLeft;
using richtext::Steers;

// The strong letters of a paragraph holding right-to-left text. A piece's text starts with the
// mark of its bidi paragraph's direction and of the last strong letter before it, and ends with
// the mark of the direction of what it stops at, so its letters take the levels they take in
// the paragraph. That holds only where those marks are all the bidi algorithm carries over: a
// piece starts after a space or tab (or a paragraph separator, after which pango resolves the
// text as a paragraph of its own), where no bracket pair is open but ones that resolve as the
// paragraph's direction whatever their text around (the first and last letters inside of that
// direction) after a letter of that direction or one inside the innermost, and nothing that
// steers the neutrals after it another way stands between the last strong letter and it (an
// Arabic digit after left-to-right text, a resolved pair). Text after an embedding is a run of
// its own, whose start steers it as a letter of the direction of the embedding's level would;
// text after an isolate goes on from the letter before it (but fribidi lets one isolate steer
// another: no piece starts or ends between two). Inside embeddings, overrides and isolates
// (left open to the paragraph's end, say) a piece opens them again after the paragraph's mark,
// then gives the mark of the last strong letter of its run, or of the run's start; where no
// bracket pair is open, outside isolates closed later (an isolate that takes its direction
// from its text opens as it takes it, after its first strong letter). A piece stops at a
// strong letter, or at a number after a space, likewise.
class RichTextLayout::Bidi {
 public:
  Bidi(const std::wstring& text, LONG start, LONG length) {
    length_ = length;
    if (!RightToLeft(text, start, start + length)) return;
    rtl_ = true;
    Count(length);
    Reserve();
    types_.resize(size_t(length));
    for (LONG i = 0; i < length; ++i) {
      types_[size_t(i)] = fribidi_get_bidi_type(FriBidiChar(text[size_t(start + i)]));
      rightToLeft_ += RightToLeft(text, start + i, start + i + 1);
      arabicNumbers_ = arabicNumbers_ || types_[size_t(i)] == FRIBIDI_TYPE_AN;
      // Other paragraph separators end no paragraph for pango, but end fribidi's embeddings.
      whole_ = whole_ || (types_[size_t(i)] == FRIBIDI_TYPE_BS && !ParagraphBreak(text[size_t(start + i)]));
    }
    Bases();  // (a paragraph laid out whole still has a direction)
    if (whole_) return;
    Tastes();
    Pairs& pairs = pairs_;
    pairs.across.assign(size_t(length) + 2, 0);
    pairs.mixed.assign(size_t(length) + 2, 0);
    pairs.opener.assign(size_t(length) + 1, -1);
    pairs.controls.assign(size_t(length) + 1, 0);
    pairs.next.assign(size_t(length) + 1, length);
    pairs.last.assign(size_t(length) + 1, -1);
    for (LONG i = 0; i < length; ++i) {
      const FriBidiCharType t = types_[size_t(i)];
      pairs.controls[size_t(i) + 1] = pairs.controls[size_t(i)] + (FRIBIDI_IS_EXPLICIT(t) || FRIBIDI_IS_ISOLATE(t));
      pairs.last[size_t(i) + 1] = Steers(t) ? i : pairs.last[size_t(i)];
    }
    for (LONG i = length; i-- > 0;) pairs.next[size_t(i)] = Steers(types_[size_t(i)]) ? i : pairs.next[size_t(i) + 1];
    if (!Scan(text, start, &pairs)) {
      whole_ = true;
      return;
    }
    // Text between two isolates is cut as any other, each piece's levels then checked against
    // the paragraph's (one bidi paragraph: pango resolves it in one pass).
    for (size_t i = 0; !checked_ && !separated_ && i + 1 < tangled_.size(); ++i) checked_ = tangled_[i] == 1;
    paired_ = std::any_of(pairs.opener.begin(), pairs.opener.end(), [](LONG o) { return o >= 0; });
    if (checked_) Resolve(text, start);
    Marks(pairs);
    // Only what an edit's update reads stays.
    std::vector<int>().swap(pairs.controls);
    std::vector<LONG>().swap(pairs.next);
    std::vector<LONG>().swap(pairs.last);
    if (!paired_ && std::all_of(pairs.across.begin(), pairs.across.end(), [](int n) { return n == 0; })) {
      std::vector<int>().swap(pairs.across);
      std::vector<int>().swap(pairs.mixed);
      std::vector<LONG>().swap(pairs.opener);
      std::vector<LONG>().swap(pairs.inner);
    }
    if (raised_.back() == 0) raised_ = GapArray<LONG>();
  }
  // An edit of the paragraph: `removed` (the old characters) at `at` became `inserted` characters.
  struct Edit {
    LONG at = 0;
    std::wstring removed;
    LONG inserted = 0;
  };
  // The state of the edited paragraph (`text` from `start`, `length` long) from this one's, worked
  // out only around the edit. False, leaving a state that must not be used, where the edit
  // changes what only a pass over the whole paragraph finds.
  bool Update(const std::wstring& text, LONG start, LONG length, const Edit& edit);
  // Made afresh after `edit` of the state `old`, which could not follow it: where this one
  // changes whether a piece may start or end, against that one (see Recut).
  void RecutAgainst(const Bidi& old, const Edit& edit);
  bool Whole() const { return whole_; }
  // Whether pieces must be checked, and the level pango resolves a character of the paragraph to.
  bool Checked() const { return checked_; }
  int LevelAt(LONG i) const { return levels_[size_t(i)]; }
  // Whether the levels of [from, to) are those of the state this one was updated from (made
  // afresh, none are known to be).
  bool LevelsKept(LONG from, LONG to) const { return !checked_ || to <= changedFrom_ || from >= changedTo_; }
  // The places outside its edit's characters where the last update changed whether a piece
  // may start or end; and whether they are known (not in a state made afresh alone).
  const std::vector<LONG>& Recut() const { return recut_; }
  bool RecutKnown() const { return recutKnown_; }
  bool Separated() const { return separated_; }  // by paragraph separators, into bidi paragraphs
  // Whether nothing of the other direction, Arabic nor isolate stands in it (see Tastes).
  bool Tasteless() const { return tastes_.empty() || tastes_[size_t(length_)] == 0; }
  // Whether pango takes its shortcut for the paragraph (one bidi paragraph): left to right,
  // where it is tasteless; right to left, where nothing but right-to-left letters, embeddings
  // and overrides is strong, and no number nor isolate stands.
  bool Shortcut() const { return RightToLeftFirst() ? rightTastes_ == 0 : Tasteless(); }
  bool Rtl() const { return rtl_; }
  // Whether pango resolves the levels of this paragraph (one bidi paragraph) where a piece of it
  // holding an embedding of its direction would take its shortcut: such a piece ends with an
  // empty isolate, which makes pango resolve it too.
  bool Paired() const { return rtl_ && !whole_ && !separated_ && !Shortcut(); }
  bool RightToLeftFirst() const { return RightToLeftAt(0); }  // the paragraph's direction
  // The direction of the bidi paragraph holding `i`, and whether it takes it from the one
  // before, holding no strong letter (to pango, an embedding or override is one).
  bool RightToLeftAt(LONG i) const { return rtl_ && base_[size_t(i)] == kRightToLeftMark; }
  bool Inherits(LONG i) const {
    if (!rtl_ || !separated_) return false;
    for (LONG k = starts_[size_t(i)]; k < ends_[size_t(i)]; ++k)
      if (Directs(types_[size_t(k)])) return false;
    return true;
  }
  // Whether a piece may start at `from` (on a line starting there), and end at `to`.
  bool Cut(LONG from) const { return !rtl_ || cut_[size_t(from)]; }
  // Whether a line of the direction `rtl` may be cut at `i`, by what is open there: pango
  // reverses the text of each level above the line's as a whole, so pieces standing in the
  // line's order hold it only outside every embedding, override and isolate, or inside one
  // isolate of the line's direction (its marks stand at the line's level, and the text it
  // raises by two keeps its order around the cut). Left-to-right text that holds nothing of the
  // other direction, Arabic nor isolate pango does not resolve: all stands at its level.
  bool Upright(LONG i, bool rtl) const {
    if (!rtl_ || inside_[size_t(i)] < 0 || (!rtl && !RightToLeftFirst() && Tasteless())) return true;
    const Opener& o = openers_[size_t(inside_[size_t(i)])];
    return o.parent < 0 && o.c == (rtl ? 0x2067 : 0x2066);
  }
  bool End(LONG to) const { return !rtl_ || end_[size_t(to)]; }
  // Whether pango resolves the bidi paragraphs a piece of [from, to) holds parts of as it
  // resolves them whole (see Tastes).
  bool Resolved(LONG from, LONG to) const {
    return !rtl_ || (Alike(from, std::min(to, ends_[size_t(from)])) && Alike(std::max(from, starts_[size_t(to)]), to));
  }
  // The marks before a piece of [from, to) (a continued one shows a line before `from`) and after it.
  std::wstring Lead(LONG from, bool continued) const {
    std::wstring lead;
    if (!rtl_) return lead;
    // A first piece takes the paragraph's direction from its own first strong letter, or from
    // its trail, the mark of the paragraph's first one (a mark of its own would stand on its
    // first line, in a font of its own); one that starts a later bidi paragraph of no strong
    // letter, from the mark of the direction it takes from the one before.
    if (!continued) return from > 0 && Inherits(from) ? std::wstring(1, base_[size_t(from)]) : lead;
    if (base_[size_t(from)]) lead += base_[size_t(from)];
    // Then the embeddings, overrides and isolates open there, outermost first.
    const size_t at = lead.size();
    for (int n = inside_[size_t(from)]; n >= 0; n = openers_[size_t(n)].parent)
      lead.insert(at, 1, openers_[size_t(n)].c);
    // (outside them, a last strong letter of the paragraph's direction steers the text as the
    // paragraph's start does: its mark, the same as the one before, would only part the pieces
    // before and after a letter typed among isolated words)
    const wchar_t last = before_[size_t(from)];
    if (last && !(inside_[size_t(from)] < 0 && last == base_[size_t(from)])) lead += last;
    return lead;
  }
  // (an Arabic letter resolves the text before it as a right-to-left one does, and its mark is,
  // to pango, a letter of a font and script of its own, which it gives the blanks before it)
  wchar_t Trail(LONG to) const {
    const wchar_t mark = rtl_ && to < length_ ? wchar_t(mark_[size_t(to)]) : 0;
    return mark == richtext::kArabicLetterMark ? kRightToLeftMark : mark;
  }
  // Both, as a piece carries them (no trail on the last piece), wherever it stands.
  std::wstring Carries(LONG from, LONG to, bool continued, bool last) const {
    std::wstring context = Lead(from, continued);
    if (!last && Trail(to)) context += Trail(to);
    return context;
  }
  // As a piece laid out before must carry them to stand here: none it could carry where a
  // piece may not start or end (one made there, where a line starts, say, is laid out again).
  std::wstring Context(LONG from, LONG to, bool continued, bool last) const {
    if ((continued && !Cut(from)) || (!last && !End(to))) return std::wstring(1, wchar_t(0xFFFF));
    return Carries(from, to, continued, last);
  }

 private:
  // A mark, or none, kept in a byte: the arrays of marks per character move on every edit.
  class MarkByte {
   public:
    MarkByte(wchar_t mark = 0)  // (implicit: read and written as the mark it keeps)
        : code_(mark == kLeftToRightMark    ? 1
                : mark == kRightToLeftMark  ? 2
                : mark == richtext::kArabicLetterMark ? 3
                                            : 0) {}
    operator wchar_t() const {
      constexpr wchar_t kMarks[] = {0, kLeftToRightMark, kRightToLeftMark, richtext::kArabicLetterMark};
      return kMarks[code_];
    }

   private:
    unsigned char code_;
  };
  // A character's bidi type kept in a byte (fribidi's are bit masks): the arrays per character
  // move on every edit.
  class TypeByte {
   public:
    TypeByte(FriBidiCharType type = FRIBIDI_TYPE_ON)  // (implicit: read and written as the type it keeps)
        : code_(Code(type)) {}
    operator FriBidiCharType() const { return kTypes[code_]; }

   private:
    // (the common ones first)
    static constexpr FriBidiCharType kTypes[] = {
        FRIBIDI_TYPE_ON,  FRIBIDI_TYPE_LTR, FRIBIDI_TYPE_WS,  FRIBIDI_TYPE_RTL, FRIBIDI_TYPE_AL,  FRIBIDI_TYPE_EN,
        FRIBIDI_TYPE_CS,  FRIBIDI_TYPE_ES,  FRIBIDI_TYPE_ET,  FRIBIDI_TYPE_AN,  FRIBIDI_TYPE_NSM, FRIBIDI_TYPE_BN,
        FRIBIDI_TYPE_BS,  FRIBIDI_TYPE_SS,  FRIBIDI_TYPE_LRE, FRIBIDI_TYPE_RLE, FRIBIDI_TYPE_LRO, FRIBIDI_TYPE_RLO,
        FRIBIDI_TYPE_PDF, FRIBIDI_TYPE_LRI, FRIBIDI_TYPE_RLI, FRIBIDI_TYPE_FSI, FRIBIDI_TYPE_PDI};
    static unsigned char Code(FriBidiCharType type) {
      for (unsigned char i = 0; i < sizeof kTypes / sizeof kTypes[0]; ++i)
        if (kTypes[i] == type) return i;
      return 0;
    }
    unsigned char code_;
  };
  static wchar_t Direction(wchar_t mark) { return mark == kLeftToRightMark || !mark ? kLeftToRightMark : kRightToLeftMark; }
  // Bracket pairs as the algorithm matches them. `across[i]`, once summed: pairs open before i
  // and closed at i or later; `mixed[i]`: those of them that may resolve otherwise than as the
  // paragraph's direction whatever is around them: all but those starting and ending with
  // letters of that direction (the first and last letters or numbers inside, `next` and `last`),
  // holding no explicit control (`controls`, summed) and leaving no bracket open inside.
  struct Pairs {
    std::vector<int> across, mixed, controls;
    std::vector<LONG> opener;  // at a pair's closing bracket, where it opened
    std::vector<LONG> next, last;
    std::vector<LONG> inner;   // the opening bracket of the innermost pair open at each place
    // A paragraph with no pair keeps none of these (an edit's update adds no bracket): every
    // place reads as outside any pair.
    int Across(size_t i) const { return across.empty() ? 0 : across[i]; }
    int Mixed(size_t i) const { return mixed.empty() ? 0 : mixed[i]; }
    LONG Opener(size_t i) const { return opener.empty() ? -1 : opener[i]; }
    LONG Inner(size_t i) const { return inner.empty() ? -1 : inner[i]; }
  };
  struct Run {  // of text at one level, and the brackets open in it
    int level = -1;
    std::vector<std::pair<FriBidiBracketType, LONG>> open;
    wchar_t last = 0;      // the mark of its last strong letter, or of its start's direction
    bool steered = false;  // since that letter, as in Marks
  };
  // An embedding, override or isolate open as Scan follows them.
  struct Entry {
    int level;
    bool override, isolate;
    int node;    // in openers_
    LONG until;  // the first strong letter of the isolates open that take their direction from it
  };
  // An embedding, override or isolate open, inside the one before it (-1: none); whether it or
  // one it is in raises left to right without a right-to-left letter (see Tastes); whether it
  // is an isolate closed in the paragraph.
  struct Opener {
    wchar_t c;
    int parent;
    bool lifted;
    bool closed = false;
  };
  void Bases();
  void Tastes();
  bool Alike(LONG from, LONG to) const;
  bool Scan(const std::wstring& text, LONG start, Pairs* pairs);
  void ScanArrays();
  static wchar_t RunState(const Run& run, wchar_t any);
  void StartRun(Run& run, LONG i, int level, int lastLevel, bool resumed, bool outer, wchar_t any);
  bool CloseIsolate(std::vector<Entry>& stack, std::vector<Run>& runs);
  bool Match(Run& run, FriBidiBracketType bracket, LONG i, Pairs* pairs) const;
  void Isolates(std::vector<LONG>* first, std::vector<LONG>* end) const;
  int Open(wchar_t c, FriBidiCharType t, int parent);
  static void Follow(Run& run, FriBidiCharType t, wchar_t overriding, bool paired, wchar_t* any);
  void Tangle(const std::vector<char>& isolates);
  std::vector<LONG> Innermost(const std::vector<LONG>& opener) const;
  // What Marks carries from one character to the next: the last strong letter, where it stands
  // (-1: the start of the run), whether a number or pair steered the neutrals since, and whether
  // the character before is a space or a tab.
  struct Walk {
    wchar_t last;
    LONG at;
    bool steered, spaced;
  };
  // Over the whole paragraph, or over [from, to) from the walk's state there.
  // From `settle` on (where no pair is kept), it stops where it meets the state it was in
  // before (see walks_); it records that state unless told not to. Where it stopped.
  LONG Marks(Pairs& pairs, LONG from = 0, LONG to = -1, Walk walk = Walk{0, -1, false, false}, LONG settle = -1,
             bool record = true);
  unsigned char WalkCode(const Walk& walk, LONG i) const;
  Walk WalkAt(LONG i) const;

  // The parts of Update: what the edit changes and whether the state can follow it (the types
  // of the characters it inserts, and how many more make the paragraph hold right-to-left text
  // and make pango resolve it), where levels change, the arrays spliced, where Marks resumes.
  struct Change {
    std::vector<FriBidiCharType> types;
    LONG rightToLeft = 0, tastes = 0, rightTastes = 0;
    bool carried = false;  // the run's state after the edit is the one before it
    bool reopened = false;  // right after an embedding or override opens or closes
  };
  // What stood where the edit starts: the state its run carried there (0: not known), and, where
  // a run started there, its start's mark, whether it crossed the last direction, and what it
  // held before the run.
  struct Before {
    wchar_t run;
    wchar_t sos;
    char crossed;
    wchar_t inner;
  };
  bool Carried(const std::wstring& text, LONG start, const Edit& edit) const;
  int LevelOf(int node, LONG i) const;
  int IsolateOf(int node) const;
  int CarriesIn(int node) const;
  LONG Rescan(const Edit& edit, const Before& before, bool starts);
  void Reopen(const Edit& edit, const Before& before);
  bool IsolateStart(LONG at, int node, Run* run, wchar_t* any) const;
  bool Inside(const Edit& edit, const Change& change, const Before& before, unsigned char walkBefore, wchar_t outerLast);
  bool Follows(const std::wstring& text, LONG start, const Edit& edit, Change* change) const;
  bool LevelWindow(const std::wstring& text, LONG start, const Edit& edit, LONG* from, LONG* to) const;
  bool StretchWindow(const std::wstring& text, LONG start, const Edit& edit, LONG* from, LONG* to) const;
  void MoveCuts(LONG from, LONG to, const Edit& edit);
  void Splice(const Edit& edit, const Change& change);
  LONG WalkFrom(LONG at, Walk* walk) const;
  void Reserve();
  static void Count(LONG chars);

  void Resolve(const std::wstring& text, LONG start, LONG from = 0, LONG to = -1);
  std::vector<LONG> Stretches(const std::wstring& text, LONG start) const;
  // What the rules that could reach across a place where levels are resolved apart carry,
  // walked from such a place (or the paragraph's start), where each is as at a paragraph's start.
  struct CutWalk {
    FriBidiCharType last, any;  // the last strong letter of the paragraph's own run, and in any
    LONG open = 0;              // opening brackets, less the pairs closed
    bool blanks = true;         // the blanks before stand at the paragraph's level
    bool ends = true;           // the last isolate before ends with a letter or number
    bool begins = true;         // and starts with a letter
    LONG isolate = -1;          // where the isolate open starts
    bool isolated = false;      // the walk passed one
  };
  CutWalk CutStart() const;
  void CutStep(CutWalk& walk, const std::wstring& text, LONG start, LONG i) const;
  bool Cuttable(const CutWalk& walk, LONG i, bool starts) const;
  bool IsolateStartsWithLetter(LONG i) const;

  bool rtl_ = false;
  LONG rightToLeft_ = 0;  // characters that make the paragraph one holding right-to-left text
  Pairs pairs_;
  bool whole_ = false;
  bool checked_ = false;
  GapArray<guint8> levels_;
  LONG changedFrom_ = 0, changedTo_ = INT_MAX;  // where the last update resolved them again
  // Where the last update changed whether a piece may start or end (followed while it walks).
  std::vector<LONG> recut_;
  bool recutKnown_ = false;
  bool spliced_ = false;  // the last update moved the arrays before it gave up
  bool separated_ = false;
  LONG length_ = 0;
  GapArray<TypeByte> types_;
  // Per character: the direction of its bidi paragraph (0: none of its own or before); whether
  // no embedding, override or isolate is open before it; where text after an embedding starts a
  // run of its own, the mark of its start's direction.
  GapArray<MarkByte> base_, sos_;
  GapArray<char> crossed_;  // where a run starts so, whether the last letter before in any run is of the other direction
  GapArray<char> outer_, tangled_;
  GapArray<MarkByte> before_, mark_;
  GapArray<char> cut_, end_;
  // Per character: the innermost opener open before it; inside one, the mark that starts a
  // piece there (0: none may).
  std::vector<Opener> openers_;
  GapArray<int> inside_;
  GapArray<MarkByte> inner_;
  // Per character, whatever may start a piece there: the mark of its run's last strong letter
  // where nothing steered the neutrals since and the last letter or number in any run is of its
  // direction (0: otherwise), as a code (see Code). An edit that leaves it as it was changes no
  // later character's mark.
  GapArray<char> carried_;
  // Per character, the state Marks walks in before it (the last strong letter's mark, whether
  // one came in its run, whether anything steered since, whether a space or tab is before it),
  // kept where no bracket pair is (where a pair is, it needs where that letter stands).
  GapArray<unsigned char> walks_;
  bool firstStrong_ = false;  // an isolate that takes its direction from its text
  bool nested_ = false;       // an isolate inside another
  bool paired_ = false;       // a bracket pair
  bool arabicNumbers_ = false;  // an Arabic number (an edit's update adds none where there is none)
  // Where the levels were resolved apart (see Stretches), moved with the edits since.
  std::vector<LONG> cuts_;
  // Where the bidi paragraph of each place starts (after the separator before it) or ends (at
  // the separator from it on), read as an array but kept as the few separators' places, so that
  // an edit moves no value per character.
  class Bounds {
   public:
    Bounds(bool start) : start_(start) {}
    void Assign(std::vector<LONG> separators, LONG length) {
      separators_ = std::move(separators);
      length_ = length;
    }
    LONG operator[](size_t i) const {
      auto it = std::lower_bound(separators_.begin(), separators_.end(), LONG(i));
      if (start_) return it == separators_.begin() ? 0 : *std::prev(it) + 1;
      return it == separators_.end() ? length_ : *it;
    }
    // `removed` characters at `at` became `inserted` (none of them separators).
    void Splice(LONG at, LONG removed, LONG inserted) {
      auto from = std::lower_bound(separators_.begin(), separators_.end(), at);
      auto to = std::lower_bound(from, separators_.end(), at + removed);
      for (auto it = to; it != separators_.end(); ++it) *it += inserted - removed;
      separators_.erase(from, to);
      length_ += inserted - removed;
    }

   private:
    bool start_;
    std::vector<LONG> separators_;
    LONG length_ = 0;
  };
  // Summed: characters that make pango call fribidi; left-to-right embeddings and overrides
  // (none kept where there are none: an edit's update adds none).
  GapArray<LONG> tastes_, raised_;
  LONG rightTastes_ = 0;  // characters that make pango call fribidi for right-to-left text
  LONG Raised(LONG i) const { return raised_.empty() ? 0 : raised_[size_t(i)]; }
  Bounds starts_{true}, ends_{false};
};


}  // namespace jf
