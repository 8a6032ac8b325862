#include "platform/src/internal/GapArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

struct Walk {
  const char* name;
  size_t start;   // values before the first edit
  int reach;      // how far an edit falls from the one before, at most (0: anywhere)
  int longest;    // values an edit takes out or puts in, at most
};

class GapArrayWalks : public ::testing::TestWithParam<Walk> {};

}  // namespace

// Edits that type on in one place, move about a caret's distance, or jump anywhere, taking out
// and putting in runs of values (past the room the gap keeps, too), keep the array the values a
// plain vector edited alike holds, read at every place after every edit; assigned or resized
// again, it starts afresh.
TEST_P(GapArrayWalks, HoldsWhatAVectorEditedAlikeHolds) {
  const Walk& w = GetParam();
  std::mt19937 random(1234);
  jf::GapArray<int> gapped;
  std::vector<int> plain(w.start);
  gapped.assign(w.start, 0);
  for (size_t i = 0; i < w.start; ++i) plain[i] = gapped[i] = int(i);
  size_t at = w.start / 2;
  int next = 1000000;
  for (int edit = 0; edit < 400; ++edit) {
    const size_t size = plain.size();
    if (w.reach == 0) {
      at = size_t(random()) % (size + 1);
    } else {
      const long moved = long(at) + long(random() % unsigned(2 * w.reach + 1)) - w.reach;
      at = size_t(std::clamp<long>(moved, 0, long(size)));
    }
    const size_t removed = std::min(size - at, size_t(random()) % size_t(w.longest + 1));
    const size_t inserted = size_t(random()) % size_t(w.longest + 1);
    const int value = next++;
    gapped.Replace(at, removed, inserted, value);
    plain.erase(plain.begin() + long(at), plain.begin() + long(at + removed));
    plain.insert(plain.begin() + long(at), inserted, value);
    // (the edit's own values set one by one, as the bidi state sets them)
    for (size_t i = 0; i < inserted; ++i) plain[at + i] = gapped[at + i] = value + int(i);
    ASSERT_EQ(gapped.size(), plain.size()) << edit;
    for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(gapped[i], plain[i]) << edit << " at " << i;
    if (!plain.empty()) {
      ASSERT_EQ(gapped.back(), plain.back()) << edit;
    }
    at += inserted;
  }
  // A value of its own given as the fill, which the edit moves.
  if (gapped.size() > 3) {
    gapped.Replace(1, 0, 5000, gapped[2]);
    plain.insert(plain.begin() + 1, 5000, plain[2]);
    ASSERT_EQ(gapped.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(gapped[i], plain[i]) << i;
  }
  gapped.resize(7);
  EXPECT_EQ(gapped.size(), 7u);
  for (size_t i = 0; i < 7 && i < plain.size(); ++i) EXPECT_EQ(gapped[i], plain[i]) << i;
  gapped.assign(3, 9);
  EXPECT_EQ(gapped.size(), 3u);
  EXPECT_EQ(gapped[0] + gapped[1] + gapped[2], 27);
  gapped.clear();
  EXPECT_TRUE(gapped.empty());
}

INSTANTIATE_TEST_SUITE_P(Edits, GapArrayWalks,
                         ::testing::Values(Walk{"typedOn", 20000, 1, 1}, Walk{"caretMoves", 20000, 400, 3},
                                           Walk{"anywhere", 20000, 0, 40}, Walk{"pastTheRoom", 3000, 2000, 9000},
                                           Walk{"fromNothing", 0, 5, 6}),
                         [](const auto& info) { return std::string(info.param.name); });
