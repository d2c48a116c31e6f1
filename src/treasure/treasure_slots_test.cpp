/*
 * Checks the slot functions on single slots: defining one again, giving it two items and picking
 * from a pool. The pick cases script the generator's raw values and expect none left over, which
 * shows that a taken slot uses up the same draws as a free one.
 */
#include "treasure/treasure_slots.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/test_support.h"

namespace ostravale {
namespace {

using test::ScriptedRandom;

TEST(TreasureSlotTest, DefineSlotFreesTheSlotAndKeepsItemAndCoinFlip) {
  TreasureSlot slot;
  assignItem(slot, 40);
  markCoinFlip(slot);
  // After this the slot is free but still holds item 40, so the assigned flag, not the item, tells
  // whether it is taken.
  defineSlot(slot, 3, "X1BTL127", 0x4433);
  EXPECT_EQ(slot.category, 3u);
  EXPECT_EQ(slot.fileName, "X1BTL127");
  EXPECT_EQ(slot.offset, 0x4433);
  EXPECT_FALSE(slot.assigned);
  EXPECT_EQ(slot.item, 40);
  EXPECT_TRUE(slot.coinFlip);
}

TEST(TreasureSlotTest, FirstItemGivenIsFinal) {
  TreasureSlot slot;
  EXPECT_EQ(slot.item, kUnassignedItem);
  assignItem(slot, 60);
  assignItem(slot, 235);
  EXPECT_TRUE(slot.assigned);
  EXPECT_EQ(slot.item, 60);
}

struct PickCase {
  ItemCategory category;
  // Handed out in order, one for each draw: the Pool9 cases below need two.
  std::vector<std::int32_t> raws;
  // When true, the slot holds item 7 before the pick, so 7 is expected whatever the pool yields.
  bool assignedBefore;
  std::int32_t expected;
};

class PickItemTest : public ::testing::TestWithParam<PickCase> {};

TEST_P(PickItemTest, AlwaysMakesThePoolsDrawsAndGivesOnlyToAFreeSlot) {
  const PickCase& c = GetParam();
  TreasureSlot slot;
  defineSlot(slot, 1, "X1S_RM02", 0x222F);
  if (c.assignedBefore) assignItem(slot, 7);
  ScriptedRandom random(c.raws);
  pickItem(random, slot, c.category);
  EXPECT_EQ(random.remaining(), 0u);
  EXPECT_TRUE(slot.assigned);
  EXPECT_EQ(slot.item, c.expected);
}

// The category picked need not be the slot's own (1 here).
INSTANTIATE_TEST_SUITE_P(Picks, PickItemTest,
                         ::testing::Values(PickCase{ItemCategory::Pool1, {0}, false, 5},
                                           PickCase{ItemCategory::Pool1, {0}, true, 7},
                                           PickCase{ItemCategory::Pool8, {21846}, false, 105},
                                           PickCase{ItemCategory::Pool9, {0, 16575}, false, 164},
                                           PickCase{ItemCategory::Pool9, {0, 16575}, true, 7},
                                           PickCase{ItemCategory::Pool10, {4875, 0}, false, 84},
                                           PickCase{ItemCategory::Pool10, {4875, 0}, true, 7}));

}  // namespace
}  // namespace ostravale
