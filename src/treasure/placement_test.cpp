/*
 * Tests the pool choice, the search for a free key-item slot and a complete placement. The
 * complete run is driven by a script class that collects raw values and, beside them, the item
 * each slot must end with. Its methods have to be called in the order in which placement draws:
 * special picks, key items, pool mix. A final check that no values remain ties the script to the
 * exact number of draws.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

#include "treasure/item_pools.h"
#include "treasure/placement_tables.h"
#include "treasure/treasure_phases.h"
#include "treasure/treasure_test_support.h"

namespace ostravale {
namespace {

using test::fixedItemsBuildScript;
using test::rawForBucket;
using test::rawForRange;
using test::ScriptedRandom;
using test::ScriptedRun;

// One slot category and draw r, with the pool they must select.
struct MixCase {
  std::uint32_t slotCategory;
  std::int32_t r;
  ItemCategory expected;
};

class PoolMixTest : public ::testing::TestWithParam<MixCase> {};

TEST_P(PoolMixTest, EveryBoundIsStrictlyLessThan) {
  const MixCase& c = GetParam();
  EXPECT_EQ(poolMix(c.slotCategory, c.r), c.expected);
}

// The pairs around a bound show which side it belongs to: for category 3, r = 24 still gives Pool9
// and r = 25 gives Pool7. Category 2 changes to Pool10 only at 45, where category 1 has already
// changed at 40.
INSTANTIATE_TEST_SUITE_P(
    Bounds, PoolMixTest,
    ::testing::Values(MixCase{1, 0, ItemCategory::Pool1}, MixCase{1, 19, ItemCategory::Pool1},
                      MixCase{1, 20, ItemCategory::Pool5}, MixCase{1, 34, ItemCategory::Pool5},
                      MixCase{1, 35, ItemCategory::Pool6}, MixCase{1, 39, ItemCategory::Pool6},
                      MixCase{1, 40, ItemCategory::Pool10}, MixCase{1, 100, ItemCategory::Pool10},
                      MixCase{2, 19, ItemCategory::Pool2}, MixCase{2, 20, ItemCategory::Pool5},
                      MixCase{2, 35, ItemCategory::Pool6}, MixCase{2, 44, ItemCategory::Pool6},
                      MixCase{2, 45, ItemCategory::Pool10}, MixCase{3, 19, ItemCategory::Pool3},
                      MixCase{3, 20, ItemCategory::Pool9}, MixCase{3, 24, ItemCategory::Pool9},
                      MixCase{3, 25, ItemCategory::Pool7}, MixCase{3, 39, ItemCategory::Pool7},
                      MixCase{3, 40, ItemCategory::Pool8}, MixCase{3, 44, ItemCategory::Pool8},
                      MixCase{3, 45, ItemCategory::Pool10}, MixCase{3, 100, ItemCategory::Pool10}));

// With divisor 215, raw 0 and 214 both give the taken slot 0, and 32767 gives the taken slot 152.
// Raw 215 gives slot 1, which is free, so all four values are consumed.
TEST(PlaceKeyItemTest, DrawsAgainUntilAFreeSlot) {
  TreasureTable table;
  assignItem(table[0], 5);
  assignItem(table[152], 6);
  ScriptedRandom random{0, 214, 32767, 215};
  placeKeyItem(random, table, 93);
  EXPECT_EQ(random.remaining(), 0u);
  EXPECT_EQ(table[0].item, 5);
  EXPECT_EQ(table[152].item, 6);
  EXPECT_TRUE(table[1].assigned);
  EXPECT_EQ(table[1].item, 93);
}

// The raw values of a whole placement, and the item each slot must end with.
class PlacementScript {
 public:
  // The values of the build come first, because the build and the placement read from one
  // sequence. The build-time slots are recorded at once, so the pool mix later treats them as
  // taken.
  PlacementScript() : raws_(fixedItemsBuildScript()) {
    for (std::size_t slot = 153; slot <= 158; ++slot)
      expect(slot, 233 + static_cast<std::int32_t>(slot - 153));
    expect(245, 82);
    expect(246, 96);
  }

  // Adds the slot draw, then the values of the pick itself. It records no expected item, as the
  // slot may already be taken; the caller does that.
  void specialPick(std::int32_t lo, std::int32_t hi, std::size_t slot,
                   std::vector<std::int32_t> pickRaws) {
    raws_.push_back(rawForRange(lo, hi, static_cast<std::int32_t>(slot)));
    raws_.insert(raws_.end(), pickRaws.begin(), pickRaws.end());
  }

  // Takes the slots tried in turn. All but the last for a given item must already be taken,
  // otherwise the item would land too early.
  void keyItemDraws(std::vector<std::size_t> slots) {
    for (std::size_t slot : slots)
      raws_.push_back(rawForBucket(kKeyItemSlotDivisor, static_cast<std::int32_t>(slot)));
  }

  // A slot still free takes pool mix column 0 (its own category's pool) at a bucket of its index;
  // a slot already given an item draws pool 10 with its two draws and must keep its item.
  void poolMix(const TreasureTable& categories) {
    // Must run after all other expectations are set, since a slot found in the map counts as
    // taken.
    for (std::size_t slot = 0; slot < kTreasureSlotCount; ++slot) {
      if (expected_.contains(slot)) {
        // r = 45 selects Pool10 for all three categories, so the same three values suit any taken
        // slot.
        raws_.insert(raws_.end(), {rawForRange(0, 100, 45), 0, 0});
        continue;
      }
      // Pools 1 to 3 lead the table of single-draw pools.
      const BucketPool& pool = kSingleDrawPools[categories[slot].category - 1].pool;
      // Varies the bucket from slot to slot. Slot 38 has category 2 and 24 items to choose from,
      // so it takes bucket 14, item 46.
      const std::size_t bucket = slot % pool.items.size();
      raws_.push_back(rawForRange(0, 100, 0));
      raws_.push_back(rawForBucket(pool.divisor, static_cast<std::int32_t>(bucket)));
      expect(slot, pool.items[bucket]);
    }
  }

  // A later call for the same slot replaces the earlier item.
  void expect(std::size_t slot, std::int32_t item) { expected_[slot] = item; }
  const std::vector<std::int32_t>& raws() const { return raws_; }
  const std::map<std::size_t, std::int32_t>& expected() const { return expected_; }

 private:
  std::vector<std::int32_t> raws_;
  std::map<std::size_t, std::int32_t> expected_;
};

// Follows one whole placement, with picks that hit taken slots in both the special-pick and
// key-item passes.
TEST(PlaceTreasuresTest, ScriptedRunPlacesEveryItemWhereItsDrawsSay) {
  PlacementScript script;
  // Pool 5 twice on slot 10: the second pick draws but leaves the first pick's 83.
  script.specialPick(0, 59, 10, {rawForBucket(4096, 1)});
  script.specialPick(0, 59, 10, {rawForBucket(4096, 2)});
  script.expect(10, 83);
  // Pool 8 on slot 100, then pool 9 on it again (two wasted draws), then pool 9 on slot 101.
  script.specialPick(60, 152, 100, {0});
  script.specialPick(60, 152, 100, {0, 16575});
  // Raw 2521 is bucket 1 and its second draw of 0 takes the low item, 179.
  script.specialPick(60, 152, 101, {2521, 0});
  script.expect(100, 80);
  script.expect(101, 179);
  // Pool 7 five times.
  for (std::size_t k = 0; k < 5; ++k) {
    // Buckets 5 to 9 are items that pool 7 does not share with pool 6, such as 72 for slot 102.
    script.specialPick(60, 152, 102 + k, {rawForBucket(2731, static_cast<std::int32_t>(5 + k))});
    script.expect(102 + k, kPool7Items[5 + k]);
  }
  // The first 93 meets two special-pick slots before slot 0; the second 93 meets slot 0 first.
  script.keyItemDraws({10, 100, 0});
  script.keyItemDraws({0, 1});
  // Slot 10 is left out because the pool 5 pick holds it. The list has one slot for each of the 17
  // key items, in the order they are placed.
  const std::vector<std::size_t> keySlots = {0, 1,  2,  3,  4,  5,  6,  7, 8,
                                             9, 11, 12, 13, 14, 15, 16, 17};
  // Starts at the third slot, as the first two key items are scripted above with their retries.
  script.keyItemDraws({keySlots.begin() + 2, keySlots.end()});
  for (std::size_t k = 0; k < keySlots.size(); ++k) script.expect(keySlots[k], kKeyItems[k]);

  // A separate build supplies the slot categories, which the script needs before the run under
  // test can be created from its values.
  ScriptedRun categories(fixedItemsBuildScript());
  categories.build();
  script.poolMix(categories.treasure);

  ScriptedRun scripted(script.raws());
  scripted.build();
  placeTreasures(scripted.run, scripted.treasure);
  EXPECT_EQ(scripted.random.remaining(), 0u);
  // Confirms that the script names an item for the full table, so the loop below leaves no slot
  // unchecked.
  ASSERT_EQ(script.expected().size(), kTreasureSlotCount);
  for (const auto& [slot, item] : script.expected()) {
    EXPECT_TRUE(scripted.treasure[slot].assigned) << "slot " << slot;
    EXPECT_EQ(scripted.treasure[slot].item, item) << "slot " << slot;
  }
}

}  // namespace
}  // namespace ostravale
