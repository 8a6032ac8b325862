// The format store against a plain model that keeps a format per character: random edits of
// every kind, each followed by a read of every place.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/src/controls/TextFormats.h"

namespace {

using jf::TextFormats;

// The model keeps one character format per character plus one for the end position, so its size is
// one less than the vector's; paras keeps a paragraph format for each of those positions too, and
// the empty text starts with the end entry alone.
struct Model {
  std::vector<CHARFORMAT2W> chars{TextFormats().DefaultChar()};  // per character, then the end
  std::vector<PARAFORMAT2> paras{TextFormats().DefaultPara()};
  LONG Size() const { return LONG(chars.size()) - 1; }
};

// The low three bits of k pick bold, italic and a fixed text colour, so k in 0..7 gives eight
// different formats; the weight follows bold, and the auto-colour effect is set only when no
// colour is chosen. For example, k = 5 gives bold, not italic, colour 0x0000C0 and no
// CFE_AUTOCOLOR.
CHARFORMAT2W CharOf(int k) {
  CHARFORMAT2W cf = TextFormats().DefaultChar();
  cf.dwEffects = (k & 1 ? CFE_BOLD : 0) | (k & 2 ? CFE_ITALIC : 0) | CFE_AUTOBACKCOLOR;
  cf.wWeight = k & 1 ? FW_BOLD : FW_NORMAL;
  cf.crTextColor = COLORREF(k & 4 ? 0x0000C0 : 0);
  cf.dwEffects |= k & 4 ? 0 : CFE_AUTOCOLOR;
  return cf;
}

// k % 3 steps the alignment up from PFA_LEFT and k / 3 sets the start indent in steps of 20; k = 7
// gives PFA_LEFT + 1 and an indent of 40.
PARAFORMAT2 ParaOf(int k) {
  PARAFORMAT2 pf = TextFormats().DefaultPara();
  pf.wAlignment = WORD(PFA_LEFT + k % 3);
  pf.dxStartIndent = 20 * (k / 3);
  return pf;
}

// Every place reads as the model's, and a run ends only where the entry changes.
void ExpectSame(const TextFormats& f, const Model& m, const char* what) {
  ASSERT_EQ(f.Size(), m.Size()) << what;
  // The loop runs up to and including Size, so the end position's formats are checked as well.
  for (LONG cp = 0; cp <= m.Size(); ++cp) {
    ASSERT_TRUE(TextFormats::Same(f.CharAt(cp), m.chars[size_t(cp)])) << what << " char at " << cp;
    ASSERT_TRUE(TextFormats::Same(f.ParaAt(cp), m.paras[size_t(cp)])) << what << " para at " << cp;
    const LONG end = f.RunEnd(cp);
    LONG same = cp;
    while (same < m.Size() && TextFormats::Same(m.chars[size_t(same)], m.chars[size_t(cp)])) ++same;
    // A run may end sooner than the model's formats change but never later; the max covers cp at
    // the end, where same equals cp.
    ASSERT_LE(end, std::max(cp, same)) << what << " run end at " << cp;
    if (end < m.Size()) {
      // A run that ends before the text's end must end where the entry changes.
      ASSERT_NE(f.EntryAt(end), f.EntryAt(cp)) << what << " runs apart at " << end;
    }
    const TextFormats::Span span = f.SpanAt(cp);
    ASSERT_TRUE(span.from <= cp && cp < span.to && span.entry == f.EntryAt(cp)) << what << " span at " << cp;
  }
}

TEST(TextFormatsTest, RandomEditsReadAsAFormatPerCharacter) {
  // The fixed seed makes every run make the same edits, so a failure repeats.
  std::mt19937 rng(20261213);
  // below(n) gives a number in [0, n), and 0 when n is 0, so empty text gives empty ranges.
  auto below = [&rng](LONG n) { return n > 0 ? LONG(rng() % unsigned(n)) : 0; };
  for (int round = 0; round < 40; ++round) {
    TextFormats f;
    Model m;
    for (int step = 0; step < 60; ++step) {
      const LONG n = m.Size();
      // from lies in [0, n] and to in [from, n], so a range may be empty or reach the end.
      LONG from = below(n + 1), to = from + below(n - from + 1);
      const int op = int(rng() % 7), k = int(rng() % 8);
      if (op == 0 || op == 1) {  // typed or pasted over a selection
        const LONG count = op == 0 ? 1 + below(3) : below(40);
        // The paragraph format at from is read before the edit; the model gives it to every
        // inserted character.
        const PARAFORMAT2 p = m.paras[size_t(from)];
        f.Replace(from, to, count, CharOf(k));
        m.chars.erase(m.chars.begin() + from, m.chars.begin() + to);
        m.paras.erase(m.paras.begin() + from, m.paras.begin() + to);
        m.chars.insert(m.chars.begin() + from, size_t(count), CharOf(k));
        m.paras.insert(m.paras.begin() + from, size_t(count), p);
      } else if (op == 2) {
        f.SetChar(from, to, CharOf(k));
        std::fill(m.chars.begin() + from, m.chars.begin() + to, CharOf(k));
      } else if (op == 3) {  // one effect changed over a selection and maybe the end
        CHARFORMAT2W change{};
        change.cbSize = sizeof change;
        change.dwMask = k & 1 ? CFM_ITALIC : CFM_UNDERLINE;
        change.dwEffects = k & 2 ? (CFE_ITALIC | CFE_UNDERLINE) : 0;
        const bool end = k & 4;
        f.ApplyChar(from, to, end, change, true);
        for (LONG i = from; i < to; ++i) TextFormats::Merge(m.chars[size_t(i)], change, true);
        if (end) TextFormats::Merge(m.chars.back(), change, true);
      } else if (op == 4) {  // paragraph formats at a few breaks
        std::vector<LONG> breaks;
        // The breaks run from from toward to in steps of 1 to 5, so from is always one of them.
        for (LONG cp = from; cp <= to; cp += 1 + below(5)) breaks.push_back(cp);
        PARAFORMAT2 change{};
        change.cbSize = sizeof change;
        change.dwMask = PFM_ALIGNMENT | PFM_STARTINDENT;
        change.wAlignment = ParaOf(k).wAlignment;
        change.dxStartIndent = ParaOf(k).dxStartIndent;
        f.ApplyPara(breaks, change);
        for (LONG cp : breaks) TextFormats::Merge(m.paras[size_t(cp)], change);
        f.SetPara(to, ParaOf(k + 1));
        m.paras[size_t(to)] = ParaOf(k + 1);
      } else if (op == 5) {  // a slice of itself spliced back elsewhere (an undo, a paste of rich text)
        const TextFormats slice = f.Slice(from, to);
        // The slice's model runs to to + 1 because a slice has an end entry of its own.
        ExpectSame(slice, Model{{m.chars.begin() + from, m.chars.begin() + to + 1},
                                {m.paras.begin() + from, m.paras.begin() + to + 1}}, "slice");
        // The splice replaces at most two characters starting at at, which may be anywhere in the
        // text before the edit.
        const LONG at = below(n + 1), over = at + below(std::min<LONG>(2, n - at) + 1);
        f.Splice(at, over, slice, 0, slice.Size());
        // Only the slice's characters are copied into the model, not its end entry.
        std::vector<CHARFORMAT2W> c(m.chars.begin() + from, m.chars.begin() + to);
        std::vector<PARAFORMAT2> p(m.paras.begin() + from, m.paras.begin() + to);
        m.chars.erase(m.chars.begin() + at, m.chars.begin() + over);
        m.paras.erase(m.paras.begin() + at, m.paras.begin() + over);
        m.chars.insert(m.chars.begin() + at, c.begin(), c.end());
        m.paras.insert(m.paras.begin() + at, p.begin(), p.end());
      } else {  // a copy follows an edit of the store it came from
        TextFormats copy = f;
        const LONG count = below(5);
        f.Replace(from, to, count, CharOf(k));
        // The copy was taken before the edit, and Follow is given the old range and the new end,
        // from + count.
        copy.Follow(f, from, to, from + count);
        const PARAFORMAT2 p = m.paras[size_t(from)];
        m.chars.erase(m.chars.begin() + from, m.chars.begin() + to);
        m.paras.erase(m.paras.begin() + from, m.paras.begin() + to);
        m.chars.insert(m.chars.begin() + from, size_t(count), CharOf(k));
        m.paras.insert(m.paras.begin() + from, size_t(count), p);
        ExpectSame(copy, m, "follower");
      }
      ExpectSame(f, m, "store");
      // An ASSERT inside ExpectSame returns only from ExpectSame, so the round stops here instead
      // of editing on.
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
