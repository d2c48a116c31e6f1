/*
 * Checks the treasure phases by feeding them chosen raw random values and comparing the resulting
 * slots and file bytes with expected ones. Most tests build the slots through a ScriptedRun, whose
 * raw values must stand in exactly the order the phases draw them, so one draw too many or too few
 * shifts what follows. A check that no raw values remain shows that the script was used up. The
 * build tests cover the slot table and the items given early, the placement tests go on from a
 * build, and the write tests stage sample files first and then read single bytes back. The last
 * test replaces the script with a seeded generator and runs all four phases in order.
 */
#include "treasure/treasure_phases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/file_store.h"
#include "core/staging_list.h"
#include "core/tool_paths.h"
#include "recruit/recruit_table.h"
#include "treasure/item_pools.h"
#include "treasure/placement_tables.h"
#include "treasure/treasure_test_support.h"

namespace ostravale {
namespace {

using test::fixedItemsBuildScript;
using test::rawForBucket;
using test::rawForRange;
using test::ScriptedRandom;
using test::ScriptedRun;
using test::stageSample;

// These slots have their item before placement starts. Later phases still draw for them, so
// scripts must supply raw values for them although their items no longer change.
constexpr std::array<std::size_t, 8> kBuildTimeSlots = {153, 154, 155, 156, 157, 158, 245, 246};

// A build-time slot whose draw r is below 20 or not, and the raw values of its pick if any.
struct BuildTimeCase {
  std::size_t slot;
  std::int32_t r;
  // Empty when the build makes no pool draw for the slot; otherwise one or two values, depending
  // on the pool and on the first draw.
  std::vector<std::int32_t> pickRaws;
  std::int32_t expected;
};

class BuildTimeItemTest : public ::testing::TestWithParam<BuildTimeCase> {};

// One slot takes the case's r and the other five take r = 20, which gives the fixed item. For
// {153, 19, {10923}, 81} the script is the raw value for 19, then 10923, then five raw values for
// 20, then the two picks of slots 245 and 246.
TEST_P(BuildTimeItemTest, DrawDecidesBetweenPickAndFixedItem) {
  const BuildTimeCase& c = GetParam();
  std::vector<std::int32_t> raws;
  for (std::size_t slot = 153; slot <= 158; ++slot) {
    raws.push_back(rawForRange(1, 100, slot == c.slot ? c.r : 20));
    // The pick's raw values must follow directly after the slot's own r, because the build
    // finishes one slot before it draws for the next.
    if (slot == c.slot) raws.insert(raws.end(), c.pickRaws.begin(), c.pickRaws.end());
  }
  // Slot 245 takes bucket 0 of pool 5, item 82. Slot 246 takes bucket 2 of pool 9 (5042 / 2521),
  // item 96, which needs no second draw.
  raws.insert(raws.end(), {0, 5042});
  ScriptedRun scripted(raws);
  scripted.build();
  EXPECT_EQ(scripted.random.remaining(), 0u);
  const TreasureSlots& slots = scripted.treasure;
  for (std::size_t slot = 153; slot <= 158; ++slot) {
    // The fixed items rise with the slot: slot 155 gets 233 + 2 = 235.
    const std::int32_t fixed = 233 + static_cast<std::int32_t>(slot - 153);
    EXPECT_EQ(slots[slot].item, slot == c.slot ? c.expected : fixed) << "slot " << slot;
  }
  EXPECT_EQ(slots[245].item, 82);
  EXPECT_EQ(slots[246].item, 96);
  for (std::size_t slot : kBuildTimeSlots) EXPECT_TRUE(slots[slot].assigned) << "slot " << slot;
}

// The pairs 19 and 20 pin the limit: below 20 picks, 20 and above gives the fixed item. Slot 155
// below 20 gets 60 without a further draw, so its pickRaws stay empty. Slots 156 to 158 show pool
// 9 with two draws (first bucket 0 or 1) and with one (bucket 2).
INSTANTIATE_TEST_SUITE_P(
    Bounds, BuildTimeItemTest,
    ::testing::Values(BuildTimeCase{153, 19, {10923}, 81}, BuildTimeCase{153, 20, {}, 233},
                      BuildTimeCase{154, 1, {21846}, 105}, BuildTimeCase{154, 100, {}, 234},
                      // Slot 155 never gets a pool item.
                      BuildTimeCase{155, 19, {}, 60}, BuildTimeCase{155, 1, {}, 60},
                      BuildTimeCase{155, 20, {}, 235}, BuildTimeCase{156, 19, {0, 16574}, 165},
                      BuildTimeCase{156, 20, {}, 236}, BuildTimeCase{157, 19, {2521, 16575}, 224},
                      BuildTimeCase{158, 19, {5042}, 96}, BuildTimeCase{158, 20, {}, 238}));

// The category stored in these two slots does not name the pool of their build-time item, so a
// change that picks by slot category would break here. Raw 32767 falls in bucket 7 of pool 5
// (32767 / 4096). For pool 9, a first draw of 0 followed by 16575 gives 164, while 16574 would
// give 165.
TEST(BuildTreasureSlotsTest, Slots245And246PickFromPools5And9NotTheirOwnCategories) {
  std::vector<std::int32_t> raws(6, rawForRange(1, 100, 20));
  // Pool 5's last bucket is 110 (pool 1 would give 101); pool 9 takes a second draw here.
  raws.insert(raws.end(), {32767, 0, 16575});
  ScriptedRun scripted(raws);
  scripted.build();
  EXPECT_EQ(scripted.random.remaining(), 0u);
  EXPECT_EQ(scripted.treasure[245].category, 1u);
  EXPECT_EQ(scripted.treasure[245].item, 110);
  EXPECT_EQ(scripted.treasure[246].category, 3u);
  EXPECT_EQ(scripted.treasure[246].item, 164);
}

// A slot's first item is final, so neither a direct giving nor a pick may replace it. The build's
// result is copied first to have something to compare with.
TEST(BuildTreasureSlotsTest, BuildTimeItemsSurviveLaterGivings) {
  ScriptedRun scripted(fixedItemsBuildScript());
  scripted.build();
  TreasureSlots& slots = scripted.treasure;
  const TreasureSlots built = slots;
  // Pool 10 takes two draws a pick, hence 16 values for the eight slots. That none remain at the
  // end proves that a pick for a taken slot still draws.
  test::ScriptedRandom random(std::vector<std::int32_t>(2 * kBuildTimeSlots.size(), 0));
  for (std::size_t slot : kBuildTimeSlots) {
    assignItem(slots[slot], 1);
    pickItem(random, slots[slot], ItemCategory::Pool10);
    EXPECT_EQ(slots[slot].item, built[slot].item) << "slot " << slot;
  }
  EXPECT_EQ(random.remaining(), 0u);
}

// The slots as an identity roster builds them.
class SlotTableTest : public ::testing::Test {
 protected:
  void SetUp() override { scripted.build(); }
  const TreasureSlots& slots() const { return scripted.treasure; }

  // The roster is left at its default order, so recruit slots follow the recruit table.
  ScriptedRun scripted{fixedItemsBuildScript()};
};

TEST_F(SlotTableTest, OnlyTheBuildTimeSlotsHoldItems) {
  const std::set<std::size_t> buildTime(kBuildTimeSlots.begin(), kBuildTimeSlots.end());
  for (std::size_t slot = 0; slot < kTreasureSlotCount; ++slot) {
    EXPECT_EQ(slots()[slot].assigned, buildTime.contains(slot)) << "slot " << slot;
    if (!buildTime.contains(slot)) {
      EXPECT_EQ(slots()[slot].item, kUnassignedItem) << "slot " << slot;
    }
  }
}

// Both ends of the range count: 0 to 37 holds 38 slots.
struct CategoryCase {
  std::size_t first, last;
  std::size_t ofCategory1, ofCategory2, ofCategory3;
};

// The first row covers the whole table and equals the sum of the others: 38 + 41 = 79, 22 + 16 =
// 38 and 93 + 57 = 150, together 267.
TEST_F(SlotTableTest, CategoriesByIndexRange) {
  // clang-format off
  const CategoryCase cases[] = {
      {0, 266, 79, 38, 150},
      {0, 37, 38, 0, 0},
      {38, 59, 0, 22, 0},
      {60, 152, 0, 0, 93},
      {153, 266, 41, 16, 57},
  };
  // clang-format on
  for (const CategoryCase& c : cases) {
    // Index 0 counts slots still at the default category and must stay 0, so a slot the build
    // forgot shows up here. A category above 3 makes at() throw.
    std::array<std::size_t, 4> counts{};
    for (std::size_t slot = c.first; slot <= c.last; ++slot) ++counts.at(slots()[slot].category);
    EXPECT_EQ(counts, (std::array<std::size_t, 4>{0, c.ofCategory1, c.ofCategory2, c.ofCategory3}))
        << "slots " << c.first << "-" << c.last;
  }
}

// Folded names decide whether a slot's file is staged at all, and exact names find the spellings
// that differ from the staging list. The two comparisons must stay separate, or the differing
// spellings would go unnoticed.
TEST_F(SlotTableTest, NamesSixtyEightStagedFilesTwoOfThemInOtherLetterCase) {
  std::set<std::string> staged;
  for (std::string_view name : kStagingList) staged.insert(foldPath(name));
  std::set<std::string> files;
  std::set<std::string_view> otherSpelling;
  for (const TreasureSlot& slot : slots()) {
    EXPECT_TRUE(staged.contains(foldPath(slot.fileName))) << slot.fileName;
    files.insert(foldPath(slot.fileName));
    if (std::find(std::begin(kStagingList), std::end(kStagingList), slot.fileName) ==
        std::end(kStagingList)) {
      otherSpelling.insert(slot.fileName);
    }
  }
  EXPECT_EQ(files.size(), 68u);
  EXPECT_EQ(otherSpelling, (std::set<std::string_view>{"X1BALSA", "x033"}));
}

TEST_F(SlotTableTest, FiftyOneCoinFlipSlotsAndNoByteWrittenTwice) {
  // Keyed by folded name, so that two spellings of one file cannot hide a shared byte.
  std::set<std::pair<std::string, std::int32_t>> itemBytes;
  for (const TreasureSlot& slot : slots()) {
    EXPECT_TRUE(itemBytes.emplace(foldPath(slot.fileName), slot.offset).second)
        << slot.fileName << " " << slot.offset;
  }
  std::size_t flips = 0;
  for (std::size_t slot = 0; slot < kTreasureSlotCount; ++slot) {
    const TreasureSlot& s = slots()[slot];
    // Slots 159 to 209, both included, make 209 - 159 + 1 = 51 flips.
    EXPECT_EQ(s.coinFlip, slot >= 159 && slot <= 209) << "slot " << slot;
    if (!s.coinFlip) continue;
    ++flips;
    // The write-out sets a flag two bytes after the item byte. If that were another slot's item
    // byte, one write would destroy the other.
    EXPECT_FALSE(itemBytes.contains({foldPath(s.fileName), s.offset + 2})) << "slot " << slot;
  }
  EXPECT_EQ(flips, 51u);
}

struct SlotCase {
  std::size_t slot;
  std::string_view fileName;
  std::int32_t offset;
};

// Row ends and rows whose offsets do not rise with the index.
TEST_F(SlotTableTest, SlotsHoldTheirRowsOffsetsInIndexOrder) {
  // clang-format off
  const SlotCase cases[] = {
      {0, "X1S_RM02", 0x222F},
      {2, "X1S_RM02", 0x2247},
      {7, "X1BALSA", 0x30BB},
      {8, "X1BALSA", 0x30C7},
      {47, "X1BTL114", 0x466F},
      {48, "X1BTL114", 0x463F},
      {51, "X1BTL114", 0x4663},
      {54, "X1BAKAIN", 0x4E7},
      {58, "X019", 0x1937},
      {59, "X019", 0x1E43},
      {60, "X1JOUSAI", 0x2D0B},
      {79, "X1RINO", 0x2FD3},
      {82, "X1RINOIN", 0x549B},
      {87, "X1RINOIN", 0x56AB},
      {144, "X019", 0x423},
      {152, "X019", 0x1135},
      {153, "X1BAL_2", 0x1EBB},
      {186, "X1BTL114", 0x653B},
      {209, "X1BTL127", 0x463B},
      {210, "X023", 0x5733},
      {211, "X023", 0x57EB},
      {222, "X023", 0x5843},
      {244, "X023", 0x58F3},
      {245, "X1S_RM23", 0xB3},
      {246, "X1SHIEF4", 0x377},
      {266, "X1RINJIN", 0x89B},
  };
  // clang-format on
  for (const SlotCase& c : cases) {
    // Random draws choose slots by index, so sorting the rows by offset would send items
    // elsewhere. Slot 47 lies at 0x466F and slot 48 before it at 0x463F.
    EXPECT_EQ(slots()[c.slot].fileName, c.fileName) << "slot " << c.slot;
    EXPECT_EQ(slots()[c.slot].offset, c.offset) << "slot " << c.slot;
  }
}

TEST_F(SlotTableTest, IdentityRosterPutsRecruitSlotsAtByteSevenOfRecordsInTableOrder) {
  // Records are 0x20 bytes apart and the item is byte 7 of each. The table order is not the file
  // order: the eleventh recruit lies at 0x1F49, which is (0x1F49 - 0x1DA9) / 0x20 = record 13,
  // then come records 10 to 12 and 14 to 18.
  std::vector<std::int32_t> expected;
  for (std::int32_t k = 0; k < 10; ++k) expected.push_back(0x1DA9 + 0x20 * k);
  expected.push_back(0x1F49);
  expected.insert(expected.end(), {0x1EE9, 0x1F09, 0x1F29});
  for (std::int32_t k = 0; k < 5; ++k) expected.push_back(0x1F69 + 0x20 * k);
  const std::vector<std::uint32_t> categories = {1, 1, 1, 1, 1, 1, 1, 1, 1, 2,
                                                 3, 2, 2, 3, 3, 3, 3, 3, 3};
  for (std::size_t k = 0; k < 19; ++k) {
    EXPECT_EQ(slots()[247 + k].fileName, "x033");
    EXPECT_EQ(slots()[247 + k].offset, expected[k]) << "slot " << 247 + k;
    EXPECT_EQ(slots()[247 + k].category, categories[k]) << "slot " << 247 + k;
  }
}

// The offset follows the recruit while the category stays with the slot index. With recruit 10
// first in earlyOrder, slot 247 points to 0x1F49 yet keeps category 1.
TEST(BuildTreasureSlotsTest, RecruitSlotsFollowTheShuffledRosterAndKeepTheirCategories) {
  ScriptedRun identity(fixedItemsBuildScript());
  identity.build();
  ScriptedRun shuffled(fixedItemsBuildScript());
  shuffled.roster.earlyOrder = {10, 3, 7, 0, 9, 1, 8, 2, 6, 4, 5};
  shuffled.roster.lateOrder = {18, 11, 16, 13, 14, 12, 17, 15};
  shuffled.build();
  const RosterOrders& roster = shuffled.roster;
  std::set<std::int32_t> records;
  for (std::size_t k = 0; k < 19; ++k) {
    // Slots 247 to 257 take the eleven early recruits and slots 258 to 265 the eight late ones;
    // late entries keep their table numbers 11 to 18.
    const std::int32_t recruit = k < 11 ? roster.earlyOrder[k] : roster.lateOrder[k - 11];
    const TreasureSlot& slot = shuffled.treasure[247 + k];
    EXPECT_EQ(slot.offset, kRecruitTable[recruit].offset + 7) << "slot " << 247 + k;
    EXPECT_EQ(slot.category, identity.treasure[247 + k].category) << "slot " << 247 + k;
    // Turns the item offset back into a record number: 0x1F49 is 8009, and (8009 - 7 - 7586) / 32
    // = 13. Nineteen different numbers mean that no two slots share a record.
    records.insert((slot.offset - 7 - 7586) / 32);
  }
  EXPECT_EQ(records.size(), 19u);
  // The slots before the recruit block must not depend on the roster.
  for (std::size_t slot = 0; slot < 247; ++slot) {
    EXPECT_EQ(shuffled.treasure[slot].offset, identity.treasure[slot].offset);
  }
}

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

// The cases sit on both sides of most limits. For category 1 the limits are 20, 35 and 40: r = 34
// still selects pool 5 and r = 35 already pool 6. Category 2 moves the last limit to 45, and
// category 3 uses 20, 25, 40 and 45.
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

TEST(PlaceKeyItemTest, DrawsAgainUntilAFreeSlot) {
  // No build is needed, since default slots are free and only the taken mark matters here.
  TreasureSlots slots;
  assignItem(slots[0], 5);
  assignItem(slots[152], 6);
  // One slot spans 215 raw values, so 0 and 214 both mean slot 0, 32767 means slot 152 and 215
  // means slot 1. The first three meet taken slots, and the fourth places the item.
  ScriptedRandom random{0, 214, 32767, 215};
  placeKeyItem(random, slots, 93);
  EXPECT_EQ(random.remaining(), 0u);
  EXPECT_EQ(slots[0].item, 5);
  EXPECT_EQ(slots[152].item, 6);
  EXPECT_TRUE(slots[1].assigned);
  EXPECT_EQ(slots[1].item, 93);
}

// The raw values of a whole placement, and the item each slot must end with.
class PlacementScript {
 public:
  // Starts from the build's raw values and items, so that poolMix later treats these eight slots
  // as taken.
  PlacementScript() : raws_(fixedItemsBuildScript()) {
    for (std::size_t slot = 153; slot <= 158; ++slot)
      expect(slot, 233 + static_cast<std::int32_t>(slot - 153));
    expect(245, 82);
    expect(246, 96);
  }

  // Adds the slot draw and then the pick's own draws, in the order the phase makes them. It
  // records no item, because a pick on a taken slot changes nothing; the caller states the outcome
  // with expect.
  void specialPick(std::int32_t lo, std::int32_t hi, std::size_t slot,
                   std::vector<std::int32_t> pickRaws) {
    raws_.push_back(rawForRange(lo, hi, static_cast<std::int32_t>(slot)));
    raws_.insert(raws_.end(), pickRaws.begin(), pickRaws.end());
  }

  // One raw value for each slot tried, taken slots included. The calls do not mark where one key
  // item ends and the next begins; that follows from which slots are free.
  void keyItemDraws(std::vector<std::size_t> slots) {
    for (std::size_t slot : slots)
      raws_.push_back(rawForBucket(kKeyItemSlotDivisor, static_cast<std::int32_t>(slot)));
  }

  // A slot still free takes pool mix column 0 (its own category's pool) at a bucket of its index;
  // a slot already given an item draws pool 10 with its two draws and must keep its item.
  void poolMix(const TreasureSlots& categories) {
    for (std::size_t slot = 0; slot < kTreasureSlotCount; ++slot) {
      if (expected_.contains(slot)) {
        // r = 45 is the lowest draw that selects pool 10 for all three categories, since category
        // 1 reaches it at 40 and the other two at 45.
        raws_.insert(raws_.end(), {rawForRange(0, 100, 45), 0, 0});
        continue;
      }
      // Pools 1 to 3 lead the table of single-draw pools.
      const BucketPool& pool = kSingleDrawPools[categories[slot].category - 1].pool;
      // Buckets follow the index and wrap round at the pool's size, so neighbouring slots of a
      // category expect different buckets and a shift by one slot is noticed.
      const std::size_t bucket = slot % pool.items.size();
      raws_.push_back(rawForRange(0, 100, 0));
      raws_.push_back(rawForBucket(pool.divisor, static_cast<std::int32_t>(bucket)));
      expect(slot, pool.items[bucket]);
    }
  }

  // A later call for the same slot replaces the earlier expectation.
  void expect(std::size_t slot, std::int32_t item) { expected_[slot] = item; }
  const std::vector<std::int32_t>& raws() const { return raws_; }
  const std::map<std::size_t, std::int32_t>& expected() const { return expected_; }

 private:
  std::vector<std::int32_t> raws_;
  std::map<std::size_t, std::int32_t> expected_;
};

// The script calls must keep the phase's own order: ten special picks, then the key items, then
// the mix over all slots. Moving one call changes which draw each later step receives.
TEST(PlaceTreasuresTest, ScriptedRunPlacesEveryItemWhereItsDrawsSay) {
  PlacementScript script;
  // Pool 5 twice on slot 10: the second pick draws but leaves the first pick's 83.
  script.specialPick(0, 59, 10, {rawForBucket(4096, 1)});
  script.specialPick(0, 59, 10, {rawForBucket(4096, 2)});
  script.expect(10, 83);
  // Pool 8 on slot 100, then pool 9 on it again (two wasted draws), then pool 9 on slot 101.
  script.specialPick(60, 152, 100, {0});
  // On a free slot these draws would give 164, but slot 100 keeps its 80. Both values must still
  // be supplied, or the next pick would read them as its slot.
  script.specialPick(60, 152, 100, {0, 16575});
  script.specialPick(60, 152, 101, {2521, 0});
  script.expect(100, 80);
  script.expect(101, 179);
  // Pool 7 five times.
  for (std::size_t k = 0; k < 5; ++k) {
    // Buckets 5 to 9 of pool 7, so raw values 5 * 2731 = 13655 to 9 * 2731 = 24579.
    script.specialPick(60, 152, 102 + k, {rawForBucket(2731, static_cast<std::int32_t>(5 + k))});
    script.expect(102 + k, kPool7Items[5 + k]);
  }
  // The first 93 meets two special-pick slots before slot 0; the second 93 meets slot 0 first.
  script.keyItemDraws({10, 100, 0});
  script.keyItemDraws({0, 1});
  // Slot 10 is left out because a special pick holds it, so from there on key item k goes to slot
  // k + 1: kKeyItems[10] lands in slot 11.
  const std::vector<std::size_t> keySlots = {0, 1,  2,  3,  4,  5,  6,  7, 8,
                                             9, 11, 12, 13, 14, 15, 16, 17};
  script.keyItemDraws({keySlots.begin() + 2, keySlots.end()});
  for (std::size_t k = 0; k < keySlots.size(); ++k) script.expect(keySlots[k], kKeyItems[k]);

  // A build of its own supplies the categories, because the run under test needs its complete
  // script when it is constructed.
  ScriptedRun categories(fixedItemsBuildScript());
  categories.build();
  script.poolMix(categories.treasure);

  ScriptedRun scripted(script.raws());
  scripted.build();
  placeTreasures(scripted.run, scripted.treasure);
  EXPECT_EQ(scripted.random.remaining(), 0u);
  // With an expectation for each of the 267 slots, the loop below leaves none unchecked.
  ASSERT_EQ(script.expected().size(), kTreasureSlotCount);
  for (const auto& [slot, item] : script.expected()) {
    EXPECT_TRUE(scripted.treasure[slot].assigned) << "slot " << slot;
    EXPECT_EQ(scripted.treasure[slot].item, item) << "slot " << slot;
  }
}

std::uint8_t byteAt(const MemoryFileStore& store, std::string_view fileName, std::int32_t offset) {
  const FileBytes* bytes = store.find(seedPath(fileName));
  EXPECT_NE(bytes, nullptr) << fileName;
  // EXPECT_NE records the failure but does not stop, so return before the null pointer is used. An
  // offset outside the file makes at() throw.
  if (bytes == nullptr) return 0;
  return bytes->at(static_cast<std::size_t>(offset));
}

std::vector<std::string> stagedPaths() {
  std::vector<std::string> paths;
  for (std::string_view name : kStagingList) paths.push_back(seedPath(name));
  // Sorted by folded path to match the order in which the store lists its paths, since the two
  // lists are compared element by element.
  std::sort(paths.begin(), paths.end(),
            [](const std::string& a, const std::string& b) { return foldPath(a) < foldPath(b); });
  return paths;
}

// Coin flips alternate between r = 34 (raw 11151) and r = 35 (raw 11152); every slot without an
// item of its own gets 1 + index % 250, so that slots in one file mostly differ.
class WriteTreasuresTest : public ::testing::Test {
 protected:
  // The flips come after the build's eight values, as writeTreasures runs after the build. The
  // divisor for 1 to 100 is 328, so 11151 gives 33 + 1 = 34 and 11152 gives 34 + 1 = 35, the two
  // sides of the limit.
  static std::vector<std::int32_t> script() {
    std::vector<std::int32_t> raws = fixedItemsBuildScript();
    for (std::size_t k = 0; k < 51; ++k) raws.push_back(k % 2 == 0 ? 11151 : 11152);
    return raws;
  }
  void SetUp() override {
    stageSample(scripted.store);
    before = scripted.store;
    scripted.build();
    for (std::size_t slot = 0; slot < kTreasureSlotCount; ++slot) {
      // The values run from 1 to 250, so they fit in a byte and never look like a cleared 0.
      // Build-time slots ignore the call: slot 153 keeps 233 instead of taking 154.
      assignItem(scripted.treasure[slot], 1 + static_cast<std::int32_t>(slot % 250));
    }
  }

  ScriptedRun scripted{script()};
  MemoryFileStore before;
};

TEST_F(WriteTreasuresTest, WritesEveryItemAndFlipsOnlyTheMarkedSlots) {
  writeTreasures(scripted.run, scripted.treasure);
  EXPECT_EQ(scripted.random.remaining(), 0u);
  std::size_t flip = 0;
  for (const TreasureSlot& slot : scripted.treasure) {
    const std::uint8_t item = byteAt(scripted.store, slot.fileName, slot.offset);
    const std::uint8_t flag = byteAt(scripted.store, slot.fileName, slot.offset + 2);
    if (!slot.coinFlip) {
      // A slot without a flip leaves the counter alone, so its parity keeps step with the script.
      // Slot 159 is flip 0 and keeps item 160 with flag 1; slot 160 is flip 1 and ends with 0 in
      // both bytes.
      EXPECT_EQ(item, slot.item) << slot.fileName << " " << slot.offset;
    } else if (flip++ % 2 == 0) {
      EXPECT_EQ(item, slot.item) << slot.fileName << " " << slot.offset;
      EXPECT_EQ(flag, 1) << slot.fileName << " " << slot.offset;
    } else {
      EXPECT_EQ(item, 0) << slot.fileName << " " << slot.offset;
      EXPECT_EQ(flag, 0) << slot.fileName << " " << slot.offset;
    }
  }
  EXPECT_EQ(flip, 51u);
  EXPECT_FALSE(scripted.run.report.hasProblems());
}

TEST_F(WriteTreasuresTest, OtherLetterCaseReachesTheStagedFiles) {
  writeTreasures(scripted.run, scripted.treasure);
  // The same list of paths as after staging shows that writing under another spelling changed the
  // staged file and did not create a second one.
  EXPECT_EQ(scripted.store.paths(), stagedPaths());
  EXPECT_EQ(scripted.store.find("Seed\\X1BAlSA.BIN")->at(0x30BB), scripted.treasure[7].item);
  EXPECT_EQ(scripted.store.find("Seed\\X1BAlSA.BIN")->at(0x30C7), scripted.treasure[8].item);
  for (std::size_t slot = 247; slot <= 265; ++slot) {
    const TreasureSlot& s = scripted.treasure[slot];
    EXPECT_EQ(scripted.store.find("Seed\\X033.BIN")->at(static_cast<std::size_t>(s.offset)),
              s.item);
  }
}

TEST_F(WriteTreasuresTest, MirrorCopiesTheItemBytesTheWriteOutLeft) {
  writeTreasures(scripted.run, scripted.treasure);
  mirrorTreasureItems(scripted.run, scripted.treasure);
  const MemoryFileStore& store = scripted.store;
  // Compared with the source byte in the file and not with the slot's item, because a coin flip
  // may have cleared that byte to 0.
  EXPECT_EQ(byteAt(store, "X1BTL112", 13839), byteAt(store, "X1YAKATA", 0x240F));
  EXPECT_EQ(byteAt(store, "X1TOUE00", 10775), byteAt(store, "X1TOUE00", 0x2AD7));
  for (std::int32_t j = 0; j < 6; ++j) {
    EXPECT_EQ(byteAt(store, "X1MAROIN", 14755 + 12 * j), byteAt(store, "X1MAROIN", 15307 + 12 * j));
  }
  EXPECT_EQ(byteAt(store, "X1RINJIN", 2205), byteAt(store, "X1RINJIN", 2203));
  EXPECT_EQ(byteAt(store, "X1RINJIN", 1825), 0);
  // Byte 2203 is 0x89B, the item byte of slot 266, which has no coin flip, so its copy at 2205
  // must equal the slot's item: 1 + 266 % 250 = 17.
  EXPECT_EQ(byteAt(store, "X1RINJIN", 2205), scripted.treasure[266].item);
}

// The four treasure phases on the sample, as a run makes them after a shuffled roster.
TEST(TreasurePhasesTest, WholeRunsFillEverySlotAndWriteOnlyTheirOwnBytes) {
  for (std::uint32_t seed : {1u, 2u, 77u, 4096u, 123456789u}) {
    MemoryFileStore store;
    test::RecordingConsole console;
    LcgRandom random(seed);
    SeedRun run(store, console, random);
    stageSample(store);
    // A copy taken before the phases run; the byte comparison below needs the untouched files.
    const MemoryFileStore staged = store;
    RosterOrders roster;
    // The shuffles draw from the same generator before the build does, so their position affects
    // all later treasure draws.
    swapShuffle(random, roster.earlyOrder);
    swapShuffle(random, roster.lateOrder);
    TreasureSlots treasure = buildTreasureSlots(run, roster);
    placeTreasures(run, treasure);
    writeTreasures(run, treasure);
    mirrorTreasureItems(run, treasure);

    for (const TreasureSlot& slot : treasure) {
      EXPECT_TRUE(slot.assigned) << "seed " << seed;
      EXPECT_NE(slot.item, kUnassignedItem) << "seed " << seed;
    }
    EXPECT_EQ(byteAt(store, "X1BTL112", 13839), byteAt(store, "X1YAKATA", 0x240F))
        << "seed " << seed;
    EXPECT_EQ(byteAt(store, "X1TOUE00", 10775), byteAt(store, "X1TOUE00", 0x2AD7))
        << "seed " << seed;
    for (std::int32_t j = 0; j < 6; ++j) {
      EXPECT_EQ(byteAt(store, "X1MAROIN", 14755 + 12 * j),
                byteAt(store, "X1MAROIN", 15307 + 12 * j));
    }
    EXPECT_EQ(byteAt(store, "X1RINJIN", 2205), byteAt(store, "X1RINJIN", 2203)) << "seed " << seed;

    // Built from the same roster as the slots, since the roster decides where the x033 item bytes
    // lie. Folded paths let a target match whatever its spelling.
    std::set<std::pair<std::string, std::int32_t>> targets;
    for (const FileOffset& target : treasureWriteOffsets(roster)) {
      targets.emplace(foldPath(target.path), target.offset);
    }
    for (const std::string& path : staged.paths()) {
      const FileBytes& was = *staged.find(path);
      const FileBytes& now = *store.find(path);
      // Stops the test on a size change, because the loop below indexes both files by the old
      // size.
      ASSERT_EQ(was.size(), now.size()) << path;
      for (std::size_t at = 0; at < was.size(); ++at) {
        // Only bytes that changed are looked up. A target that happened to receive its old value
        // is no failure.
        if (was[at] != now[at]) {
          EXPECT_TRUE(targets.contains({foldPath(path), static_cast<std::int32_t>(at)}))
              << "seed " << seed << " " << path << " " << at;
        }
      }
    }
    EXPECT_EQ(store.paths(), staged.paths());
    EXPECT_FALSE(run.report.hasProblems()) << "seed " << seed;
  }
}

}  // namespace
}  // namespace ostravale
