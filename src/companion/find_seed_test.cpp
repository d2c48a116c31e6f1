#include "companion/find_seed.h"

#include <gtest/gtest.h>

#include <sstream>

#include "companion/companion_test_support.h"
#include "companion/generate.h"
#include "tests/sample_clean.h"
#include "tests/test_support.h"

namespace ostravale {
namespace {

using test::sampleSeedStore;

TEST(FindSeedTest, CandidatesAlternateAroundTheCentreStartingBelowIt) {
  const std::int64_t expected[] = {100, 99, 101, 98, 102, 97};
  for (std::uint64_t k = 0; k < std::size(expected); ++k)
    EXPECT_EQ(candidateTime(100, k), expected[k]) << k;
}

TEST(FindSeedTest, SeedValueIsTheLow32BitsOfTheTime) {
  EXPECT_EQ(seedValueOf(1766361600), 1766361600u);
  EXPECT_EQ(seedValueOf(0x100000005LL), 5u);
  EXPECT_EQ(seedValueOf(-1), 0xFFFFFFFFu);
}

class SeedSearchTest : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kMadeWith = 1766361600u;
  SeedSearchTest() : store_(sampleSeedStore(kMadeWith)) {}
  GameFiles clean() { return GameFiles::read(store_, "Clean"); }
  GameFiles target() { return GameFiles::read(store_, "Seed"); }
  MemoryFileStore store_;
};

TEST_F(SeedSearchTest, OnlyTheSeedValueThatMadeTheFilesMatches) {
  const SeedSearch search(clean(), target());
  EXPECT_TRUE(search.matches(kMadeWith));
  EXPECT_FALSE(search.matches(kMadeWith - 1));
  EXPECT_FALSE(search.matches(kMadeWith + 1));
}

TEST_F(SeedSearchTest, FindsTheValueOnEitherSideWhateverTheThreads) {
  for (std::int64_t centre : {std::int64_t{kMadeWith} + 40, std::int64_t{kMadeWith} - 37}) {
    for (unsigned threads : {1u, 3u}) {
      const SeedSearch search(clean(), target());
      EXPECT_EQ(search.find(centre, 200, threads), kMadeWith) << centre << " " << threads;
    }
  }
}

TEST_F(SeedSearchTest, WindowThatStopsShortOfTheValueFindsNothing) {
  const SeedSearch search(clean(), target());
  const auto made = std::int64_t{kMadeWith};
  // A window of w reaches w / 2 below the centre and (w - 1) / 2 above it.
  EXPECT_EQ(search.find(made + 10, 19, 2), std::nullopt);
  EXPECT_EQ(search.find(made + 10, 20, 2), kMadeWith);
  EXPECT_EQ(search.find(made - 10, 20, 2), std::nullopt);
  EXPECT_EQ(search.find(made - 10, 21, 2), kMadeWith);
}

TEST_F(SeedSearchTest, OneChangedByteAnywhereMakesEveryCandidateFail) {
  // A byte no patch writes: only the final full comparison can see it.
  test::pokeStoredByte(store_, "Seed\\X1Z_AS.BIN", 100,
                       (*store_.find("Seed\\X1Z_AS.BIN"))[100] ^ 1);
  const SeedSearch search(clean(), target());
  EXPECT_FALSE(search.matches(kMadeWith));
}

TEST_F(SeedSearchTest, ReportsProgressUpToTheWholeWindow) {
  const SeedSearch search(clean(), target());
  std::uint64_t last = 0;
  std::uint64_t total = 0;
  search.find(std::int64_t{kMadeWith} + 100000, 3000, 2,
              [&](std::uint64_t tried, std::uint64_t all) {
                EXPECT_GE(tried, last);
                last = tried;
                total = all;
              });
  EXPECT_LE(last, 3000u);
  if (total != 0) {
    EXPECT_EQ(total, 3000u);
  }
}

FindSeedOptions optionsIn(const test::TempFolder& folder) {
  FindSeedOptions options;
  options.clean = folder.path() / "Clean";
  options.seed = folder.path() / "Seed";
  return options;
}

TEST(RunFindSeedTest, FindsTheValueGenerateUsedFromTheFilesTime) {
  test::TempFolder folder;
  writeSampleFolder(folder.path());
  std::ostringstream generated;
  std::ostringstream ignored;
  ASSERT_EQ(runGenerate({std::nullopt, folder.path() / "Clean", folder.path() / "Seed", {}},
                        generated, ignored),
            0);
  const std::string made = generated.str().substr(11, generated.str().find('\n') - 11);
  std::ostringstream out;
  std::ostringstream err;
  FindSeedOptions options = optionsIn(folder);
  options.window = 600;
  EXPECT_EQ(runFindSeed(options, out, err), 0) << err.str();
  EXPECT_EQ(out.str().rfind("seed value " + made + "\nfingerprint ", 0), 0u) << out.str();
}

TEST(RunFindSeedTest, FolderThatIsNoWholeSeedIsRefusedBeforeSearching) {
  test::TempFolder folder;
  writeSampleFolder(folder.path());
  std::ostringstream out;
  std::ostringstream err;
  FindSeedOptions options = optionsIn(folder);
  options.around = 0;
  EXPECT_EQ(runFindSeed(options, out, err), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find("X013.BIN: cannot be read from the Seed folder"), std::string::npos)
      << err.str();
}

}  // namespace
}  // namespace ostravale
