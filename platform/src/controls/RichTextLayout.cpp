#include "platform/src/controls/RichTextLayout.h"
#include "platform/src/controls/RichTextLayoutBidi.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <cstring>
#include <cwctype>
#include <unordered_map>

#include <fribidi.h>

#include "platform/src/gdi/GdiArea.h"
#include "platform/testing/hooks/textlayout.h"

namespace jf {


namespace {

constexpr int kTwipsPerPixel = 15;  // 1440 twips an inch at 96 pixels an inch
// Pango's attribute work on a line grows with all the attributes of its layout, so a long
// paragraph goes to pango in pieces of about forty lines, within these bounds (characters).
constexpr LONG kLongestPiece = 1024;
constexpr LONG kShortestPiece = 256;
constexpr LONG kLinesPerPiece = 40;
// An edit's paragraph is laid out this many pieces past the change before it is left open.
constexpr int kEagerPieces = 3;
constexpr wchar_t kLineBreak = 0x000B;      // a line break inside a paragraph
constexpr wchar_t kLineSeparator = 0x2028;  // the same, as pango knows it
constexpr wchar_t kParagraphSeparator = 0x2029;

// The baseline pango stands the runs of a line on, by the script of its first run (as
// harfbuzz names it for a horizontal line): 0 roman, 1 ideographic, 2 hanging.
int BaselineOf(int script) {
  switch (script) {
    case G_UNICODE_SCRIPT_HAN: case G_UNICODE_SCRIPT_HIRAGANA: case G_UNICODE_SCRIPT_KATAKANA:
    case G_UNICODE_SCRIPT_HANGUL: case G_UNICODE_SCRIPT_BOPOMOFO: case G_UNICODE_SCRIPT_TANGUT:
    case G_UNICODE_SCRIPT_NUSHU: case G_UNICODE_SCRIPT_KHITAN_SMALL_SCRIPT:
      return 1;
    case G_UNICODE_SCRIPT_BENGALI: case G_UNICODE_SCRIPT_DEVANAGARI: case G_UNICODE_SCRIPT_GUJARATI:
    case G_UNICODE_SCRIPT_GURMUKHI: case G_UNICODE_SCRIPT_TIBETAN: case G_UNICODE_SCRIPT_LIMBU:
    case G_UNICODE_SCRIPT_SYLOTI_NAGRI: case G_UNICODE_SCRIPT_PHAGS_PA: case G_UNICODE_SCRIPT_MEETEI_MAYEK:
    case G_UNICODE_SCRIPT_SHARADA: case G_UNICODE_SCRIPT_TAKRI: case G_UNICODE_SCRIPT_MODI:
    case G_UNICODE_SCRIPT_SIDDHAM: case G_UNICODE_SCRIPT_TIRHUTA: case G_UNICODE_SCRIPT_MARCHEN:
    case G_UNICODE_SCRIPT_NEWA: case G_UNICODE_SCRIPT_SOYOMBO: case G_UNICODE_SCRIPT_ZANABAZAR_SQUARE:
    case G_UNICODE_SCRIPT_DOGRA: case G_UNICODE_SCRIPT_GUNJALA_GONDI:
      return 2;
    default:
      return 0;
  }
}

bool OneFont(const CHARFORMAT2W& a, const CHARFORMAT2W& b) {
  constexpr DWORD kShape = CFE_ITALIC | CFE_SUBSCRIPT | CFE_SUPERSCRIPT;
  return &a == &b || (a.yHeight == b.yHeight && a.wWeight == b.wWeight && (a.dwEffects & kShape) == (b.dwEffects & kShape) &&
                      wcsncmp(a.szFaceName, b.szFaceName, LF_FACESIZE) == 0);
}

// Whether pango gives every character of a text the base level without resolving any (its
// shortcut for text of one direction): no isolate, and in left-to-right text nothing of the
// other direction nor Arabic, in right-to-left text no number nor left-to-right letter.
bool OneDirection(const wchar_t* begin, const wchar_t* end, bool rtl) {
  FriBidiCharType ored = 0, anded = ~FriBidiCharType(0);
  for (const wchar_t* c = begin; c < end; ++c) {
    const FriBidiCharType t = fribidi_get_bidi_type(FriBidiChar(*c));
    ored |= t;
    if (FRIBIDI_IS_STRONG(t)) anded &= t;
  }
  if (FRIBIDI_IS_ISOLATE(ored)) return false;
  return rtl ? !FRIBIDI_IS_NUMBER(ored) && FRIBIDI_IS_RTL(anded) : !FRIBIDI_IS_RTL(ored) && !FRIBIDI_IS_ARABIC(ored);
}

// Whether the text holds an embedding or override, whose levels pango's shortcut drops.
bool Embeds(const wchar_t* begin, const wchar_t* end) {
  return std::any_of(begin, end, [](wchar_t c) { return c >= 0x202A && c <= 0x202E && c != 0x202C; });
}

// A letter of a right-to-left script.
bool IsRightToLeft(wchar_t c) {
  const FriBidiCharType type = fribidi_get_bidi_type(FriBidiChar(c));
  return type == FRIBIDI_TYPE_RTL || type == FRIBIDI_TYPE_AL;
}

// Whether a line of an unwrapped paragraph starts at `cp`: pango starts one after each paragraph separator.
bool StartsLine(const std::wstring& text, LONG start, LONG cp) {
  return cp == 0 || text[size_t(start + cp - 1)] == kParagraphSeparator;
}
// Or one of its lines, after a line break too.
bool NewLine(const std::wstring& text, LONG start, LONG cp) {
  return StartsLine(text, start, cp) || text[size_t(start + cp - 1)] == kLineSeparator;
}
constexpr wchar_t kWordJoiner = 0x2060;     // nothing at all, to start a piece in the paragraph's font
constexpr wchar_t kOverride = 0x202D, kRightOverride = 0x202E, kPopFormat = 0x202C;
constexpr wchar_t kLeftToRightIsolate = 0x2066, kPopIsolate = 0x2069;
// Pango places in int units: a piece is kept within an eighth of their range (pixels).
constexpr double kTallestPiece = double(INT_MAX / 8 / PANGO_SCALE);

std::atomic<unsigned long> g_layouts{0};
std::atomic<unsigned long> g_laidOut{0};
std::atomic<unsigned long> g_pieces{0};
std::atomic<int> g_piece{0};
std::atomic<long> g_longestPiece{0};
std::atomic<unsigned long> g_touched{0};

LONG LongestPiece() { return g_piece > 0 ? LONG(g_piece) : kLongestPiece; }

int Pixels(LONG twips) { return int(twips / kTwipsPerPixel); }

guint16 Channel(BYTE v) { return guint16(v * 257); }

PangoAttribute* Colour(COLORREF c, bool background) {
  return background ? pango_attr_background_new(Channel(GetRValue(c)), Channel(GetGValue(c)), Channel(GetBValue(c)))
                    : pango_attr_foreground_new(Channel(GetRValue(c)), Channel(GetGValue(c)), Channel(GetBValue(c)));
}

void Add(PangoAttrList* list, PangoAttribute* a, int from, int to) {
  a->start_index = guint(from);
  a->end_index = guint(to);
  pango_attr_list_insert(list, a);
}

// The interval of a layout's default tab stops, as pango finds it: eight blanks shaped in the
// font its attributes give its first character.
int TabWidth(PangoLayout* layout) {
  PangoContext* context = pango_layout_get_context(layout);
  PangoFontDescription* font = pango_font_description_copy(pango_context_get_font_description(context));
  PangoLanguage* language = nullptr;
  if (PangoAttrList* attrs = pango_layout_get_attributes(layout)) {
    PangoAttrIterator* it = pango_attr_list_get_iterator(attrs);
    pango_attr_iterator_get_font(it, font, &language, nullptr);
    pango_attr_iterator_destroy(it);
  }
  PangoAttrList* list = pango_attr_list_new();
  pango_attr_list_insert(list, pango_attr_font_desc_new(font));
  if (language) pango_attr_list_insert(list, pango_attr_language_new(language));
  pango_font_description_free(font);
  GList* items = pango_itemize(context, " ", 0, 1, list, nullptr);
  pango_attr_list_unref(list);
  int width = 0;
  if (items) {
    PangoGlyphString* glyphs = pango_glyph_string_new();
    const PangoShapeFlags flags =
        pango_context_get_round_glyph_positions(context) ? PANGO_SHAPE_ROUND_POSITIONS : PANGO_SHAPE_NONE;
    pango_shape_with_flags("        ", 8, "        ", 8, &static_cast<PangoItem*>(items->data)->analysis, glyphs, flags);
    width = pango_glyph_string_get_width(glyphs);
    pango_glyph_string_free(glyphs);
  }
  g_list_free_full(items, reinterpret_cast<GDestroyNotify>(pango_item_free));
  return width > 0 ? width : 50 * PANGO_SCALE;  // (pango's own when a font gives none)
}

void Change(PangoAttrList* list, PangoAttribute* a, int from, int to) {
  a->start_index = guint(from);
  a->end_index = guint(to);
  pango_attr_list_change(list, a);
}


int Utf8Length(wchar_t c) {
  const unsigned u = unsigned(c);
  return u < 0x80 ? 1 : u < 0x800 ? 2 : u < 0x10000 ? 3 : 4;
}

// Fribidi fails on embeddings and isolates nested deeper than the levels it keeps: those
// opened past half of them are shown as nothing (their ends then end nothing).
void LimitNesting(wchar_t* begin, wchar_t* end) {
  constexpr size_t kDeepest = 60;
  std::vector<bool> open;  // isolates, or embeddings and overrides
  for (wchar_t* at = begin; at != end; ++at) {
    wchar_t& c = *at;
    if (c > L'\r' && c < kLineSeparator) continue;  // most text, fast
    if (c == L'\r' || ParagraphBreak(c)) {
      open.clear();
    } else if ((c >= 0x202A && c <= 0x202E && c != 0x202C) || (c >= 0x2066 && c <= 0x2068)) {
      if (open.size() >= kDeepest) c = kWordJoiner;
      else open.push_back(c >= 0x2066);
    } else if (c == 0x202C && !open.empty() && !open.back()) {
      open.pop_back();
    } else if (c == 0x2069 && std::find(open.begin(), open.end(), true) != open.end()) {
      while (!open.back()) open.pop_back();
      open.pop_back();
    }
  }
}


// Top of a layout's line, pango units from the layout's top; with `bottom`, its bottom.
int LineTop(PangoLayout* layout, int line, bool bottom = false) {
  PangoLayoutIter* it = pango_layout_get_iter(layout);
  int top = 0, end = 0;
  for (int i = 0; i < line && pango_layout_iter_next_line(it); ++i) {
  }
  pango_layout_iter_get_line_yrange(it, &top, &end);
  pango_layout_iter_free(it);
  return bottom ? end : top;
}

// Baseline of a layout's line, pango units from the layout's top.
int LineBaseline(PangoLayout* layout, int line) {
  PangoLayoutIter* it = pango_layout_get_iter(layout);
  for (int i = 0; i < line && pango_layout_iter_next_line(it); ++i) {
  }
  const int baseline = pango_layout_iter_get_baseline(it);
  pango_layout_iter_free(it);
  return baseline;
}

// The item of a layout that holds the byte (null where no run holds it).
const PangoItem* ItemAt(PangoLayout* layout, int byte) {
  for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
    const PangoLayoutLine* line = static_cast<PangoLayoutLine*>(l->data);
    if (byte < line->start_index || byte >= line->start_index + line->length) continue;
    for (GSList* r = line->runs; r; r = r->next) {
      const PangoItem* item = static_cast<PangoGlyphItem*>(r->data)->item;
      if (byte >= item->offset && byte < item->offset + item->length) return item;
    }
  }
  return nullptr;
}

template <typename T>
void Append(std::string& key, const T& value) {
  key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The end of the character run at cp, `end` at most (cp < `end`).
LONG RunEnd(const TextFormats& formats, LONG cp, LONG end) { return formats.RunEnd(cp, end); }

// How many elements two arrays share at their start (`most` at most), compared a block at a time.
template <typename T>
LONG SharedStart(const T* a, const T* b, LONG most) {
  constexpr LONG kBlock = 1024;
  LONG i = 0;
  while (i + kBlock <= most && std::memcmp(a + i, b + i, size_t(kBlock) * sizeof(T)) == 0) i += kBlock;
  while (i < most && a[i] == b[i]) ++i;
  return i;
}

// And at their end, given where each ends.
template <typename T>
LONG SharedEnd(const T* aEnd, const T* bEnd, LONG most) {
  constexpr LONG kBlock = 1024;
  LONG i = 0;
  while (i + kBlock <= most && std::memcmp(aEnd - i - kBlock, bEnd - i - kBlock, size_t(kBlock) * sizeof(T)) == 0)
    i += kBlock;
  while (i < most && aEnd[-1 - i] == bEnd[-1 - i]) ++i;
  return i;
}

// What of a character format the layout shows.
bool SameLook(const CHARFORMAT2W& a, const CHARFORMAT2W& b) {
  return a.dwEffects == b.dwEffects && a.yHeight == b.yHeight && a.yOffset == b.yOffset && a.wWeight == b.wWeight &&
         a.crTextColor == b.crTextColor && a.crBackColor == b.crBackColor &&
         wcsncmp(a.szFaceName, b.szFaceName, LF_FACESIZE) == 0;
}

// The first of the links (in text order, apart) that ends after `from`.
std::vector<CHARRANGE>::const_iterator FirstLink(const std::vector<CHARRANGE>& links, LONG from) {
  return std::upper_bound(links.begin(), links.end(), from,
                          [](LONG cp, const CHARRANGE& link) { return cp < link.cpMax; });
}

// The font of a run; its rise, pixels.
int AddFont(PangoAttrList* list, const CHARFORMAT2W& cf, int from, int to) {
  double em = std::clamp(cf.yHeight / double(kTwipsPerPixel), 1.0, FontObject::kLargestEm);
  int rise = cf.yOffset / kTwipsPerPixel;
  if (cf.dwEffects & (CFE_SUBSCRIPT | CFE_SUPERSCRIPT)) {
    rise += int(em / 3) * ((cf.dwEffects & CFE_SUPERSCRIPT) ? 1 : -1);
    em = std::max(1.0, em * 2 / 3);
  }
  // One attribute for the four: pango walks every attribute of a layout for each of its runs.
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, FontObject::FamilyFor(cf.szFaceName).c_str());
  pango_font_description_set_absolute_size(desc, int(em * PANGO_SCALE));
  pango_font_description_set_weight(desc, PangoWeight(std::clamp<int>(cf.wWeight ? cf.wWeight : FW_NORMAL, 100, 1000)));
  pango_font_description_set_style(desc, (cf.dwEffects & CFE_ITALIC) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  Add(list, pango_attr_font_desc_new(desc), from, to);
  pango_font_description_free(desc);
  return rise;
}

}  // namespace

unsigned long TestTextLayouts() { return g_layouts; }
unsigned long TestTextTouched() { return g_touched; }
void RichTextLayout::Touched(size_t chars) { g_touched += chars; }
unsigned long TestTextLayoutParagraphs() { return g_laidOut; }
unsigned long TestTextLayoutPieces() { return g_pieces; }
void TestSetTextLayoutPiece(int chars) { g_piece = chars, g_longestPiece = 0; }
long TestTextLayoutLongestPiece() { return g_longestPiece; }

RichTextLayout::RichTextLayout(std::wstring shown, const TextFormats& formats, const FontObject* font,
                               Options options, RichTextLayout* previous)
    : text_(std::move(shown)), formats_(formats), font_(font), options_(std::move(options)) {
  ++g_layouts;
  Touched(text_.size() + size_t(formats_.Size()));  // copied
  // Room for the edits that take this text over.
  text_.reserve(text_.size() + text_.size() / 8);
  Prepare(0, LONG(text_.size()));
  Previous was;
  if (previous && Alike(*previous)) {
    was.layout = previous;
    was.size = LONG(previous->text_.size());
    Compare(*previous, &was.same, &was.sameEnd);
    Touched(size_t(was.same + was.sameEnd));
  }
  Start(was);
  Build(was);
}

RichTextLayout::RichTextLayout(RichTextLayout& previous, Edit edit, const std::wstring& source,
                               const TextFormats& formats, Options options)
    : font_(previous.font_), options_(std::move(options)) {
  ++g_layouts;
  Previous was;
  was.size = LONG(previous.text_.size());
  was.edit = edit = Tightened(previous, edit, source, formats, options_);
  if (Alike(previous)) {
    was.layout = &previous;
    was.told = true;
    was.same = edit.from;
    was.sameEnd = was.size - edit.oldTo;
    was.removed.clear();
    for (LONG cp = edit.from; cp < edit.oldTo;) {
      const TextFormats::Span span = previous.formats_.SpanAt(cp);
      const LONG to = std::min(span.to, edit.oldTo);
      was.removed.insert(was.removed.end(), size_t(to - cp), span.entry);
      cp = to;
    }
    was.cut = previous.text_.substr(size_t(edit.from), size_t(edit.oldTo - edit.from));
  }
  Start(was);
  // Whole paragraphs the edit took out may show again elsewhere in it: known by their keys,
  // made while their text is there.
  for (auto& [length, olds] : was.middle)
    for (size_t i : olds) {
      Paragraph& o = previous.paragraphs_[i];
      if (o.key.empty()) o.key = previous.KeyOf(o.start, o.start + o.length, o.look);
    }
  TakeText(previous, edit, source, formats);
  apart_ = std::move(previous.apart_);
  Build(was);
}

// Whether paragraphs of a previous layout may be taken over: laid out in the same font, width and colours.
bool RichTextLayout::Alike(const RichTextLayout& previous) const {
  return previous.font_ == font_ && previous.options_.wrapWidth == options_.wrapWidth &&
         previous.options_.alignWidth == options_.alignWidth && previous.options_.text == options_.text &&
         previous.options_.link == options_.link;
}

// What of a previous layout is taken over, from what the texts share.
void RichTextLayout::Start(Previous& was) {
  if (!was.layout) return;
  RichTextLayout& previous = *was.layout;
  was.shift = was.told ? was.edit.newTo - was.edit.oldTo : LONG(text_.size()) - was.size;
  // The previous layout's open paragraph has only the pieces before its rest: those alone hold.
  // Its rest is never laid out now, which gives its paragraph's bidi state up to an edit's
  // update (rather than a copy).
  was.unfinished = !previous.Done() ? previous.LaidOut() - 1 : SIZE_MAX;
  previous.GiveUpRest();
  was.taken.assign(previous.paragraphs_.size(), kFree);
  // Paragraphs between the shared texts; told the edit, only those it took out whole (the
  // ones it cut take over pieces).
  const auto& olds = previous.paragraphs_;
  const LONG from = was.told ? was.edit.from : was.same, to = was.told ? was.edit.oldTo : was.size - was.sameEnd;
  auto it = std::lower_bound(olds.begin(), olds.end(), from,
                             [](const Paragraph& o, LONG cp) { return o.start + o.length < cp; });
  for (; it != olds.end() && it->start <= to; ++it) {
    const size_t i = size_t(it - olds.begin());
    if (i != was.unfinished && (!was.told || (it->start >= from && it->start + it->length < to)))
      was.middle[it->length].push_back(i);
  }
  for (auto& entry : was.middle) std::reverse(entry.second.begin(), entry.second.end());
}

// The text as pango is given it, over [from, to): line breaks as pango knows them, and
// embeddings nested too deep shown as nothing.
void RichTextLayout::Prepare(LONG from, LONG to) {
  Touched(size_t(to - from));
  for (LONG i = from; i < to; ++i)
    if (text_[size_t(i)] == kLineBreak) text_[size_t(i)] = kLineSeparator;
  LimitNesting(text_.data() + from, text_.data() + to);
}

// The edit less what it kept at its start and its end, text and look alike.
RichTextLayout::Edit RichTextLayout::Tightened(const RichTextLayout& previous, Edit edit, const std::wstring& source,
                                               const TextFormats& formats, const Options& options) {
  const std::wstring& old = previous.text_;
  const TextFormats& fb = previous.formats_;
  TextFormats::Span sa{0, 1, 0}, sb{0, 1, 0};  // the runs last read, in each
  auto alike = [&](LONG a, LONG b) {
    if (source[size_t(a)] != old[size_t(b)]) return false;
    if (a < sa.from || a >= sa.to) sa = formats.SpanAt(a);
    if (b < sb.from || b >= sb.to) sb = fb.SpanAt(b);
    return sa.entry == sb.entry ||
           (sb.entry < formats.Entries() && SameLook(formats.Entry(sa.entry), formats.Entry(sb.entry)));
  };
  const LONG was = edit.from;
  while (edit.from < edit.oldTo && edit.from < edit.newTo && alike(edit.from, edit.from)) ++edit.from;
  while (edit.oldTo > edit.from && edit.newTo > edit.from && alike(edit.newTo - 1, edit.oldTo - 1)) {
    --edit.oldTo;
    --edit.newTo;
  }
  Touched(size_t(edit.from - was) * 2);
  // A link the edit touches, in either text, is laid out again whole.
  for (bool grown = true; grown;) {
    grown = false;
    for (const std::vector<CHARRANGE>* links : {&options.links, &previous.options_.links}) {
      const LONG to = links == &options.links ? edit.newTo : edit.oldTo;
      for (auto link = FirstLink(*links, edit.from - 1); link != links->end() && link->cpMin <= to; ++link) {
        const LONG more = std::max<LONG>(0, link->cpMax - to);
        grown = grown || link->cpMin < edit.from || more > 0;
        edit.from = std::min(edit.from, link->cpMin);
        edit.oldTo += more;
        edit.newTo += more;
      }
    }
  }
  return edit;
}

// Takes over the previous layout's text and formats and applies the edit. An edit that puts in
// or takes out a paragraph break or an embedding shows again the rest of its bidi paragraph,
// whose nesting it may change.
void RichTextLayout::TakeText(RichTextLayout& previous, const Edit& edit, const std::wstring& source,
                              const TextFormats& formats) {
  auto nests = [](wchar_t c) {
    return c == L'\r' || ParagraphBreak(c) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
           c == kWordJoiner;
  };
  const std::wstring& old = previous.text_;
  bool nesting = std::any_of(old.begin() + edit.from, old.begin() + edit.oldTo, nests) ||
                 std::any_of(source.begin() + edit.from, source.begin() + edit.newTo, nests);
  Touched(size_t(edit.oldTo - edit.from));
  text_ = std::move(previous.text_);
  formats_ = std::move(previous.formats_);
  text_.replace(size_t(edit.from), size_t(edit.oldTo - edit.from), source, size_t(edit.from),
                size_t(edit.newTo - edit.from));
  formats_.Follow(formats, edit.from, edit.oldTo, edit.newTo);
  LONG from = edit.from, to = edit.newTo;
  if (nesting) {
    const LONG n = LONG(text_.size());
    while (from > 0 && text_[size_t(from - 1)] != L'\r' && !ParagraphBreak(text_[size_t(from - 1)])) --from;
    while (to < n && source[size_t(to)] != L'\r' && !ParagraphBreak(source[size_t(to)])) ++to;
    Touched(size_t(edit.from - from) + size_t(to - edit.newTo));
    std::copy(source.begin() + from, source.begin() + to, text_.begin() + from);
  }
  Prepare(from, to);
}

// The end of the paragraph that starts at `start`: told the edit, from the previous
// layout's paragraphs and the text the edit put in.
LONG RichTextLayout::ParagraphEnd(const Previous& was, LONG start) const {
  const LONG n = LONG(text_.size());
  if (!was.told) {
    const wchar_t* cr = std::wmemchr(text_.data() + start, L'\r', size_t(n - start));
    Touched(size_t((cr ? LONG(cr - text_.data()) : n) - start));
    return cr ? LONG(cr - text_.data()) : n;
  }
  const auto& olds = was.layout->paragraphs_;
  auto oldAt = [&](LONG cp) {  // the old paragraph that holds cp, its break counted in
    return std::lower_bound(olds.begin(), olds.end(), cp,
                            [](const Paragraph& o, LONG at) { return o.start + o.length < at; });
  };
  const Edit& e = was.edit;
  if (start > e.newTo) return oldAt(start - was.shift)->start + oldAt(start - was.shift)->length + was.shift;
  if (start <= e.from) {
    auto it = oldAt(start);
    if (it->start + it->length < e.from) return it->start + it->length;
  }
  const LONG from = std::max(start, e.from);
  const wchar_t* cr = std::wmemchr(text_.data() + from, L'\r', size_t(e.newTo - from));
  Touched(size_t((cr ? LONG(cr - text_.data()) : e.newTo) - from));
  if (cr) return LONG(cr - text_.data());
  auto it = oldAt(e.oldTo);
  return it->start + it->length + was.shift;
}

// A character's format in the previous layout's text.
const CHARFORMAT2W& RichTextLayout::OldCharAt(const Previous& was, LONG cp) const {
  if (!was.told) return was.layout->formats_.CharAt(cp);
  const Edit& e = was.edit;
  if (cp < e.from) return formats_.CharAt(cp);
  if (cp >= e.oldTo) return formats_.CharAt(cp + was.shift);
  return formats_.Entry(was.removed[size_t(cp - e.from)]);
}

// The paragraphs, each taken over from the previous layout or laid out, and stacked.
void RichTextLayout::Build(Previous& was) {
  const LONG n = LONG(text_.size());
  LONG start = 0;
  while (true) {
    const LONG end = ParagraphEnd(was, start);
    const PARAFORMAT2& pf = formats_.ParaAt(end);
    Paragraph p;
    p.start = start;
    p.length = end - start;
    p.look = LookOf(pf);
    if (Paragraph* old = was.layout ? SameParagraph(was, p) : nullptr) {
      p = std::move(*old);  // all but its place, which is stacked again
      p.start = start;
    } else {
      Reuse reuse;
      if (was.layout) reuse = Parts(was, p);
      LayOut(p, pf, &reuse);
      ++g_laidOut;
    }
    paragraphs_.push_back(std::move(p));
    if (end >= n) break;
    start = end + 1;
  }
  Stack();
}

// The old paragraph that shows what a paragraph shows, taken over whole, or null. Within the
// text both layouts share at their start, or from the break before it at their end, that is
// the paragraph at its place; between them, one of the same length and key.
RichTextLayout::Paragraph* RichTextLayout::SameParagraph(Previous& was, Paragraph& p) const {
  std::vector<Paragraph>& olds = was.layout->paragraphs_;
  const LONG n = LONG(text_.size()), end = p.start + p.length;
  LONG at = -1;
  if (end < was.same || (was.same == n && n == was.size)) at = p.start;
  else if (p.start > 0 && p.start - 1 >= n - was.sameEnd) at = p.start - was.shift;
  if (at >= 0) {
    auto it = std::lower_bound(olds.begin(), olds.end(), at, [](const Paragraph& o, LONG cp) { return o.start < cp; });
    const size_t i = size_t(it - olds.begin());
    if (it == olds.end() || it->start != at || it->length != p.length || it->look != p.look ||
        was.taken[i] != kFree || i == was.unfinished)
      return nullptr;
    was.taken[i] = kWhole;
    return &*it;
  }
  auto alike = was.middle.find(p.length);
  if (alike == was.middle.end()) return nullptr;
  p.key = KeyOf(p.start, end, p.look);
  for (auto i = alike->second.rbegin(); i != alike->second.rend(); ++i) {
    Paragraph& o = olds[*i];
    if (was.taken[*i] != kFree) continue;
    if (o.key.empty()) o.key = was.layout->KeyOf(o.start, o.start + o.length, o.look);
    if (o.key != p.key) continue;
    was.taken[*i] = kWhole;
    return &o;
  }
  return nullptr;
}

// A changed paragraph takes over the pieces of the one that started where it starts and of
// the one that ended where it ends, as far as the text there is the same (and its tab stops,
// which pango measures in the font of a paragraph's first letter).
RichTextLayout::Reuse RichTextLayout::Parts(Previous& was, const Paragraph& p) const {
  Reuse reuse;
  auto& olds = was.layout->paragraphs_;
  const LONG start = p.start, end = p.start + p.length;
  auto usable = [&](size_t i) { return was.taken[i] != kWhole && olds[i].look == p.look && !olds[i].pieces.empty(); };
  auto at = std::lower_bound(olds.begin(), olds.end(), start, [](const Paragraph& o, LONG cp) { return o.start < cp; });
  if (start <= was.same && at != olds.end() && at->start == start && usable(size_t(at - olds.begin()))) {
    reuse.before = &*at;
    reuse.same = std::min({was.same - start, at->length, p.length});
  }
  const LONG oldEnd = end - was.shift;
  auto ends = std::lower_bound(olds.begin(), olds.end(), oldEnd,
                               [](const Paragraph& o, LONG cp) { return o.start + o.length < cp; });
  if (oldEnd >= was.size - was.sameEnd && ends != olds.end() && ends->start + ends->length == oldEnd &&
      usable(size_t(ends - olds.begin())) && size_t(ends - olds.begin()) != was.unfinished &&
      (SameLook(formats_.CharAt(start), OldCharAt(was, ends->start)) ||
       std::find(text_.begin() + start, text_.begin() + end, L'\t') == text_.begin() + end)) {
    reuse.after = &*ends;
    reuse.unchanged = std::max<LONG>(0, was.size - was.sameEnd - ends->start);
    reuse.shift = ends->start + was.shift - start;
  }
  for (Paragraph* o : {reuse.before, reuse.after})
    if (o) was.taken[size_t(o - olds.data())] = kPart;
  TakeBidi(was, p, &reuse);
  return reuse;
}

// The bidi state of the old paragraph that started where this one starts and ended where it
// ends, and the edit that made this one of it.
void RichTextLayout::TakeBidi(Previous& was, const Paragraph& p, Reuse* reuse) const {
  std::vector<Paragraph>& olds = was.layout->paragraphs_;
  const LONG m = was.size;
  auto o = std::lower_bound(olds.begin(), olds.end(), p.start, [](const Paragraph& o, LONG cp) { return o.start < cp; });
  if (p.start > was.same || o == olds.end() || o->start != p.start || !o->bidi) return;
  const LONG end = o->start + o->length;
  if (end != p.start + p.length - was.shift || end < m - was.sameEnd) return;
  const LONG at = std::min({was.same - p.start, o->length, p.length});
  const LONG tail = std::min({end - (m - was.sameEnd), o->length - at, p.length - at});
  reuse->across = o->across;
  reuse->blocked = o->blocked;
  reuse->rtl = o->bidi->Rtl();
  reuse->bidi = std::move(o->bidi);
  reuse->at = at;
  const LONG from = o->start + at, to = o->start + o->length - tail;
  // (told the edit, the previous layout gave its text up: what the edit took out was kept)
  reuse->removed = was.told ? was.cut.substr(size_t(from - was.edit.from), size_t(to - from))
                            : was.layout->text_.substr(size_t(from), size_t(to - from));
  reuse->inserted = p.length - at - tail;
}

// The paragraphs stacked from the top, and their lines.
void RichTextLayout::Stack() const {
  lines_.clear();
  size_t lines = 0;
  for (const Paragraph& p : paragraphs_) lines += size_t(p.lines);
  lines_.reserve(lines);
  width_ = 0;
  int y = 0;
  for (size_t i = 0; i < paragraphs_.size(); ++i) {
    Paragraph& p = paragraphs_[i];
    y += Pixels(formats_.ParaAt(p.start + p.length).dySpaceBefore);
    p.y = y;
    y += p.total;
    p.firstLine = int(lines_.size());
    LinesOf(i, &lines_);
    width_ = std::max(width_, p.right);
  }
  height_ = y;
}

void RichTextLayout::LinesOf(size_t paragraph, std::vector<Line>* lines) const {
  const Paragraph& p = paragraphs_[paragraph];
  for (size_t k = 0; k < p.pieces.size(); ++k) {
    if (p.across && k > 0 && p.pieces[k].lineBase == p.pieces[k - 1].lineBase) continue;  // one line across
    for (int l = p.pieces[k].firstLine; l < p.pieces[k].endLine; ++l) lines->push_back(Line{paragraph, k, l});
  }
}

std::string RichTextLayout::LookOf(const PARAFORMAT2& pf) {
  std::string look;
  for (LONG v : {pf.dxStartIndent, pf.dxRightIndent, pf.dxOffset, pf.dySpaceBefore, pf.dySpaceAfter, pf.dyLineSpacing})
    Append(look, v);
  Append(look, pf.wAlignment);
  Append(look, pf.bLineSpacingRule);
  return look;
}

// How many characters, with their formats and links, the texts share at their start and at their end.
void RichTextLayout::Compare(const RichTextLayout& previous, LONG* same, LONG* sameEnd) const {
  const std::wstring& old = previous.text_;
  const LONG n = LONG(text_.size()), m = LONG(old.size()), most = std::min(n, m);
  // Formats by their entries: those of one place in both tables look alike or not once.
  const TextFormats &fa = formats_, &fb = previous.formats_;
  std::vector<char> alike(std::min(fa.Entries(), fb.Entries()));
  for (size_t i = 0; i < alike.size(); ++i) alike[i] = SameLook(fa.Entry(uint32_t(i)), fb.Entry(uint32_t(i)));
  auto looks = [&](uint32_t x, uint32_t y) {
    return x == y && x < alike.size() ? alike[x] != 0 : SameLook(fa.Entry(x), fb.Entry(y));
  };
  // Where the entries are the same and every entry of both tables looks alike, so do the formats.
  const bool fast = fa.Size() >= n && fb.Size() >= m && alike.size() == fa.Entries() &&
                    alike.size() == fb.Entries() && std::find(alike.begin(), alike.end(), 0) == alike.end();
  // (run by run)
  LONG s = SharedStart(text_.data(), old.data(), most);
  for (LONG i = fast ? fa.SameEntries(fb, s) : 0; i < s;) {
    const TextFormats::Span x = fa.SpanAt(i), y = fb.SpanAt(i);
    if (!looks(x.entry, y.entry)) s = i;
    i = std::max(i + 1, std::min(x.to, y.to));
  }
  LONG e = SharedEnd(text_.data() + n, old.data() + m, most - s);
  for (LONG i = fast ? fa.SameEntriesBack(n, fb, m, e) : 0; i < e;) {
    const TextFormats::Span x = fa.SpanAt(n - 1 - i), y = fb.SpanAt(m - 1 - i);
    if (!looks(x.entry, y.entry)) e = i;
    i = std::min(n - x.from, m - y.from);
  }
  const auto& a = options_.links;
  const auto& b = previous.options_.links;
  for (size_t i = 0; i < a.size() || i < b.size(); ++i) {
    const bool both = i < a.size() && i < b.size();
    if (both && a[i].cpMin == b[i].cpMin && a[i].cpMax == b[i].cpMax && a[i].cpMax <= s) continue;
    if (i < a.size()) s = std::min(s, a[i].cpMin);
    if (i < b.size()) s = std::min(s, b[i].cpMin);
    break;
  }
  for (size_t i = 0; i < a.size() || i < b.size(); ++i) {
    const bool both = i < a.size() && i < b.size();
    const CHARRANGE* x = i < a.size() ? &a[a.size() - 1 - i] : nullptr;
    const CHARRANGE* y = i < b.size() ? &b[b.size() - 1 - i] : nullptr;
    if (both && x->cpMin - n == y->cpMin - m && x->cpMax - n == y->cpMax - m && y->cpMin >= m - e) continue;
    if (x) e = std::min(e, std::max<LONG>(0, n - x->cpMax));
    if (y) e = std::min(e, std::max<LONG>(0, m - y->cpMax));
    break;
  }
  *same = std::max<LONG>(0, s);
  *sameEnd = std::max<LONG>(0, e);
}

std::string RichTextLayout::KeyOf(LONG start, LONG end, const std::string& look) const {
  Touched(size_t(end - start));
  std::string key;
  key.reserve(size_t(end - start) * sizeof(wchar_t) + 64);
  Append(key, end - start);
  key.append(reinterpret_cast<const char*>(text_.data() + start), size_t(end - start) * sizeof(wchar_t));
  key += look;
  formats_.EachRun(start, end, [&](uint32_t entry, LONG cp, LONG next) {
    const CHARFORMAT2W& cf = formats_.Entry(entry);
    for (LONG v : {LONG(next - cp), LONG(cf.dwEffects), cf.yHeight, cf.yOffset, LONG(cf.wWeight), LONG(cf.crTextColor),
                   LONG(cf.crBackColor)})
      Append(key, v);
    key.append(reinterpret_cast<const char*>(cf.szFaceName), wcsnlen(cf.szFaceName, LF_FACESIZE) * sizeof(wchar_t));
    key.push_back('\0');
    return true;
  });
  for (auto link = FirstLink(options_.links, start); link != options_.links.end() && link->cpMin < end; ++link) {
    Append(key, std::max(link->cpMin, start) - start);
    Append(key, std::min(link->cpMax, end) - start);
  }
  return key;
}

// The paragraph's bidi state: the old one's updated for the edit, where it can be, or made afresh.
std::shared_ptr<RichTextLayout::Bidi> RichTextLayout::BidiOf(const Paragraph& p, Reuse* reuse) const {
  std::shared_ptr<Bidi> bidi = std::move(reuse->bidi);
  if (bidi && bidi.use_count() > 1) {  // the old layout's open paragraph reads it
    Touched(size_t(p.length));
    bidi = std::make_shared<Bidi>(*bidi);
  }
  const Bidi::Edit edit{reuse->at, reuse->removed, reuse->inserted};
  if (bidi && bidi->Update(text_, p.start, p.length, edit)) return bidi;
  auto fresh = std::make_shared<Bidi>(text_, p.start, p.length);
  if (bidi && reuse->across) fresh->RecutAgainst(*bidi, edit);  // (only lines across read it)
  return fresh;
}

void RichTextLayout::LayOut(Paragraph& p, const PARAFORMAT2& pf, Reuse* reuse) const {
  const bool told = reuse->bidi != nullptr;  // (an old state's edit, read by Across)
  p.blocked = -1;  // (until Across finds the character)
  p.bidi = BidiOf(p, reuse);
  const Bidi& bidi = *p.bidi;
  p.paired = bidi.Paired();
  const bool split = p.length > LongestPiece() && !bidi.Whole();
  // Unwrapped lines stand by the direction of their own bidi paragraph: pieces across, one line
  // each, follow it.
  const bool pieces = split && !(bidi.Separated() && options_.wrapWidth <= 0);
  if (split && Across(p, bidi, told ? reuse : nullptr)) {
    // (lines spaced apart, one reaching below the next, are hit as one layout hits them only whole)
    if (!LayOutAcross(p, pf, bidi, reuse)) p.across = false, LayOutWhole(p, pf);
  } else if (pieces && LayOutPieces(p, pf, bidi, reuse)) {
    // Unwrapped lines of a right-to-left paragraph stand at the right of its widest line, as
    // pango puts them at the right of the widest line of their layout: each piece is shifted
    // by what its layout's width falls short of the paragraph's.
    int widest = 0;
    for (const Piece& piece : p.pieces) widest = std::max(widest, piece.widest);
    const bool shifted = bidi.RightToLeftFirst() && options_.wrapWidth <= 0;
    for (Piece& piece : p.pieces) piece.dx = shifted ? widest - piece.width : 0;
  } else {
    LayOutWhole(p, pf);
  }
  if (p.across && p.pieces.size() > 1 && bidi.Rtl() && !PathsAgree(p, bidi)) p.across = false, LayOutWhole(p, pf);
  Measure(p, pf);
  if (!split) p.bidi.reset();  // a short paragraph's is made afresh at once
}

// The paragraph in one pango layout.
void RichTextLayout::LayOutWhole(Paragraph& p, const PARAFORMAT2& pf) const {
  p.pieces.clear();
  Piece whole = MakePiece(p, pf, 0, p.length, false, Bidi(text_, p.start, 0), ScriptContext());
  whole.endLine = pango_layout_get_line_count(whole.layout->Get());
  Seal(whole);
  p.pieces.push_back(std::move(whole));
}

// Whether pango resolves the levels of each piece that holds an embedding or override as it
// resolves the paragraph's. Its shortcut for text of one direction gives every character the
// base level, dropping theirs: a piece that takes it where the paragraph does not (which holds
// a right-to-left letter far off, say), or the other way, ends its runs elsewhere, where pango
// gives blanks and marks other fonts.
bool RichTextLayout::PathsAgree(const Paragraph& p, const Bidi& bidi) const {
  // (one whose own text makes pango resolve the paragraph agrees where pango resolves it)
  if (std::all_of(p.pieces.begin(), p.pieces.end(),
                  [](const Piece& piece) { return piece.oneDirection < 0 || (!piece.oneDirection && piece.resolves); }))
    return true;
  if (bidi.Separated()) return false;  // (pango takes it or not for each of its paragraphs)
  const bool whole = bidi.Shortcut();
  return std::all_of(p.pieces.begin(), p.pieces.end(),
                     [&](const Piece& piece) { return piece.oneDirection < 0 || bool(piece.oneDirection) == whole; });
}

// Whether a paragraph goes to pango in pieces across: unwrapped lines (tabs too: a piece
// holding one starts with the width of the line before it, from which pango measures the
// stop), spaced or not (pango spaces the lines of a layout: a line of one line stands as
// unspaced, each piece too). Each paragraph separator starts a line, as a paragraph of pango's
// own. Faces, sizes and rises may mix: pango's line reaches as high and as low as the highest
// and lowest of its runs, each raised by its rise, and stands them all on its one baseline, as
// the pieces are. Right-to-left text is cut where pango's order of the whole line
// keeps all before the cut on one side of all after it (see Apart); between isolates that steer
// each other, a piece is kept only where pango gives its letters the paragraph's levels. The
// pieces of a right-to-left line stand from its right.
bool RichTextLayout::Across(Paragraph& p, const Bidi& bidi, const Reuse* reuse) const {
  if (options_.wrapWidth > 0) return false;
  if (bidi.Inherits(0)) return false;
  // An edit that leaves the character that kept the old paragraph from going across (moved by
  // it) keeping this one from it too looks through nothing more: a paragraph that ends with a
  // line break, say, stays as it is laid out in one look at the character.
  if (reuse && !reuse->across && reuse->blocked >= 0) {
    const LONG b = reuse->blocked, removed = LONG(reuse->removed.size());
    const LONG moved = b < reuse->at ? b : b >= reuse->at + removed ? b + reuse->inserted - removed : -1;
    if (moved >= 0 && moved < p.length && Breaks(p, bidi, moved)) {
      p.blocked = moved;
      return false;
    }
  }
  // An edit after the first character of a paragraph that went across (holding right-to-left
  // text, or not holding it still) changes what follows only around it: the characters it put
  // in, and the ones beside it, which a paragraph separator reads; and, after a line break far
  // from it, whether a piece may start there, where it changed the bidi state (an embedding or
  // bracket typed, say: see Bidi::Recut).
  LONG from = p.start, to = p.start + p.length;
  if (reuse && reuse->across && reuse->at > 0 && (!bidi.Rtl() || (reuse->rtl && bidi.RecutKnown()))) {
    from = p.start + reuse->at - 1;
    to = std::min(to, p.start + reuse->at + reuse->inserted + 1);
    for (const LONG i : bidi.Recut())
      if (i > 0 && i < p.length && text_[size_t(p.start + i - 1)] == kLineSeparator && Breaks(p, bidi, i - 1)) {
        p.blocked = i - 1;
        return false;
      }
  }
  Touched(size_t(to - from));
  for (LONG i = from; i < to; ++i) {
    const wchar_t c = text_[size_t(i)];
    if (c >= 0x20 && c < 0x85) continue;  // most text, fast
    if (Breaks(p, bidi, i - p.start)) {
      p.blocked = i - p.start;
      return false;
    }
  }
  // A break whose blanks take the font of the letter before them, or after them (see
  // FontCarried), reads as far as that letter, over blanks, tabs and breaks only.
  auto breaks = [&](LONG i) {
    if (text_[size_t(i)] != kLineSeparator || !Breaks(p, bidi, i - p.start)) return false;
    p.blocked = i - p.start;
    return true;
  };
  for (LONG i = to; i < p.start + p.length && i - to <= 66 && !OwnFont(text_[size_t(i)]); ++i)
    if (breaks(i)) return false;
  for (LONG i = from - 1; i >= p.start && from - i <= 66 && !OwnFont(text_[size_t(i)]); --i)
    if (breaks(i)) return false;
  return true;
}

// Whether the character at `cp` is a break that pieces across cannot hold.
bool RichTextLayout::Breaks(const Paragraph& p, const Bidi& bidi, LONG cp) const {
  const LONG i = p.start + cp;
  const wchar_t c = text_[size_t(i)];
  if (c == L'\n' || c == 0x000C || c == 0x0085) return true;
  // A line break starts a line of the same paragraph of pango's: a piece that starts there
  // continues the text before it, on a line after its own break (the marks carrying the bidi
  // state to it).
  // (one at the paragraph's end, in left-to-right text, stands the empty line after it as a
  // piece of its own)
  if (c == kLineSeparator && i + 1 == p.start + p.length) return false;
  if (c == kLineSeparator &&
      (text_[size_t(i) + 1] == kParagraphSeparator ||
       !bidi.Cut(cp + 1) || !bidi.End(cp + 1) ||
       (!OwnFont(text_[size_t(i) + 1]) &&
        !((text_[size_t(i) + 1] == kLineSeparator || !bidi.Rtl()) && FontCarried(p, cp)))))
    // (a blank or tab after a break takes the font of the text before it, which a piece starting
    // there shows only where they are one font; so does a break after a break, standing an empty
    // line of it)
    return true;
  // A paragraph separator starts a line (no empty one: pango measures it in a font of its own),
  // of the direction of its first letter, or of the line before's (given by a mark).
  return c == kParagraphSeparator && (StartsLine(text_, p.start, cp) || i + 1 == p.start + p.length ||
                                      (i + 1 < p.start + p.length && text_[size_t(i) + 1] == kParagraphSeparator));
}

// A piece across ends where the font changes (pango shapes no glyphs over such a change), or
// after a blank that no kerning crosses, half a piece's characters or more on, or after a
// paragraph separator or line break; after an edit, where an old piece after the change
// starts, so the rest is taken over. A piece that must grow holds `least` characters or more.
LONG RichTextLayout::AcrossEnd(const Paragraph& p, LONG from, const Bidi& bidi, const AcrossLine& line,
                               const Reuse* reuse, LONG least) const {
  LONG to = std::min(p.length, from + std::max<LONG>({1, LongestPiece() / 2, least}));
  // (the first paragraph separator or line break from `from` on, ending the piece after it)
  auto breakIn = [&](LONG end) {
    const auto at = std::find_if(text_.begin() + p.start + from, text_.begin() + p.start + end,
                                 [](wchar_t c) { return c == kParagraphSeparator || c == kLineSeparator; });
    return at == text_.begin() + p.start + end ? -1 : LONG(at - text_.begin()) - p.start;
  };
  if (const LONG separator = breakIn(to); separator >= 0) return separator + 1;
  auto ends = [&](LONG at) { return at >= p.length || NewLine(text_, p.start, at); };
  // The first piece of a line holds the first letter of a script (one after its text would stand on its line).
  while (StartsLine(text_, p.start, from) && !ends(to) && NextLetter(p, from, to, false, ScriptContext())) ++to;
  if (reuse && reuse->after && reuse->after->across && to < p.length && least == 0) {
    const BoxedVector<Piece>& old = reuse->after->pieces;
    const LONG was = std::max(reuse->unchanged, to - reuse->shift);
    // (those handed over already stand before it)
    auto it = std::lower_bound(old.begin() + long(std::max<size_t>(1, old.Floor())), old.end(), was,
                               [](const Piece& piece, LONG cp) { return piece.textFrom < cp; });
    // (not past a break before it: the old piece may start a line after this piece's)
    const LONG target = it != old.end() ? it->textFrom + reuse->shift : 0;
    if (it != old.end() && target - from <= 2 * LongestPiece() && breakIn(target - 1) < 0 && AcrossCut(p, target) &&
        Apart(p, bidi, line, target))
      return target;
  }
  while (!ends(to) && !(AcrossCut(p, to) && Apart(p, bidi, line, to))) ++to;
  return to;
}

// Whether a piece starting at `cp` stands on its line as in one layout. Pango stands every run
// of a line on the baseline its first run's script names, as that run's font places it (the
// roman one at 0 in any font): the piece's first run must name the same one and, but for the
// roman one, be in the first run's script and font. And, in a line holding right-to-left text,
// all before `cp` must stand on one side of all after it, the marks carrying the levels into
// both pieces: pango reverses the line run by run from its highest level down, and no run
// above the paragraph's level reaches over a letter of the paragraph's direction outside any
// embedding, override or isolate (which stays at that level).
bool RichTextLayout::Apart(const Paragraph& p, const Bidi& bidi, const AcrossLine& line, LONG cp) const {
  if (NewLine(text_, p.start, cp)) return true;
  const wchar_t c = text_[size_t(p.start + cp)];
  if (c >= 0x2066 && c <= 0x2068) return IsolateApart(p, bidi, line, cp);
  const int script = int(g_unichar_get_script(gunichar(c)));
  if (script <= G_UNICODE_SCRIPT_INHERITED) return false;
  // (on a roman line of left-to-right text a piece of another baseline is named: see Named)
  if (BaselineOf(line.script) != 0 || bidi.Rtl()) {
    if (BaselineOf(script) != BaselineOf(line.script) ||
        (BaselineOf(script) != 0 &&
         (script != line.script || !OneFont(formats_.CharAt(p.start + line.from), formats_.CharAt(p.start + cp)))))
      return false;
  }
  const FriBidiCharType type = fribidi_get_bidi_type(FriBidiChar(c));
  return !bidi.Rtl() || (bidi.Cut(cp) && bidi.End(cp) && bidi.Upright(cp, line.rtl) &&
                         (line.rtl ? IsRightToLeft(c) : type == FRIBIDI_TYPE_LTR));
}

// At an isolate's start after a blank (a line of isolated words holds no other place): its mark
// ends pango's run there, the isolate's text standing at another level, and takes the script of
// the letters before it, which must name the line's roman baseline. Where the line holds
// right-to-left text, the levels of the whole paragraph (checked against each piece) put the
// blank and the mark at the line's own: no reversed run reaches over them.
bool RichTextLayout::IsolateApart(const Paragraph& p, const Bidi& bidi, const AcrossLine& line, LONG cp) const {
  if (cp == 0 || text_[size_t(p.start + cp - 1)] != L' ' || BaselineOf(line.script) != 0) return false;
  for (LONG i = cp - 1;; --i) {
    if (i < line.from || cp - i > 64) return false;  // (a long run of neutrals: no cut)
    const int script = int(g_unichar_get_script(gunichar(text_[size_t(p.start + i)])));
    if (script > G_UNICODE_SCRIPT_INHERITED) {
      if (BaselineOf(script) != 0) return false;
      break;
    }
  }
  if (!bidi.Rtl()) return true;
  const int level = line.rtl ? 1 : 0;
  return bidi.Checked() && bidi.Cut(cp) && bidi.End(cp) && bidi.LevelAt(cp - 1) == level && bidi.LevelAt(cp) == level;
}

// Whether a piece across from `from` is named (see Piece::named): pango stands every run of a
// line on the baseline its first run's script names, the piece's own text not first on its line.
bool RichTextLayout::Named(const Paragraph& p, const Bidi& bidi, const AcrossLine& line, LONG from) const {
  if (NewLine(text_, p.start, from) || bidi.Rtl() || BaselineOf(line.script) != 0) return false;
  const int script = int(g_unichar_get_script(gunichar(text_[size_t(p.start + from)])));
  return script > G_UNICODE_SCRIPT_INHERITED && BaselineOf(script) != 0;
}

// The line of pieces across that starts at `from`, the `index`th of its paragraph, after text
// that leaves pango's script state at `scripts`: after a line break, pango gives the neutrals
// that start a line the script of the text before it.
RichTextLayout::AcrossLine RichTextLayout::LineFrom(const Paragraph& p, LONG from, int index, ScriptContext scripts) const {
  AcrossLine line{from, int(G_UNICODE_SCRIPT_COMMON), index, p.bidi && p.bidi->RightToLeftAt(from)};
  for (LONG i = from; i < p.length && !NewLine(text_, p.start, i + 1); ++i) {
    const int script = scripts.Step(text_[size_t(p.start + i)]);
    if (script > G_UNICODE_SCRIPT_INHERITED) {
      line.script = script;
      break;
    }
  }
  return line;
}

// Whether the blanks, tabs and breaks after the line break at `cp` have the font pango gives
// them in one layout, where they go on in the font of the text before the break (in a piece
// starting there, that of the letter after them in their font): all from the last character
// before the break with a font of its own to them are in one font, and it and a letter after
// them in that font are Latin letters, signs or digits, which every text font holds (one it
// lacks is drawn in another font, which they take).
bool RichTextLayout::FontCarried(const Paragraph& p, LONG cp) const {
  auto latin = [](wchar_t c) { return c > 0x20 && c < 0x0250; };
  LONG i = cp + 1;
  for (; i < p.length && !OwnFont(text_[size_t(p.start + i)]); ++i)
    if (i - cp > 64 || !SameFont(p, i)) return false;
  // (a letter in another font starts a run of its own: pango gives them the font of theirs)
  if (i < p.length && SameFont(p, i) && !latin(text_[size_t(p.start + i)])) return false;
  for (i = cp; i > 0 && cp - i <= 64; --i) {
    if (!SameFont(p, i)) return false;
    if (OwnFont(text_[size_t(p.start + i - 1)])) return latin(text_[size_t(p.start + i - 1)]);
  }
  return false;
}

// Whether the characters at `cp` - 1 and `cp` are in one font.
bool RichTextLayout::SameFont(const Paragraph& p, LONG cp) const {
  return OneFont(formats_.CharAt(p.start + cp - 1), formats_.CharAt(p.start + cp));
}

// Whether a piece across may start at `cp`: where the font changes, or at a letter after a
// blank in one font, or between two ideographs or kana (text with no blanks), whose glyphs
// stand alone as they stand together (no kerning or ligature joins the blank or the ideograph
// before to the letter: pango shapes one font's text as one run).
bool RichTextLayout::AcrossCut(const Paragraph& p, LONG cp) const {
  // A tab's font is that of the text before it; a paragraph separator ends its line's text.
  if (text_[size_t(p.start + cp)] == L'\t' || text_[size_t(p.start + cp)] == kParagraphSeparator) return false;
  if (!SameFont(p, cp)) return true;
  // (an isolate's mark after a blank ends pango's run: see IsolateApart)
  if (text_[size_t(p.start + cp)] >= 0x2066 && text_[size_t(p.start + cp)] <= 0x2068 && text_[size_t(p.start + cp - 1)] == L' ')
    return true;
  wchar_t blank = text_[size_t(p.start + cp - 1)];
  const wchar_t letter = text_[size_t(p.start + cp)];
  // (text without blanks, Chinese or Japanese, is cut between two ideographs or kana instead)
  auto ideograph = [](wchar_t c) {
    const GUnicodeScript script = g_unichar_get_script(gunichar(c));
    return script == G_UNICODE_SCRIPT_HAN || script == G_UNICODE_SCRIPT_HIRAGANA || script == G_UNICODE_SCRIPT_KATAKANA;
  };
  wchar_t before = 0;
  if (ideograph(blank) && ideograph(letter)) {
    before = blank, blank = 0;
  } else {
    if (blank != L' ' || letter == L' ' || !OwnFont(letter)) return false;
    before = cp >= 2 && SameFont(p, cp - 1) ? text_[size_t(p.start + cp - 2)] : 0;
    if (before && !OwnFont(before)) return false;
  }
  const CHARFORMAT2W& cf = formats_.CharAt(p.start + cp);
  std::string key(reinterpret_cast<const char*>(cf.szFaceName), wcsnlen(cf.szFaceName, LF_FACESIZE) * sizeof(wchar_t));
  for (LONG v : {cf.yHeight, LONG(cf.wWeight), LONG(cf.dwEffects & CFE_ITALIC), LONG(before), LONG(blank), LONG(letter)})
    Append(key, v);
  auto known = apart_.find(key);
  if (known != apart_.end()) return known->second;
  // The letter's place after the blank, and its width, in one layout and in two. In
  // right-to-left text (all of it: the letter and one before of that direction), the letter
  // stands at the left end, as wide as alone, and the blank and letter before fill the rest.
  const bool rtl = IsRightToLeft(letter);
  if (rtl && before && !IsRightToLeft(before)) {
    apart_.emplace(std::move(key), false);
    return false;
  }
  std::wstring lead = before ? std::wstring(1, before) : std::wstring();
  if (blank) lead += blank;
  struct Places {
    int split, end, width;
  };
  auto measure = [&](const std::wstring& text, int split) {
    FontLayout layout(font_, text);
    PangoAttrList* list = pango_attr_list_new();
    AddFont(list, cf, 0, G_MAXINT);
    pango_layout_set_attributes(layout.Get(), list);
    pango_attr_list_unref(list);
    Places places{};
    PangoRectangle pos;
    pango_layout_index_to_pos(layout.Get(), split, &pos);
    places.split = pos.x;
    pango_layout_index_to_pos(layout.Get(), int(std::strlen(pango_layout_get_text(layout.Get()))), &pos);
    places.end = pos.x;
    pango_layout_get_size(layout.Get(), &places.width, nullptr);
    return places;
  };
  const int leadBytes = (before ? Utf8Length(before) : 0) + (blank ? 1 : 0);
  const Places joined = measure(lead + letter, leadBytes), first = measure(lead, leadBytes),
               alone = measure(std::wstring(1, letter), 0);
  const bool apart = rtl ? joined.split == alone.width && joined.width == first.width + alone.width
                         : joined.split == first.end && joined.end - joined.split == alone.end - alone.split;
  apart_.emplace(std::move(key), apart);
  return apart;
}

bool RichTextLayout::LayOutAcross(Paragraph& p, const PARAFORMAT2& pf, const Bidi& bidi, Reuse* reuse) const {
  p.across = true;
  ScriptContext scripts;
  LONG from = 0, scriptsAt = 0;
  int64_t x = 0;  // where the line has come to, pango units
  AcrossLine line = LineFrom(p, 0, 0, ScriptContext());
  int tab = 0;  // the interval of the tab stops (shaped once a piece holds a tab)
  // The pieces before the change, and the line of the last piece made (after it, every piece is
  // taken over where it stood).
  size_t kept = 0;
  int madeLine = -1;
  // The line the last of `p.pieces` is on.
  auto lineOfLast = [&] {
    const Piece& first = *std::lower_bound(p.pieces.begin(), p.pieces.end(), p.pieces.back().lineBase,
                                           [](const Piece& piece, int line) { return piece.lineBase < line; });
    return LineFrom(p, first.textFrom, first.lineBase, first.scripts);
  };
  // The pieces laid out from text before the change hold.
  if (reuse->before && reuse->before->across) {
    BoxedVector<Piece>& old = reuse->before->pieces;
    const size_t held = HeldAcross(p, bidi, *reuse);
    if (held > 0) {
      from = scriptsAt = old[held].textFrom;
      scripts = old[held].scripts;  // of the same text before it
      x = old[held - 1].right + old[held - 1].along;
    }
    p.pieces.reserve(old.size() + 8);  // (each moves once, those taken over after the change too)
    for (size_t k = 0; k < held; ++k) p.pieces.Take(old, k);
    // (placed by the rules of left-to-right lines, the held stand where they stood)
    kept = reuse->before->placedRtl ? 0 : held;
    p.ascent = reuse->before->ascent, p.descent = reuse->before->descent;  // (the first line's, if held)
    if (held > 0) line = lineOfLast();
  }
  while (from < p.length) {
    // Pango follows the scripts of each of its paragraphs afresh.
    for (; scriptsAt < from; ++scriptsAt)
      if (scripts.Step(text_[size_t(p.start + scriptsAt)]), text_[size_t(p.start + scriptsAt)] == kParagraphSeparator)
        scripts = ScriptContext();
    const bool continued = !StartsLine(text_, p.start, from), broken = continued && NewLine(text_, p.start, from);
    if (NewLine(text_, p.start, from) && from > 0) x = 0, line = LineFrom(p, from, line.index + 1, scripts);
    if (TakeOverAcross(p, bidi, reuse, from, scripts, x, line, &tab, &scripts, &scriptsAt)) {
      const Piece& back = p.pieces.back();
      if (back.textTo >= p.length) break;
      from = back.textTo;
      x = back.right + back.along;
      if (back.lineBase != line.index) line = lineOfLast();
      continue;
    }
    // Between isolates that steer each other, and past 63 brackets open, a piece is kept only
    // where pango gives its letters the levels of the whole paragraph: one that differs grows,
    // and one that reaches its line's end so lays the paragraph out whole.
    Piece piece;
    LONG to = from;
    for (LONG least = 0;; least = 2 * (to - from)) {
      to = AcrossEnd(p, from, bidi, line, reuse, least);
      const bool tabbed = continued && !broken && std::find(text_.begin() + p.start + from, text_.begin() + p.start + to, L'\t') !=
                                                      text_.begin() + p.start + to;
      // (pango measures tab stops from a line's start less the indent it stands at, in either
      // direction: a right-to-left line's first piece stands that far left of its start, not right)
      const int64_t along = x + (line.rtl ? 2 * LineIndent(p, pf, line.from) : 0);
      // (the stops stand whole intervals apart: a spacer less whole ones puts the tab's stop as far
      // from the text before it, and pango finds it in as many steps however long the line)
      if (tabbed && tab == 0) tab = std::max(1, TabWidth(p.pieces.front().layout->Get()));
      const int64_t spacer = tabbed ? std::max<int64_t>(1, along - std::max<int64_t>(0, along / tab - 1) * tab) : 0;
      piece = MakePiece(p, pf, from, to, continued, bidi, scripts, int(spacer), Named(p, bidi, line, from));
      if (!bidi.Checked() || LevelsAlike(piece, bidi, 0)) break;
      if (to == p.length || NewLine(text_, p.start, to)) return false;
    }
    PangoLayout* pl = piece.layout->Get();
    if (continued && !broken) pango_layout_set_indent(pl, 0);  // only a line's start is indented
    // The line kept is its text's (a paragraph separator at its end starts an empty one, a line
    // break one of a mark).
    piece.endLine = pango_layout_get_line_count(pl) - (to < p.length && NewLine(text_, p.start, to));
    piece.firstLine = piece.endLine - 1;
    piece.lineBase = line.index;
    SealAcross(piece, bidi.Rtl(), line.rtl);
    piece.along = continued && !broken ? x - piece.left : 0;
    x = piece.right + piece.along;
    madeLine = piece.lineBase;
    p.pieces.push_back(std::move(piece));
    from = to;
  }
  return PlaceAcross(p, pf, bidi, kept < p.pieces.size() ? kept : 0,
                     std::max(madeLine, kept < p.pieces.size() ? p.pieces[kept].lineBase : 0));
}

// How many of the old pieces across before the change hold as they stand: those that start
// and end where pieces made now would, carrying the same marks and letters.
size_t RichTextLayout::HeldAcross(const Paragraph& p, const Bidi& bidi, const Reuse& reuse) const {
  const BoxedVector<Piece>& old = reuse.before->pieces;
  AcrossLine line = LineFrom(p, 0, 0, ScriptContext());
  size_t held = Unread(p, bidi, reuse);
  if (held > 0) {
    const Piece& first = *std::lower_bound(old.begin(), old.begin() + long(held), old[held].lineBase,
                                           [](const Piece& piece, int l) { return piece.lineBase < l; });
    if (first.lineBase > 0) line = LineFrom(p, first.textFrom, first.lineBase, first.scripts);
  }
  for (; held + 1 < old.size() && !old.Taken(held) && !old.Taken(held + 1) && old[held].textTo <= reuse.same; ++held) {
    const Piece& piece = old[held];
    const bool continued = !StartsLine(text_, p.start, piece.textFrom);
    if (NewLine(text_, p.start, piece.textFrom) && held > 0) line = LineFrom(p, piece.textFrom, piece.lineBase, piece.scripts);
    if (!Apart(p, bidi, line, piece.textTo) || !PathHeld(piece, *reuse.before, p) ||
        piece.context != bidi.Context(piece.textFrom, piece.textTo, continued, false) ||
        (!bidi.LevelsKept(piece.textFrom, piece.textTo) && !LevelsAlike(piece, bidi, 0)) ||
        piece.named != Named(p, bidi, line, piece.textFrom) ||
        g_unichar_get_script(gunichar(piece.next)) !=
            g_unichar_get_script(gunichar(NextLetter(p, piece.textFrom, piece.textTo, continued, piece.scripts))))
      break;
  }
  return held;
}

// The old pieces across before the change that are held without being read. In text with
// nothing of right to left before the edit and after it, the checks a held piece passes read
// only the text and formats from its line's start to the first letter or paragraph separator
// after it: every piece that ends before the last such character ahead of the change passes
// them now as it passed them when it was held before.
size_t RichTextLayout::Unread(const Paragraph& p, const Bidi& bidi, const Reuse& reuse) const {
  const BoxedVector<Piece>& old = reuse.before->pieces;
  // (none where another paragraph took some already: those are not there to be searched)
  if (bidi.Rtl() || reuse.before->placedRtl || old.size() < 3 || old.Floor() > 0) return 0;
  LONG q = reuse.same - 1;
  for (; q >= 0 && reuse.same - q <= 2 * LongestPiece(); --q) {
    const wchar_t c = text_[size_t(p.start + q)];
    if (ParagraphBreak(c) || g_unichar_get_script(gunichar(c)) > G_UNICODE_SCRIPT_INHERITED) break;
  }
  if (q < 0 || reuse.same - q > 2 * LongestPiece()) return 0;
  return size_t(std::upper_bound(old.begin(), old.end() - 1, q,
                                 [](LONG cp, const Piece& piece) { return cp < piece.textTo; }) -
                old.begin());
}

// How far pango indents the line of pieces across that starts at `from`, pango units: by a
// positive indent a line that starts one of its paragraphs, by a negative one a later line.
int64_t RichTextLayout::LineIndent(const Paragraph& p, const PARAFORMAT2& pf, LONG from) const {
  const int64_t indent = int64_t(Pixels(pf.dxStartIndent) - Pixels(pf.dxStartIndent + pf.dxOffset)) * PANGO_SCALE;
  return std::max<int64_t>(0, StartsLine(text_, p.start, from) ? indent : -indent);
}

// Where the pieces across stand: along each line in its order, but from the right end of a
// right-to-left line, each reversed whole as pango reverses the line; lowered to their line's
// baseline, each line under the one before. Pango stands right-to-left lines at the right of
// its layout's width, which for unwrapped lines is that of the widest line of either
// direction, indented from the right. False where a line reaches below the next. After an
// edit, left-to-right lines stand from their start: those before the line of the `kept`th
// piece stand where they stood, and so do the lines after `madeLine` from the first that does.
bool RichTextLayout::PlaceAcross(Paragraph& p, const PARAFORMAT2& pf, const Bidi& bidi, size_t kept, int madeLine) const {
  p.placedRtl = bidi.Rtl();
  if (kept > 0 && !bidi.Rtl()) return PlaceAcrossFrom(p, kept, madeLine);
  struct Extent {
    size_t first, end;    // its pieces
    int64_t start, stop;  // along it
    bool rtl;
  };
  std::vector<Extent> lines;
  int64_t width = 0;
  for (size_t a = 0, b = 0; a < p.pieces.size(); a = b) {
    for (b = a; b < p.pieces.size() && p.pieces[b].lineBase == p.pieces[a].lineBase; ++b) {}
    const Piece& last = p.pieces[b - 1];
    const Extent line{a, b, p.pieces[a].left, int64_t(last.right) + last.along, bidi.RightToLeftAt(p.pieces[a].textFrom)};
    width = std::max(width, line.stop - line.start);
    lines.push_back(line);
  }
  for (const Extent& line : lines) {
    const int64_t start = line.rtl ? width - (line.stop - line.start) - LineIndent(p, pf, p.pieces[line.first].textFrom) : 0;
    for (size_t k = line.first; k < line.end; ++k) {
      Piece& piece = p.pieces[k];
      piece.dx = line.rtl ? start + line.stop - (piece.right + piece.along) - piece.left : piece.along;
    }
  }
  // Spaced, a line's baseline stands its height times the spacing under the one before's,
  // summed in float as pango sums it; points between two lines hit them as in one layout.
  const float spacing = pango_layout_get_line_spacing(p.pieces.front().layout->Get());
  int64_t baseline = 0, bottom = 0;
  for (size_t a = 0, b = 0; a < p.pieces.size(); a = b) {
    int ascent = 0, descent = 0, height = 0;
    for (b = a; b < p.pieces.size() && p.pieces[b].lineBase == p.pieces[a].lineBase; ++b) {
      ascent = std::max(ascent, p.pieces[b].ascent);
      descent = std::max(descent, p.pieces[b].descent);
      height = std::max(height, p.pieces[b].height);
    }
    if (a == 0) p.ascent = ascent, p.descent = descent;  // the first line's
    baseline = a == 0 || spacing == 0.0f ? bottom + ascent : int64_t(float(int(baseline)) + spacing * float(height));
    for (size_t k = a; k < b; ++k) {
      Piece& piece = p.pieces[k];
      piece.dy = baseline - piece.baseline;
      piece.above = baseline - ascent;
      piece.top = a == 0 ? piece.above : HitBoundary(bottom, piece.above);
      piece.below = baseline + descent;
    }
    // A point below a line's bottom but above one before hits that one, in one layout.
    if (a > 0 && baseline + descent < bottom) return false;
    bottom = baseline + descent;
  }
  return true;
}

// The pieces of left-to-right lines across from the line of the `kept`th on, each along its
// line where its text comes, lowered to the line's baseline, until a line after `madeLine`
// stands where it stood: those after it do too.
bool RichTextLayout::PlaceAcrossFrom(Paragraph& p, size_t kept, int madeLine) const {
  size_t a = kept;
  while (a > 0 && p.pieces[a - 1].lineBase == p.pieces[kept].lineBase) --a;
  const float spacing = pango_layout_get_line_spacing(p.pieces.front().layout->Get());
  int64_t baseline = a > 0 ? p.pieces[a - 1].dy + p.pieces[a - 1].baseline : 0;
  int64_t bottom = a > 0 ? p.pieces[a - 1].below : 0;
  for (size_t b = a; a < p.pieces.size(); a = b) {
    int ascent = 0, descent = 0, height = 0;
    for (b = a; b < p.pieces.size() && p.pieces[b].lineBase == p.pieces[a].lineBase; ++b) {
      ascent = std::max(ascent, p.pieces[b].ascent);
      descent = std::max(descent, p.pieces[b].descent);
      height = std::max(height, p.pieces[b].height);
    }
    if (a == 0) p.ascent = ascent, p.descent = descent;
    baseline = a == 0 || spacing == 0.0f ? bottom + ascent : int64_t(float(int(baseline)) + spacing * float(height));
    const int64_t above = baseline - ascent, top = a == 0 ? above : HitBoundary(bottom, above);
    if (p.pieces[a].lineBase > madeLine && std::all_of(p.pieces.begin() + long(a), p.pieces.begin() + long(b), [&](const Piece& piece) {
          return piece.dy == baseline - piece.baseline && piece.above == above && piece.top == top &&
                 piece.below == baseline + descent && piece.dx == piece.along;
        }))
      return true;
    for (size_t k = a; k < b; ++k) {
      Piece& piece = p.pieces[k];
      piece.dx = piece.along;
      piece.dy = baseline - piece.baseline;
      piece.above = above;
      piece.top = top;
      piece.below = baseline + descent;
    }
    if (a > 0 && baseline + descent < bottom) return false;
    bottom = baseline + descent;
  }
  return true;
}

// The old pieces across after the change from the one that starts at `at` here, on `line`,
// when it starts there as a piece made now would: moved on to `x`. How many were taken.
size_t RichTextLayout::TakeOverAcross(Paragraph& p, const Bidi& bidi, Reuse* reuse, LONG at,
                                      const ScriptContext& before, int64_t x, const AcrossLine& line, int* tab,
                                      ScriptContext* after, LONG* afterAt) const {
  if (!reuse->after || !reuse->after->across || at == 0) return 0;
  BoxedVector<Piece>& old = reuse->after->pieces;
  const LONG was = at - reuse->shift;
  // (those handed over already stand before it)
  auto it = std::lower_bound(old.begin() + long(old.Floor()), old.end(), was,
                             [](const Piece& piece, LONG cp) { return piece.textFrom < cp; });
  const bool continued = !StartsLine(text_, p.start, at);
  // A bracket opened before and left open (a letter typed, say) changes the script state of all
  // the text after it, but not the scripts of a piece that closes no bracket: that piece is
  // taken over alone, keeping the state it now starts in.
  const bool same = it != old.end() && it->scripts.SameState(before);
  if (it == old.begin() || it == old.end() || it->textFrom != was || was < reuse->unchanged ||
      !(same || (!it->closes && it->scripts.SameRun(before))) ||
      g_unichar_get_script(gunichar(it->next)) !=
          g_unichar_get_script(gunichar(NextLetter(p, at, it->textTo + reuse->shift, continued, before))))
    return 0;
  // Those on its line move along; the lines after it start where they did.
  const int64_t move = !NewLine(text_, p.start, at) ? x - (it->left + it->along) : 0;
  const int first = it->lineBase;
  // A piece holding a tab measures its stop from where the line before it ends: moved along,
  // by other than whole tab intervals (text that pushed a tab to its next stop moves the rest
  // of the line by one), it is laid out again. One whose bidi marks or cut the edit changed too.
  // (The interval is shaped once for the paragraph, here for the first such piece that moves:
  // each measures it in the font the paragraph starts with, which leads it.)
  auto moved = [&](const Piece& piece) {
    if (move == 0 || piece.spacer == 0) return false;
    if (*tab == 0) *tab = std::max(1, TabWidth(piece.layout->Get()));
    return move % *tab != 0;
  };
  // (in text with nothing of right to left, before the edit and after it, only the line it
  // moves along may stop them)
  const auto last = !bidi.Rtl() && !reuse->after->placedRtl
                        ? std::lower_bound(it, old.end(), first + 1, [](const Piece& piece, int l) { return piece.lineBase < l; })
                        : old.end();
  auto stop = std::find_if(it, last, [&](const Piece& piece) {
    const LONG from = piece.textFrom + reuse->shift, to = piece.textTo + reuse->shift;
    return (piece.lineBase == first && (moved(piece) || !Apart(p, bidi, line, from) || piece.named != Named(p, bidi, line, from))) ||
           !PathHeld(piece, *reuse->after, p) ||
           piece.context != bidi.Context(from, to, !StartsLine(text_, p.start, from), to == p.length) ||
           (!bidi.LevelsKept(from, to) && !LevelsAlike(piece, bidi, reuse->shift));
  });
  if (stop == last) stop = old.end();
  if (!same && stop != it) stop = it + 1;
  const size_t taken = size_t(stop - it);
  // (the state after those taken alike is the next one's: the text from the first on is the same)
  const Piece* next = same && taken > 0 && stop != old.end() ? &*stop : nullptr;
  p.pieces.reserve(p.pieces.size() + taken);  // (each moves once)
  if (!same && taken > 0) it->scripts = before;
  for (; it != stop; ++it) {
    p.pieces.Take(old, size_t(it - old.begin()));
    Piece& moved = p.pieces.back();
    for (LONG* cp : {&moved.textFrom, &moved.from, &moved.to, &moved.textTo}) *cp += reuse->shift;
    if (moved.lineBase == first) moved.along += move;
    moved.lineBase += line.index - first;
  }
  if (next) *after = next->scripts, *afterAt = next->textFrom + reuse->shift;
  return taken;
}

// The line of a piece across: its baseline, height above and below it, and the places across
// where its text starts and ends.
void RichTextLayout::SealAcross(Piece& piece, bool rtl, bool rtlFirst) {
  PangoLayout* pl = piece.layout->Get();
  PangoLayoutIter* it = pango_layout_get_iter(pl);
  for (int i = 0; i < piece.firstLine; ++i) pango_layout_iter_next_line(it);
  PangoRectangle logical;
  pango_layout_iter_get_line_extents(it, nullptr, &logical);
  piece.baseline = pango_layout_iter_get_baseline(it);
  pango_layout_iter_free(it);
  piece.ascent = piece.baseline - logical.y;
  piece.descent = logical.y + logical.height - piece.baseline;
  pango_layout_line_get_height(pango_layout_get_line_readonly(pl, piece.firstLine), &piece.height);
  PangoRectangle end;  // of its text, before a paragraph separator that ends it
  const bool separated = piece.endLine < pango_layout_get_line_count(pl);
  pango_layout_index_to_pos(pl, piece.bytes[piece.bytes.size() - 1 - separated], &end);
  piece.left = logical.x + piece.spacer;
  // (Right-to-left text ends on the left; a right-to-left line starts at the right, with its
  // spacer.)
  piece.right = rtl ? logical.x + logical.width : end.x;
  if (rtlFirst) piece.left = logical.x, piece.right = logical.x + logical.width - piece.spacer;
}

// How far a paragraph being laid out in pieces has come.
struct RichTextLayout::Progress {
  LONG from = 0, limit = 0, kept = 0;
  int64_t keptTop = 0;  // paragraph units of the top of the line the next piece starts with
  int64_t baseBefore = 0;  // and the baseline of the line before it
  int leadAscent = 0;      // of the separator's line, as last found
  // The script state of the text before the piece being made, followed from the paragraph's
  // start or from a piece taken over.
  ScriptContext scripts;
  LONG scriptsAt = 0;
  bool aim = true;  // a piece may end where an old one did, or where its lines would pass pango's units
  // The font the piece before gives the blank or mark the next piece starts with (null: none).
  PangoFont* startFont = nullptr;
};

// The state of a paragraph being laid out in pieces.
struct RichTextLayout::Piecing : Progress {
  Piecing(Paragraph& paragraph, const PARAFORMAT2& format, const Bidi& levels, Reuse* taken)
      : p(paragraph), pf(format), bidi(levels), reuse(taken) {}
  Paragraph& p;
  const PARAFORMAT2& pf;
  const Bidi& bidi;
  Reuse* reuse;
  BoxedVector<Piece>* after = nullptr;  // the old pieces after the change, when there are some to take over
  size_t alikeFrom = 0;  // the first of them from which on each still gives its letters the paragraph's levels
};

// A paragraph left open: where it has come, and what its rest is laid out with.
struct RichTextLayout::Open {
  size_t paragraph = 0;
  PARAFORMAT2 pf{};
  std::shared_ptr<const Bidi> bidi;
  Paragraph old;  // the old pieces after the change that the rest may still meet
  Reuse reuse;
  Progress progress;
};

bool RichTextLayout::Shed(size_t* pieces) {
  auto shed = [&](BoxedVector<Piece>& v) {
    for (; *pieces > 0 && !v.empty(); --*pieces) v.pop_back();
    return v.empty();
  };
  if (open_ && !shed(open_->old.pieces)) return false;
  for (; !paragraphs_.empty(); paragraphs_.pop_back())
    if (!shed(paragraphs_.back().pieces)) return false;
  return true;
}

// Each piece after the first shows a line separator, then the last line kept from the piece
// before (so the lines after it are placed and broken as in one layout), then new lines; the
// last line of a piece that does not reach the paragraph's end may be cut short and is not
// kept. Lines are broken, spread and ordered one by one, so justified, unwrapped and
// right-to-left paragraphs are pieced the same way.
bool RichTextLayout::LayOutPieces(Paragraph& p, const PARAFORMAT2& pf, const Bidi& bidi, Reuse* reuse) const {
  // Pieces across are no lines to go on from.
  if (reuse->before && reuse->before->across) reuse->before = nullptr;
  if (reuse->after && reuse->after->across) reuse->after = nullptr;
  Piecing s(p, pf, bidi, reuse);
  s.limit = LongestPiece();
  TakeOverBefore(s);
  s.after = reuse->after && reuse->after->pieces.size() > 1 ? &reuse->after->pieces : nullptr;
  s.alikeFrom = AlikeFrom(s);
  // An edit's lines are laid out up to a few pieces past the change, where they may meet the
  // old ones; what no one sees yet is laid out when asked for (in one paragraph of an edit).
  const bool edit = !open_ && options_.wrapWidth > 0 && (!p.pieces.empty() || s.after);
  Pieced pieced = PieceOn(s, edit ? kEagerPieces : INT_MAX);
  // (the pieces resolve their levels as the paragraph does, or it goes whole: see PathsAgree)
  if (pieced != Pieced::kFailed && bidi.Rtl() && !PathsAgree(p, bidi)) pieced = Pieced::kFailed;
  if (pieced == Pieced::kOpen) Stash(s);
  return pieced != Pieced::kFailed;
}

// Lays out the paragraph's pieces on, `pieces` of them at most (or until the paragraph opens).
RichTextLayout::Pieced RichTextLayout::PieceOn(Piecing& s, int pieces) const {
  Paragraph& p = s.p;
  for (int made = 0;; ++made) {
    const bool first = p.pieces.empty();
    if (!first && made >= pieces) return Pieced::kOpen;
    const LONG to = PieceEnd(s, first);
    const bool last = to == p.length;
    s.scripts = ScriptsBefore(s, s.from);
    s.scriptsAt = s.from;
    Piece piece = MakePiece(p, s.pf, s.from, to, !first, s.bidi, s.scripts);
    if (!first) Lower(p, piece, s.baseBefore, &s.leadAscent);
    std::vector<LONG> starts;  // of the layout's lines, in the paragraph
    if (!KeepLines(s, piece, to, first, last, &starts)) {  // too few lines: a longer piece
      s.limit = std::max(s.limit, to - s.from) * 2;
      s.aim = false;
      --made;
      continue;
    }
    s.aim = true;
    PangoLayout* pl = piece.layout->Get();
    if (!first) {
      if (starts[2] != s.kept) return Pieced::kFailed;  // the shared line broke elsewhere
      const PangoItem* item = s.startFont ? ItemAt(pl, piece.bytes[0]) : nullptr;
      if (s.startFont && (!item || item->analysis.font != s.startFont)) return Pieced::kFailed;
      piece.dy = s.keptTop - LineTop(pl, 1);
      piece.from = s.kept;
      piece.top = TopAfter(p.pieces.back(), piece);
      piece.lineBase = p.pieces.back().lineBase + p.pieces.back().endLine - p.pieces.back().firstLine;
    }
    piece.to = last ? p.length : starts[size_t(piece.endLine)];
    // A longer piece, or the whole paragraph (which a piece of all of it already is).
    if (s.bidi.Checked() && !(first && last) && !LevelsAlike(piece, s.bidi)) {
      if (last) return Pieced::kFailed;
      s.limit = std::max(s.limit, to - s.from) * 2;
      s.aim = false;
      --made;
      continue;
    }
    bool stale = false;
    const size_t meet = Meet(s, piece, starts, &stale);
    const LONG next = last && !meet ? 0 : starts[size_t(piece.endLine - 1)];
    if (!last || meet) {
      s.keptTop = piece.dy + LineTop(pl, piece.endLine - 1);
      s.baseBefore = piece.dy + LineBaseline(pl, piece.endLine - 2);
    }
    s.kept = piece.to;
    Seal(piece);
    piece.lowest = Lowest(piece, first ? INT64_MIN : p.pieces.back().lowest);
    p.pieces.push_back(std::move(piece));
    if (meet) {
      TakeOverAfter(s, meet, stale);
      return Pieced::kDone;
    }
    if (last) return Pieced::kDone;
    const Piece& kept = p.pieces.back();
    const PangoItem* item = OwnFont(text_[size_t(p.start + next)])
                                ? nullptr
                                : ItemAt(kept.layout->Get(), kept.bytes[size_t(next - kept.textFrom)]);
    s.startFont = item ? item->analysis.font : nullptr;
    s.from = next;
    s.limit = NextLimit(p.pieces.back());
  }
}

// Whether pango resolved the characters of a piece's lines to the levels it resolves them to
// in the whole paragraph.
bool RichTextLayout::LevelsAlike(const Piece& piece, const Bidi& bidi, LONG shift) {
  PangoLayout* pl = piece.layout->Get();
  const char* text = pango_layout_get_text(pl);
  std::vector<guint8> at(strlen(text) + 1, 0xFF);  // by byte of the layout's text
  // (the runs read from the lines: an iterator would measure every line first)
  for (GSList* l = pango_layout_get_lines_readonly(piece.layout->Get()); l; l = l->next)
    for (GSList* r = static_cast<PangoLayoutLine*>(l->data)->runs; r; r = r->next) {
      const PangoItem* item = static_cast<const PangoLayoutRun*>(r->data)->item;
      const int from = std::max(0, item->offset), to = std::min(item->offset + item->length, int(at.size()));
      for (int b = from; b < to; ++b) at[size_t(b)] = guint8(item->analysis.level);
    }
  auto alike = [&](LONG i, int byte) { return at[size_t(byte)] == 0xFF || at[size_t(byte)] == bidi.LevelAt(i + shift); };
  for (LONG i = piece.textFrom; i < piece.to; ++i)
    if (!alike(i, piece.bytes[size_t(i - piece.textFrom)])) return false;
  // Pango gives blanks and marks the font of the next letter in their run, which a change of
  // level ends: the blanks that end the lines that count take the font one layout gives them
  // only where the levels up to that letter are alike too, past those lines.
  for (LONG i = piece.to; i < piece.textTo; ++i) {
    const int byte = piece.bytes[size_t(i - piece.textFrom)];
    if (!alike(i, byte)) return false;
    if (OwnFont(wchar_t(g_utf8_get_char(text + byte)))) return true;
  }
  // (then in what the text goes on with after its trail)
  int byte = piece.goesOnByte;
  for (int k = 0; k < piece.goesOn; ++k, byte = int(g_utf8_next_char(text + byte) - text)) {
    if (!alike(piece.textTo + k, byte)) return false;
    if (OwnFont(wchar_t(g_utf8_get_char(text + byte)))) return true;
  }
  return true;
}

// Past the brackets fribidi pairs, an edit may change levels far from it: old pieces after the
// change are taken over from the first on whose letters, and those of every piece after it,
// still take the levels the paragraph now gives them (`shift` on).
size_t RichTextLayout::AlikeFrom(const Piecing& s) {
  if (!s.after) return 0;
  const BoxedVector<Piece>& after = *s.after;
  // (a letter that changes the way pango resolves the paragraph changes every piece holding an embedding)
  size_t held = 0;
  if (s.reuse->after->paired != s.p.paired)
    for (size_t j = after.size(); j-- > 1 && held == 0 && !after.Taken(j);)  // (none before one handed over is)
      if (!PathHeld(after[j], *s.reuse->after, s.p)) held = j + 1;
  if (!s.bidi.Checked()) return held;
  const LONG shift = s.reuse->shift;
  for (size_t j = after.size(); j-- > 1;) {
    if (after.Taken(j) || after[j].textFrom < s.reuse->unchanged) return std::max(held, j + 1);  // (none before the change meets)
    const Piece& o = after[j];
    if (!s.bidi.LevelsKept(o.textFrom + shift, o.textTo + shift) && !LevelsAlike(o, s.bidi, shift)) return std::max(held, j + 1);
  }
  return std::max<size_t>(held, 1);
}

RichTextLayout::~RichTextLayout() = default;

void RichTextLayout::GiveUpRest() {
  if (open_) open_->bidi.reset();
}

// Keeps what an open paragraph's rest is laid out with: the old pieces it may meet move here.
void RichTextLayout::Stash(Piecing& s) const {
  auto open = std::make_unique<Open>(Open{paragraphs_.size(), s.pf, s.p.bidi, Paragraph(), *s.reuse, s});
  open->reuse.before = nullptr;
  open->reuse.after = nullptr;
  if (s.after) {
    open->old.pieces = std::move(*s.after);
    open->old.paired = s.reuse->after->paired;
    open->reuse.after = &open->old;
  }
  open_ = std::move(open);
}

// Lays out more of the open paragraph: `pieces` more, or until its lines reach `y` pixels
// down, or until they hold the place before `cp`; once it is done, measures it and stacks the
// paragraphs again.
void RichTextLayout::Resume(int pieces, int y, LONG cp) const {
  if (!open_) return;
  Open& o = *open_;
  Paragraph& p = paragraphs_[o.paragraph];
  Piecing s(p, o.pf, *o.bidi, &o.reuse);
  static_cast<Progress&>(s) = o.progress;
  s.after = o.reuse.after && o.old.pieces.size() > 1 ? &o.old.pieces : nullptr;
  s.alikeFrom = AlikeFrom(s);
  Pieced pieced = Pieced::kOpen;
  while (pieced == Pieced::kOpen && pieces > 0 && p.y + p.pieces.back().below / PANGO_SCALE < y &&
         p.start + p.pieces.back().to <= cp) {
    pieced = PieceOn(s, 1);
    --pieces;
  }
  // (the pieces laid out now resolve their levels as the paragraph does, or it goes whole)
  const bool whole = pieced == Pieced::kFailed || (o.bidi->Rtl() && !PathsAgree(p, *o.bidi));
  if (pieced == Pieced::kOpen && !whole) {
    o.progress = s;
    Measure(p, o.pf);
    return;
  }
  if (whole) LayOutWhole(p, o.pf);
  const PARAFORMAT2 pf = o.pf;
  open_.reset();
  Measure(p, pf);
  Stack();
}

// The open paragraph laid out as far as the place before `cp`, where it holds it (a caret
// placed far on reads no more); everything, elsewhere.
void RichTextLayout::LayOutTo(LONG cp) const {
  if (Before(cp)) return;
  const Paragraph& p = paragraphs_[open_->paragraph];
  if (cp < p.start + p.length) Resume(INT_MAX, INT_MAX, cp);
  else Finish();
}

// The open paragraph laid out as far as points at `y` pixels down hit what is laid out (a
// point further on reads no more than it needs); everything, for a point past it.
void RichTextLayout::LayOutToY(int y) const {
  for (int more = 0; !Hits(y); more = std::min(2 * more + 64, INT_MAX / 4))
    Resume(INT_MAX, y > INT_MAX - more ? INT_MAX : y + more);
}

// Whether the place before `cp` is laid out (everything is once done).
bool RichTextLayout::Before(LONG cp) const {
  if (!open_) return true;
  const Paragraph& p = paragraphs_[open_->paragraph];
  return cp < p.start + p.pieces.back().to;
}

// Whether points at `y` hit what is laid out: above the bottom of the last line laid out, the
// first line whose bottom is below them is one of those.
bool RichTextLayout::Hits(int y) const {
  if (!open_) return true;
  const Paragraph& p = paragraphs_[open_->paragraph];
  const Piece& back = p.pieces.back();
  // (the paragraph's height too: a point hits a paragraph only above its bottom, which the last
  // line's spacing may reach below)
  return (int64_t(y) - p.y) * PANGO_SCALE < back.dy + LineTop(back.layout->Get(), back.endLine - 1, true) &&
         y < p.y + p.height;
}

// The open paragraph's lines stacked again, as far as it is laid out (those of the paragraphs
// after it move on, until it is done and everything is stacked anew).
void RichTextLayout::StackOpen() const {
  const size_t i = open_->paragraph;
  const auto first = lines_.begin() + paragraphs_[i].firstLine;
  auto end = first;
  while (end != lines_.end() && end->paragraph == i) ++end;
  std::vector<Line> lines;
  LinesOf(i, &lines);
  const int shift = int(lines.size()) - int(end - first);
  lines_.insert(lines_.erase(first, end), lines.begin(), lines.end());
  for (size_t k = i + 1; k < paragraphs_.size(); ++k) paragraphs_[k].firstLine += shift;
}

// Whether the line is there, answered from the lines laid out when it is one of them. One
// past them lays the open paragraph out as far as that line (a caret's host asks for the line
// after the caret's), and stacks its lines again; past the paragraph, everything.
bool RichTextLayout::HasLine(int line) const {
  if (line < 0) return false;
  if (!open_) return line < int(lines_.size());
  size_t known = size_t(paragraphs_[open_->paragraph].firstLine);
  while (known < lines_.size() && lines_[known].paragraph == open_->paragraph) ++known;
  if (size_t(line) < known) return true;
  for (int more = 1; open_; more = std::min(2 * more, 1 << 16)) {
    const Paragraph& p = paragraphs_[open_->paragraph];
    const Piece& back = p.pieces.back();
    // (across, the last line laid out may go on in a piece not laid out yet)
    if (line < p.firstLine + back.lineBase + back.endLine - back.firstLine - p.across) {
      StackOpen();
      return true;
    }
    Resume(more, INT_MAX);
  }
  return line < int(lines_.size());
}

// The paragraphs laid out: all, or up to the open one.
size_t RichTextLayout::LaidOut() const { return open_ ? open_->paragraph + 1 : paragraphs_.size(); }

int RichTextLayout::Reach(int y) const {
  Resume(INT_MAX, y);
  if (!open_) return height_;
  const Paragraph& p = paragraphs_[open_->paragraph];
  return p.y + int(p.pieces.back().below / PANGO_SCALE);
}

// Characters for the piece after this one: about kLinesPerPiece of its lines.
LONG RichTextLayout::NextLimit(const Piece& piece) {
  const LONG chars = piece.to - piece.from, lines = std::max(1, piece.endLine - piece.firstLine);
  return std::clamp<LONG>(chars / lines * kLinesPerPiece, std::min(kShortestPiece, LongestPiece()), LongestPiece());
}

// Pango follows the scripts of each of its paragraphs afresh.
ScriptContext RichTextLayout::ScriptsBefore(const Piecing& s, LONG cp) const {
  ScriptContext ahead = s.scripts;
  for (LONG i = s.scriptsAt; i < cp; ++i) {
    const wchar_t c = text_[size_t(s.p.start + i)];
    ahead.Step(c);
    if (ParagraphBreak(c)) ahead = ScriptContext();
  }
  return ahead;
}

// Whether a piece laid out before starts as this text would start it: the same bidi marks,
// and the script state of the text before it (the letters that set it may be others).
bool RichTextLayout::SameStart(const Piecing& s, const Piece& piece, LONG shift, bool continued,
                               const ScriptContext& before) const {
  const LONG from = piece.textFrom + shift, to = piece.textTo + shift;
  return piece.context == s.bidi.Context(from, to, continued, to == s.p.length) &&
         (!continued || piece.scripts.SameState(before) || (!piece.closes && piece.scripts.SameRun(before))) &&
         (!piece.separated || g_unichar_get_script(gunichar(piece.tail)) ==
                                  g_unichar_get_script(gunichar(NextLetter(s.p, from, to, false, ScriptContext())))) &&
         g_unichar_get_script(gunichar(piece.next)) ==
             g_unichar_get_script(gunichar(NextLetter(s.p, from, to, continued, before)));
}

// The pieces laid out from text before the change hold; the next one starts on the last line
// they keep.
void RichTextLayout::TakeOverBefore(Piecing& s) const {
  if (!s.reuse->before) return;
  BoxedVector<Piece>& old = s.reuse->before->pieces;
  size_t held = 0;
  while (held + 1 < old.size() && !old.Taken(held) && !old.Taken(held + 1) &&
         old[held].textTo < s.reuse->same && PathHeld(old[held], *s.reuse->before, s.p) &&
         SameStart(s, old[held], 0, held > 0, old[held].scripts) &&
         (s.bidi.LevelsKept(old[held].textFrom, old[held].textTo) || LevelsAlike(old[held], s.bidi)))
    ++held;
  for (size_t k = 0; k < held; ++k) s.p.pieces.Take(old, k);
  if (held == 0) return;
  s.from = old[held].textFrom;
  s.scripts = old[held].scripts;  // of the same text before it
  s.scriptsAt = s.from;
  if (old[held].stale) {
    // Followed from the last piece whose state is the text's, each held one after it put right.
    auto first = s.p.pieces.begin() + long(s.p.pieces.size() - held);
    size_t k = held;
    while (k > 0 && first[k - 1].stale) --k;
    ScriptContext ahead = k > 0 ? first[k - 1].scripts : ScriptContext();
    LONG at = k > 0 ? first[k - 1].textFrom : 0;
    for (; k <= held; ++k) {
      const LONG to = k < held ? first[k].textFrom : s.from;
      Touched(size_t(to - at));
      for (; at < to; ++at) {
        const wchar_t c = text_[size_t(s.p.start + at)];
        ahead.Step(c);
        if (ParagraphBreak(c)) ahead = ScriptContext();
      }
      if (k < held) first[k].scripts = ahead, first[k].stale = false;
    }
    s.scripts = ahead;
  }
  s.kept = old[held].from;
  s.keptTop = old[held].dy + LineTop(old[held].layout->Get(), 1);
  const Piece& back = s.p.pieces.back();
  s.baseBefore = back.dy + LineBaseline(back.layout->Get(), back.endLine - 2);
  s.limit = NextLimit(s.p.pieces.back());
}

// The first old piece after the change that starts at `at` here or later.
size_t RichTextLayout::FirstAfter(const Piecing& s, LONG at) {
  const LONG old = std::max(s.reuse->unchanged, at - s.reuse->shift);
  // (those handed over already stand before it)
  auto it = std::lower_bound(s.after->begin() + long(std::max<size_t>(1, s.after->Floor())), s.after->end(), old,
                             [](const Piece& piece, LONG cp) { return piece.textFrom < cp; });
  return size_t(it - s.after->begin());
}

// The end of the next piece's text.
LONG RichTextLayout::PieceEnd(const Piecing& s, bool first) const {
  LONG to = std::min(s.p.length, s.from + s.limit);
  // Up to the end of the text the old piece before the next reusable one was laid out with:
  // where the lines meet the old ones again, this piece then holds that one's first line.
  if (s.after && s.aim) {
    const size_t j = FirstAfter(s, first ? 1 : s.kept);
    if (j < s.after->size() && !s.after->Taken(j - 1)) {
      const LONG target = (*s.after)[j - 1].textTo + s.reuse->shift;
      if (target > s.from && target - s.from <= 2 * LongestPiece()) to = std::min(s.p.length, target);
    }
  }
  // Too few lines for a piece stay low however tall their letters: such a piece may grow.
  if (s.aim) to = Fit(s.p, s.pf, s.from, to);
  while (!s.bidi.End(to) || !s.bidi.Resolved(s.from, to) || (to < s.p.length && GoesOn(s.p, to) < 0)) ++to;
  return to;
}

// The lines a piece keeps (two at least in the first, and one to drop; after them, a line to
// share with the next piece and one to drop), or false when it has too few.
bool RichTextLayout::KeepLines(const Piecing& s, Piece& piece, LONG to, bool first, bool last,
                               std::vector<LONG>* starts) const {
  PangoLayout* pl = piece.layout->Get();
  const int count = pango_layout_get_line_count(pl);
  if (!last && count < (first ? 3 : 4)) return false;
  starts->reserve(size_t(count));
  // (lines that start in the trail or the letter after it start where the text ends)
  for (GSList* l = pango_layout_get_lines_readonly(pl); l; l = l->next)
    starts->push_back(std::min(CpIn(s.p, piece, static_cast<PangoLayoutLine*>(l->data)->start_index) - s.p.start, to));
  const std::vector<LONG>& at = *starts;
  piece.firstLine = first ? 0 : 2;
  piece.endLine = last ? count : count - 1;
  // The letters and marks after the text may wrap to lines of their own: the line the text
  // ends on is not kept either.
  while (!last && piece.endLine > piece.firstLine && at[size_t(piece.endLine)] >= to) --piece.endLine;
  if (!last && piece.endLine == piece.firstLine) return false;
  // Pango spreads a justified line broken inside a word by what it measured of the word's
  // lines before: pieces of a justified paragraph meet where a line may break (between
  // words, between ideographs, between Thai words), or between lines with no space to spread.
  const bool justified = s.pf.wAlignment == PFA_JUSTIFY;
  int attrCount = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(pl, &attrCount);
  auto between = [&](LONG cp) {
    const LONG i = piece.leadChars + cp - piece.textFrom;
    return cp == 0 || (i >= 0 && i < attrCount && attrs[i].is_line_break);
  };
  auto unspread = [&](int line) {
    const LONG end = line + 1 < count ? at[size_t(line) + 1] : to;
    for (LONG cp = at[size_t(line)]; cp < end; ++cp)
      if (iswspace(wint_t(text_[size_t(s.p.start + cp)]))) return false;
    return true;
  };
  // Where the next piece may start (on this one's last line kept); in a paragraph with
  // right-to-left text, where marks carry the bidi state over. Pango gives blanks, tabs and
  // format marks a font of the text around them, which a piece's shared line has not before
  // it: that line starts with a character of a font of its own, or one the next piece gives
  // the font it has here.
  // A shared line that starts one of pango's paragraphs (the first line too) is indented as a
  // first line in one layout, but as a later one after the next piece's line separator.
  const bool indented = pango_layout_get_indent(pl) != 0;
  auto cut = [&](int end) {
    const LONG shared = at[size_t(end - 1)];
    if (shared > 0 && !OwnFont(text_[size_t(s.p.start + shared)]) && !StartsInFont(s.p, piece, shared)) return false;
    if (indented && (shared == 0 || ParagraphBreak(text_[size_t(s.p.start + shared - 1)]))) return false;
    if (!LeadKeepsScripts(s, shared)) return false;
    return (!justified || (between(at[size_t(end - 1)]) && between(at[size_t(end)])) ||
            (unspread(end - 1) && unspread(end))) &&
           s.bidi.Cut(at[size_t(end - 1)]);
  };
  while (!last && piece.endLine > piece.firstLine + 1 && !cut(piece.endLine)) --piece.endLine;
  // Spaced lines are summed from the baseline of the line before the shared one: a first
  // piece shares its second line or a later one.
  if (!last && first && piece.endLine < 2 && pango_layout_get_line_spacing(pl) != 0.0f) return false;
  return last || piece.endLine > piece.firstLine + 1 || cut(piece.endLine);
}

// Whether the marks that lead a piece from `cp` leave pango's script state as the text before
// leaves it: an Arabic letter mark, after the letters that set that state, is a letter of its script.
bool RichTextLayout::LeadKeepsScripts(const Piecing& s, LONG cp) const {
  if (s.bidi.Lead(cp, true).find(richtext::kArabicLetterMark) == std::wstring::npos) return true;
  const ScriptContext before = ScriptsBefore(s, cp);
  ScriptContext after = before;
  after.Step(richtext::kArabicLetterMark);
  return after.SameState(before);
}

// Whether pango picks a font for the character itself, not taking that of the text before.
bool RichTextLayout::OwnFont(wchar_t c) {
  if ((c >= 0xFE00 && c <= 0xFE0F) || c == kLineBreak) return false;
  switch (g_unichar_type(gunichar(c))) {
    case G_UNICODE_FORMAT: return (c >= 0x0600 && c <= 0x06FF) || c == 0x070F || c == 0x08E2;  // (shown, those)
    case G_UNICODE_CONTROL:
    case G_UNICODE_SURROGATE:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR:
    case G_UNICODE_NON_SPACING_MARK:
    case G_UNICODE_ENCLOSING_MARK:
    case G_UNICODE_SPACING_MARK: return false;
    case G_UNICODE_SPACE_SEPARATOR: return c == 0x1680;
    default: return true;
  }
}

// The end of what a piece's text ending at `to` goes on with: blanks and marks up to the
// first character of a font of its own (pango gives them and those before them in their run
// its font), or to the end of their run or of pango's paragraph. -1 when that is too far.
LONG RichTextLayout::GoesOn(const Paragraph& p, LONG to) const {
  constexpr LONG kFarthest = 8;
  const LONG end = RunEnd(formats_, p.start + to, p.start + p.length) - p.start;
  for (LONG i = to; i < end && i < to + kFarthest; ++i) {
    const wchar_t c = text_[size_t(p.start + i)];
    if (OwnFont(c)) return i + 1;
    if (ParagraphBreak(c)) return i == to ? -1 : i;
  }
  return end <= to + kFarthest ? end : -1;
}

// Whether a piece starting at `cp`, a blank or mark, gives it the font `piece` gives it. One
// layout gives it a font of the text around it in its run (mostly the one before it); a piece
// starts a run with it, which takes the font of its first character of a font of its own, or,
// with none, that of a blank alone in its format.
bool RichTextLayout::StartsInFont(const Paragraph& p, const Piece& piece, LONG cp) const {
  PangoLayout* pl = piece.layout->Get();
  auto itemAt = [&](LONG i) { return ItemAt(pl, piece.bytes[size_t(i - piece.textFrom)]); };
  const PangoItem* at = itemAt(cp);
  if (!at || !at->analysis.font) return false;
  const LONG end = RunEnd(formats_, p.start + cp, p.start + piece.textTo) - p.start;
  LONG i = cp + 1;
  for (; i < end; ++i) {
    const wchar_t c = text_[size_t(p.start + i)];
    if (ParagraphBreak(c)) break;
    const PangoItem* item = itemAt(i);
    if (!item && c == kLineSeparator) continue;  // (pango shows it in no run)
    if (!item) return false;
    if (item->analysis.level != at->analysis.level || item->analysis.script != at->analysis.script) break;
    if (OwnFont(c)) return item->analysis.font == at->analysis.font;
  }
  // (a run that reaches the text's end may go on past it)
  if (i == piece.textTo && piece.textTo < p.length) return false;
  return SpaceFont(formats_.CharAt(p.start + cp), at->analysis.language) == at->analysis.font;
}

// The font pango gives a run of blanks alone in a format and language.
PangoFont* RichTextLayout::SpaceFont(const CHARFORMAT2W& cf, PangoLanguage* language) const {
  std::string key(reinterpret_cast<const char*>(cf.szFaceName), wcsnlen(cf.szFaceName, LF_FACESIZE) * sizeof(wchar_t));
  key += pango_language_to_string(language);
  for (LONG v : {cf.yHeight, LONG(cf.wWeight), LONG(cf.dwEffects & (CFE_ITALIC | CFE_SUBSCRIPT | CFE_SUPERSCRIPT))})
    Append(key, v);
  auto known = spaces_.find(key);
  if (known == spaces_.end()) {
    auto layout = std::make_unique<FontLayout>(font_, L" ");
    PangoAttrList* list = pango_attr_list_new();
    AddFont(list, cf, 0, G_MAXINT);
    Add(list, pango_attr_language_new(language), 0, G_MAXINT);
    pango_layout_set_attributes(layout->Get(), list);
    pango_attr_list_unref(list);
    known = spaces_.emplace(std::move(key), std::move(layout)).first;
  }
  const PangoItem* item = ItemAt(known->second->Get(), 0);
  return item ? item->analysis.font : nullptr;
}

// A line of the piece that starts an old piece's shared line, followed by its first own line:
// that piece and the ones after it hold. Its index in the old pieces (0: none); the piece then
// ends with that line.
size_t RichTextLayout::Meet(const Piecing& s, Piece& piece, const std::vector<LONG>& starts, bool* stale) const {
  const int count = int(starts.size());
  // (a line the text ends on, before the trail's line, may be cut short: it meets none)
  const bool last = piece.textTo == s.p.length;
  // An old piece that starts with a blank or mark gave it the font of the text before it then.
  auto fontAlike = [&](const Piece& old, LONG cp) {
    if (OwnFont(text_[size_t(s.p.start + cp)])) return true;
    const PangoItem* now = ItemAt(piece.layout->Get(), piece.bytes[size_t(cp - piece.textFrom)]);
    const PangoItem* then = ItemAt(old.layout->Get(), old.bytes[0]);
    return now && then && now->analysis.font == then->analysis.font;
  };
  for (int k = std::max(1, piece.firstLine); s.after && k + 1 < count && (last || starts[size_t(k) + 1] < piece.textTo);
       ++k) {
    const size_t j = FirstAfter(s, starts[size_t(k)]);
    if (j >= s.after->size() || j < s.alikeFrom || s.after->Taken(j) ||
        (*s.after)[j].textFrom + s.reuse->shift != starts[size_t(k)] || (*s.after)[j].from + s.reuse->shift != starts[size_t(k) + 1])
      continue;
    const ScriptContext before = ScriptsBefore(s, starts[size_t(k)]);
    if (SameStart(s, (*s.after)[j], s.reuse->shift, true, before) && SummedAlike(piece, k, (*s.after)[j]) &&
        fontAlike((*s.after)[j], starts[size_t(k)])) {
      // Met in another script state (a bracket the edit opened, say), the pieces after keep
      // their scripts only where none of them closes a bracket: the state differs only below
      // what they read.
      *stale = !(*s.after)[j].scripts.SameState(before);
      if (*stale && std::any_of(s.after->begin() + long(j), s.after->end(), [](const Piece& o) { return o.closes; }))
        continue;
      piece.endLine = k + 1;
      piece.to = starts[size_t(k) + 1];
      return j;
    }
  }
  return 0;
}

// Whether an old piece's lines, spaced by pango in float from its separator's baseline, are
// summed from where this piece's line `k` - 1 stands (as lines unspaced are from anywhere).
bool RichTextLayout::SummedAlike(const Piece& piece, int k, const Piece& old) {
  PangoLayout* pl = piece.layout->Get();
  PangoLayout* was = old.layout->Get();
  return pango_layout_get_line_spacing(pl) == 0.0f ||
         (piece.dy + LineBaseline(pl, k - 1) == old.dy + LineBaseline(was, 0) &&
          piece.dy + LineBaseline(pl, k) == old.dy + LineBaseline(was, 1));
}

// Pango sums spaced lines in float from its layout's top, which rounds once the sum is large:
// a piece's separator is raised so that its line's baseline stands at `baseline`, that of
// the paragraph's line before the shared one, and the piece's lines are summed from there as
// one layout sums them. `ascent` is the separator line's own, as last found.
void RichTextLayout::Lower(const Paragraph& p, Piece& piece, int64_t baseline, int* ascent) const {
  PangoLayout* pl = piece.layout->Get();
  if (pango_layout_get_line_spacing(pl) == 0.0f) return;
  for (int tries = 0; tries < 2; ++tries) {
    const int64_t rise = baseline - *ascent;
    if (baseline <= 0 || rise > INT_MAX / 4) return;
    piece.rise = int(rise);
    PangoAttrList* attrs = Attributes(p, piece, nullptr);
    pango_layout_set_attributes(pl, attrs);
    pango_attr_list_unref(attrs);
    const int at = LineBaseline(pl, 0);
    if (at == baseline) return;
    *ascent = int(at - rise);
  }
}

// The old pieces from `meet` on, moved to where the last piece puts them.
void RichTextLayout::TakeOverAfter(Piecing& s, size_t meet, bool stale) const {
  BoxedVector<Piece>& after = *s.after;
  const int64_t down = s.keptTop - (after[meet].dy + LineTop(after[meet].layout->Get(), 1));
  // Where points start to hit them, as long as the lines before them may reach further down
  // than they did.
  bool other = true;
  BoxedVector<Piece>& pieces = s.p.pieces;
  pieces.reserve(pieces.size() + after.size() - meet);  // (each moves once)
  for (size_t j = meet; j < after.size(); ++j) {
    pieces.Take(after, j);
    Piece& moved = pieces.back();
    for (LONG* cp : {&moved.textFrom, &moved.from, &moved.to, &moved.textTo}) *cp += s.reuse->shift;
    moved.dy += down;
    moved.above += down;
    moved.below += down;
    const Piece& back = pieces[pieces.size() - 2];
    const int64_t lowest = moved.lowest + down;
    moved.top = other ? TopAfter(back, moved) : moved.top + down;
    moved.lowest = other ? Lowest(moved, back.lowest) : lowest;
    other = moved.lowest != lowest;
    moved.lineBase = back.lineBase + back.endLine - back.firstLine;
    moved.stale = moved.stale || stale;
  }
}

// The lowest bottom of the paragraph's lines up to a piece's last, pango units from the
// paragraph's top: of those before it, `before`.
int64_t RichTextLayout::Lowest(const Piece& piece, int64_t before) {
  PangoLayoutIter* it = pango_layout_get_iter(piece.layout->Get());
  for (int line = 0; line < piece.endLine; ++line) {
    int top = 0, bottom = 0;
    pango_layout_iter_get_line_yrange(it, &top, &bottom);
    if (line >= piece.firstLine) before = std::max(before, piece.dy + bottom);
    if (!pango_layout_iter_next_line(it)) break;
  }
  pango_layout_iter_free(it);
  return before;
}

// Where points start to hit a piece's lines rather than those of the piece before: one layout
// gives a point the first line whose bottom is below it, or the one before where it is in the
// upper half of a gap between them.
int64_t RichTextLayout::TopAfter(const Piece& before, const Piece& piece) {
  const int64_t bottom = before.dy + LineTop(before.layout->Get(), before.endLine - 1, true);
  return std::max(before.lowest, HitBoundary(bottom, piece.dy + LineTop(piece.layout->Get(), piece.firstLine)));
}

// The end of a piece from `from` towards `to` whose lines stay within pango's units however
// they break: every character may start a line of its own run's height.
LONG RichTextLayout::Fit(const Paragraph& p, const PARAFORMAT2& pf, LONG from, LONG to) const {
  const double spacing = pf.bLineSpacingRule == 1   ? 1.5
                         : pf.bLineSpacingRule == 2 ? 2.0
                         : pf.bLineSpacingRule == 5 ? std::clamp(double(pf.dyLineSpacing) / 20.0, 1.0, 10.0)
                                                    : 1.0;
  double height = 0;
  for (LONG cp = p.start + from, end = p.start + to; cp < end;) {
    const LONG next = RunEnd(formats_, cp, end);
    const CHARFORMAT2W& cf = formats_.CharAt(cp);
    const double em = std::clamp(cf.yHeight / double(kTwipsPerPixel), 1.0, FontObject::kLargestEm);
    const double line = (3 * em + std::abs(cf.yOffset / double(kTwipsPerPixel))) * spacing;
    if (height + line * double(next - cp) > kTallestPiece)
      return std::max(from + 1, cp - p.start + LONG((kTallestPiece - height) / line));
    height += line * double(next - cp);
    cp = next;
  }
  return to;
}

RichTextLayout::Piece RichTextLayout::MakePiece(const Paragraph& p, const PARAFORMAT2& pf, LONG from, LONG to,
                                                bool continued, const Bidi& bidi,
                                                const ScriptContext& before, int spacer, bool named) const {
  Piece piece;
  piece.spacer = spacer;
  piece.named = named;
  piece.scripts = before;
  const wchar_t next = NextLetter(p, from, to, continued, before);
  piece.next = next;
  const std::wstring scripts = continued ? before.Lead(next) : std::wstring();
  piece.textFrom = piece.from = from;
  piece.to = piece.textTo = to;
  piece.closes = std::any_of(text_.begin() + p.start + from, text_.begin() + p.start + to, ScriptContext::Closes);
  for (long longest = g_longestPiece; to - from > longest && !g_longestPiece.compare_exchange_weak(longest, to - from);) {}
  const bool last = to == p.length;
  piece.context = bidi.Carries(from, to, continued, last);
  const std::wstring lead = bidi.Lead(from, continued);
  std::wstring part = lead;
  auto bytesOf = [](const std::wstring& s) {
    int n = 0;
    for (wchar_t c : s) n += Utf8Length(c);
    return n;
  };
  if (!scripts.empty()) {
    // Pango measures its tab stops in the font of the text's first character.
    if (part.empty()) part += kWordJoiner;
    piece.samplesFrom = bytesOf(part);
    // Letters in an override of their own, so they steer no level of the text after them (the
    // marks after them give it its context again; fribidi lets isolated ones steer later
    // isolates) and their brackets open no pair: fribidi pairs none in the rest of a paragraph
    // once 64 are open. Its direction is the paragraph's: one of the other would keep pango
    // from its shortcut where right-to-left text takes it.
    const wchar_t override = bidi.RightToLeftAt(from) ? kRightOverride : kOverride;
    part += bidi.Rtl() ? override + scripts + kPopFormat : scripts;
    piece.samplesTo = bytesOf(part);
    // (the embeddings, overrides and isolates the lead opens stay open)
    for (wchar_t c : lead)
      if (!(c >= 0x202A && c <= 0x202E) && !(c >= 0x2066 && c <= 0x2069)) part += c;
  }
  if (continued) part += kLineSeparator;
  // A line after a paragraph separator that takes its direction from the one before takes it
  // from a mark in an empty paragraph before it, as pango gives it: on the text's line, the
  // mark would reach as high and low as the paragraph's first font does.
  if (!continued && !part.empty()) part += kParagraphSeparator;
  // Pango measures a layout's tab stops in the font its text starts with, the paragraph's: a
  // line after a paragraph separator that holds a tab starts after an empty paragraph in it.
  if (part.empty() && from > 0 && !OneFont(formats_.CharAt(p.start), formats_.CharAt(p.start + from)) &&
      std::find(text_.begin() + p.start + from, text_.begin() + p.start + to, L'\t') != text_.begin() + p.start + to)
    part = {kWordJoiner, kParagraphSeparator};
  if (spacer > 0 || named) {
    const wchar_t first = text_[size_t(p.start + from)];
    const GUnicodeScript script = g_unichar_get_script(gunichar(first));
    if (script > G_UNICODE_SCRIPT_INHERITED) piece.spacerChar = first;
    // (a letter of its script that joins no letter after it: the text's first one stands as after a blank)
    if (script == G_UNICODE_SCRIPT_ARABIC) piece.spacerChar = 0x0621;
    if (script == G_UNICODE_SCRIPT_SYRIAC) piece.spacerChar = 0x0710;
    if (named) piece.spacerChar = L'x';
    part += piece.spacerChar;
  }
  piece.leadChars = LONG(part.size());
  int byte = bytesOf(part);
  part.append(text_, size_t(p.start + from), size_t(to - from));
  // The trail first: a first piece may take the paragraph's direction from it. Then the text
  // goes on up to its next letter, in their font: pango gives blanks and marks that start a run
  // the font of the first letter after them in that run, which may be this one.
  const size_t textEnd = part.size();
  if (!last && bidi.Trail(to)) part += bidi.Trail(to);
  // A line a break ends is not its layout's last: pango places a point past its end before the
  // break, as on a line before a paragraph separator.
  if (!last && p.across && text_[size_t(p.start + to - 1)] == kLineSeparator) part += kWordJoiner;
  const int addedBytes = bytesOf(part.substr(textEnd));
  const std::wstring goesOn = Follows(p, to) ? text_.substr(size_t(p.start + to), size_t(GoesOn(p, to) - to)) : L"";
  part += goesOn;
  piece.goesOn = int(goesOn.size());
  if (!continued && next && (goesOn.empty() || goesOn.back() != next)) part += next;
  if (continued) {
    for (LONG i = from; i < to && !piece.separated; ++i) piece.separated = ParagraphBreak(text_[size_t(p.start + i)]);
    // Pango follows scripts afresh after a separator: the neutrals after the last one take the
    // script of the first letter after them, as at a paragraph's start.
    piece.tail = piece.separated ? NextLetter(p, from, to, false, ScriptContext()) : 0;
    if (piece.tail && (goesOn.empty() || goesOn.back() != piece.tail)) part += piece.tail;
  }
  // (the override of the script letters on the line before the text resolves alike either way)
  const wchar_t* own = text_.data() + p.start;
  if (bidi.Rtl() && (Embeds(lead.data(), lead.data() + lead.size()) || Embeds(own + from, own + to + LONG(goesOn.size())))) {
    piece.oneDirection = OneDirection(part.data(), part.data() + part.size(), bidi.RightToLeftAt(from));
    piece.resolves = !OneDirection(own + from, own + to, bidi.RightToLeftAt(from));
    // Neutral, it changes no level around it: a continued piece has it first, on the line
    // before its text (after the text, a blank's break would change); a first one, last.
    if (piece.oneDirection > 0 && bidi.Paired()) {
      const std::wstring isolate = {kLeftToRightIsolate, kPopIsolate};
      if (continued) {
        part.insert(0, isolate);
        const int bytes = bytesOf(isolate);
        piece.leadChars += LONG(isolate.size());
        byte += bytes;
        if (piece.samplesTo > 0) piece.samplesFrom += bytes, piece.samplesTo += bytes;
      } else {
        part += isolate;
      }
      piece.oneDirection = 0;
      piece.paired = !continued;
    }
  }
  piece.layout = std::make_unique<FontLayout>(font_, part);
  ++g_pieces;
  piece.bytes.reserve(size_t(to - from) + 1);
  piece.bytes.push_back(byte);
  for (LONG i = p.start + from; i < p.start + to; ++i) piece.bytes.push_back(byte += Utf8Length(text_[size_t(i)]));
  piece.goesOnByte = byte + addedBytes;
  PangoLayout* pl = piece.layout->Get();
  PangoAttrList* attrs = Attributes(p, piece, nullptr);
  pango_layout_set_attributes(pl, attrs);
  pango_attr_list_unref(attrs);
  SetLook(pl, pf);
  return piece;
}

// A paragraph format's indents, spacing, width and alignment, on a layout of its text.
void RichTextLayout::SetLook(PangoLayout* pl, const PARAFORMAT2& pf) const {
  // Later lines start at start + offset; the nearer of the two is the paragraph's left.
  const int first = Pixels(pf.dxStartIndent), rest = Pixels(pf.dxStartIndent + pf.dxOffset);
  const int left = std::max(0, std::min(first, rest));
  const int right = Pixels(pf.dxRightIndent);
  pango_layout_set_indent(pl, (first - rest) * PANGO_SCALE);
  switch (pf.bLineSpacingRule) {
    case 1: pango_layout_set_line_spacing(pl, 1.5f); break;
    case 2: pango_layout_set_line_spacing(pl, 2.0f); break;
    case 5: pango_layout_set_line_spacing(pl, std::clamp(float(pf.dyLineSpacing) / 20.0f, 0.1f, 10.0f)); break;
    default: break;
  }
  if (options_.wrapWidth > 0) {
    pango_layout_set_width(pl, std::max(1, options_.wrapWidth - left - right) * PANGO_SCALE);
    pango_layout_set_wrap(pl, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(pl, pf.wAlignment == PFA_CENTER  ? PANGO_ALIGN_CENTER
                                   : pf.wAlignment == PFA_RIGHT ? PANGO_ALIGN_RIGHT
                                                                : PANGO_ALIGN_LEFT);
    pango_layout_set_justify(pl, pf.wAlignment == PFA_JUSTIFY);
  }
}

// Whether a piece's text ending at `to` goes on with the letter there, after its trail (a piece
// across keeps only its one line, which that letter would lengthen).
bool RichTextLayout::Follows(const Paragraph& p, LONG to) { return to < p.length && !p.across; }

// Pango gives neutrals before any letter of a script the script of the first letter to come
// in its paragraph, however far: a piece of neutrals alone that starts the paragraph ends with
// that letter, one after such neutrals starts with it. The letter, or 0 when the piece needs none.
wchar_t RichTextLayout::NextLetter(const Paragraph& p, LONG from, LONG to, bool continued,
                                  const ScriptContext& before) const {
  if (before.Known()) return 0;
  LONG begin = from;  // of the last of pango's paragraphs in the piece, for the letter after it
  for (LONG i = from; !continued && i < to; ++i)
    if (ParagraphBreak(text_[size_t(p.start + i)])) begin = i + 1;
  for (LONG i = begin; i < p.length; ++i) {
    const wchar_t c = text_[size_t(p.start + i)];
    if (ParagraphBreak(c)) return 0;
    if (g_unichar_get_script(gunichar(c)) > G_UNICODE_SCRIPT_INHERITED) return continued || i >= to ? c : 0;
  }
  return 0;
}

// Where the lines that count reach, kept with the piece so a paragraph is measured and drawn
// without going through all of its layouts.
void RichTextLayout::Seal(Piece& piece) {
  const int indent = pango_layout_get_indent(piece.layout->Get());
  PangoLayoutIter* it = pango_layout_get_iter(piece.layout->Get());
  bool any = false;
  for (int line = 0; line < piece.endLine; ++line) {
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(it, nullptr, &logical);
    if (line >= piece.firstLine) {
      piece.left = any ? std::min(piece.left, logical.x) : logical.x;
      piece.right = any ? std::max(piece.right, logical.x + logical.width) : logical.x + logical.width;
      // A right-aligned line stands at the layout's width less its own and its indent.
      const int in = pango_layout_iter_get_line_readonly(it)->is_paragraph_start ? std::max(indent, 0)
                                                                                  : std::max(-indent, 0);
      if (!any) piece.width = logical.x + logical.width + in;
      piece.widest = any ? std::max(piece.widest, logical.width) : logical.width;
      if (!any) piece.above = piece.dy + logical.y;
      piece.below = piece.dy + logical.y + logical.height;
      any = true;
    }
    if (!pango_layout_iter_next_line(it)) break;
  }
  pango_layout_iter_free(it);
}

// The paragraph's place across, its height and its right edge, from the lines it keeps.
void RichTextLayout::Measure(Paragraph& p, const PARAFORMAT2& pf) const {
  const int first = Pixels(pf.dxStartIndent), rest = Pixels(pf.dxStartIndent + pf.dxOffset);
  const int left = std::max(0, std::min(first, rest));
  const int right = Pixels(pf.dxRightIndent);
  // The union of the kept lines, rounded out to pixels as pango rounds a layout's extents
  // (whose own width leaves out the indent of an unwrapped layout's lines); and the lowest
  // line's bottom, across (spaced closer, a line may reach below the next). One pass.
  p.lines = 0;
  int64_t l = p.pieces.front().left + p.pieces.front().dx, r = p.pieces.front().right + p.pieces.front().dx;
  int64_t below = 0;
  for (const Piece& piece : p.pieces) {
    p.lines += piece.endLine - piece.firstLine;
    l = std::min(l, piece.left + piece.dx);
    r = std::max(r, piece.right + piece.dx);
    below = std::max(below, piece.below);
  }
  if (p.across) p.lines = p.pieces.back().lineBase + 1;
  PangoRectangle last, e;
  pango_layout_get_extents(p.pieces.back().layout->Get(), nullptr, &last);
  e.x = int(l >> 10);  // (PANGO_PIXELS_FLOOR and _CEIL, past an int's range)
  e.width = int((r + PANGO_SCALE - 1) >> 10) - e.x;
  e.height = p.across ? int((below + PANGO_SCALE - 1) / PANGO_SCALE)
                      : int((p.pieces.back().dy + last.y + last.height + PANGO_SCALE - 1) / PANGO_SCALE);
  p.height = e.height;
  if (options_.wrapWidth > 0) {
    p.x = left;
  } else {
    // Unwrapped lines are aligned here, within the view.
    const int free = options_.alignWidth - left - right - e.width;
    p.x = left + (free <= 0 ? 0 : pf.wAlignment == PFA_CENTER ? free / 2 : pf.wAlignment == PFA_RIGHT ? free : 0);
  }
  p.right = p.x + e.x + e.width + right;
  p.total = p.height;
  if ((pf.bLineSpacingRule == 3 || pf.bLineSpacingRule == 4) && pf.dyLineSpacing > 0) {
    // At least or exactly the given height per line.
    const int want = Pixels(pf.dyLineSpacing) * p.lines;
    p.total = pf.bLineSpacingRule == 4 ? want : std::max(p.total, want);
  }
  p.total += Pixels(pf.dySpaceAfter);
}

PangoAttrList* RichTextLayout::Attributes(const Paragraph& p, const Piece& piece, const COLORREF* override) const {
  PangoAttrList* list = pango_attr_list_new();
  // A word too long for its line breaks between letters with no hyphen, as the platform's
  // controls break it (with pango's hyphens, pieces broke such a word elsewhere than one
  // layout: where pango allows one depends on text lines before).
  Add(list, pango_attr_insert_hyphens_new(FALSE), 0, G_MAXINT);
  const LONG begin = p.start + piece.textFrom, textEnd = begin + LONG(piece.bytes.size()) - 1;
  // The letter a piece's text goes on with (and the trail before it) is in the runs and links
  // that hold it in the paragraph: pango ends its runs where any attribute starts or ends.
  const LONG end = Follows(p, piece.textTo) ? textEnd + 1 : textEnd;
  auto byteOf = [&](LONG cp) { return cp > textEnd ? G_MAXINT : piece.bytes[size_t(cp - begin)]; };
  auto font = [&](const CHARFORMAT2W& cf, int from, int to) { return AddFont(list, cf, from, to); };
  // Pango measures its tab stops in the font at the start of the text: the marks and the line
  // separator that lead a piece are in the font the paragraph starts with. A spacer is in the
  // font of the text after it, on its line: pango spaces lines by the height of their fonts.
  const bool spaced = piece.spacer > 0 || piece.named;
  const int spacerFrom = spaced ? byteOf(begin) - Utf8Length(piece.spacerChar) : byteOf(begin);
  if (byteOf(begin) > 0) {
    if (piece.rise) Add(list, pango_attr_rise_new(piece.rise), 0, byteOf(begin));
    const CHARFORMAT2W& first = formats_.CharAt(p.start);
    font(first, 0, piece.samplesTo > 0 ? piece.samplesFrom : spacerFrom);
    if (piece.samplesTo > 0) {
      CHARFORMAT2W small = first;
      small.yHeight = kTwipsPerPixel;
      small.dwEffects &= ~DWORD(CFE_SUBSCRIPT | CFE_SUPERSCRIPT);
      font(small, piece.samplesFrom, piece.samplesTo);
      // No width either: many brackets open (each one a sample) would wrap the marks' line.
      PangoRectangle none = {0, 0, 0, 0};
      Add(list, pango_attr_shape_new(&none, &none), piece.samplesFrom, piece.samplesTo);
      font(first, piece.samplesTo, spacerFrom);
    }
  }
  if (spaced) {
    PangoRectangle box = {0, 0, piece.spacer, 0};
    Add(list, pango_attr_shape_new(&box, &box), spacerFrom, byteOf(begin));
    font(formats_.CharAt(begin), spacerFrom, byteOf(begin));
  }
  // The text's colour once for all of it, and again only in the runs of a colour of their own.
  const COLORREF text = override ? *override : options_.text;
  Add(list, Colour(text, false), 0, G_MAXINT);
  formats_.EachRun(begin, end, [&](uint32_t entry, LONG cp, LONG next) {
    const CHARFORMAT2W& cf = formats_.Entry(entry);
    // The trail of a piece across stands on its line in the font of the text before it.
    const int from = byteOf(cp), to = next == end && p.across ? G_MAXINT : byteOf(next);
    const int rise = font(cf, from, to);
    if (cf.dwEffects & (CFE_UNDERLINE | CFE_LINK)) Add(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), from, to);
    if (cf.dwEffects & CFE_STRIKEOUT) Add(list, pango_attr_strikethrough_new(TRUE), from, to);
    if (rise) Add(list, pango_attr_rise_new(rise * PANGO_SCALE), from, to);
    const COLORREF colour = override ? *override : (cf.dwEffects & CFE_AUTOCOLOR) ? options_.text : cf.crTextColor;
    if (colour != text) Add(list, Colour(colour, false), from, to);
    if (!override && !(cf.dwEffects & CFE_AUTOBACKCOLOR)) Add(list, Colour(cf.crBackColor, true), from, to);
    return true;
  });
  // An empty isolate after all else stands in the font of the text before it, on its line.
  if (piece.paired) {
    const int isolate = Utf8Length(kLeftToRightIsolate) + Utf8Length(kPopIsolate);
    font(formats_.CharAt(textEnd - 1), int(strlen(pango_layout_get_text(piece.layout->Get()))) - isolate, G_MAXINT);
  }
  for (auto link = FirstLink(options_.links, begin); link != options_.links.end() && link->cpMin < end; ++link) {
    const LONG from = std::max(link->cpMin, begin), to = std::min(link->cpMax, end);
    if (from >= to) continue;
    const int a = byteOf(from), b = byteOf(to);
    Change(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), a, b);
    if (!override && (formats_.CharAt(std::max(link->cpMin, p.start)).dwEffects & CFE_AUTOCOLOR)) Change(list, Colour(options_.link, false), a, b);
  }
  return list;
}

}  // namespace jf
