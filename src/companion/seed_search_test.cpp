#include "companion/seed_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <system_error>

#include "codepairs/code_pairs.h"
#include "companion/companion_test_support.h"
#include "core/staging_list.h"
#include "core/tool_paths.h"
#include "tests/sample_clean.h"
#include "tests/test_support.h"

namespace {

// A thread that sets this runs out of memory at its next allocation, as it would under an
// address-space limit: the search's threads are made to fail so.
thread_local bool noMemoryHere = false;

}  // namespace

void* operator new(std::size_t size) {
  if (noMemoryHere) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
// The library's temporary buffers (std::stable_sort's) come from the nothrow form: from the same
// malloc, as they go back through the delete below.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return noMemoryHere ? nullptr : std::malloc(size == 0 ? 1 : size);
}
// Every block comes from the malloc above, whichever new the compiler sees it paired with.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace ostravale {
namespace {

TEST(SeedValuesTest, CandidatesAlternateAroundTheCentreAcrossEitherEndOfTheValues) {
  struct Case {
    std::uint32_t centre;
    std::uint64_t k;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {100, 0, 100},
      {100, 1, 99},
      {100, 2, 101},
      {100, 3, 98},
      {100, 4, 102},
      {0, 1, 0xFFFFFFFFu},
      {0, 3, 0xFFFFFFFEu},
      {0xFFFFFFFFu, 2, 0},
      // The last two of a window of every value meet halfway round from the centre.
      {0, kSeedValueCount - 1, 0x80000000u},
      {0, kSeedValueCount - 2, 0x7FFFFFFFu},
  };
  for (const Case& c : cases)
    EXPECT_EQ(candidateValue(c.centre, c.k), c.expected) << c.centre << " " << c.k;
}

TEST(SeedValuesTest, SeedValueIsTheLow32BitsOfTheTime) {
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
  static SearchSettings threads(unsigned count) {
    SearchSettings settings;
    settings.threads = count;
    return settings;
  }
  // The search on the calling thread, as in a browser's worker.
  static SearchSettings onThisThread() {
    SearchSettings settings;
    settings.startThread = {};
    return settings;
  }
  MemoryFileStore store_;
};

TEST_F(SeedSearchTest, EachSeedValueMatchesTheFilesItMadeAndItsTwinButNotItsNeighbours) {
  for (std::uint32_t made : {0u, 1u, 5u, 1766361600u, 0xFFFFFFFFu}) {
    MemoryFileStore store = sampleSeedStore(made);
    const SeedSearch search(GameFiles::read(store, "Clean"), GameFiles::read(store, "Seed"));
    EXPECT_TRUE(search.matches(made)) << made;
    // The generator's draws never see the top bit of its state.
    EXPECT_TRUE(search.matches(made ^ 0x80000000u)) << made;
    EXPECT_FALSE(search.matches(made - 1)) << made;
    EXPECT_FALSE(search.matches(made + 1)) << made;
  }
}

TEST_F(SeedSearchTest, FindsTheValueOnEitherSideWhateverTheThreadsAndTheKernel) {
  const SeedSearch search(clean(), target());
  for (const ScanKernel kernel : {ScanKernel::Portable, ScanKernel::Avx2}) {
    if (!kernelRuns(kernel)) continue;  // the kernels' own tests say why
    // Besides, candidates at either side of where the first, small chunks of a thread end.
    for (std::uint32_t centre :
         {kMadeWith + 40, kMadeWith - 37, kMadeWith + 300000, kMadeWith + 512, kMadeWith - 512,
          kMadeWith + 1536, kMadeWith - 1536}) {
      // 0: no thread started, the search on the calling thread.
      for (unsigned count : {1u, 3u, 0u}) {
        SearchSettings settings = count == 0 ? onThisThread() : threads(count);
        settings.kernel = kernel;
        const SearchResult result = search.find(centre, 700000, settings);
        EXPECT_EQ(result.end, SearchEnd::Found) << centre << " " << count;
        EXPECT_EQ(result.seedValue, kMadeWith) << centre << " " << count;
        EXPECT_EQ(result.rosterSeedValue, kMadeWith) << centre << " " << count;
        EXPECT_EQ(result.threadsStarted, count);
      }
    }
  }
}

// Only the seed values whose code pairs the folder's x013 holds are tried when one of them makes
// the folder: of those in the window, the one nearest the centre, be it a twin, and not a seed
// value that shares the code pairs but makes other files. A search that scans instead is stopped
// at its first progress, long before it could reach a value this far from the centre.
TEST(SeedSearchSolveTest, TriesTheSeedValuesOfTheCodePairsNearestTheCentreFirst) {
  // 662621972 writes the code pairs of 1126861797 and differs in other files.
  constexpr std::uint32_t kMade = 1126861797u;
  constexpr std::uint32_t kTwin = kMade ^ 0x80000000u;
  MemoryFileStore store = sampleSeedStore(kMade);
  const SeedSearch search(GameFiles::read(store, "Clean"), GameFiles::read(store, "Seed"));
  struct Case {
    std::uint32_t centre;
    std::uint64_t window;
    SearchEnd end;
    std::uint32_t seedValue;
  };
  const Case cases[] = {
      {662621972u, kSeedValueCount, SearchEnd::Found, kMade},
      {662621972u + 0x80000000u, kSeedValueCount, SearchEnd::Found, kTwin},
      {kTwin + 1000, kSeedValueCount, SearchEnd::Found, kTwin},
      // Both a quarter of the values away: the one below comes first.
      {kMade + 0x40000000u, kSeedValueCount, SearchEnd::Found, kMade},
      {kMade - 0x40000000u, kSeedValueCount, SearchEnd::Found, kTwin},
      {kMade + 5000, 10001, SearchEnd::Found, kMade},
      // Just outside the window: the roster scan of its candidates finds nothing either.
      {kMade + 5000, 9999, SearchEnd::NoneMatched, 0},
  };
  for (const Case& c : cases) {
    SearchSettings settings;
    settings.threads = 2;
    settings.progress = [scanning = settings.stop](std::uint64_t, std::uint64_t) {
      scanning.requestStop();
    };
    const SearchResult result = search.find(c.centre, c.window, settings);
    EXPECT_EQ(result.end, c.end) << c.centre;
    EXPECT_EQ(result.seedValue, c.seedValue) << c.centre;
    EXPECT_EQ(result.threadsStarted, 2u) << c.centre;
  }
}

// Files that no run of the roster's seed value makes: a byte changed where no patch writes, and
// the code pairs of another seed. Nothing matches, and the search names the seed value whose roster
// the folder holds; its run makes those two files otherwise.
TEST_F(SeedSearchTest, NoMatchNamesTheNearestSeedOfTheRosterAndItsOtherFiles) {
  const MemoryFileStore other = sampleSeedStore(kMadeWith + 1);
  ASSERT_NE(*other.find("Seed\\X013.BIN"), *store_.find("Seed\\X013.BIN"));
  {
    const SeedSearch whole(clean(), target());
    EXPECT_EQ(whole.differingFiles(kMadeWith), std::vector<std::size_t>{});
    const std::vector<std::size_t> ofNeighbour = whole.differingFiles(kMadeWith + 1);
    EXPECT_NE(std::find(ofNeighbour.begin(), ofNeighbour.end(), *stagingIndexOf("X033")),
              ofNeighbour.end());
  }
  store_.write("Seed\\X013.BIN", *other.find("Seed\\X013.BIN"));
  test::pokeStoredByte(store_, "Seed\\X1Z_AS.BIN", 100,
                       (*store_.find("Seed\\X1Z_AS.BIN"))[100] ^ 1);
  const SeedSearch search(clean(), target());
  for (unsigned count : {1u, 4u, 0u}) {
    const SearchResult result =
        search.find(kMadeWith + 5000, 20000, count == 0 ? onThisThread() : threads(count));
    EXPECT_EQ(result.end, SearchEnd::NoneMatched) << count;
    EXPECT_EQ(result.rosterSeedValue, kMadeWith) << count;
  }
  EXPECT_EQ(search.find(kMadeWith + 5000, 9000, threads(2)).rosterSeedValue, std::nullopt);
  EXPECT_EQ(search.differingFiles(kMadeWith),
            (std::vector<std::size_t>{*stagingIndexOf("X013"), *stagingIndexOf("X1Z_AS")}));
}

// A file of another size than its Clean one: no seed value makes the folder, yet the roster it
// holds is still that of its seed.
TEST_F(SeedSearchTest, FileOfAnotherSizeMatchesNothingButKeepsTheSeedOfItsRoster) {
  FileBytes grown = *store_.find("Seed\\X1Z_AS.BIN");
  grown.push_back(0);
  store_.write("Seed\\X1Z_AS.BIN", grown);
  const SeedSearch search(clean(), target());
  EXPECT_FALSE(search.matches(kMadeWith));
  const SearchResult result = search.find(kMadeWith + 50, 200, threads(2));
  EXPECT_EQ(result.end, SearchEnd::NoneMatched);
  EXPECT_EQ(result.rosterSeedValue, kMadeWith);
}

TEST_F(SeedSearchTest, WindowThatStopsShortOfTheValueFindsNothing) {
  const SeedSearch search(clean(), target());
  // A window of w reaches w / 2 below the centre and (w - 1) / 2 above it.
  EXPECT_EQ(search.find(kMadeWith + 10, 19, threads(2)).end, SearchEnd::NoneMatched);
  EXPECT_EQ(search.find(kMadeWith + 10, 20, threads(2)).seedValue, kMadeWith);
  EXPECT_EQ(search.find(kMadeWith - 10, 20, threads(2)).end, SearchEnd::NoneMatched);
  EXPECT_EQ(search.find(kMadeWith - 10, 21, threads(2)).seedValue, kMadeWith);
}

TEST_F(SeedSearchTest, WindowsRunOverEitherEndOfTheSeedValues) {
  MemoryFileStore store = sampleSeedStore(3);
  const SeedSearch search(GameFiles::read(store, "Clean"), GameFiles::read(store, "Seed"));
  // 3 is the candidate k = 10 around 0xFFFFFFFE: five values above it, modulo 2^32.
  EXPECT_EQ(search.find(0xFFFFFFFEu, 10, threads(2)).end, SearchEnd::NoneMatched);
  EXPECT_EQ(search.find(0xFFFFFFFEu, 11, threads(2)).seedValue, 3u);
  EXPECT_EQ(search.find(8, 11, threads(2)).seedValue, 3u);
}

TEST_F(SeedSearchTest, WholeSpaceEndsAtTheMatchOrItsTwinNearestTheCentre) {
  const SeedSearch search(clean(), target());
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {
      {kMadeWith + 40, kMadeWith},
      {kMadeWith + 0x80000000u - 40, kMadeWith + 0x80000000u},
  };
  for (const auto& [centre, expected] : cases) {
    const SearchResult result = search.find(centre, kSeedValueCount, threads(2));
    EXPECT_EQ(result.end, SearchEnd::Found);
    EXPECT_EQ(result.seedValue, expected) << centre;
  }
}

TEST_F(SeedSearchTest, OneChangedByteInAnyFileMakesTheValueFail) {
  struct Place {
    const char* path;
    std::int32_t offset;
  };
  const Place places[] = {
      {"Seed\\X033.BIN", 7586},  // the head byte of the first character record: the first save
      {"Seed\\X013.BIN", kCodePairTableOffset},  // a code pair: written later in the run
      {"Seed\\X1Z_AS.BIN", 100},                 // no patch writes it: only the final comparison
  };
  for (const Place& place : places) {
    MemoryFileStore store = sampleSeedStore(kMadeWith);
    test::pokeStoredByte(store, place.path, place.offset,
                         (*store.find(place.path))[static_cast<std::size_t>(place.offset)] ^ 1);
    const SeedSearch search(GameFiles::read(store, "Clean"), GameFiles::read(store, "Seed"));
    EXPECT_FALSE(search.matches(kMadeWith)) << place.path;
  }
}

TEST_F(SeedSearchTest, SearchGoesOnWithTheThreadsThatStart) {
  struct Case {
    unsigned wanted;
    unsigned startable;
  };
  for (const Case c : {Case{3, 0}, Case{3, 1}, Case{4, 2}, Case{2, 2}}) {
    unsigned starts = 0;
    SearchSettings settings = threads(c.wanted);
    settings.startThread = [&](std::function<void()> work) {
      if (starts == c.startable)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      ++starts;
      return startSystemThread(std::move(work));
    };
    const SeedSearch search(clean(), target());
    const SearchResult result = search.find(kMadeWith + 40, 200, settings);
    EXPECT_EQ(result.threadsStarted, c.startable) << c.wanted << " " << c.startable;
    EXPECT_EQ(result.end, c.startable == 0 ? SearchEnd::NoThreadStarted : SearchEnd::Found);
    EXPECT_EQ(result.threadFailure.empty(), c.startable == c.wanted);
    if (c.startable > 0) {
      EXPECT_EQ(result.seedValue, kMadeWith);
    }
  }
}

TEST_F(SeedSearchTest, LackOfMemoryInAThreadEndsTheSearchAndIsThrownToTheCaller) {
  // No seed value makes these files: only the failure ends a search of every value.
  test::pokeStoredByte(store_, "Seed\\X1Z_AS.BIN", 100,
                       (*store_.find("Seed\\X1Z_AS.BIN"))[100] ^ 1);
  const SeedSearch search(clean(), target());
  struct Case {
    const char* what;
    unsigned threads;
    unsigned failing;  // the thread that runs out of memory, counted from 0; threads for none
    bool progressFails;
  };
  const Case cases[] = {
      {"the only thread", 1, 0, false},
      {"the first of three", 3, 0, false},
      {"the last of three", 3, 2, false},
      {"the progress line, drawn by the caller", 2, 2, true},
  };
  for (const Case& c : cases) {
    std::atomic<unsigned> starts{0};
    SearchSettings settings = threads(c.threads);
    settings.startThread = [&](std::function<void()> work) {
      const bool failing = starts++ == c.failing;
      return startSystemThread([failing, work = std::move(work)] {
        noMemoryHere = failing;
        work();
      });
    };
    if (c.progressFails)
      settings.progress = [](std::uint64_t, std::uint64_t) { throw std::bad_alloc(); };
    EXPECT_THROW(search.find(kMadeWith, kSeedValueCount, settings), std::bad_alloc) << c.what;
    EXPECT_EQ(starts.load(), c.threads) << c.what;
  }
  // On the calling thread, what the progress throws leaves the search as it is.
  SearchSettings here = onThisThread();
  here.progress = [](std::uint64_t, std::uint64_t) { throw std::bad_alloc(); };
  EXPECT_THROW(search.find(kMadeWith, kSeedValueCount, here), std::bad_alloc);
}

TEST_F(SeedSearchTest, ThreadsAskedForAreBounded) {
  unsigned starts = 0;
  SearchSettings settings = threads(kMostSearchThreads + 1);
  settings.startThread = [&](std::function<void()> work) {
    ++starts;
    return startSystemThread(std::move(work));
  };
  const SeedSearch search(clean(), target());
  EXPECT_EQ(search.find(kMadeWith, 1, settings).threadsStarted, kMostSearchThreads);
  EXPECT_EQ(starts, kMostSearchThreads);
}

TEST_F(SeedSearchTest, StopEndsTheSearchWithoutAnAnswer) {
  // No seed value makes these files, so only the stop ends a search of every value.
  test::pokeStoredByte(store_, "Seed\\X1Z_AS.BIN", 100,
                       (*store_.find("Seed\\X1Z_AS.BIN"))[100] ^ 1);
  const SeedSearch search(clean(), target());
  for (SearchSettings settings : {threads(2), onThisThread()}) {
    const StopFlag stop = settings.stop;
    settings.progress = [&](std::uint64_t, std::uint64_t) { stop.requestStop(); };
    EXPECT_EQ(search.find(kMadeWith, kSeedValueCount, settings).end, SearchEnd::Stopped);
  }
}

TEST_F(SeedSearchTest, StopBeforeTheStartClaimsNothingEvenAtTheCentre) {
  const SeedSearch search(clean(), target());
  SearchSettings settings = threads(2);
  settings.stop.requestStop();
  EXPECT_EQ(search.find(kMadeWith, 200, settings).end, SearchEnd::Stopped);
}

TEST_F(SeedSearchTest, ReportsProgressUpToTheWholeWindow) {
  const SeedSearch search(clean(), target());
  std::uint64_t last = 0;
  std::uint64_t total = 0;
  SearchSettings settings = threads(2);
  settings.progress = [&](std::uint64_t tried, std::uint64_t all) {
    EXPECT_GE(tried, last);
    last = tried;
    total = all;
  };
  search.find(kMadeWith + 100000, 3000, settings);
  EXPECT_LE(last, 3000u);
  if (total != 0) {
    EXPECT_EQ(total, 3000u);
  }
}

}  // namespace
}  // namespace ostravale
