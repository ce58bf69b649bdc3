#include "db/poly/key_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "db/poly/boolean_predicates.h"

namespace {

// Enough points for the radix sort, in a small box about a negative corner, so that the high
// digits of every key agree and their passes are skipped, while the lowest ones differ.
TEST(SortByKey, ManyPointsComeInSweepOrderAndNoneIsLost) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int32_t> coordinate(-70000, -60000);
  std::vector<std::pair<Point, int>> records;
  for (int i = 0; i < 30000; ++i) records.emplace_back(Point(coordinate(rng), coordinate(rng)), i);
  std::vector<std::pair<Point, int>> expected = records;
  SortByKey(records, [](const std::pair<Point, int>& r) { return SweepKey(r.first); });
  for (size_t i = 1; i < records.size(); ++i) ASSERT_FALSE(SweepLess(records[i].first, records[i - 1].first)) << i;
  auto byIndex = [](const std::pair<Point, int>& a, const std::pair<Point, int>& b) { return a.second < b.second; };
  std::sort(records.begin(), records.end(), byIndex);
  EXPECT_EQ(records, expected);
}

}  // namespace
