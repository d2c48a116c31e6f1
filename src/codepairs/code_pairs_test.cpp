#include "codepairs/code_pairs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/memory_file_store.h"
#include "core/tool_paths.h"
#include "tests/test_support.h"

namespace ostravale {
namespace {

using test::KeptRandom;
using test::RecordingConsole;
using test::ScriptedRandom;
using Bytes = std::vector<std::uint8_t>;
using Raws = std::vector<std::int32_t>;

// The highest raw value that randomInRange(1, n) turns into v, so that a draw from any other
// range would give another result.
std::int32_t topRawFor(std::int32_t v, std::int32_t n) {
  return std::min(v * (kRawMax / n + 1) - 1, kRawMax);
}
std::int32_t ten(std::int32_t v) { return topRawFor(v, 10); }
std::int32_t hundred(std::int32_t v) { return topRawFor(v, 100); }
std::int32_t eleven(std::int32_t v) { return topRawFor(v, 11); }

constexpr std::string_view kStagedPath = "Seed\\X013.BIN";  // as staging spells it
constexpr std::int32_t kFileLength = 30000;
constexpr std::int32_t kTableEnd = kCodePairTableOffset + 2 * kCodePairCount;

// x013 as staged: a pattern that holds every byte value, with 6 all over the table so that a
// table byte left unwritten shows.
Bytes stagedX013() {
  Bytes bytes(kFileLength);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  std::fill(bytes.begin() + kCodePairTableOffset, bytes.begin() + kTableEnd, 6);
  return bytes;
}

class CodePairsTest : public ::testing::Test {
 protected:
  CodePairsTest() { store.write(kStagedPath, staged); }

  const FileBytes& randomize(RandomSource& random) {
    SeedRun run(store, console, random);
    randomizeCodePairs(run);
    return *store.find(kStagedPath);
  }

  std::uint8_t primaryOf(const FileBytes& file, std::int32_t entry) const {
    return file.at(kCodePairTableOffset + 2 * entry);
  }
  std::uint8_t secondaryOf(const FileBytes& file, std::int32_t entry) const {
    return file.at(kCodePairTableOffset + 2 * entry + 1);
  }

  const Bytes staged = stagedX013();
  MemoryFileStore store;
  RecordingConsole console;
};

struct EntryCase {
  std::string name;
  Raws raws;  // the draws of entry 0, in the order they are made
  std::uint8_t primary;
  std::uint8_t secondary;
  friend void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.name; }
};

class CodePairEntryTest : public CodePairsTest, public ::testing::WithParamInterface<EntryCase> {};

// Entry 0 takes the case's draws and entries 1 to 19 two each (3 without secondary). A draw too
// many or too few in entry 0 shifts every later entry off its script and runs it short or long.
TEST_P(CodePairEntryTest, DrawsEntryThenNextEntryAtOnce) {
  const EntryCase& c = GetParam();
  Raws raws = c.raws;
  for (std::int32_t entry = 1; entry < kCodePairCount; ++entry) {
    raws.insert(raws.end(), {ten(3), hundred(40)});
  }
  ScriptedRandom random(raws);
  const FileBytes& file = randomize(random);

  EXPECT_EQ(primaryOf(file, 0), c.primary);
  EXPECT_EQ(secondaryOf(file, 0), c.secondary);
  for (std::int32_t entry = 1; entry < kCodePairCount; ++entry) {
    EXPECT_EQ(primaryOf(file, entry), 3) << "entry " << entry;
    EXPECT_EQ(secondaryOf(file, entry), 0) << "entry " << entry;
  }
  EXPECT_EQ(random.consumed(), raws.size());
  EXPECT_EQ(random.remaining(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, CodePairEntryTest,
    ::testing::Values(
        EntryCase{"FortyDrawsNoSecondary", {ten(3), hundred(40)}, 3, 0},
        EntryCase{"HundredDrawsNoSecondary", {ten(1), hundred(100)}, 1, 0},
        EntryCase{"ThirtyNineDrawsSecondary", {ten(3), hundred(39), eleven(1)}, 3, 1},
        EntryCase{"PrimaryFromSixUpSkipsSix", {ten(6), hundred(40)}, 7, 0},
        EntryCase{"PrimaryTopIsEleven", {ten(10), hundred(40)}, 11, 0},
        EntryCase{"SecondaryFromSixUpSkipsSix", {ten(1), hundred(1), eleven(6)}, 1, 7},
        EntryCase{"SecondaryTopIsTwelve", {ten(1), hundred(1), eleven(11)}, 1, 12},
        EntryCase{"FourRedrawnOnce", {ten(4), ten(7), hundred(40)}, 8, 0},
        EntryCase{"FiveRedrawnToFourStands", {ten(5), ten(4), hundred(40)}, 4, 0},
        EntryCase{"FourRedrawnToFiveStands", {ten(4), ten(5), hundred(1), eleven(2)}, 5, 2},
        // The secondary is compared with the primary that stands, not with the first draw.
        EntryCase{
            "SecondaryMayEqualRedrawnFirstDraw", {ten(4), ten(1), hundred(1), eleven(4)}, 1, 4},
        EntryCase{"EqualSecondaryBecomesTwelve", {ten(3), hundred(1), eleven(3)}, 3, 12},
        EntryCase{"EqualAfterSkippingSixBecomesTwelve", {ten(7), hundred(39), eleven(7)}, 8, 12},
        EntryCase{
            "EqualToRedrawnPrimaryBecomesTwelve", {ten(5), ten(9), hundred(5), eleven(9)}, 10, 12}),
    [](const auto& info) { return info.param.name; });

TEST_F(CodePairsTest, EveryEntryDrawsInFileOrder) {
  // Entry i gets primary code i % 10 + 1 (6 to 10 written as 7 to 11), every other entry with a
  // secondary, so a table written in another order or at another stride shows.
  Raws raws;
  for (std::int32_t entry = 0; entry < kCodePairCount; ++entry) {
    raws.push_back(ten(entry % 10 + 1));
    if (entry % 10 == 3 || entry % 10 == 4) raws.push_back(ten(entry % 10 + 1));
    raws.push_back(hundred(entry % 2 == 0 ? 1 : 40));
    if (entry % 2 == 0) raws.push_back(eleven(11));
  }
  ScriptedRandom random(raws);
  const FileBytes& file = randomize(random);
  for (std::int32_t entry = 0; entry < kCodePairCount; ++entry) {
    const std::int32_t drawn = entry % 10 + 1;
    EXPECT_EQ(primaryOf(file, entry), drawn < 6 ? drawn : drawn + 1) << "entry " << entry;
    EXPECT_EQ(secondaryOf(file, entry), entry % 2 == 0 ? 12 : 0) << "entry " << entry;
  }
  EXPECT_EQ(random.remaining(), 0u);
}

TEST_F(CodePairsTest, EverySeedGivesValidCodesAndKeepsRestOfFile) {
  const std::set<std::uint8_t> primaries = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11};
  const std::set<std::uint8_t> secondaries = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12};
  std::set<std::uint8_t> primariesSeen;
  std::set<std::uint8_t> secondariesSeen;
  for (std::uint32_t seed = 1; seed <= 500; ++seed) {
    store.write(kStagedPath, staged);
    LcgRandom random(seed);
    const FileBytes& file = randomize(random);
    ASSERT_EQ(file.size(), staged.size());
    for (std::int32_t i = 0; i < kFileLength; ++i) {
      if (i < kCodePairTableOffset || i >= kTableEnd) {
        ASSERT_EQ(file[i], staged[i]) << "seed " << seed << " byte " << i;
      }
    }
    for (std::int32_t entry = 0; entry < kCodePairCount; ++entry) {
      const std::uint8_t primary = primaryOf(file, entry);
      const std::uint8_t secondary = secondaryOf(file, entry);
      ASSERT_TRUE(primaries.contains(primary))
          << "seed " << seed << " entry " << entry << ": " << int{primary};
      ASSERT_TRUE(secondaries.contains(secondary))
          << "seed " << seed << " entry " << entry << ": " << int{secondary};
      ASSERT_NE(secondary, primary) << "seed " << seed << " entry " << entry;
      primariesSeen.insert(primary);
      secondariesSeen.insert(secondary);
    }
  }
  EXPECT_EQ(primariesSeen, primaries);
  EXPECT_EQ(secondariesSeen, secondaries);
}

TEST_F(CodePairsTest, LowerCaseNameReachesStagedFileOnly) {
  LcgRandom random(7);
  randomize(random);
  EXPECT_EQ(store.paths(), std::vector<std::string>{std::string(kStagedPath)});
  EXPECT_NE(*store.find(kStagedPath), staged);
}

struct CodeCase {
  std::int32_t code;
  bool primary;               // a primary code
  bool secondaryBesideThree;  // a secondary code for an entry whose primary is 3
};

TEST(CodeLimitsTest, PrimaryAndSecondaryCodesAreTheOnesTheDrawsCanGive) {
  // clang-format off
  const CodeCase cases[] = {
      {-1, false, false},
      {0, false, true},  // no secondary
      {1, true, true},
      {3, true, false},  // the primary itself
      {5, true, true},
      {6, false, false},  // the game has no code 6
      {7, true, true},
      {11, true, true},
      {12, false, true},  // the secondary that replaces one equal to the primary
      {13, false, false},
      {255, false, false},
  };
  // clang-format on
  for (const CodeCase& c : cases) {
    EXPECT_EQ(isPrimaryCode(c.code), c.primary) << c.code;
    EXPECT_EQ(isSecondaryCode(c.code, 3), c.secondaryBesideThree) << c.code;
  }
  EXPECT_TRUE(isSecondaryCode(3, 4));
  EXPECT_FALSE(isSecondaryCode(11, 11));
}

TEST(CodePairWriteOffsetsTest, CoverTheFortyTableBytesOfX013) {
  const auto offsets = codePairWriteOffsets();
  ASSERT_EQ(offsets.size(), 40u);
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    EXPECT_EQ(foldPath(offsets[i].path), foldPath(kStagedPath));
    EXPECT_EQ(offsets[i].offset, 29828 + static_cast<std::int32_t>(i));
  }
}

bool takesWay(const Raws& raws, const CodePairDraws& way) {
  if (raws.size() != way.count) return false;
  for (std::size_t i = 0; i < way.count; ++i) {
    if (raws[i] < way.raws[i].lo || raws[i] > way.raws[i].hi) return false;
  }
  return true;
}

// Each way listed gives its pair in as many draws, from either end and the middle of every range,
// and is listed once; a pair that no draws give has none.
TEST(CodePairDrawsTest, EveryWayListedGivesItsPair) {
  for (std::int32_t primary = 0; primary <= 13; ++primary) {
    for (std::int32_t secondary = 0; secondary <= 13; ++secondary) {
      const CodePair pair{primary, secondary};
      const std::vector<CodePairDraws> ways = drawsGiving(pair);
      const bool given = isPrimaryCode(primary) && isSecondaryCode(secondary, primary);
      ASSERT_EQ(ways.empty(), !given) << primary << " " << secondary;
      for (std::size_t w = 0; w < ways.size(); ++w) {
        for (int pick = 0; pick < 3; ++pick) {
          Raws raws;
          for (std::size_t i = 0; i < ways[w].count; ++i) {
            const RawRange range = ways[w].raws[i];
            raws.push_back(pick == 0 ? range.lo : pick == 1 ? (range.lo + range.hi) / 2 : range.hi);
          }
          ScriptedRandom random(raws);
          EXPECT_EQ(drawCodePair(random), pair) << primary << " " << secondary << " way " << w;
          EXPECT_EQ(random.remaining(), 0u) << primary << " " << secondary << " way " << w;
          for (std::size_t other = 0; other < w; ++other)
            EXPECT_FALSE(takesWay(raws, ways[other])) << primary << " " << secondary;
        }
      }
    }
  }
}

// The draws of every entry of many seeds, each raw value at each draw many times over, are among
// the ways listed for the pair they gave.
TEST(CodePairDrawsTest, EveryEntryDrawnIsDrawnOneOfTheWaysListed) {
  KeptRandom random(2024);
  std::set<std::size_t> counts;
  for (int entry = 0; entry < 400000; ++entry) {
    random.kept.clear();
    const CodePair pair = drawCodePair(random);
    const std::vector<CodePairDraws> ways = drawsGiving(pair);
    ASSERT_EQ(std::count_if(ways.begin(), ways.end(),
                            [&](const CodePairDraws& way) { return takesWay(random.kept, way); }),
              1)
        << pair.primary << " " << pair.secondary << " " << ::testing::PrintToString(random.kept);
    counts.insert(random.kept.size());
  }
  EXPECT_EQ(counts, (std::set<std::size_t>{2, 3, 4}));
}

}  // namespace
}  // namespace ostravale
