/*
 * Runs the substitution on sample files held in memory and checks the bytes it leaves. Scripted
 * draws with a fixed roster pin exact values, and whole-file comparison also catches writes to
 * bytes that should stay as they were. Further tests leave files out or vary a path's letter case.
 * The last test shuffles with real seeds, where exact values are unknown, and checks the relations
 * that must hold between bytes.
 */
#include "recruit/recruit_substitution.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/tool_paths.h"
#include "recruit/recruit_test_support.h"
#include "recruit/recruit_writes.h"
#include "recruit/roster_phases.h"
#include "tests/join_position_bytes.h"
#include "tests/test_support.h"

namespace ostravale {
namespace {

using test::RecordingConsole;
using test::ScriptedRandom;
using test::StagedFiles;

struct Expected {
  std::string_view name;
  std::int32_t offset;
  std::int32_t value;
};

// A run of the substitution alone on the staged sample files, with a chosen roster.
class SubstituteRecruitsTest : public ::testing::Test {
 protected:
  // The single raw value feeds the draw for X1BTL114. A test that needs another roster sets the
  // member before calling this.
  void substitute(std::int32_t raw) {
    ScriptedRandom random{raw};
    SeedRun run(files.store, console, random);
    substituteRecruits(run, roster);
    EXPECT_EQ(random.consumed(), 1u);
    EXPECT_FALSE(run.report.hasProblems());
  }
  std::int32_t at(std::string_view name, std::int32_t offset) const {
    return files.at(seedPath(name), offset);
  }

  StagedFiles files;
  RecordingConsole console;
  // As constructed this is the unshuffled order: early position 10 holds id 14 and late position 0
  // holds id 11.
  RosterOrders roster;
};

struct DrawCase {
  std::int32_t raw;
  std::int32_t id;  // the character at the drawn early position of the unshuffled roster
};

// GoogleTest finds this by its name and parameter type, and uses it to show the case readably when
// a test fails.
void PrintTo(const DrawCase& c, std::ostream* out) { *out << "raw " << c.raw << " id " << c.id; }

class UnshuffledRosterTest : public SubstituteRecruitsTest,
                             public ::testing::WithParamInterface<DrawCase> {};

// Only the three X1BTL114 bytes depend on the draw. Raw 5462 draws early position 5, which holds
// id 6, so offset 7249 must hold 24 and the other two 6.
TEST_P(UnshuffledRosterTest, NamesCharactersOfTheirOwnPositions) {
  const DrawCase& c = GetParam();
  substitute(c.raw);
  // clang-format off
  const std::array<Expected, 9> expected = {{
      {"X1OP103", 6259, 1},
      {"X1OP103", 7791, 2},
      {"X1OP103", 7787, 3},
      {"X1STRI", 2311, 14},
      {"X1BOCHIM", 203, 11},
      {"X1MARO2", 3303, 19},
      {"X1BTL114", 7249, 4 * c.id},
      {"X1BTL114", 7265, c.id},
      {"X1BTL114", 7303, c.id},
  }};
  // clang-format on
  for (const Expected& e : expected)
    EXPECT_EQ(at(e.name, e.offset), e.value) << e.name << " " << e.offset;
}

// randomInRange(4, 9) takes 5462 raw values per position; early position p holds id p + 1.
INSTANTIATE_TEST_SUITE_P(Draws, UnshuffledRosterTest,
                         ::testing::Values(DrawCase{0, 5}, DrawCase{5461, 5}, DrawCase{5462, 6},
                                           DrawCase{27309, 9}, DrawCase{27310, 10},
                                           DrawCase{32767, 10}));

TEST_F(SubstituteRecruitsTest, ReversedRosterWritesExactlyTheseBytes) {
  // Early positions 0 to 10 now hold ids 14, 10, 9, ..., 2, 1; late 0 to 7 hold 19, 18, 17, 16,
  // 15, 13, 12, 11. Raw 16386 draws early position 7, id 4.
  roster.earlyOrder = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
  // Indices 14 to 18 give ids 15 to 19, because id 14 sits at index 10 among the early characters.
  roster.lateOrder = {18, 17, 16, 15, 14, 13, 12, 11};
  // clang-format off
  const std::vector<Expected> expected = {
      {"X1OP103", 6259, 14},
      {"X1OP103", 7791, 10},
      {"X1OP103", 7787, 9},
      {"X1BTL102", 7157, 8},
      {"X1BTL102", 7789, 8},
      {"X1BTL102", 9355, 8},
      {"X1BTL102", 9547, 8},
      {"X1BTL102", 7671, 8},
      {"X1BTL102", 8797, 8},
      {"X1BTL102", 8877, 8},
      {"X1BAlSA", 4277, 7},
      {"X1BTL106", 435, 6},
      {"X1BTL106", 479, 6},
      {"X1BTL106", 957, 6},
      {"X1BTL106", 1217, 6},
      {"X1BTL106", 1237, 6},
      {"X1BTL107", 3733, 5},
      {"X1BOCHI", 2041, 5},
      {"X1BOCHI", 2047, 5},
      {"X1OBAJIN", 1697, 20},
      {"X1BTL114", 7249, 16},
      {"X1BTL114", 7265, 4},
      {"X1BTL114", 7303, 4},
      {"X1TWN08B", 7389, 4},
      {"X1BTL110", 1907, 3},
      {"X1BTL111", 2587, 2},
      {"X1STRI", 2311, 1},
      {"X1BOCHIM", 203, 19},
      {"X1BAKA", 1563, 18},
      {"X1BAKA", 2089, 18},
      {"X1BAKA", 2263, 18},
      {"X1A_RM01", 251, 17},
      {"X1BTL117", 5229, 16},
      {"X1RINO", 4731, 15},
      {"X1BTL122", 1649, 13},
      {"X1BTL122", 2182, 0},
      {"X1BTL122", 2183, 9},
      {"X1SHIEF5", 451, 13},
      {"X1BTL125", 957, 12},
      {"X1BTL125", 977, 12},
      {"X1BTL125", 2204, 228},
      {"X1BTL125", 2205, 12},
      {"X1MARO2", 3303, 11},
  };
  // clang-format on
  // 255 is no id and no constant, so a missing write shows.
  for (const Expected& e : expected) files.stage(seedPath(e.name), e.offset, 255);
  // The expected contents of whole files start from the staged bytes, so this must follow the
  // staging of the 255s. Both sides use foldPath for the key, so the table's spelling and the
  // store's meet at one entry.
  std::map<std::string, test::Bytes> want;
  for (const std::string& path : files.store.paths())
    want.emplace(foldPath(path), files.staged(path));
  // Both at() calls throw on an unknown file or an offset past its end, so a wrong expectation
  // cannot pass unnoticed.
  for (const Expected& e : expected)
    want.at(foldPath(seedPath(e.name))).at(static_cast<std::size_t>(e.offset)) =
        static_cast<std::uint8_t>(e.value);
  substitute(16386);
  for (const std::string& path : files.store.paths())
    EXPECT_EQ(files.current(path), want.at(foldPath(path))) << path;
}

// The number of draws must not depend on which files exist. Only X1STRI is stored here, and it
// still receives id 14, while the absent files must not be created.
TEST_F(SubstituteRecruitsTest, DrawIsMadeEvenWhenX1BTL114IsMissing) {
  MemoryFileStore store;
  const std::string other = seedPath("X1STRI");
  store.write(other, files.staged(other));
  ScriptedRandom random{0};
  SeedRun run(store, console, random);
  substituteRecruits(run, RosterOrders{});
  EXPECT_EQ(random.consumed(), 1u);
  EXPECT_EQ(store.paths(), std::vector<std::string>{other});
  EXPECT_EQ(store.find(other)->at(2311), 14);
}

class AlsaSpellingTest : public ::testing::TestWithParam<std::string> {};

// The 4300 bytes are enough to reach offset 4277, and the filler 0xEE differs from the expected 5,
// the id at early position 4. The unchanged path list shows that saving keeps the stored spelling
// and adds no second file.
TEST_P(AlsaSpellingTest, ReachesTheStagedFileWhateverItsLetterCase) {
  const std::string& spelling = GetParam();
  MemoryFileStore store;
  store.write(spelling, test::Bytes(4300, 0xEE));
  RecordingConsole console;
  ScriptedRandom random{0};
  SeedRun run(store, console, random);
  substituteRecruits(run, RosterOrders{});
  EXPECT_EQ(store.paths(), std::vector<std::string>{spelling});
  EXPECT_EQ(store.find(spelling)->at(4277), 5);
}

INSTANTIATE_TEST_SUITE_P(Spellings, AlsaSpellingTest,
                         ::testing::Values("Seed\\X1BAlSA.BIN", "Seed\\X1BALSA.BIN",
                                           "seed\\x1balsa.bin"));

using Byte = test::NamedByte;
using test::kJoinPositionBytes;

// Bytes that name one character: each equals the first byte of its group times its factor.
struct SameCharacter {
  // Runs parallel to factors. The first byte is the reference with factor 1, so a byte holding 4
  // times the id cannot lead: X1OBAJIN 1697 must be 4 times X1BTL107 3733.
  std::vector<Byte> bytes;
  std::vector<std::int32_t> factors;
};

const std::vector<SameCharacter>& sameCharacterGroups() {
  static const std::vector<SameCharacter> groups = {
      {{{"X1BTL102", 7157},
        {"X1BTL102", 7789},
        {"X1BTL102", 9355},
        {"X1BTL102", 9547},
        {"X1BTL102", 7671},
        {"X1BTL102", 8797},
        {"X1BTL102", 8877}},
       {1, 1, 1, 1, 1, 1, 1}},
      {{{"X1BTL106", 435},
        {"X1BTL106", 479},
        {"X1BTL106", 957},
        {"X1BTL106", 1217},
        {"X1BTL106", 1237}},
       {1, 1, 1, 1, 1}},
      {{{"X1BTL107", 3733}, {"X1BOCHI", 2041}, {"X1BOCHI", 2047}, {"X1OBAJIN", 1697}},
       {1, 1, 1, 4}},
      {{{"X1BTL114", 7265}, {"X1BTL114", 7303}, {"X1BTL114", 7249}}, {1, 1, 4}},
      {{{"X1BAKA", 1563}, {"X1BAKA", 2089}, {"X1BAKA", 2263}}, {1, 1, 1}},
      {{{"X1BTL122", 1649}, {"X1SHIEF5", 451}}, {1, 1}},
      {{{"X1BTL125", 957}, {"X1BTL125", 977}, {"X1BTL125", 2205}}, {1, 1, 1}},
  };
  return groups;
}

// The same files serve all 400 seeds, each run overwriting the bytes of the one before, so no
// check may rely on the staged values of those bytes.
TEST(RecruitSeedsTest, RelationsHoldAndNothingElseChangesInAnySeed) {
  StagedFiles files;
  RecordingConsole console;
  const std::vector<FileOffset> allowed = recruitWriteOffsets();
  const auto at = [&](const Byte& byte) -> std::int32_t {
    return files.at(seedPath(byte.name), byte.offset);
  };
  const std::set<std::int32_t> earlyIds = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14};

  for (std::uint32_t seed = 0; seed < 400; ++seed) {
    SCOPED_TRACE(seed);
    LcgRandom generator(seed);
    SeedRun run(files.store, console, generator);
    const RosterOrders roster = shuffleRoster(run);
    substituteRecruits(run, roster);
    // 19 draws for the shuffle and one for X1BTL114. A wrong count stops the test here.
    ASSERT_TRUE(test::tookDraws(generator, seed, 19 + 1));

    std::vector<std::int32_t> ids;
    for (const Byte& byte : kJoinPositionBytes) ids.push_back(at(byte));
    // The first 11 position bytes belong to early positions, so this fails if the shuffle moves a
    // character between the early and late groups.
    for (std::size_t k = 0; k < ids.size(); ++k)
      EXPECT_EQ(earlyIds.contains(ids[k]), k < 11) << "position byte " << k;
    // Catches an id that appears twice, which the group check above would let through.
    EXPECT_TRUE(test::isPermutationFrom(ids, 1));

    for (const SameCharacter& group : sameCharacterGroups()) {
      for (std::size_t i = 0; i < group.bytes.size(); ++i) {
        EXPECT_EQ(at(group.bytes[i]), group.factors[i] * at(group.bytes[0]))
            << group.bytes[i].name << " " << group.bytes[i].offset;
      }
    }
    // X1BTL114 names one of the characters at early positions 4 to 9.
    const std::int32_t drawn = at({"X1BTL114", 7265});
    // Only membership can be checked, as the seed decides which of the six positions is drawn.
    bool named = false;
    for (std::size_t k = 4; k <= 9; ++k) named = named || at(kJoinPositionBytes[k]) == drawn;
    EXPECT_TRUE(named) << "id " << drawn;

    EXPECT_EQ(at({"X1BTL122", 2182}), 0);
    EXPECT_EQ(at({"X1BTL122", 2183}), 9);
    EXPECT_EQ(at({"X1BTL125", 2204}), 228);
  }
  // Every seed rewrites the same bytes, so a stray write of any seed still shows at the end.
  files.expectChangesOnlyAt(allowed);
  // A save under a new path would raise this count.
  EXPECT_EQ(files.store.paths().size(), 78u);
}

}  // namespace
}  // namespace ostravale
