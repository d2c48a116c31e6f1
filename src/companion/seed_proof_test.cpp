#include "companion/seed_proof.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "companion/companion_test_support.h"
#include "companion/search_console.h"
#include "core/staging_list.h"
#include "core/tool_paths.h"
#include "seed/run_seed.h"
#include "seed/staging.h"
#include "tests/sample_clean.h"
#include "tests/test_support.h"

namespace ostravale {
namespace {

constexpr std::uint32_t kSampleSeedValue = 1766361600;

SeedVerdict verdictOf(MemoryFileStore store, std::uint32_t centre,
                      std::uint64_t window = kSeedValueCount) {
  return judgeSeed(GameFiles::read(store, "Clean"), GameFiles::read(store, "Seed"), centre,
                   proofSettings(), window);
}

// Seed values 2^31 apart make the same seed: the one nearer the centre is named.
TEST(SeedProofTest, SoundSeedIsNamedByItsSeedValueNearestTheCentre) {
  struct Case {
    std::uint32_t made;
    std::uint32_t centre;
    std::uint32_t named;
  };
  const Case cases[] = {
      {kSampleSeedValue, kSampleSeedValue, kSampleSeedValue},
      {kSampleSeedValue, kSampleSeedValue + 0x80000000u - 3, kSampleSeedValue + 0x80000000u},
      {0, 0xFFFFFFF0u, 0},
      {0xFFFFFFFFu, 5, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    const SeedVerdict verdict = verdictOf(sampleSeedStore(c.made), c.centre);
    EXPECT_TRUE(verdict.sound()) << c.made;
    EXPECT_EQ(verdict.search.seedValue, c.named) << c.made;
    EXPECT_EQ(verdict.problemCount(), 0u) << c.made;
  }
}

// Every file that differs between the seeds of 100 and 200, that of 100 in the seed of 200.
std::vector<std::size_t> filesThatDifferBetween100And200() {
  const MemoryFileStore seed100 = sampleSeedStore(100);
  const MemoryFileStore seed200 = sampleSeedStore(200);
  std::vector<std::size_t> files;
  for (std::size_t i = 0; i < std::size(kStagingList); ++i) {
    const std::string path = seedPath(kStagingList[i]);
    if (*seed100.find(path) != *seed200.find(path)) files.push_back(i);
  }
  return files;
}

// The verdict holds the folder for the seed of 200 and names the one file that is not of it, as
// a file of another seed: its rule lines would blame the files it no longer fits.
void expectOnlyFileNamed(const SeedVerdict& verdict, std::size_t file) {
  EXPECT_FALSE(verdict.sound());
  EXPECT_EQ(verdict.seedValue, 200u);
  for (const Problem& problem : verdict.problems) ADD_FAILURE() << problemLine(problem);
  EXPECT_EQ(verdict.otherSeedFiles, std::vector<std::size_t>{file});
  EXPECT_EQ(verdict.problemCount(), 1u);
}

class TransplantTest : public ::testing::TestWithParam<std::size_t> {};

// A file of the seed of 100 in that of 200, of every kind: a scenario file of the roster, the
// character file, a treasure file, X013. A search of every seed value for each would cost seconds
// of every processor; the 2^24 candidates around 200 hold the seed whose roster the folder keeps
// (RunVerifyTest searches every seed value for the code pairs of X013).
TEST_P(TransplantTest, FileOfAnotherSeedIsNamed) {
  const std::size_t file = GetParam();
  const std::string path = seedPath(kStagingList[file]);
  MemoryFileStore store = sampleSeedStore(200);
  store.write(path, *sampleSeedStore(100).find(path));
  const GameFiles clean = GameFiles::read(store, "Clean");
  const GameFiles seed = GameFiles::read(store, "Seed");

  // Unless the file is X013, its code pairs are still those of 200; else the roster of the
  // scenario files is, and the scan finds its seed.
  expectOnlyFileNamed(judgeSeed(clean, seed, 200, proofSettings(), std::uint64_t{1} << 24), file);

  // Proposed beside 100, whose seed shares only the transplanted file with the folder, 200 is
  // the folder's seed in either order, though the scan of the one candidate 0 finds nothing.
  const std::uint32_t orders[][2] = {{100, 200}, {200, 100}};
  for (const auto& proposed : orders) {
    SCOPED_TRACE(proposed[0]);
    expectOnlyFileNamed(judgeSeed(clean, seed, 0, proofSettings(), 1, proposed), file);
  }
}

INSTANTIATE_TEST_SUITE_P(SeedsOf100And200, TransplantTest,
                         ::testing::ValuesIn(filesThatDifferBetween100And200()),
                         [](const auto& info) { return std::string(kStagingList[info.param]); });

// A file damaged at a place a run writes, with a byte that no run writes there, is no seed's file:
// it is told by the rules it breaks, never as a file of another seed.
struct DamageCase {
  const char* name;
  std::string_view file;
  void (*damage)(MemoryFileStore& store, const std::string& path);
  friend std::ostream& operator<<(std::ostream& out, const DamageCase& c) { return out << c.name; }
};

const DamageCase kDamageCases[] = {
    {"CodePairPrimaryOfNoRun", "X013",
     [](MemoryFileStore& s, const std::string& p) { test::pokeStoredByte(s, p, 29828, 200); }},
    {"SecondaryCodeAsItsPrimary", "X013",
     [](MemoryFileStore& s, const std::string& p) {
       test::pokeStoredByte(s, p, 29829, (*s.find(p))[29828]);
     }},
    {"FixedPatch", "X1BTL102",
     [](MemoryFileStore& s, const std::string& p) { test::pokeStoredByte(s, p, 20261, 7); }},
    {"MarkerStamp", "X1ASCASL",
     [](MemoryFileStore& s, const std::string& p) { test::pokeStoredByte(s, p, 0x2E80 + 4, 2); }},
    {"ItemOfNoCategoryInAShop", "X1S_SHOP",
     [](MemoryFileStore& s, const std::string& p) { test::pokeStoredByte(s, p, 0x1ADB, 250); }},
    {"OneOfSevenWritesOfEarly3", "X1BTL102",
     [](MemoryFileStore& s, const std::string& p) {
       const std::uint8_t id = (*s.find(p))[9355];
       test::pokeStoredByte(s, p, 9355, id == 1 ? 2 : 1);
     }},
    // The disc's own file, never randomized, copied into the seed.
    {"CleanX013", "X013",
     [](MemoryFileStore& s, const std::string& p) { s.write(p, *s.find("Clean\\X013.BIN")); }},
    {"CleanScenarioFile", "X1OP103",
     [](MemoryFileStore& s, const std::string& p) { s.write(p, *s.find("Clean\\X1OP103.BIN")); }},
    {"CleanCharacterFile", "X033",
     [](MemoryFileStore& s, const std::string& p) { s.write(p, *s.find("Clean\\X033.BIN")); }},
    {"CleanShop", "X1S_SHOP",
     [](MemoryFileStore& s, const std::string& p) { s.write(p, *s.find("Clean\\X1S_SHOP.BIN")); }},
};

class DamagedFileTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFileTest, IsToldByTheRulesItBreaks) {
  const std::string path = seedPath(GetParam().file);
  MemoryFileStore store = sampleSeedStore(200);
  const FileBytes before = *store.find(path);
  GetParam().damage(store, path);
  ASSERT_NE(*store.find(path), before);
  const GameFiles clean = GameFiles::read(store, "Clean");
  const GameFiles seed = GameFiles::read(store, "Seed");
  const SeedVerdict verdict = judgeSeed(clean, seed, 200, proofSettings(), std::uint64_t{1} << 24);
  EXPECT_EQ(verdict.seedValue, 200u);
  EXPECT_EQ(verdict.otherSeedFiles, std::vector<std::size_t>{});
  // The rule lines of the damaged file, and of no other.
  const std::size_t file = *stagingIndexOf(GetParam().file);
  std::vector<Problem> expected;
  for (const Problem& problem : verifySeed(clean, seed)) {
    if (problem.file == file) expected.push_back(problem);
  }
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(verdict.problems, expected);
}

INSTANTIATE_TEST_SUITE_P(SeedOf200, DamagedFileTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The draws of the identity roster, every position drawing itself, then those of a seed value.
class IdentityRosterThen final : public RandomSource {
 public:
  explicit IdentityRosterThen(std::uint32_t seedValue) : rest_(seedValue) {}
  std::int32_t rand() override {
    const std::int32_t draw = next_++;
    if (draw < 11) return draw * rangeDivisor(11);
    if (draw < 19) return (draw - 11) * rangeDivisor(8);
    return rest_.rand();
  }

 private:
  LcgRandom rest_;
  std::int32_t next_ = 0;
};

// A seed obeys every rule whatever its draws; the identity roster is one that no seed value
// shuffles, so that no file can be named.
TEST(SeedProofTest, RosterThatNoSeedValueShufflesIsNamedAsSuch) {
  MemoryFileStore store = sampleCleanStore();
  test::RecordingConsole console;
  IdentityRosterThen generator(200);
  SeedRun run(store, console, generator);
  stageGameFiles(store, run);
  ASSERT_EQ(runPatchPhases(run).roster.earlyOrder, RosterOrders{}.earlyOrder);
  const SeedVerdict verdict = verdictOf(store, 200);
  EXPECT_TRUE(verdict.rulesHold);
  EXPECT_FALSE(verdict.sound());
  EXPECT_TRUE(verdict.rosterOfNoSeed());
  EXPECT_EQ(verdict.problemCount(), 1u);
  EXPECT_EQ(verdict.problems, std::vector<Problem>{});
}

}  // namespace
}  // namespace ostravale
