/*
 * Checks the table build by feeding it scripted raw random values and reading the slots back. One
 * group of tests varies the draws behind the items given during the build. The fixture tests build
 * once with a fixed script and check categories, file names, offsets and coin-flip marks. The last
 * test compares an identity roster with a shuffled one. A script has to list its raw values in
 * slot order, because the build consumes them that way.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/file_store.h"
#include "core/staging_list.h"
#include "recruit/recruit_table.h"
#include "treasure/treasure_phases.h"
#include "treasure/treasure_test_support.h"

namespace ostravale {
namespace {

using test::fixedItemsBuildScript;
using test::rawForRange;
using test::ScriptedRun;

// The slots that hold an item as soon as the build ends. The first six draw r first; 245 and 246
// go straight to a pool pick.
constexpr std::array<std::size_t, 8> kBuildTimeSlots = {153, 154, 155, 156, 157, 158, 245, 246};

// A build-time slot whose draw r is below 20 or not, and the raw values of its pick if any.
struct BuildTimeCase {
  // The slot under test; the other five slots from 153 to 158 get r = 20 and so their fixed items.
  std::size_t slot;
  std::int32_t r;
  std::vector<std::int32_t> pickRaws;
  std::int32_t expected;
};

class BuildTimeItemTest : public ::testing::TestWithParam<BuildTimeCase> {};

// Scripts a whole build in which one slot gets the case's r and pick values, then checks that slot
// and its neighbours. A wrong number of draws in one slot would shift the values of all later
// ones.
TEST_P(BuildTimeItemTest, DrawDecidesBetweenPickAndFixedItem) {
  const BuildTimeCase& c = GetParam();
  std::vector<std::int32_t> raws;
  for (std::size_t slot = 153; slot <= 158; ++slot) {
    raws.push_back(rawForRange(1, 100, slot == c.slot ? c.r : 20));
    // The pick's values must directly follow the slot's own r, since the pick happens before the
    // next slot is reached.
    if (slot == c.slot) raws.insert(raws.end(), c.pickRaws.begin(), c.pickRaws.end());
  }
  // Slot 245 takes raw 0, bucket 0 of pool 5, which is item 82. Slot 246 takes 5042, and 5042 /
  // 2521 is bucket 2 of pool 9, item 96 with no second draw.
  raws.insert(raws.end(), {0, 5042});
  ScriptedRun scripted(raws);
  scripted.build();
  EXPECT_EQ(scripted.random.remaining(), 0u);
  const TreasureTable& table = scripted.treasure;
  for (std::size_t slot = 153; slot <= 158; ++slot) {
    // Fixed items rise with the slot: 153 gives 233, and 158 gives 238.
    const std::int32_t fixed = 233 + static_cast<std::int32_t>(slot - 153);
    EXPECT_EQ(table[slot].item, slot == c.slot ? c.expected : fixed) << "slot " << slot;
  }
  EXPECT_EQ(table[245].item, 82);
  EXPECT_EQ(table[246].item, 96);
  for (std::size_t slot : kBuildTimeSlots) EXPECT_TRUE(table[slot].assigned) << "slot " << slot;
}

// r = 19 and r = 20 sit on either side of the bound. For slot 153, raw 10923 / 10923 is bucket 1
// of pool 8, item 81. For slot 157, raw 2521 is bucket 1 of pool 9, and 16575 / 325 = 51 is above
// 50, so the item is 224.
INSTANTIATE_TEST_SUITE_P(
    Bounds, BuildTimeItemTest,
    ::testing::Values(BuildTimeCase{153, 19, {10923}, 81}, BuildTimeCase{153, 20, {}, 233},
                      BuildTimeCase{154, 1, {21846}, 105}, BuildTimeCase{154, 100, {}, 234},
                      // Slot 155 never gets a pool item.
                      BuildTimeCase{155, 19, {}, 60}, BuildTimeCase{155, 1, {}, 60},
                      BuildTimeCase{155, 20, {}, 235}, BuildTimeCase{156, 19, {0, 16574}, 165},
                      BuildTimeCase{156, 20, {}, 236}, BuildTimeCase{157, 19, {2521, 16575}, 224},
                      BuildTimeCase{158, 19, {5042}, 96}, BuildTimeCase{158, 20, {}, 238}));

// The six leading values keep slots 153 to 158 on fixed items with one draw each, so the three
// values added below reach slots 245 and 246 alone.
TEST(BuildTreasureTableTest, Slots245And246PickFromPools5And9NotTheirOwnCategories) {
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

// An assigned slot must ignore both a direct assignment and a pool pick, yet the pick must still
// consume its draws.
TEST(BuildTreasureTableTest, BuildTimeItemsSurviveLaterGivings) {
  ScriptedRun scripted(fixedItemsBuildScript());
  scripted.build();
  TreasureTable& table = scripted.treasure;
  const TreasureTable built = table;
  // Pool 10 makes two draws per pick, hence two zeros for each of the eight slots. If a pick
  // skipped its draws on a taken slot, values would remain at the end.
  test::ScriptedRandom random(std::vector<std::int32_t>(2 * kBuildTimeSlots.size(), 0));
  for (std::size_t slot : kBuildTimeSlots) {
    assignItem(table[slot], 1);
    pickItem(random, table[slot], ItemCategory::Pool10);
    EXPECT_EQ(table[slot].item, built[slot].item) << "slot " << slot;
  }
  EXPECT_EQ(random.remaining(), 0u);
}

// The table as an identity roster builds it.
class SlotTableTest : public ::testing::Test {
 protected:
  // The build runs here, before each test body, so the table must not be read earlier.
  void SetUp() override { scripted.build(); }
  const TreasureTable& table() const { return scripted.treasure; }

  ScriptedRun scripted{fixedItemsBuildScript()};
};

// The other slots must be unassigned and also carry the placeholder item 225.
TEST_F(SlotTableTest, OnlyTheBuildTimeSlotsHoldItems) {
  const std::set<std::size_t> buildTime(kBuildTimeSlots.begin(), kBuildTimeSlots.end());
  for (std::size_t slot = 0; slot < kTreasureSlotCount; ++slot) {
    EXPECT_EQ(table()[slot].assigned, buildTime.contains(slot)) << "slot " << slot;
    if (!buildTime.contains(slot)) {
      EXPECT_EQ(table()[slot].item, kUnassignedItem) << "slot " << slot;
    }
  }
}

// Expected number of slots of each category between first and last, both included.
struct CategoryCase {
  std::size_t first, last;
  std::size_t ofCategory1, ofCategory2, ofCategory3;
};

// The first row covers the whole table: 79 + 38 + 150 = 267 slots. The other four rows split it
// without gaps, so their counts add up to the first row's.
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
    // Entry 0 has to stay zero, as no slot has category 0; at() throws for a category above 3.
    std::array<std::size_t, 4> counts{};
    for (std::size_t slot = c.first; slot <= c.last; ++slot) ++counts.at(table()[slot].category);
    EXPECT_EQ(counts, (std::array<std::size_t, 4>{0, c.ofCategory1, c.ofCategory2, c.ofCategory3}))
        << "slots " << c.first << "-" << c.last;
  }
}

// Folded names decide whether a file is staged and how many distinct files there are. The exact
// search below finds names that match only after folding.
TEST_F(SlotTableTest, NamesSixtyEightStagedFilesTwoOfThemInOtherLetterCase) {
  std::set<std::string> staged;
  for (std::string_view name : kStagingList) staged.insert(foldPath(name));
  std::set<std::string> files;
  std::set<std::string_view> otherSpelling;
  for (const TreasureSlot& slot : table()) {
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

// Two slots on the same byte would overwrite each other's item, and a flag landing on an item byte
// would destroy that item.
TEST_F(SlotTableTest, FiftyOneCoinFlipSlotsAndNoByteWrittenTwice) {
  std::set<std::pair<std::string, std::int32_t>> itemBytes;
  for (const TreasureSlot& slot : table()) {
    // emplace reports false in second when the file and offset pair is already present. Folding
    // the name keeps two spellings of one file from hiding a clash.
    EXPECT_TRUE(itemBytes.emplace(foldPath(slot.fileName), slot.offset).second)
        << slot.fileName << " " << slot.offset;
  }
  std::size_t flips = 0;
  for (std::size_t slot = 0; slot < kTreasureSlotCount; ++slot) {
    const TreasureSlot& s = table()[slot];
    EXPECT_EQ(s.coinFlip, slot >= 159 && slot <= 209) << "slot " << slot;
    if (!s.coinFlip) continue;
    ++flips;
    // The flag byte lies two after the item byte. This check needs the full set, so it cannot move
    // into the loop that fills it.
    EXPECT_FALSE(itemBytes.contains({foldPath(s.fileName), s.offset + 2})) << "slot " << slot;
  }
  EXPECT_EQ(flips, 51u);
}

// A slot and the file and offset it must have.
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
    EXPECT_EQ(table()[c.slot].fileName, c.fileName) << "slot " << c.slot;
    EXPECT_EQ(table()[c.slot].offset, c.offset) << "slot " << c.slot;
  }
}

// Records are 0x20 bytes apart, and 0x1DA9 is byte 7 of the first one. Table order differs from
// file order at one point: the eleventh recruit is in record 13, since (0x1F49 - 0x1DA9) / 0x20 =
// 13, and the next three are in records 10 to 12.
TEST_F(SlotTableTest, IdentityRosterPutsRecruitSlotsAtByteSevenOfRecordsInTableOrder) {
  std::vector<std::int32_t> expected;
  for (std::int32_t k = 0; k < 10; ++k) expected.push_back(0x1DA9 + 0x20 * k);
  expected.push_back(0x1F49);
  expected.insert(expected.end(), {0x1EE9, 0x1F09, 0x1F29});
  for (std::int32_t k = 0; k < 5; ++k) expected.push_back(0x1F69 + 0x20 * k);
  const std::vector<std::uint32_t> categories = {1, 1, 1, 1, 1, 1, 1, 1, 1, 2,
                                                 3, 2, 2, 3, 3, 3, 3, 3, 3};
  for (std::size_t k = 0; k < 19; ++k) {
    EXPECT_EQ(table()[247 + k].fileName, "x033");
    EXPECT_EQ(table()[247 + k].offset, expected[k]) << "slot " << 247 + k;
    EXPECT_EQ(table()[247 + k].category, categories[k]) << "slot " << 247 + k;
  }
}

// A shuffle moves offsets only: each recruit slot keeps the category it has under the identity
// roster, and slots below 247 do not move.
TEST(BuildTreasureTableTest, RecruitSlotsFollowTheShuffledRosterAndKeepTheirCategories) {
  ScriptedRun identity(fixedItemsBuildScript());
  identity.build();
  ScriptedRun shuffled(fixedItemsBuildScript());
  shuffled.roster.earlyOrder = {10, 3, 7, 0, 9, 1, 8, 2, 6, 4, 5};
  shuffled.roster.lateOrder = {18, 11, 16, 13, 14, 12, 17, 15};
  shuffled.build();
  const RosterOrders& roster = shuffled.roster;
  std::set<std::int32_t> records;
  for (std::size_t k = 0; k < 19; ++k) {
    // The first 11 slots read the early order and the remaining 8 the late order. Slot 247 gets
    // recruit 10 here, so its offset becomes 0x1F49.
    const std::int32_t recruit = k < 11 ? roster.earlyOrder[k] : roster.lateOrder[k - 11];
    const TreasureSlot& slot = shuffled.treasure[247 + k];
    EXPECT_EQ(slot.offset, kRecruitTable[recruit].offset + 7) << "slot " << 247 + k;
    EXPECT_EQ(slot.category, identity.treasure[247 + k].category) << "slot " << 247 + k;
    // Turns the offset back into a record number: (8009 - 7 - 7586) / 32 = 13 for slot 247.
    // Nineteen distinct numbers mean no two slots share a record.
    records.insert((slot.offset - 7 - 7586) / 32);
  }
  EXPECT_EQ(records.size(), 19u);
  for (std::size_t slot = 0; slot < 247; ++slot) {
    EXPECT_EQ(shuffled.treasure[slot].offset, identity.treasure[slot].offset);
  }
}

}  // namespace
}  // namespace ostravale
