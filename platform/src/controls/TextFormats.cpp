/*
 * Keeps the character and paragraph formats of a text as runs over two tables of distinct formats,
 * plus one place past the last character for the end. Intern turns a format into a table entry and
 * reuses an equal one through maps keyed by raw bytes, so runs compare by entry alone. Every edit
 * goes through Respan, which rebuilds only the runs around a change and shifts the ones after it.
 * Join merges neighbouring runs that have one entry.
 */
#include "platform/src/controls/TextFormats.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "platform/src/internal/vectors.h"

namespace jf {

namespace {

// Effects whose mask bit is the effect bit itself.
constexpr DWORD kPlainEffects = CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT | CFE_PROTECTED | CFE_LINK;

// The struct's raw bytes serve as a map key, so two formats meet only if every byte agrees. For
// that reason Intern keys a struct it built from zero, not the caller's struct.
template <typename T>
std::string Key(const T& value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof(T));
}

}  // namespace

// The default entries are 9 point (180 twips) Tahoma in automatic colours, and a left-aligned
// paragraph whose mask names the fields that Intern(PARAFORMAT2) copies.
TextFormats::TextFormats() {
  CHARFORMAT2W cf{};
  cf.cbSize = sizeof(CHARFORMAT2W);
  cf.dwMask = CFM_ALL2;
  cf.dwEffects = CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR;
  cf.yHeight = 180;
  cf.wWeight = FW_NORMAL;
  wcscpy(cf.szFaceName, L"Tahoma");
  charTable_.push_back(cf);
  PARAFORMAT2 pf{};
  pf.cbSize = sizeof(PARAFORMAT2);
  pf.dwMask = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_SPACEBEFORE | PFM_SPACEAFTER |
              PFM_LINESPACING;
  pf.wAlignment = PFA_LEFT;
  paraTable_.push_back(pf);
  Reset(0);
}

void TextFormats::Reset(LONG size) {
  size_ = std::max<LONG>(0, size);
  chars_.assign(1, Run{size_ + 1, 0});
  paras_.assign(1, Run{size_ + 1, 0});
}

// Finds the first run whose end lies past cp, which is the run holding place cp. With runs
// {3,A},{8,B}, cp 3 gives 1 and cp 8 gives 2, which is runs.size().
size_t TextFormats::IndexOf(const Runs& runs, LONG cp) {
  return size_t(std::upper_bound(runs.begin(), runs.end(), cp, [](LONG at, const Run& r) { return at < r.end; }) -
                runs.begin());
}

TextFormats::Span TextFormats::SpanAt(LONG cp) const {
  const size_t i = IndexOf(chars_, Clamp(cp));
  return Span{chars_[i].entry, i ? chars_[i - 1].end : 0, i + 1 == chars_.size() ? INT_MAX : chars_[i].end};
}

LONG TextFormats::RunEnd(LONG cp, LONG end) const {
  const LONG at = Clamp(cp), last = std::clamp<LONG>(end, 0, size_);
  // With runs {3,A},{6,B},{8,A} and size 7, RunEnd(4) is min(6, 7) = 6. The max keeps the result
  // at cp or later.
  return std::max(at, std::min(SpanAt(at).to, last));
}

LONG TextFormats::SameEntries(const TextFormats& other, LONG most) const {
  LONG i = 0;
  while (i < most) {
    const Span a = SpanAt(i), b = other.SpanAt(i);
    if (a.entry != b.entry) break;
    // Steps to the nearer end of the two spans, so a run shared by both stores costs one step.
    i = std::min({a.to, b.to, most});
  }
  return i;
}

LONG TextFormats::SameEntriesBack(LONG size, const TextFormats& other, LONG otherSize, LONG most) const {
  LONG k = 0;
  while (k < most) {
    const Span a = SpanAt(size - 1 - k), b = other.SpanAt(otherSize - 1 - k);
    if (a.entry != b.entry) break;
    // k becomes the distance from the nearer span start to its text's end. Size 10 with a span
    // from 6, and other of 9 with one from 4, gives min(4, 5, most).
    k = std::min({size - a.from, otherSize - b.from, most});
  }
  return k;
}

// Runs made in order, from `start` on, end with the places up to `end` in `entry`: an empty run
// is none, and one of the entry before joins it.
void TextFormats::Join(Runs& runs, LONG start, LONG end, uint32_t entry) {
  // An end at or before what is already covered adds nothing, so a cut that empties a run drops
  // it. A run with the last run's entry stretches that run instead.
  if (end <= (runs.empty() ? start : runs.back().end)) return;
  if (!runs.empty() && runs.back().entry == entry) {
    runs.back().end = end;
  } else {
    runs.push_back(Run{end, entry});
  }
}

// Places [from, to) give way to the runs of `with` (their ends counted from `from`), and the runs
// after them move by the difference: only the runs around the change are made again.
void TextFormats::Respan(Runs& runs, LONG from, LONG to, const Runs& with) {
  const LONG delta = (with.empty() ? 0 : with.back().end) - (to - from);
  const size_t i = IndexOf(runs, from), j = IndexOf(runs, to);
  // The rebuilt block starts one run before the one holding `from`, so new runs of that entry join
  // it. When `to` is size_ + 1, j is runs.size() and only the end run is cut.
  const size_t first = i > 0 ? i - 1 : 0, stop = std::min(j + 2, runs.size());
  Runs block;
  block.reserve(with.size() + 4);
  const LONG start = first > 0 ? runs[first - 1].end : 0;
  auto push = [&block, start](LONG end, uint32_t entry) { Join(block, start, end, entry); };
  // Worked example: runs {3,A},{8,B},{11,A}, from 5, to 7, with {4,C}. The block becomes
  // {3,A},{5,B},{9,C},{10,B},{13,A} and takes the place of runs [0, 3).
  for (size_t k = first; k < i; ++k) push(runs[k].end, runs[k].entry);
  if (i < runs.size()) push(from, runs[i].entry);
  for (const Run& r : with) push(from + r.end, r.entry);
  for (size_t k = j; k < stop; ++k) push(runs[k].end + delta, runs[k].entry);
  for (size_t k = stop; k < runs.size(); ++k) runs[k].end += delta;
  MakeRoom(runs, first, stop - first, block.size());
  std::copy(block.begin(), block.end(), runs.begin() + long(first));
}

// Each of `points` (in order, each once) takes the entry `map` makes of its own, in one pass.
template <typename Map>
void TextFormats::SetPoints(Runs& runs, const std::vector<LONG>& points, Map map) {
  // `points` must be sorted, distinct and below the last run's end. Each point splits its run into
  // before, the point itself in map(entry), and after. Example: {11,A} with points 4 and 10 gives
  // {4,A},{5,A'},{10,A},{11,A'}.
  Runs out;
  out.reserve(runs.size() + 2 * points.size());
  auto push = [&out](LONG end, uint32_t entry) { Join(out, 0, end, entry); };
  size_t p = 0;
  for (const Run& r : runs) {
    for (; p < points.size() && points[p] < r.end; ++p) {
      push(points[p], r.entry);
      push(points[p] + 1, map(r.entry));
    }
    push(r.end, r.entry);
  }
  runs = std::move(out);
}

// The runs of places [from, to), their ends counted from `from`.
TextFormats::Runs TextFormats::RunsOf(LONG from, LONG to, bool paras) const {
  const Runs& runs = paras ? paras_ : chars_;
  Runs out;
  // Stops once the runs taken reach `to`. Runs {3,A},{8,B} with from 2 and to 5 give {1,A},{3,B};
  // from == to gives none.
  for (size_t k = IndexOf(runs, from); k < runs.size() && (out.empty() ? from : from + out.back().end) < to; ++k)
    out.push_back(Run{std::min(runs[k].end, to) - from, runs[k].entry});
  return out;
}

uint32_t TextFormats::Intern(const CHARFORMAT2W& cf) {
  // Formats equal to the default by Same take entry 0, so they follow later changes of the
  // default. Any other format is rebuilt from zero through Merge, keeping only its masked fields,
  // clamped, so equal formats make equal keys.
  if (Same(cf, charTable_[0])) return 0;
  CHARFORMAT2W clean{};
  Merge(clean, cf, true);
  clean.cbSize = sizeof(CHARFORMAT2W);
  clean.dwMask = CFM_ALL2;
  auto [it, added] = charIndex_.emplace(Key(clean), uint32_t(charTable_.size()));
  if (added) charTable_.push_back(clean);
  return it->second;
}

uint32_t TextFormats::Intern(const PARAFORMAT2& pf) {
  // Every field in the default's mask is taken from pf, whatever pf's own mask says. They land on
  // a zeroed, left-aligned base, so each entry is complete.
  if (Same(pf, paraTable_[0])) return 0;
  PARAFORMAT2 clean{};
  clean.cbSize = sizeof(PARAFORMAT2);
  clean.dwMask = paraTable_[0].dwMask;
  clean.wAlignment = PFA_LEFT;
  PARAFORMAT2 change = pf;
  change.dwMask = paraTable_[0].dwMask;
  Merge(clean, change);
  auto [it, added] = paraIndex_.emplace(Key(clean), uint32_t(paraTable_.size()));
  if (added) paraTable_.push_back(clean);
  return it->second;
}

void TextFormats::Replace(LONG from, LONG to, LONG count, const CHARFORMAT2W& cf) {
  from = Clamp(from);
  to = std::max(from, Clamp(to));
  const uint32_t c = Intern(cf);
  // The new characters take the paragraph entry of the run holding `from`. A count of 0 or less
  // makes this a plain deletion of [from, to).
  const uint32_t p = paras_[IndexOf(paras_, from)].entry;
  const LONG n = std::max<LONG>(0, count);
  Respan(chars_, from, to, n ? Runs{Run{n, c}} : Runs{});
  Respan(paras_, from, to, n ? Runs{Run{n, p}} : Runs{});
  size_ += n - (to - from);
}

void TextFormats::Splice(LONG from, LONG to, const TextFormats& piece, LONG pieceFrom, LONG pieceTo) {
  from = Clamp(from);
  to = std::max(from, Clamp(to));
  pieceFrom = std::clamp<LONG>(pieceFrom, 0, piece.Size());
  pieceTo = std::clamp<LONG>(pieceTo, pieceFrom, piece.Size());
  Runs c = piece.RunsOf(pieceFrom, pieceTo, false), p = piece.RunsOf(pieceFrom, pieceTo, true);
  // These entries index piece's tables, so each one is interned into this store's tables.
  for (Run& r : c) r.entry = Intern(piece.charTable_[r.entry]);
  for (Run& r : p) r.entry = Intern(piece.paraTable_[r.entry]);
  Respan(chars_, from, to, c);
  Respan(paras_, from, to, p);
  size_ += (pieceTo - pieceFrom) - (to - from);
}

TextFormats TextFormats::Slice(LONG from, LONG to) const {
  TextFormats out;
  // The defaults are copied so that formats equal to this store's default intern to entry 0 here
  // too.
  out.charTable_[0] = charTable_[0];
  out.paraTable_[0] = paraTable_[0];
  out.Splice(0, 0, *this, from, to);
  // The slice's end place takes the formats found at `to`.
  const uint32_t c = out.Intern(CharAt(to)), p = out.Intern(ParaAt(to));
  Respan(out.chars_, out.size_, out.size_ + 1, Runs{Run{1, c}});
  Respan(out.paras_, out.size_, out.size_ + 1, Runs{Run{1, p}});
  return out;
}

TextFormats TextFormats::Head() const {
  TextFormats out;
  // The copied tables keep entries comparable with this store's. The single run is the end place.
  out.charTable_ = charTable_;
  out.paraTable_ = paraTable_;
  out.chars_.assign(1, Run{1, EntryAt(0)});
  out.paras_.assign(1, Run{1, paras_[IndexOf(paras_, 0)].entry});
  return out;
}

void TextFormats::Follow(const TextFormats& source, LONG from, LONG oldTo, LONG newTo) {
  // The indexes are emptied because they no longer match the tables just taken. Runs from `source`
  // are copied unchanged, since their entries are valid in those tables.
  charTable_ = source.charTable_;
  paraTable_ = source.paraTable_;
  charIndex_.clear();
  paraIndex_.clear();
  Respan(chars_, from, oldTo, source.RunsOf(from, newTo, false));
  Respan(paras_, from, oldTo, source.RunsOf(from, newTo, true));
  size_ += newTo - oldTo;
  // The end place takes the source's end entry, which [from, newTo) does not reach.
  Respan(chars_, size_, size_ + 1, Runs{Run{1, source.chars_.back().entry}});
  Respan(paras_, size_, size_ + 1, Runs{Run{1, source.paras_.back().entry}});
}

void TextFormats::ApplyChar(LONG from, LONG to, bool end, const CHARFORMAT2W& change, bool two) {
  from = Clamp(from);
  to = std::max(from, Clamp(to));
  std::unordered_map<uint32_t, uint32_t> changed;  // old entry -> new entry
  // Each distinct old entry is merged and interned only once, however many runs use it.
  auto apply = [&](uint32_t slot) {
    auto it = changed.find(slot);
    if (it == changed.end()) {
      CHARFORMAT2W cf = charTable_[slot];
      Merge(cf, change, two);
      it = changed.emplace(slot, Intern(cf)).first;
    }
    return it->second;
  };
  Runs with = RunsOf(from, to, false);
  for (Run& r : with) r.entry = apply(r.entry);
  Respan(chars_, from, to, with);
  if (end) Respan(chars_, size_, size_ + 1, Runs{Run{1, apply(chars_.back().entry)}});
}

void TextFormats::SetChar(LONG from, LONG to, const CHARFORMAT2W& cf) {
  from = Clamp(from);
  to = std::max(from, Clamp(to));
  const uint32_t c = Intern(cf);
  Respan(chars_, from, to, to > from ? Runs{Run{to - from, c}} : Runs{});
}

void TextFormats::ApplyPara(const std::vector<LONG>& breaks, const PARAFORMAT2& change) {
  std::vector<LONG> points;
  // The breaks are clamped, sorted and made distinct, as SetPoints needs. Size() names the last
  // paragraph.
  for (LONG cp : breaks) points.push_back(Clamp(cp));
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  std::unordered_map<uint32_t, uint32_t> changed;  // old entry -> new entry
  SetPoints(paras_, points, [&](uint32_t slot) {
    auto it = changed.find(slot);
    if (it == changed.end()) {
      PARAFORMAT2 pf = paraTable_[slot];
      Merge(pf, change);
      it = changed.emplace(slot, Intern(pf)).first;
    }
    return it->second;
  });
}

void TextFormats::SetPara(LONG cp, const PARAFORMAT2& pf) {
  cp = Clamp(cp);
  Respan(paras_, cp, cp + 1, Runs{Run{1, Intern(pf)}});
}

CHARFORMAT2W TextFormats::Common(LONG from, LONG to) const {
  from = Clamp(from);
  to = std::max(from, Clamp(to));
  // Starts from the first character's format with every mask bit set, and each run clears the bits
  // of fields that differ. An empty range keeps the full mask.
  CHARFORMAT2W out = CharAt(from);
  out.dwMask = CFM_ALL2;
  EachRun(from, to, [&](uint32_t entry, LONG, LONG) {
    const CHARFORMAT2W& cf = charTable_[entry];
    const DWORD differ = out.dwEffects ^ cf.dwEffects;
    out.dwMask &= ~(differ & (kPlainEffects | CFM_SUBSCRIPT));
    // Two automatic colours agree whatever their values. Otherwise the auto flags must match and,
    // where explicit, so must the colours.
    if ((differ & CFE_AUTOCOLOR) || (!(cf.dwEffects & CFE_AUTOCOLOR) && cf.crTextColor != out.crTextColor))
      out.dwMask &= ~DWORD(CFM_COLOR);
    if ((differ & CFE_AUTOBACKCOLOR) || (!(cf.dwEffects & CFE_AUTOBACKCOLOR) && cf.crBackColor != out.crBackColor))
      out.dwMask &= ~DWORD(CFM_BACKCOLOR);
    if (cf.yHeight != out.yHeight) out.dwMask &= ~DWORD(CFM_SIZE);
    if (cf.yOffset != out.yOffset) out.dwMask &= ~DWORD(CFM_OFFSET);
    if (cf.bCharSet != out.bCharSet) out.dwMask &= ~DWORD(CFM_CHARSET);
    if (wcscmp(cf.szFaceName, out.szFaceName) != 0) out.dwMask &= ~DWORD(CFM_FACE);
    if (cf.wWeight != out.wWeight) out.dwMask &= ~DWORD(CFM_WEIGHT);
    return true;
  });
  return out;
}

void TextFormats::Merge(CHARFORMAT2W& target, const CHARFORMAT2W& change, bool two) {
  // `two` decides whether the CHARFORMAT2 mask bits count. A named colour copies its auto flag
  // too, so an explicit colour ends automatic colour unless change also sets the flag.
  const DWORD mask = change.dwMask & (two ? DWORD(CFM_ALL2) : DWORD(CFM_ALL));
  const DWORD effects = (mask & (kPlainEffects | CFM_SUBSCRIPT)) | (mask & CFM_COLOR ? CFE_AUTOCOLOR : 0) |
                        (mask & CFM_BACKCOLOR ? CFE_AUTOBACKCOLOR : 0);
  target.dwEffects = (target.dwEffects & ~effects) | (change.dwEffects & effects);
  // Bold gives weight 700 or 400. A named weight, where 0 means normal, wins over bold and sets
  // the bold bit from weight >= 700.
  if (mask & CFM_BOLD) target.wWeight = (change.dwEffects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
  if (mask & CFM_WEIGHT) {
    // Weight and bold are one property seen two ways.
    target.wWeight = change.wWeight ? change.wWeight : WORD(FW_NORMAL);
    target.dwEffects = target.wWeight >= FW_BOLD ? (target.dwEffects | CFE_BOLD) : (target.dwEffects & ~DWORD(CFE_BOLD));
  }
  if (mask & CFM_COLOR) target.crTextColor = change.crTextColor;
  if (mask & CFM_BACKCOLOR) target.crBackColor = change.crBackColor;
  if (mask & CFM_SIZE) target.yHeight = std::clamp<LONG>(change.yHeight, 20, 1638 * 20);
  if (mask & CFM_OFFSET) target.yOffset = std::clamp<LONG>(change.yOffset, -1638 * 20, 1638 * 20);
  if (mask & CFM_CHARSET) target.bCharSet = change.bCharSet;
  // An empty name keeps the current face. Zeroing the array first makes the bytes after the name
  // agree for Key. Copying at most LF_FACESIZE - 1 characters keeps the name terminated.
  if ((mask & CFM_FACE) && change.szFaceName[0]) {
    std::fill(std::begin(target.szFaceName), std::end(target.szFaceName), L'\0');
    wcsncpy(target.szFaceName, change.szFaceName, LF_FACESIZE - 1);
    target.bPitchAndFamily = change.bPitchAndFamily;
  }
}

void TextFormats::Merge(PARAFORMAT2& target, const PARAFORMAT2& change) {
  constexpr LONG kLimit = 1440 * 22;  // 22 inches in twips: as far as a page goes
  const DWORD mask = change.dwMask;
  if (mask & PFM_STARTINDENT) target.dxStartIndent = std::clamp<LONG>(change.dxStartIndent, 0, kLimit);
  if (mask & PFM_OFFSETINDENT)
    target.dxStartIndent = std::clamp<LONG>(target.dxStartIndent + change.dxStartIndent, 0, kLimit);
  if (mask & PFM_RIGHTINDENT) target.dxRightIndent = std::clamp<LONG>(change.dxRightIndent, 0, kLimit);
  if (mask & PFM_OFFSET) target.dxOffset = std::clamp<LONG>(change.dxOffset, -kLimit, kLimit);
  // An alignment outside PFA_LEFT..PFA_JUSTIFY, or a line-spacing rule above 5, is ignored and
  // target's value stays.
  if ((mask & PFM_ALIGNMENT) && change.wAlignment >= PFA_LEFT && change.wAlignment <= PFA_JUSTIFY)
    target.wAlignment = change.wAlignment;
  if (mask & PFM_SPACEBEFORE) target.dySpaceBefore = std::clamp<LONG>(change.dySpaceBefore, 0, kLimit);
  if (mask & PFM_SPACEAFTER) target.dySpaceAfter = std::clamp<LONG>(change.dySpaceAfter, 0, kLimit);
  if ((mask & PFM_LINESPACING) && change.bLineSpacingRule <= 5) {
    target.bLineSpacingRule = change.bLineSpacingRule;
    target.dyLineSpacing = std::clamp<LONG>(change.dyLineSpacing, 0, kLimit);
  }
}

// The mask and cbSize are not compared, so a format whose fields match the default's counts as the
// default.
bool TextFormats::Same(const CHARFORMAT2W& a, const CHARFORMAT2W& b) {
  return a.dwEffects == b.dwEffects && a.yHeight == b.yHeight && a.yOffset == b.yOffset &&
         a.crTextColor == b.crTextColor && a.bCharSet == b.bCharSet && a.bPitchAndFamily == b.bPitchAndFamily &&
         wcscmp(a.szFaceName, b.szFaceName) == 0 && a.wWeight == b.wWeight && a.crBackColor == b.crBackColor;
}

bool TextFormats::Same(const PARAFORMAT2& a, const PARAFORMAT2& b) {
  return a.dxStartIndent == b.dxStartIndent && a.dxRightIndent == b.dxRightIndent && a.dxOffset == b.dxOffset &&
         a.wAlignment == b.wAlignment && a.dySpaceBefore == b.dySpaceBefore && a.dySpaceAfter == b.dySpaceAfter &&
         a.dyLineSpacing == b.dyLineSpacing && a.bLineSpacingRule == b.bLineSpacingRule;
}

}  // namespace jf
