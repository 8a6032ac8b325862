// The character and paragraph formats of a text: a table of distinct formats and, for every
// character and for the end of the text, the entry it uses, kept as runs of one entry (an edit
// moves the runs after it, not an entry per character). Entry 0 of each table is the default
// format, so a change of the default reaches every character still in it. A paragraph's format
// is the one of its break ('\r'), or of the end for the last paragraph.
#pragma once
#include <richedit.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace jf {

class TextFormats {
 public:
  TextFormats();

  LONG Size() const { return size_; }  // characters, without the end
  void Reset(LONG size);  // every character in the defaults

  // Entry 0: the default formats (complete, every mask bit that counts set).
  const CHARFORMAT2W& DefaultChar() const { return charTable_[0]; }
  const PARAFORMAT2& DefaultPara() const { return paraTable_[0]; }
  void SetDefaultChar(const CHARFORMAT2W& cf) { charTable_[0] = cf; }
  void SetDefaultPara(const PARAFORMAT2& pf) { paraTable_[0] = pf; }

  const CHARFORMAT2W& CharAt(LONG cp) const { return charTable_[EntryAt(cp)]; }
  const PARAFORMAT2& ParaAt(LONG cp) const { return paraTable_[paras_[IndexOf(paras_, Clamp(cp))].entry]; }
  // The table entry of the character at cp, and an entry's format: texts of one store's
  // lineage compare fast by entry.
  uint32_t EntryAt(LONG cp) const { return chars_[IndexOf(chars_, Clamp(cp))].entry; }
  // The run of one entry that holds cp: places [from, to) (a place past the end reads as the
  // end, so the last run goes on to INT_MAX).
  struct Span {
    uint32_t entry;
    LONG from, to;
  };
  Span SpanAt(LONG cp) const;
  // How many characters from the start, `most` at most, have the entries of those of `other`;
  // and from the ends of the texts of `size` and `otherSize` characters back.
  LONG SameEntries(const TextFormats& other, LONG most) const;
  LONG SameEntriesBack(LONG size, const TextFormats& other, LONG otherSize, LONG most) const;
  const CHARFORMAT2W& Entry(uint32_t entry) const { return charTable_[entry]; }
  size_t Entries() const { return charTable_.size(); }
  // The first position after cp whose character format differs (Size(), or `end`, at most).
  LONG RunEnd(LONG cp, LONG end = INT_MAX) const;
  // Calls `f(entry, from, to)` for each run over [from, to) in order, cut to it, until `f`
  // returns false: a walk over a long text reads each run once.
  template <typename F>
  void EachRun(LONG from, LONG to, F f) const {
    from = Clamp(from);
    to = std::clamp<LONG>(to, from, size_);
    for (size_t k = IndexOf(chars_, from); from < to; ++k) {
      const LONG end = std::min(chars_[k].end, to);
      if (!f(chars_[k].entry, from, end)) return;
      from = end;
    }
  }

  // Characters [from, to) give way to `count` characters in `cf`; the new ones keep the
  // paragraph format of `from`.
  void Replace(LONG from, LONG to, LONG count, const CHARFORMAT2W& cf);
  // Characters [from, to) give way to [pieceFrom, pieceTo) of another store, formats and all.
  void Splice(LONG from, LONG to, const TextFormats& piece, LONG pieceFrom, LONG pieceTo);
  // The formats of [from, to) in a store of their own (its end in the format of `to`).
  TextFormats Slice(LONG from, LONG to) const;
  // A store of no characters whose end is in the formats of the first character here.
  TextFormats Head() const;
  // Follows another store of the same lineage after an edit: its characters [from, oldTo) here
  // give way to [from, newTo) of `source`, whose tables and end this store takes. A store that
  // follows is only read.
  void Follow(const TextFormats& source, LONG from, LONG oldTo, LONG newTo);
  // Changes the fields of `change` named by its mask, for [from, to) (`end` adds the end).
  void ApplyChar(LONG from, LONG to, bool end, const CHARFORMAT2W& change, bool two);
  void SetChar(LONG from, LONG to, const CHARFORMAT2W& cf);
  // Changes the paragraph format at each of `breaks` (positions of '\r' or Size()).
  void ApplyPara(const std::vector<LONG>& breaks, const PARAFORMAT2& change);
  void SetPara(LONG cp, const PARAFORMAT2& pf);

  // The format of [from, to) with the mask bits cleared where the characters differ.
  CHARFORMAT2W Common(LONG from, LONG to) const;

  // Field by field: the fields named by the mask of `change` are copied into `target`.
  static void Merge(CHARFORMAT2W& target, const CHARFORMAT2W& change, bool two);
  static void Merge(PARAFORMAT2& target, const PARAFORMAT2& change);
  static bool Same(const CHARFORMAT2W& a, const CHARFORMAT2W& b);
  static bool Same(const PARAFORMAT2& a, const PARAFORMAT2& b);

 private:
  // The places up to `end`, from the end of the run before, use `entry`. The runs of a store
  // cover its characters and its end; no two runs side by side have one entry.
  struct Run {
    LONG end;
    uint32_t entry;
  };
  using Runs = std::vector<Run>;
  static size_t IndexOf(const Runs& runs, LONG cp);
  static void Join(Runs& runs, LONG start, LONG end, uint32_t entry);
  static void Respan(Runs& runs, LONG from, LONG to, const Runs& with);
  template <typename Map>
  static void SetPoints(Runs& runs, const std::vector<LONG>& points, Map map);
  Runs RunsOf(LONG from, LONG to, bool paras) const;
  LONG Clamp(LONG cp) const { return std::clamp<LONG>(cp, 0, size_); }
  uint32_t Intern(const CHARFORMAT2W& cf);
  uint32_t Intern(const PARAFORMAT2& pf);

  std::vector<CHARFORMAT2W> charTable_;
  std::vector<PARAFORMAT2> paraTable_;
  LONG size_ = 0;
  Runs chars_;
  Runs paras_;
  std::unordered_map<std::string, uint32_t> charIndex_;  // raw bytes of an entry -> its place
  std::unordered_map<std::string, uint32_t> paraIndex_;
};

}  // namespace jf
