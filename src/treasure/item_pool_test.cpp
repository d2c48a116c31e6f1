/*
 * Checks item draws against scripted raw values and checks the pool tables themselves. The
 * parameterized cases sit on bucket edges and fix both the item and the number of values consumed.
 * A sweep then repeats the draw count check for the full range of first raw values. The last test
 * gathers the pools into one map and compares their sizes and overlaps with known results.
 */
#include "treasure/item_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "tests/test_support.h"
#include "treasure/item_pools.h"

namespace ostravale {
namespace {

using test::ScriptedRandom;

// The values to feed in, in draw order, and the item they must give.
struct DrawCase {
  ItemCategory category;
  std::vector<std::int32_t> raws;
  std::int32_t expected;
};

class DrawItemTest : public ::testing::TestWithParam<DrawCase> {};

// Leftover values would mean that a draw was skipped, which would shift all later draws of a run.
TEST_P(DrawItemTest, GivesTheBucketsItemAndConsumesExactlyItsDraws) {
  const DrawCase& c = GetParam();
  ScriptedRandom random(c.raws);
  EXPECT_EQ(drawItem(random, c.category), c.expected);
  EXPECT_EQ(random.remaining(), 0u);
}

// A bucket is the raw value divided by the pool's divisor, rounded down. In pool 1, 31289 / 1490
// gives 20 and item 89, while 31290 gives 21 and item 101. In pool 10, raw 4875 gives c = 15 and
// so the upper sub-pool, where 25486 / 3641 = 6 is item 92 and 25487 gives 7, item 101.
INSTANTIATE_TEST_SUITE_P(
    RawValues, DrawItemTest,
    ::testing::Values(
        // Pool 1: the last bucket is short.
        DrawCase{ItemCategory::Pool1, {32767}, 101}, DrawCase{ItemCategory::Pool1, {31289}, 89},
        DrawCase{ItemCategory::Pool1, {31290}, 101}, DrawCase{ItemCategory::Pool1, {0}, 5},
        DrawCase{ItemCategory::Pool2, {32767}, 101}, DrawCase{ItemCategory::Pool2, {1366}, 3},
        DrawCase{ItemCategory::Pool3, {32767}, 221}, DrawCase{ItemCategory::Pool3, {372}, 7},
        DrawCase{ItemCategory::Pool3, {373}, 116}, DrawCase{ItemCategory::Pool5, {32767}, 110},
        DrawCase{ItemCategory::Pool5, {4095}, 82}, DrawCase{ItemCategory::Pool6, {0}, 68},
        DrawCase{ItemCategory::Pool6, {32767}, 75}, DrawCase{ItemCategory::Pool7, {0}, 68},
        DrawCase{ItemCategory::Pool7, {32767}, 79}, DrawCase{ItemCategory::Pool8, {10922}, 80},
        DrawCase{ItemCategory::Pool8, {10923}, 81}, DrawCase{ItemCategory::Pool8, {21846}, 105},
        // Pool 9: buckets 0 and 1 split at s = 50 by a second draw; from bucket 2 on, one draw.
        DrawCase{ItemCategory::Pool9, {0, 16574}, 165},
        DrawCase{ItemCategory::Pool9, {0, 16575}, 164},
        DrawCase{ItemCategory::Pool9, {2521, 16574}, 179},
        DrawCase{ItemCategory::Pool9, {2521, 16575}, 224},
        DrawCase{ItemCategory::Pool9, {5041, 0}, 179}, DrawCase{ItemCategory::Pool9, {5042}, 96},
        DrawCase{ItemCategory::Pool9, {32767}, 139},
        // Pool 10: the split is at s = 49, one lower than pool 9's.
        DrawCase{ItemCategory::Pool10, {1624, 16249}, 87},
        DrawCase{ItemCategory::Pool10, {1624, 16250}, 89},
        DrawCase{ItemCategory::Pool10, {0, 32767}, 89},
        DrawCase{ItemCategory::Pool10, {1625, 32767}, 100},
        DrawCase{ItemCategory::Pool10, {4874, 0}, 93},
        DrawCase{ItemCategory::Pool10, {4875, 25487}, 101},
        DrawCase{ItemCategory::Pool10, {4875, 25486}, 92},
        DrawCase{ItemCategory::Pool10, {32767, 0}, 84}));

// Placement draws for taken slots too, so the number of values a pick uses must not depend on
// anything but the pool and its first value.
TEST(DrawItemTest, DrawCountDependsOnlyOnCategoryAndFirstRawValue) {
  const ItemCategory categories[] = {
      ItemCategory::Pool1, ItemCategory::Pool2, ItemCategory::Pool3,
      ItemCategory::Pool5, ItemCategory::Pool6, ItemCategory::Pool7,
      ItemCategory::Pool8, ItemCategory::Pool9, ItemCategory::Pool10};
  for (ItemCategory category : categories) {
    for (std::int32_t raw = 0; raw <= kRawMax; ++raw) {
      std::size_t expected = 1;
      if (category == ItemCategory::Pool10) expected = 2;
      // 5042 is 2 * 2521, the first raw value of bucket 2. Below it the bucket is 0 or 1, and both
      // split.
      if (category == ItemCategory::Pool9 && raw < 5042) expected = 2;
      // The second value is there for pools that need it; at the maximum it also tests the last
      // bucket of the second draw.
      ScriptedRandom random{raw, kRawMax};
      const std::int32_t item = drawItem(random, category);
      // A fatal assertion ends the sweep at the first mismatch instead of repeating the failure
      // for thousands of raw values.
      ASSERT_EQ(random.consumed(), expected)
          << "pool " << static_cast<int>(category) << " raw " << raw;
      ASSERT_NE(item, kUnassignedItem);
    }
  }
}

// Every pool's item ids, in bucket order, entries of a second draw included.
std::map<int, std::vector<std::int32_t>> poolContents() {
  // There is no entry for 4, as no pool has that number.
  std::map<int, std::vector<std::int32_t>> pools = {
      {1, {std::begin(kPool1Items), std::end(kPool1Items)}},
      {2, {std::begin(kPool2Items), std::end(kPool2Items)}},
      {3, {std::begin(kPool3Items), std::end(kPool3Items)}},
      {5, {std::begin(kPool5Items), std::end(kPool5Items)}},
      {6, {std::begin(kPool6Items), std::end(kPool6Items)}},
      {7, {std::begin(kPool7Items), std::end(kPool7Items)}},
      {8, {std::begin(kPool8Items), std::end(kPool8Items)}},
  };
  // Split entries come first because they are buckets 0 and 1. Both outcomes are added, so a split
  // counts as two items.
  for (const SplitDraw& split : kPool9Splits)
    pools[9].insert(pools[9].end(), {split.lowItem, split.highItem});
  pools[9].insert(pools[9].end(), std::begin(kPool9Items), std::end(kPool9Items));
  pools[10] = {kPool10Split.lowItem, kPool10Split.highItem};
  pools[10].insert(pools[10].end(), std::begin(kPool10MiddleItems), std::end(kPool10MiddleItems));
  pools[10].insert(pools[10].end(), std::begin(kPool10UpperItems), std::end(kPool10UpperItems));
  return pools;
}

// The pools hold 195 entries. Taking off the repeated 101 in pool 10 leaves 194, and the shared
// ids account for 8 more: one each for six of them and two for 101, which is in three pools. That
// leaves 186 distinct ids.
TEST(ItemPoolsTest, HoldTheGamesItemIdsWithTheKnownOverlaps) {
  std::map<std::int32_t, std::set<int>> poolsOfItem;
  for (const auto& [pool, items] : poolContents()) {
    std::set<std::int32_t> seen;
    for (std::int32_t item : items) {
      EXPECT_GE(item, 2);
      EXPECT_LE(item, 232);
      EXPECT_NE(item, kUnassignedItem);
      // Only pool 10 repeats an id: 101 in its last two buckets.
      if (!seen.insert(item).second) {
        EXPECT_TRUE(pool == 10 && item == 101) << pool << ": " << item;
      }
      // Using a set of pool numbers keeps the repeat inside pool 10 from looking like an overlap
      // between pools.
      poolsOfItem[item].insert(pool);
    }
  }
  EXPECT_EQ(poolsOfItem.size(), 186u);
  std::map<std::int32_t, std::set<int>> shared;
  for (const auto& [item, pools] : poolsOfItem) {
    if (pools.size() > 1) shared.emplace(item, pools);
  }
  const std::map<std::int32_t, std::set<int>> expected = {
      {68, {6, 7}}, {69, {6, 7}},  {70, {6, 7}},     {71, {6, 7}},
      {75, {6, 7}}, {89, {1, 10}}, {101, {1, 2, 10}}};
  EXPECT_EQ(shared, expected);
  // Pool 7 begins with all of pool 6 in the same order. Only the first five items are compared, as
  // the length of pool 6 sets the range.
  EXPECT_TRUE(std::equal(std::begin(kPool6Items), std::end(kPool6Items), std::begin(kPool7Items)));
}

}  // namespace
}  // namespace ostravale
