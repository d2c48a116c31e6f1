#include "seed/seed_value_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/memory_file_store.h"
#include "core/tool_paths.h"
#include "recruit/roster_phases.h"
#include "tests/sample_clean.h"
#include "tests/test_support.h"

namespace ostravale {
namespace {

using test::KeptRandom;
using Table = std::vector<std::uint8_t>;
using Values = std::vector<std::uint32_t>;
constexpr std::uint32_t kTwinStep = 0x80000000u;

// The code pair table of seed value's run, made by the run's first two phases in their order: the
// roster shuffle's draws, then the code pairs.
Table tableOf(std::uint32_t seedValue) {
  MemoryFileStore store;
  const std::string path = seedPath(kCodePairFile);
  store.write(path, Table(kCodePairTableOffset + kCodePairTableBytes));
  test::RecordingConsole console;
  LcgRandom random(seedValue);
  SeedRun run(store, console, random);
  shuffleRoster(run);
  randomizeCodePairs(run);
  const FileBytes& file = *store.find(path);
  return {file.begin() + kCodePairTableOffset, file.end()};
}

// Every value found writes the table, and its twin is found beside it.
void expectEachWritesTable(const Values& found, const Table& table) {
  EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
  for (const std::uint32_t value : found) {
    EXPECT_EQ(tableOf(value), table) << value;
    EXPECT_TRUE(std::binary_search(found.begin(), found.end(), value ^ kTwinStep)) << value;
  }
}

void expectFinds(std::uint32_t seedValue) {
  const Table table = tableOf(seedValue);
  const Values found = seedValuesWritingCodePairs(table);
  EXPECT_TRUE(std::binary_search(found.begin(), found.end(), seedValue)) << seedValue;
  expectEachWritesTable(found, table);
}

TEST(SeedValueSolverTest, FindsTheSeedValueItsTwinAndNothingThatWritesAnotherTable) {
  // The ends of the values and their middle, the twins of one pair each way, and seed values of
  // the classic tool's clock.
  for (const std::uint32_t value : {0u, 1u, 77u, 12345u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu,
                                    999u, 1766361600u, 1767225599u, 3141592653u})
    expectFinds(value);
  std::mt19937 random(24);
  for (int i = 0; i < 40; ++i) expectFinds(static_cast<std::uint32_t>(random()));
}

TEST(SeedValueSolverTest, NamesEverySeedValueThatSharesTheTable) {
  const Values shared = {662621972u, 662621972u ^ kTwinStep, 1126861797u, 1126861797u ^ kTwinStep};
  ASSERT_EQ(tableOf(662621972u), tableOf(1126861797u));
  Values sorted = shared;
  std::sort(sorted.begin(), sorted.end());
  for (const std::uint32_t value : {662621972u, 1126861797u})
    EXPECT_EQ(seedValuesWritingCodePairs(tableOf(value)), sorted) << value;
}

// How the draws of one entry fell: with or without a redraw of the primary, and the secondary
// none, drawn, 12 drawn as 12 or 12 for a secondary equal to the primary.
struct Way {
  bool redrawn;
  int secondary;  // 0 none, 1 drawn, 2 twelve drawn, 3 twelve by clash
  friend auto operator<=>(const Way&, const Way&) = default;
};

// The ways of the first entries of seed value's table, told from its raw values: a primary draw of
// 4 or 5 (raw 9831 to 16383) is drawn again; a secondary draw of 11 (raw from 29790) is 12.
std::vector<Way> waysOf(std::uint32_t seedValue, std::size_t entries) {
  KeptRandom random(lcgJump(kRosterDraws)(seedValue));
  std::vector<Way> ways;
  for (std::size_t entry = 0; entry < entries; ++entry) {
    random.kept.clear();
    const CodePair pair = drawCodePair(random);
    const std::vector<std::int32_t>& raws = random.kept;
    Way way{raws[0] >= 9831 && raws[0] <= 16383, 0};
    if (pair.secondary != kNoSecondaryCode) way.secondary = 1;
    if (pair.secondary == 12) way.secondary = raws.back() >= 29790 ? 2 : 3;
    ways.push_back(way);
  }
  return ways;
}

TEST(SeedValueSolverTest, FindsTheSeedValueWhicheverWayItsFirstEntriesWereDrawn) {
  // Seed values whose first three entries show every way of drawing an entry, each at each place.
  std::map<std::pair<std::size_t, Way>, std::uint32_t> example;
  constexpr std::size_t kEntries = 3;
  for (std::uint32_t value = 1; example.size() < kEntries * 8 && value < 200000; ++value) {
    const std::vector<Way> ways = waysOf(value, kEntries);
    for (std::size_t entry = 0; entry < kEntries; ++entry)
      example.emplace(std::pair(entry, ways[entry]), value);
  }
  ASSERT_EQ(example.size(), kEntries * 8);
  for (const auto& [place, value] : example) {
    SCOPED_TRACE("entry " + std::to_string(place.first) + " redrawn " +
                 std::to_string(place.second.redrawn) + " secondary " +
                 std::to_string(place.second.secondary));
    expectFinds(value);
  }
}

// Whether every draw of the first entries after state took a raw value near an end of the raw
// values that give the same result: within a sixth of their width of the first or the last.
bool drawsNearTheirEnds(std::uint32_t state, std::size_t entries) {
  KeptRandom random(state);
  for (std::size_t entry = 0; entry < entries; ++entry) {
    random.kept.clear();
    const CodePair pair = drawCodePair(random);
    const std::vector<std::int32_t>& raws = random.kept;
    for (const CodePairDraws& way : drawsGiving(pair)) {
      bool taken = way.count == raws.size();
      for (std::size_t i = 0; taken && i < way.count; ++i)
        taken = raws[i] >= way.raws[i].lo && raws[i] <= way.raws[i].hi;
      for (std::size_t i = 0; taken && i < way.count; ++i) {
        const std::int32_t near = (way.raws[i].hi - way.raws[i].lo) / 6;
        if (raws[i] > way.raws[i].lo + near && raws[i] < way.raws[i].hi - near) return false;
      }
    }
  }
  return true;
}

TEST(SeedValueSolverTest, FindsSeedValuesWhoseDrawsLieNearTheEndsOfTheirRanges) {
  // Their states lie near a corner of the box of the states that write their table: the first
  // draw at the first or last raw value of a primary code or of the codes drawn again, and every
  // other draw of the first entries near an end of its range.
  for (const std::int32_t first : {0, 3276, 3277, 9830, 9831, 16383, 16384, 29492, 29493, 32767}) {
    int tried = 0;
    for (std::uint32_t low = 0; low <= 0xFFFFu && tried < 4; ++low) {
      const std::uint32_t state = lcgJumpBack(1)(static_cast<std::uint32_t>(first) << 16 | low);
      if (!drawsNearTheirEnds(state, 3)) continue;
      ++tried;
      expectFinds(lcgJumpBack(kRosterDraws)(state));
    }
    EXPECT_GT(tried, 0) << first;
  }
}

TEST(SeedValueSolverTest, FindsTheSeedValueOfTheWholeRunsX013) {
  for (const std::uint32_t value : {1u, 1766361600u}) {
    const MemoryFileStore seed = sampleSeedStore(value);
    const Values found = seedValuesWritingX013(*seed.find(seedPath(kCodePairFile)));
    EXPECT_TRUE(std::binary_search(found.begin(), found.end(), value)) << value;
  }
}

TEST(SeedValueSolverTest, ADamagedTableGivesNoSeedValueThatDoesNotWriteIt) {
  const Table table = tableOf(1766361600u);
  std::mt19937 random(7);
  for (std::size_t byte = 0; byte < table.size(); ++byte) {
    Table damaged = table;
    // Another code that an entry may hold, so that only the draws tell the damage.
    damaged[byte] = static_cast<std::uint8_t>(byte % 2 == 0 ? (table[byte] % 11) + 1 : 0);
    if (damaged[byte] == 6) damaged[byte] = 7;
    if (damaged == table) damaged[byte] = byte % 2 == 0 ? 2 : 3;
    const Values found = seedValuesWritingCodePairs(damaged);
    EXPECT_EQ(std::count(found.begin(), found.end(), 1766361600u), 0) << "byte " << byte;
    expectEachWritesTable(found, damaged);
  }
  // Codes that no entry holds, and tables or files of the wrong length.
  for (const std::uint8_t code : {0, 6, 12, 13, 255}) {
    Table damaged = table;
    damaged[0] = code;
    EXPECT_EQ(seedValuesWritingCodePairs(damaged), Values{}) << int{code};
  }
  Table equal = table;
  equal[1] = equal[0];
  EXPECT_EQ(seedValuesWritingCodePairs(equal), Values{});
  EXPECT_EQ(seedValuesWritingCodePairs(Table(table.begin(), table.end() - 1)), Values{});
  EXPECT_EQ(seedValuesWritingX013(Table(kCodePairTableOffset + kCodePairTableBytes - 1)), Values{});
}

}  // namespace
}  // namespace ostravale
