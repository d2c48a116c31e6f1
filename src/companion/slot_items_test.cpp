#include "companion/slot_items.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostravale {
namespace {

TEST(ItemSetTest, HoldsEachByteValueOnItsOwn) {
  ItemSet items;
  for (std::int32_t item : {0, 63, 64, 255}) items.insert(item);
  for (std::int32_t item : {0, 63, 64, 255}) EXPECT_TRUE(items.contains(item)) << item;
  for (std::int32_t item : {-1, 1, 62, 65, 127, 128, 254, 256})
    EXPECT_FALSE(items.contains(item)) << item;
  EXPECT_EQ(items.size(), 4u);
  ItemSet more;
  more.insert(128);
  more.insert(64);
  items.insert(more);
  EXPECT_TRUE(items.contains(128));
  EXPECT_EQ(items.size(), 5u);
}

struct SlotCase {
  std::size_t slot;
  std::size_t size;  // 0: not counted
  std::vector<std::int32_t> held;
  std::vector<std::int32_t> refused;
};

TEST(SlotItemsTest, EachSlotHoldsWhatItsDrawsCanGiveAndNothingElse) {
  const SlotCase cases[] = {
      // Build-time: pool 8 below 20, else 233.
      {153, 4, {80, 81, 105, 233}, {234, 82}},
      // Build-time: item 60 below 20, else 235.
      {155, 2, {60, 235}, {233, 0, 80}},
      // Build-time picks from pool 5 and pool 9, whatever the slot's category.
      {245, 8, {82, 83, 74, 104, 106, 107, 109, 110}, {5, 68}},
      {246, 15, {96, 139, 165, 164, 179, 224}, {82}},
      // Category 1: pools 1, 5, 6 and 10, the key items; no item of pools 2, 3, 7, 8 or 9.
      {0, 0, {5, 64, 82, 68, 87, 89, 93, 100, 101}, {6, 7, 72, 80, 96, 233, 250, 0}},
      // Category 3: pools 3, 7, 8, 9 and 10, and the special picks of slots 60 to 152.
      {60, 0, {7, 221, 72, 68, 80, 105, 96, 165, 84, 98}, {5, 6, 82, 250}},
  };
  for (const SlotCase& c : cases) {
    const ItemSet& items = possibleItems(c.slot);
    if (c.size != 0) {
      EXPECT_EQ(items.size(), c.size) << "slot " << c.slot;
    }
    for (std::int32_t item : c.held) EXPECT_TRUE(items.contains(item)) << c.slot << " " << item;
    for (std::int32_t item : c.refused) EXPECT_FALSE(items.contains(item)) << c.slot << " " << item;
  }
}

TEST(SlotItemsTest, PoolsHoldTheirItemsAndSplits) {
  EXPECT_EQ(poolItems(ItemCategory::Pool8).size(), 3u);
  EXPECT_EQ(poolItems(ItemCategory::Pool6).size(), 5u);
  // Pool 9: 11 items of the buckets 2 to 12 and the two items of each split.
  EXPECT_EQ(poolItems(ItemCategory::Pool9).size(), 15u);
  // Pool 10: the split's 87 and 89, 7 middle items, 8 upper ones (101 twice).
  EXPECT_EQ(poolItems(ItemCategory::Pool10).size(), 2u + 7u + 8u);
  EXPECT_TRUE(poolItems(ItemCategory::Pool10).contains(101));
  EXPECT_FALSE(poolItems(ItemCategory::Pool10).contains(80));
}

}  // namespace
}  // namespace ostravale
