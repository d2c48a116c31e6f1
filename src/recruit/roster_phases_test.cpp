/*
 * Tests the roster shuffle and the join profiles, first apart and then together. The shuffle runs
 * on scripted raw values, so the resulting orders can be worked out by hand. The profiles run on
 * staged sample files with a chosen roster, and the patched bytes are compared with expected ones.
 * The last test joins both phases over 500 seeds with the real generator and restores the
 * character file after each seed.
 */
#include "recruit/roster_phases.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "recruit/join_profiles.h"
#include "recruit/recruit_table.h"
#include "recruit/recruit_test_support.h"
#include "recruit/recruit_writes.h"
#include "tests/test_support.h"

namespace ostravale {
namespace {

using test::RecordingConsole;
using test::ScriptedRandom;
using test::StagedFiles;

using EarlyOrder = std::array<std::int32_t, 11>;
using LateOrder = std::array<std::int32_t, 8>;

constexpr std::string_view kX033 = "Seed\\X033.BIN";
constexpr EarlyOrder kInitialEarly = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr LateOrder kInitialLate = {11, 12, 13, 14, 15, 16, 17, 18};

// Raw values that make randomInRange(0, 10) and randomInRange(0, 7) return the given partners: the
// lowest raw value of each early partner, the highest of each late one.
std::vector<std::int32_t> rawsFor(const EarlyOrder& earlyPartners, const LateOrder& latePartners) {
  std::vector<std::int32_t> raws;
  // Partner 3 gets 3 * 2979 = 8937; one less would already give partner 2.
  for (std::int32_t j : earlyPartners) raws.push_back(j * 2979);
  // Partner 7 gets 7 * 4096 + 4095 = 32767, the highest 15-bit raw value.
  for (std::int32_t j : latePartners) raws.push_back(j * 4096 + 4095);
  return raws;
}

// A script of 19 raw values, the early group's 11 ahead of the late group's 8, and the orders it
// must lead to.
struct ShuffleCase {
  std::string name;
  std::vector<std::int32_t> raws;
  EarlyOrder early;
  LateOrder late;
};

// GoogleTest finds this overload by the argument's type and prints the case's name when a test
// fails.
void PrintTo(const ShuffleCase& c, std::ostream* out) { *out << c.name; }

class ShuffleRosterTest : public ::testing::TestWithParam<ShuffleCase> {};

TEST_P(ShuffleRosterTest, SwapsEachPositionWithPartnerFromWholeGroup) {
  const ShuffleCase& c = GetParam();
  // The store stays empty, since the shuffle needs no files.
  MemoryFileStore store;
  RecordingConsole console;
  ScriptedRandom random(c.raws);
  SeedRun run(store, console, random);
  const RosterOrders roster = shuffleRoster(run);
  EXPECT_EQ(roster.earlyOrder, c.early);
  EXPECT_EQ(roster.lateOrder, c.late);
  // A position that draws itself still uses up a draw, so the count is 11 + 8 in all the cases.
  EXPECT_EQ(random.consumed(), 19u);
}

// With partner 3 throughout, the early order starts as 3, 1, 2, 0 after position 0, becomes 3, 0,
// 2, 1 after position 1 and 3, 0, 1, 2 after position 2. From position 4 on, the visited position
// takes what position 3 held and leaves its own recruit there, so recruit 10 ends at position 3.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ShuffleRosterTest,
    ::testing::Values(
        ShuffleCase{"EveryPositionDrawsItself", rawsFor(kInitialEarly, {0, 1, 2, 3, 4, 5, 6, 7}),
                    kInitialEarly, kInitialLate},
        // The early group takes the first 11 draws: with the groups the other way round the
        // early partners would come out of the late script.
        ShuffleCase{"EarlyKeptLateAllZero",
                    rawsFor(kInitialEarly, {0, 0, 0, 0, 0, 0, 0, 0}),
                    kInitialEarly,
                    {18, 11, 12, 13, 14, 15, 16, 17}},
        // Partner 0 for every position would leave the order unchanged if partners were drawn
        // only from the positions not yet visited.
        ShuffleCase{"AllDrawsZero",
                    std::vector<std::int32_t>(19, 0),
                    {10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                    {18, 11, 12, 13, 14, 15, 16, 17}},
        // A later swap with a position already visited undoes the earlier one.
        ShuffleCase{"PartnerThreeThenMirroredLate",
                    rawsFor({3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, {7, 6, 5, 4, 3, 2, 1, 0}),
                    {3, 0, 1, 10, 2, 4, 5, 6, 7, 8, 9},
                    kInitialLate}),
    [](const auto& info) { return info.param.name; });

// A run on the staged sample files with a chosen roster.
class JoinProfilesTest : public ::testing::Test {
 protected:
  void apply(const EarlyOrder& early, const LateOrder& late) {
    applyJoinProfiles(run, RosterOrders{early, late});
  }

  // Members are initialised in the order of their declaration, so the files, console and random
  // source have to stand before the run that is built from them.
  StagedFiles files;
  RecordingConsole console;
  // The script is empty because applying the profiles takes no draws.
  ScriptedRandom random{};
  SeedRun run{files.store, console, random};
};

struct ExpectedRecord {
  std::int32_t id;
  std::int32_t head;
  std::int32_t quad;
};

TEST_F(JoinProfilesTest, UnshuffledRosterGivesEachCharacterItsOwnPositionAndTouchesNothingElse) {
  // Characters 1 to 10 join at early positions 0 to 9, 14 at early 10, then 11, 12, 13 and 15 to
  // 19 at late positions 0 to 7.
  // clang-format off
  const std::array<ExpectedRecord, 19> expected = {{
      {1, 1, 0},
      {2, 1, 0},
      {3, 1, 0},
      {4, 1, 0},
      {5, 3, 30},
      {6, 4, 60},
      {7, 4, 65},
      {8, 6, 65},
      {9, 6, 65},
      {10, 7, 75},
      {14, 10, 70},
      {11, 1, 80},
      {12, 1, 85},
      {13, 2, 115},
      {15, 3, 100},
      {16, 4, 115},
      {17, 6, 150},
      {18, 9, 170},
      {19, 15, 250},
  }};
  // clang-format on
  test::Bytes want = files.staged(kX033);
  // Starting from the staged bytes makes the comparison of the whole file catch stray writes too.
  // Character 14 has its base at 7586 + 32 * 13 = 8002.
  for (const ExpectedRecord& record : expected) {
    const auto base = static_cast<std::size_t>(7586 + 32 * (record.id - 1));
    want[base] = static_cast<std::uint8_t>(record.head);
    for (std::size_t byte : {17, 21, 25, 29})
      want[base + byte] = static_cast<std::uint8_t>(record.quad);
  }
  want[7842 + 5] = 239;  // character 9 holds early position 8
  want[7874 + 5] = 0;    // character 10
  apply(kInitialEarly, kInitialLate);
  EXPECT_EQ(files.current(kX033), want);
  // The count stays at 78 if the result was saved over the staged file and not beside it under
  // another spelling.
  EXPECT_EQ(files.store.paths().size(), 78u);
  EXPECT_FALSE(run.report.hasProblems());
}

// A roster and the outcome for byte 5. The record is named by its offset in the file, not by its
// character id.
struct ByteFiveCase {
  std::string name;
  EarlyOrder early;
  std::int32_t record239;  // the record that ends with 239 in byte 5
  bool character10Cleared;
};

void PrintTo(const ByteFiveCase& c, std::ostream* out) { *out << c.name; }

class ByteFiveTest : public JoinProfilesTest, public ::testing::WithParamInterface<ByteFiveCase> {};

TEST_P(ByteFiveTest, OnlyEarlyPositionEightAndCharacterTenChange) {
  const ByteFiveCase& c = GetParam();
  // Differs from both 0 and 239, so a record left alone can be told from one that was cleared or
  // given 239.
  constexpr std::uint8_t kStagedValue = 0x5A;
  for (const RecruitEntry& entry : kRecruitTable)
    files.stage(kX033, entry.offset + 5, kStagedValue);
  apply(c.early, kInitialLate);
  for (const RecruitEntry& entry : kRecruitTable) {
    std::uint8_t want = kStagedValue;
    if (entry.id == 10 && c.character10Cleared) want = 0;
    // Stands after the clearing, in the order of the phase's own writes, so 239 wins where both
    // apply.
    if (entry.offset == c.record239) want = 239;
    EXPECT_EQ(files.at(kX033, entry.offset + 5), want) << "character " << entry.id;
  }
}

// Index 9 is character 10 and index 10 is character 14, which is why a 10 at early position 8
// leads to the record at 8002. In the third case characters 1 and 10 trade places, so one record
// gets 239 while the other is cleared.
INSTANTIATE_TEST_SUITE_P(
    Rosters, ByteFiveTest,
    ::testing::Values(
        ByteFiveCase{"Unshuffled", kInitialEarly, 7842, true},
        // The clearing write comes first, so 239 stands when character 10 holds early 8.
        ByteFiveCase{"CharacterTenAtEarlyEight", {0, 1, 2, 3, 4, 5, 6, 7, 9, 8, 10}, 7874, false},
        ByteFiveCase{"CharacterOneAtEarlyEight", {9, 1, 2, 3, 4, 5, 6, 7, 0, 8, 10}, 7586, true},
        ByteFiveCase{
            "CharacterFourteenAtEarlyEight", {0, 1, 2, 3, 4, 5, 6, 7, 10, 9, 8}, 8002, true}),
    [](const auto& info) { return info.param.name; });

TEST(RosterSeedsTest, GroupsStayApartAndEveryRecordTakesItsPositionsValues) {
  StagedFiles files;
  RecordingConsole console;
  const std::vector<FileOffset> allowed = recruitWriteOffsets();
  for (std::uint32_t seed = 0; seed < 500; ++seed) {
    SCOPED_TRACE(seed);
    LcgRandom generator(seed);
    SeedRun run(files.store, console, generator);
    const RosterOrders roster = shuffleRoster(run);
    applyJoinProfiles(run, roster);
    // Has to follow both phases, as it takes a value from the generator itself. It also shows that
    // applying the profiles draws nothing.
    ASSERT_TRUE(test::tookDraws(generator, seed, 19));

    // A repeated or foreign index ends the test here, before the loop below uses the orders to
    // look up records.
    ASSERT_TRUE(test::isPermutationFrom({roster.earlyOrder.begin(), roster.earlyOrder.end()}, 0));
    ASSERT_TRUE(test::isPermutationFrom({roster.lateOrder.begin(), roster.lateOrder.end()}, 11));
    for (std::size_t row = 0; row < std::size(kJoinProfiles); ++row) {
      const JoinProfile& profile = kJoinProfiles[row];
      const std::int32_t index = recruitIndexAt(roster, profile.position);
      const RecruitEntry& entry = kRecruitTable[index];
      const std::int32_t r = entry.offset;
      // Table indices below 11 belong to the early group, so this fails if a recruit crossed over.
      EXPECT_EQ(index < 11, profile.position.group == RosterGroup::Early) << "index " << index;
      EXPECT_EQ(files.at(kX033, r), profile.headValue) << "id " << entry.id;
      for (std::int32_t byte : {17, 21, 25, 29})
        EXPECT_EQ(files.at(kX033, r + byte), profile.quadValue) << "id " << entry.id;
      // Most records keep their staged byte 5, so that is the starting value; the two exceptions
      // follow in the order in which the phase writes them.
      std::uint8_t byte5 = files.stagedAt(kX033, r + 5);
      if (entry.id == 10) byte5 = 0;
      // Row 8 is early position 8, because the profiles are laid out in position order.
      if (row == 8) byte5 = 239;
      EXPECT_EQ(files.at(kX033, r + 5), byte5) << "id " << entry.id;
    }
    files.expectChangesOnlyAt(allowed);
    // Without this, the 239 written for one seed would stay in its record and fail the check of
    // byte 5 when a later seed puts another character at early position 8.
    files.restage(kX033);
  }
}

}  // namespace
}  // namespace ostravale
