/*
 * Lays out wide text with pango on a context owned by the calling thread, then reads pixel
 * measures back: logical extents, the baseline, the x of each character, and a TEXTMETRICW built
 * from a probe layout. A FontLayout converts its text to UTF-8 once and keeps that copy, because
 * the character edges map pango's byte offsets back to characters through it. Two atomic counters
 * record the characters laid out and the layouts freed, for the test hooks.
 */
#include "platform/src/gdi/FontLayout.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>

#include "platform/src/internal/utf.h"
#include "platform/testing/hooks/textmeasure.h"

namespace jf {

namespace {

// Pango objects belong to one thread; each thread that draws text gets its own context.
struct ThreadContext {
  // At 96 dpi a pixel size maps as on a default Windows screen. The context keeps its own copy of
  // the font options, so they can be destroyed right away.
  ThreadContext() {
    map = pango_cairo_font_map_new();
    context = pango_font_map_create_context(map);
    pango_cairo_context_set_resolution(context, 96.0);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
  }
  ~ThreadContext() {
    g_object_unref(context);
    g_object_unref(map);
  }
  PangoFontMap* map;
  PangoContext* context;
};

PangoContext* Context() {
  // Built on each thread's first call and destroyed when that thread ends.
  thread_local ThreadContext tc;
  return tc.context;
}

std::atomic<unsigned long> g_charsLaidOut{0};
std::atomic<unsigned long> g_freed{0};

}  // namespace

unsigned long TestTextCharsLaidOut() { return g_charsLaidOut.load(); }
unsigned long TestTextLayoutsFreed() { return g_freed.load(); }

FontLayout::FontLayout(const FontObject* font, const std::wstring& text) : utf8_(ToUtf8(text)) {
  g_charsLaidOut += text.size();
  layout_ = pango_layout_new(Context());
  if (font) {
    pango_layout_set_font_description(layout_, font->Description());
    // The layout takes its own reference to the list, so this one is dropped.
    if (PangoAttrList* attrs = font->CreateAttributes()) {
      pango_layout_set_attributes(layout_, attrs);
      pango_attr_list_unref(attrs);
    }
  }
  pango_layout_set_text(layout_, utf8_.c_str(), static_cast<int>(utf8_.size()));
}

FontLayout::~FontLayout() {
  g_object_unref(layout_);
  ++g_freed;
}

PangoRectangle FontLayout::Extents() const {
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout_, nullptr, &logical);
  return logical;
}

int FontLayout::Baseline() const {
  // Pango units are 1/1024 pixel: a baseline of 13824 is 13.5 pixels and rounds to 14.
  return static_cast<int>(std::lround(pango_layout_get_baseline(layout_) / static_cast<double>(PANGO_SCALE)));
}

int FontLayout::XOfChar(size_t index) const {
  // Byte offset of the character in the UTF-8 text.
  size_t byte = 0;
  // Each step passes one lead byte and its continuation bytes. In "aé", index 1 is byte 1, and
  // index 2 reaches the end and gives the full width.
  for (size_t i = 0; i < index && byte < utf8_.size(); ++i) {
    byte += 1;
    while (byte < utf8_.size() && (static_cast<unsigned char>(utf8_[byte]) & 0xC0) == 0x80) ++byte;
  }
  if (byte >= utf8_.size()) return Extents().width;
  PangoRectangle pos;
  pango_layout_index_to_pos(layout_, static_cast<int>(byte), &pos);
  return static_cast<int>(std::lround(pos.x / static_cast<double>(PANGO_SCALE)));
}

std::vector<int> FontLayout::CharEdges() const {
  // The character each byte of the UTF-8 text belongs to.
  std::vector<size_t> charOf(utf8_.size() + 1);
  size_t chars = 0;
  for (size_t b = 0; b < utf8_.size(); ++b) {
    if ((static_cast<unsigned char>(utf8_[b]) & 0xC0) != 0x80) ++chars;
    charOf[b] = chars - 1;
  }
  // LONG_MIN marks a character that no run reached.
  std::vector<long> edges(chars, LONG_MIN);
  PangoLayoutIter* it = pango_layout_get_iter(layout_);
  std::vector<int> widths;
  do {
    PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
    // A null run is a line's end. continue jumps to the loop test, which still advances the
    // iterator.
    if (!run) continue;
    PangoRectangle logical;
    pango_layout_iter_get_run_extents(it, nullptr, &logical);
    // Each character's share of its cluster, from the run's start edge: the right one when the
    // run goes right to left.
    const PangoItem* item = run->item;
    widths.assign(size_t(std::max(0, item->num_chars)), 0);
    pango_glyph_item_get_logical_widths(run, utf8_.c_str(), widths.data());
    const bool rtl = item->analysis.level % 2 != 0;
    long x = rtl ? long(logical.x) + logical.width : logical.x;
    // The item's offset is in bytes; charOf turns it into the run's first character.
    const size_t first = charOf[size_t(item->offset)];
    for (size_t k = 0; k < widths.size() && first + k < chars; ++k) {
      edges[first + k] = x;
      x += rtl ? -widths[k] : widths[k];
    }
  } while (pango_layout_iter_next_run(it));
  pango_layout_iter_free(it);
  // A character inside a letter (a combining mark) and one outside every run (a line's end)
  // stand where the one before them does.
  int attrCount = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout_, &attrCount);
  std::vector<int> pixels(chars + 1);
  long last = 0;
  for (size_t i = 0; i < chars; ++i) {
    const bool inside = i > 0 && i < size_t(attrCount) && !attrs[i].is_cursor_position;
    // Such a character keeps the last edge: edges 0, LONG_MIN and 5120 give pixels 0, 0 and 5.
    if (edges[i] != LONG_MIN && !inside) last = edges[i];
    pixels[i] = static_cast<int>(std::lround(last / static_cast<double>(PANGO_SCALE)));
  }
  pixels[chars] = Extents().width;
  return pixels;
}

void FontLayout::Show(cairo_t* cr, double x, double y) const {
  // Saving and restoring keeps the antialias setting and current point out of the caller's state.
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout_);
  cairo_restore(cr);
}

TEXTMETRICW FontLayout::Metrics(const FontObject* font) {
  TEXTMETRICW tm{};
  // A one-character probe gives the line height and the ascent; the descent is what remains.
  FontLayout probe(font, L"x");
  const PangoRectangle e = probe.Extents();
  tm.tmHeight = e.height;
  tm.tmAscent = probe.Baseline();
  tm.tmDescent = tm.tmHeight - tm.tmAscent;
  const double em = font ? FontObject::EmPixels(font->Log()) : 12.0;
  // Internal leading is the part of the line height above the em size: height 15 with em 12 gives
  // 3, and it is never below 0.
  tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - static_cast<LONG>(std::lround(em)));
  tm.tmExternalLeading = 0;
  // A null description asks for the context's default font.
  PangoFontMetrics* m = pango_context_get_metrics(Context(), font ? font->Description() : nullptr, nullptr);
  tm.tmAveCharWidth = static_cast<LONG>(std::lround(pango_font_metrics_get_approximate_char_width(m) / double(PANGO_SCALE)));
  tm.tmMaxCharWidth = static_cast<LONG>(std::lround(em * 2));
  pango_font_metrics_unref(m);
  if (font) {
    const LOGFONTW& lf = font->Log();
    // A weight of 0 stands for FW_NORMAL.
    tm.tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    tm.tmItalic = lf.lfItalic;
    tm.tmUnderlined = lf.lfUnderline;
    tm.tmStruckOut = lf.lfStrikeOut;
    tm.tmCharSet = lf.lfCharSet;
  }
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFFFD;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  return tm;
}

}  // namespace jf

#if defined(__SANITIZE_ADDRESS__)
// fontconfig leaves parts of its parsed configuration unreachable when the process ends; the
// leak checker is told so, since that memory is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
