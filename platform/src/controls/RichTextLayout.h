// The layout of a formatted text: pango layouts per paragraph, each with the attribute list
// of its character runs and the indents, alignment and spacing of its paragraph format,
// stacked from the top. Positions are character positions of the text and pixels from the
// layout's top-left corner. A long paragraph is laid out in pieces of bounded length (pango's
// work grows faster than the text), each starting at a line of the one before, so its lines
// break as one layout would break them. A layout made with a previous one keeps the
// paragraphs that did not change and, in a changed one, the pieces before the change and
// those after it from where the lines meet the old ones again. U+000B breaks a line inside
// its paragraph. Where an edit's lines never meet the old ones (text that breaks between any
// two letters moves every line after it), a wrapped paragraph is laid out a few pieces past
// the change and left open: the rest is laid out as it is asked for, or in slices.
#pragma once
#include <richedit.h>

#include <pango/pangocairo.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/src/controls/ScriptContext.h"
#include "platform/src/controls/TextFormats.h"
#include "platform/src/internal/BoxedVector.h"

namespace jf {

class FontLayout;
class FontObject;

class RichTextLayout {
 public:
  struct Options {
    int wrapWidth = -1;   // pixels, or -1 for lines as long as their paragraphs
    int alignWidth = 0;   // the width unwrapped lines are aligned in
    COLORREF text = 0;    // the colour of characters in CFE_AUTOCOLOR
    COLORREF link = RGB(0, 0, 255);
    std::vector<CHARRANGE> links;  // detected links, drawn as links whatever their format
  };

  // `shown` is the text as drawn (paragraphs end with '\r'); `font` the default font.
  // Paragraphs of `previous` that are the same in this text are taken over, not laid out again.
  RichTextLayout(std::wstring shown, const TextFormats& formats, const FontObject* font, Options options,
                 RichTextLayout* previous = nullptr);
  // What changed since a previous layout: its characters [from, oldTo) gave way to [from,
  // newTo), and its detected links differ only within them.
  struct Edit {
    LONG from = 0, oldTo = 0, newTo = 0;
  };
  // The text after an edit of the previous layout's, which gives up its text and formats to
  // this one (so a keystroke copies and compares its change, not the text): `source` and
  // `formats` are the whole text and formats now, of the lineage of the previous one's.
  RichTextLayout(RichTextLayout& previous, Edit edit, const std::wstring& source, const TextFormats& formats,
                 Options options);
  ~RichTextLayout();
  // Counts characters copied, compared or scanned over the text (TestTextTouched).
  static void Touched(size_t chars);
  RichTextLayout(const RichTextLayout&) = delete;
  RichTextLayout& operator=(const RichTextLayout&) = delete;

  int WrapWidth() const { return options_.wrapWidth; }
  LONG Length() const { return LONG(text_.size()); }
  int Width() const {
    Finish();
    return width_;
  }
  int Height() const {
    Finish();
    return height_;
  }
  // Whether every paragraph is laid out; laying out the open one's rest: all of it, or up to
  // `pieces` more of its pieces; or until what is laid out reaches `y` pixels down. Reach
  // answers the height laid out so far (the whole once done).
  bool Done() const { return !open_; }
  void Finish() const { Resume(INT_MAX, INT_MAX); }
  void Advance(int pieces) const { Resume(pieces, INT_MAX); }
  // Frees up to `*pieces` of its pieces (counted down), those an open paragraph kept first: a
  // layout replaced is freed a slice at a time, off the keystroke. Whether all are freed.
  bool Shed(size_t* pieces);
  int Reach(int y) const;
  int Baseline() const;
  // The caret's place before the character: left, top and bottom.
  RECT CaretAt(LONG cp) const;
  LONG CpAt(int x, int y) const;
  LONG CharAt(int x, int y) const;  // the character drawn at the point, or -1
  int LineCount() const {
    Finish();
    return int(lines_.size());
  }
  int LineOf(LONG cp) const;
  bool HasLine(int line) const;  // 0 <= line < LineCount(), from the lines laid out where it can
  LONG LineStart(int line) const;
  LONG LineEnd(int line) const;  // before the paragraph break
  // The text, then the selection's background and its text in the highlight colours.
  void Draw(cairo_t* cr, double x, double y, LONG selFrom, LONG selTo, COLORREF highlight,
            COLORREF highlightText) const;

  class Bidi;  // a paragraph's bidi state, in a header of its own

 private:
  // One pango layout over a stretch of a paragraph and the lines of it that belong there.
  struct Piece {
    std::unique_ptr<FontLayout> layout;
    LONG textFrom = 0;  // the layout's text from here (in the paragraph), after `context`'s lead
    LONG from = 0;      // the characters of the lines that count
    LONG to = 0;
    LONG textTo = 0;    // the end of the layout's text
    LONG leadChars = 0;  // characters of the layout's text before textFrom
    int firstLine = 0;  // those lines of the layout
    int endLine = 0;
    int lineBase = 0;   // lines of the paragraph before them
    int64_t dy = 0;     // pango units from the paragraph's top to the layout's
    int64_t top = 0;    // pango units from the paragraph's top to where points start to hit its lines
    int64_t lowest = 0;  // and to the lowest bottom of the paragraph's lines up to its last
    int rise = 0;       // of the marks and separator before the text (pango units)
    int left = 0, right = 0;  // the logical extents across of the lines that count, pango units
    // Unwrapped right-to-left lines stand at the right of the widest line of their layout: the
    // layout's width, the widest of its lines that count, and the shift that puts them where
    // the paragraph's widest line puts them (pango units).
    int width = 0, widest = 0;
    // (a line across may reach past an int's range of pango units: 2,097,152 pixels)
    int64_t dx = 0;
    int64_t along = 0;  // a piece across: its shift in its line's order (dx, but in a right-to-left line)
    int64_t above = 0, below = 0;  // their top and bottom, pango units from the paragraph's top
    int baseline = 0, ascent = 0, descent = 0;  // of a piece across, its line's (pango units)
    int height = 0;  // and the height of its fonts, which spaces that line under the one before
    // A piece across holding a tab starts its line with a blank this wide (pango units): the
    // width of the line before it, from which pango measures its tab stops, less whole tab
    // intervals (the stops are those intervals apart from the line's start). It is the text's
    // first letter, shaped to that width: the line's first run, it names the baseline pango
    // stands the line on (an object in its place would take the script of the letters before).
    int spacer = 0;
    wchar_t spacerChar = 0xFFFC;
    // A piece across of left-to-right text on a line whose first run names the roman baseline,
    // starting with a letter that names another: a spacer of no size, a Latin letter, names it.
    bool named = false;
    std::wstring context;  // bidi marks before and after the text, so it resolves as the paragraph
    ScriptContext scripts;  // pango's script state before the text, as the paragraph leaves it
    wchar_t next = 0;       // the letter of the script to come it was given, if it needed one
    bool closes = false;    // its text closes a bracket (see ScriptContext::SameRun)
    // Whether pango gave its text the levels of one direction without resolving them, where it
    // holds an embedding or override (-1: none), whose levels that drops (see PathsAgree).
    signed char oneDirection = -1;
    bool resolves = false;  // and whether its own text makes pango resolve the paragraph too
    bool paired = false;    // and whether an empty isolate after all else makes it resolve it (see Bidi::Paired)
    // Its `scripts` are those it was laid out with, which may lack brackets the text before it
    // now leaves open: a state to compare with, not one to follow the text from.
    bool stale = false;
    // A continued piece holding a paragraph separator: the letter after its text that gives the
    // neutrals after the last separator their script (see NextLetter), if it needed one.
    bool separated = false;
    wchar_t tail = 0;
    int samplesFrom = 0, samplesTo = 0;  // bytes of the script letters (small: they only set a state)
    // The characters after its trail that its text goes on with (see GoesOn), and their first byte.
    int goesOnByte = 0, goesOn = 0;
    std::vector<int> bytes;  // byte offset of each character from textFrom on, and of the end
  };
  struct Paragraph {
    BoxedVector<Piece> pieces;  // (an edit hands them over to the new layout)
    std::string key;   // what it shows, for reuse (made when first asked for)
    std::string look;  // its paragraph format's part of the key
    LONG start = 0;
    LONG length = 0;  // without the break
    int x = 0;
    int y = 0;
    int height = 0;  // of its lines, in pixels
    int total = 0;   // with line spacing rules and the space after, in pixels
    int right = 0;
    int firstLine = 0;
    int lines = 0;
    // Unwrapped lines laid out in pieces across, each its own layout of one line (the last of
    // the layout, or the one before a paragraph separator), shifted by the widths before it on
    // its line (`lineBase`) and lowered to that line's baseline.
    bool across = false;
    LONG blocked = -1;  // where a character kept it from going across (-1: none did)
    int ascent = 0, descent = 0;  // the first line's, pango units
    bool placedRtl = false;       // its pieces across placed by the rules of right-to-left text
    // Whether pango resolves its levels where its pieces holding an embedding alone would not:
    // those then end with an empty isolate (see Bidi::Paired).
    bool paired = false;
    // A long paragraph's bidi state, which an edit of it updates rather than makes afresh.
    std::shared_ptr<Bidi> bidi;
  };
  struct Line {
    size_t paragraph;
    size_t piece;
    int line;  // of the piece's layout
  };

  // The pieces of a previous layout's paragraphs that a changed paragraph may take over: those
  // of `before` laid out from text before `same`, and those of `after` laid out from text
  // from `unchanged` on (its own positions), found at their position + `shift` here.
  struct Reuse {
    Paragraph* before = nullptr;
    LONG same = 0;
    Paragraph* after = nullptr;
    LONG unchanged = 0;
    LONG shift = 0;
    // The bidi state of the old paragraph this one is an edit of: `removed` (its characters)
    // at `at` became `inserted` characters.
    std::shared_ptr<Bidi> bidi;
    LONG at = 0, inserted = 0;
    std::wstring removed;
    // Whether that paragraph went across, and held right-to-left text: what its edit leaves of it
    // is not looked through again.
    bool across = false, rtl = false;
    LONG blocked = -1;  // and where a character kept it from going across
  };
  struct Open;
  // A previous layout a layout is made with: what the texts share at their start and at their
  // end, the paragraph it left open, which of its paragraphs are taken over (whole, or in part:
  // the pieces before a change for one paragraph, those after it for another), and those
  // between the shared texts by length.
  enum Use : char { kFree, kWhole, kPart };
  // Told the edit, the previous layout has given up its text and formats: its length and the
  // format entries of what the edit took out stand for them.
  struct Previous {
    RichTextLayout* layout = nullptr;
    LONG same = 0, sameEnd = 0, shift = 0;
    size_t unfinished = SIZE_MAX;
    std::vector<Use> taken;
    std::unordered_map<LONG, std::vector<size_t>> middle;
    LONG size = 0;  // of its text
    bool told = false;
    Edit edit;
    std::vector<uint32_t> removed;
    std::wstring cut;  // and its characters
  };
  bool Alike(const RichTextLayout& previous) const;
  void Start(Previous& was);
  void Prepare(LONG from, LONG to);
  static Edit Tightened(const RichTextLayout& previous, Edit edit, const std::wstring& source,
                        const TextFormats& formats, const Options& options);
  void TakeText(RichTextLayout& previous, const Edit& edit, const std::wstring& source, const TextFormats& formats);
  LONG ParagraphEnd(const Previous& was, LONG start) const;
  const CHARFORMAT2W& OldCharAt(const Previous& was, LONG cp) const;
  void Build(Previous& was);
  Paragraph* SameParagraph(Previous& was, Paragraph& p) const;
  Reuse Parts(Previous& was, const Paragraph& p) const;
  void TakeBidi(Previous& was, const Paragraph& p, Reuse* reuse) const;
  std::shared_ptr<Bidi> BidiOf(const Paragraph& p, Reuse* reuse) const;

  static std::string LookOf(const PARAFORMAT2& pf);
  std::string KeyOf(LONG start, LONG end, const std::string& look) const;
  void Compare(const RichTextLayout& previous, LONG* same, LONG* sameEnd) const;
  void LayOut(Paragraph& p, const PARAFORMAT2& pf, Reuse* reuse) const;
  void LayOutWhole(Paragraph& p, const PARAFORMAT2& pf) const;
  bool PathsAgree(const Paragraph& p, const Bidi& bidi) const;
  static bool PathHeld(const Piece& piece, const Paragraph& old, const Paragraph& p) {
    return piece.oneDirection < 0 || old.paired == p.paired;
  }
  bool LayOutPieces(Paragraph& p, const PARAFORMAT2& pf, const Bidi& bidi, Reuse* reuse) const;
  struct Progress;
  struct Piecing;
  enum class Pieced { kDone, kOpen, kFailed };
  Pieced PieceOn(Piecing& s, int pieces) const;
  void Stash(Piecing& s) const;
  void GiveUpRest();  // of the open paragraph, which a layout made of this one takes over
  void Resume(int pieces, int y, LONG cp = INT32_MAX) const;
  void LayOutTo(LONG cp) const;
  void LayOutToY(int y) const;
  void Stack() const;
  void LinesOf(size_t paragraph, std::vector<Line>* lines) const;
  void StackOpen() const;
  bool Before(LONG cp) const;
  bool Hits(int y) const;
  size_t LaidOut() const;
  static LONG NextLimit(const Piece& piece);
  ScriptContext ScriptsBefore(const Piecing& s, LONG cp) const;
  bool SameStart(const Piecing& s, const Piece& piece, LONG shift, bool continued, const ScriptContext& before) const;
  void TakeOverBefore(Piecing& s) const;
  static size_t FirstAfter(const Piecing& s, LONG at);
  LONG PieceEnd(const Piecing& s, bool first) const;
  bool KeepLines(const Piecing& s, Piece& piece, LONG to, bool first, bool last, std::vector<LONG>* starts) const;
  bool LeadKeepsScripts(const Piecing& s, LONG cp) const;
  static bool OwnFont(wchar_t c);
  LONG GoesOn(const Paragraph& p, LONG to) const;
  bool StartsInFont(const Paragraph& p, const Piece& piece, LONG cp) const;
  PangoFont* SpaceFont(const CHARFORMAT2W& cf, PangoLanguage* language) const;
  static bool LevelsAlike(const Piece& piece, const Bidi& bidi, LONG shift = 0);
  static size_t AlikeFrom(const Piecing& s);
  size_t Meet(const Piecing& s, Piece& piece, const std::vector<LONG>& starts, bool* stale) const;
  static bool SummedAlike(const Piece& piece, int k, const Piece& old);
  void TakeOverAfter(Piecing& s, size_t meet, bool stale) const;
  static int64_t Lowest(const Piece& piece, int64_t before);
  static int64_t TopAfter(const Piece& before, const Piece& piece);
  void Lower(const Paragraph& p, Piece& piece, int64_t baseline, int* ascent) const;
  LONG Fit(const Paragraph& p, const PARAFORMAT2& pf, LONG from, LONG to) const;
  bool Across(Paragraph& p, const Bidi& bidi, const Reuse* reuse) const;
  bool Breaks(const Paragraph& p, const Bidi& bidi, LONG cp) const;
  bool LayOutAcross(Paragraph& p, const PARAFORMAT2& pf, const Bidi& bidi, Reuse* reuse) const;
  size_t HeldAcross(const Paragraph& p, const Bidi& bidi, const Reuse& reuse) const;
  size_t Unread(const Paragraph& p, const Bidi& bidi, const Reuse& reuse) const;
  // A line of pieces across: where it starts, the script of its first run, its place in its paragraph.
  struct AcrossLine {
    LONG from;
    int script;
    int index;
    bool rtl;  // of its direction
  };
  AcrossLine LineFrom(const Paragraph& p, LONG from, int index, ScriptContext scripts) const;
  size_t TakeOverAcross(Paragraph& p, const Bidi& bidi, Reuse* reuse, LONG at, const ScriptContext& before,
                        int64_t x, const AcrossLine& line, int* tab,
                        ScriptContext* after, LONG* afterAt) const;
  bool IsolateApart(const Paragraph& p, const Bidi& bidi, const AcrossLine& line, LONG cp) const;
  LONG AcrossEnd(const Paragraph& p, LONG from, const Bidi& bidi, const AcrossLine& line, const Reuse* reuse,
                 LONG least) const;
  bool Apart(const Paragraph& p, const Bidi& bidi, const AcrossLine& line, LONG cp) const;
  bool FontCarried(const Paragraph& p, LONG cp) const;
  bool SameFont(const Paragraph& p, LONG cp) const;
  bool AcrossCut(const Paragraph& p, LONG cp) const;
  static void SealAcross(Piece& piece, bool rtl, bool rtlFirst);
  int64_t LineIndent(const Paragraph& p, const PARAFORMAT2& pf, LONG from) const;
  bool PlaceAcross(Paragraph& p, const PARAFORMAT2& pf, const Bidi& bidi, size_t kept = 0, int madeLine = 0) const;
  bool PlaceAcrossFrom(Paragraph& p, size_t kept, int madeLine) const;
  static size_t PieceAtX(const Paragraph& p, int64_t x, int64_t y);
  Piece MakePiece(const Paragraph& p, const PARAFORMAT2& pf, LONG from, LONG to, bool continued,
                  const Bidi& bidi, const ScriptContext& before, int spacer = 0, bool named = false) const;
  bool Named(const Paragraph& p, const Bidi& bidi, const AcrossLine& line, LONG from) const;
  void SetLook(PangoLayout* pl, const PARAFORMAT2& pf) const;
  static bool Follows(const Paragraph& p, LONG to);
  wchar_t NextLetter(const Paragraph& p, LONG from, LONG to, bool continued, const ScriptContext& before) const;
  static void Seal(Piece& piece);
  void Measure(Paragraph& p, const PARAFORMAT2& pf) const;
  PangoAttrList* Attributes(const Paragraph& p, const Piece& piece, const COLORREF* override) const;
  size_t ParagraphOf(LONG cp) const;
  static size_t PieceOf(const Paragraph& p, LONG cp);
  static size_t PieceAtY(const Paragraph& p, int64_t units);
  struct Hit {
    LONG cp;       // the character hit
    int trailing;  // characters to add for the place hit: 0 on its leading half
    bool inside;   // whether the point is on it
  };
  Hit HitAt(const Paragraph& p, int64_t x, int64_t y) const;
  static int64_t HitBoundary(int64_t aboveBottom, int64_t top);
  LONG CpIn(const Paragraph& p, const Piece& piece, int byte) const;
  void DrawPiece(cairo_t* cr, double px, double py, const Piece& piece, double clipTop, double clipBottom) const;
  void DrawBackgrounds(cairo_t* cr, double px, double py, const Paragraph& p, const Piece& piece) const;
  void DrawSelection(cairo_t* cr, double px, double py, const Paragraph& p, LONG selFrom, LONG selTo,
                     COLORREF highlight, COLORREF highlightText, double clipTop, double clipBottom) const;

  std::wstring text_;
  TextFormats formats_;
  const FontObject* font_;
  Options options_;
  // Laying out an open paragraph's rest moves what comes after it: asked for by queries.
  mutable std::vector<Paragraph> paragraphs_;
  mutable std::vector<Line> lines_;
  mutable int width_ = 0;
  mutable int height_ = 0;
  mutable std::unique_ptr<Open> open_;
  // Whether a blank between two letters of a font may end a piece across, by the font and letters.
  mutable std::unordered_map<std::string, bool> apart_;
  // Layouts of a blank alone, by its format and language: the font pango gives it.
  mutable std::unordered_map<std::string, std::unique_ptr<FontLayout>> spaces_;
};

}  // namespace jf
