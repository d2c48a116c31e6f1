#include "companion/find_seed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>

#include "codepairs/code_pairs.h"
#include "companion/command_folders.h"
#include "companion/companion_test_support.h"
#include "companion/generate.h"
#include "companion/time_text.h"
#include "core/staging_list.h"
#include "core/tool_paths.h"
#include "platform/disk_store.h"
#include "platform/process.h"
#include "tests/sample_clean.h"
#include "tests/test_support.h"

namespace ostravale {
namespace {

TEST(FindSeedTest, WindowReachesHalfBelowAndTheRestAboveWithinTheYearsNamed) {
  struct Case {
    std::int64_t centre;
    std::uint64_t window;
    std::optional<std::int64_t> first;  // nullopt: out of reach
    std::int64_t last;
  };
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
  // A window of 20 around 1000 reaches 20 / 2 = 10 down and 19 / 2 = 9 up, hence 990 to 1009. The
  // rows near kLatestTime and kEarliestTime come in pairs, one that ends exactly on the limit and
  // one a second beyond it. The rows at kMost and kLeast need the range check to work without
  // overflow: kMost + 43199 does not fit in 64 signed bits.
  const Case cases[] = {
      {1000, 1, 1000, 1000},
      {1000, 0, 1000, 1000},
      {1000, 20, 990, 1009},
      {1000, 21, 990, 1010},
      {0, kSeedValueCount, -2147483648, 2147483647},
      {0, std::numeric_limits<std::uint64_t>::max(), -2147483648, 2147483647},
      {kLatestTime - 43199, 86400, kLatestTime - 86399, kLatestTime},
      {kLatestTime - 43198, 86400, std::nullopt, 0},
      {kEarliestTime + 43200, 86400, kEarliestTime, kEarliestTime + 86399},
      {kEarliestTime + 43199, 86400, std::nullopt, 0},
      {kMost, 1, std::nullopt, 0},
      {kMost, 86400, std::nullopt, 0},
      {kLeast, kSeedValueCount, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const auto span = windowSpan(c.centre, c.window);
    // An assertion that ends the test, because a mismatch here would let the lines below read an
    // empty c.first.
    ASSERT_EQ(span.has_value(), c.first.has_value()) << c.centre << " " << c.window;
    if (span) {
      EXPECT_EQ(span->first, *c.first) << c.centre << " " << c.window;
      EXPECT_EQ(span->last, c.last) << c.centre << " " << c.window;
    }
  }
}

TEST(FindSeedTest, AroundOutOfReachIsNamedInOneLine) {
  // nullopt is the good answer here: it means there is no problem to report.
  EXPECT_EQ(aroundProblem(1766361600, 86400), std::nullopt);
  EXPECT_EQ(aroundProblem(9223372036854775807, 1),
            "--around 9223372036854775807 with a window of 1 second reaches outside the years "
            "0000 to 9999");
  // A window of 3 reaches one second past its centre, which is enough to leave the year 9999. The
  // text also changes from "1 second" to "3 seconds".
  EXPECT_EQ(aroundProblem(kLatestTime, 3),
            "--around 253402300799 with a window of 3 seconds reaches outside the years 0000 to "
            "9999");
}

FindSeedOptions optionsIn(const test::TempFolder& folder) {
  // Leaves around unset and the window at every seed value; most callers narrow the window to keep
  // the search short.
  FindSeedOptions options;
  options.clean = folder.path() / "Clean";
  options.seed = folder.path() / "Seed";
  return options;
}

// A folder with a seed that generate made from the clock; returns the seed value it printed.
std::string generateInto(const test::TempFolder& folder) {
  writeSampleFolder(folder.path());
  std::ostringstream generated;
  std::ostringstream ignored;
  // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function that returns
  // void.
  EXPECT_EQ(runGenerate({std::nullopt, folder.path() / "Clean", folder.path() / "Seed", {}},
                        generated, ignored),
            0);
  // "seed value " has 11 characters, so the number starts at index 11 and runs to the line's end:
  // in "seed value 1766361600" the newline is at 21, which leaves 10 digits.
  return generated.str().substr(11, generated.str().find('\n') - 11);
}

// The line that names a seed value of the clock's time, below 2^31, and the one 2^31 above it.
std::string namedLine(const std::string& made) {
  return "seed value " + made + " (also " + std::to_string(std::stoull(made) + 0x80000000u) +
         ": the same seed)\n";
}

TEST(RunFindSeedTest, FindsTheValueGenerateUsedFromTheFilesTime) {
  test::TempFolder folder;
  const std::string made = generateInto(folder);
  std::ostringstream out;
  std::ostringstream err;
  FindSeedOptions options = optionsIn(folder);
  options.window = 600;
  EXPECT_EQ(runFindSeed(options, out, err), 0) << err.str();
  EXPECT_EQ(out.str().rfind(namedLine(made) + "fingerprint ", 0), 0u) << out.str();
  EXPECT_EQ(err.str(), "");
}

// Half the values' way from the centre, where a scan would come last, the code pairs name the
// seed value at once: the nearer of the two 2^31 apart, below the centre or above it.
TEST(RunFindSeedTest, FindsAValueFarFromTheCentreFromTheCodePairs) {
  test::TempFolder folder;
  writeSampleFolder(folder.path());
  std::ostringstream ignored;
  ASSERT_EQ(
      runGenerate({777u, folder.path() / "Clean", folder.path() / "Seed", {}}, ignored, ignored),
      0);
  for (const auto& [around, named] :
       {std::pair{777 + 0x3FFFFC18LL, 777u}, std::pair{777 + 0x400003E8LL, 777u + 0x80000000u}}) {
    FindSeedOptions options = optionsIn(folder);
    options.around = around;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runFindSeed(options, out, err), 0) << err.str();
    EXPECT_EQ(out.str().rfind("seed value " + std::to_string(named) + " (also " +
                                  std::to_string(named ^ 0x80000000u) + ": the same seed)\n",
                              0),
              0u)
        << out.str();
  }
}

TEST(RunFindSeedTest, StopOrNoThreadEndsWithoutAClaim) {
  test::TempFolder folder;
  generateInto(folder);
  StopFlag stopped;
  stopped.requestStop();
  const auto noThread = [](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  struct Case {
    bool stop;
    bool threadStarts;
    int status;
    std::string errorStart;
  };
  const Case cases[] = {
      {true, true, 130, "ostravale find-seed: the search was stopped before its end\n"},
      {false, false, 1, "ostravale find-seed: cannot start a thread to search with: "},
  };
  for (const Case& c : cases) {
    FindSeedOptions options = optionsIn(folder);
    options.window = 600;
    if (c.stop) options.stop = stopped;
    if (!c.threadStarts) options.startThread = noThread;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runFindSeed(options, out, err), c.status);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str().rfind(c.errorStart, 0), 0u) << err.str();
    EXPECT_EQ(err.str().find('\n'), err.str().size() - 1) << err.str();
  }
}

TEST(RunFindSeedTest, FewerThreadsThanAskedForAreNamedAndTheSearchGoesOn) {
  test::TempFolder folder;
  const std::string made = generateInto(folder);
  FindSeedOptions options = optionsIn(folder);
  options.window = 600;
  options.threads = 3;
  unsigned starts = 0;
  options.startThread = [&](std::function<void()> work) {
    if (starts == 1)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    ++starts;
    return startSystemThread(std::move(work));
  };
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(runFindSeed(options, out, err), 0);
  EXPECT_EQ(out.str().rfind(namedLine(made), 0), 0u) << out.str();
  EXPECT_EQ(err.str().rfind("ostravale find-seed: only 1 of 3 threads could be started (", 0), 0u)
      << err.str();
  EXPECT_NE(err.str().find("; the search ran on that one\n"), std::string::npos) << err.str();
}

// Under taskset or a container's CPU set, fewer than the machine's processors.
TEST(RunFindSeedTest, DefaultThreadsAreTheProcessorsThisProcessMayRunOn) {
  test::TempFolder folder;
  generateInto(folder);
  FindSeedOptions options = optionsIn(folder);
  options.window = 600;
  // Left at its default of 0, options.threads asks for one thread per usable processor, unlike
  // SearchSettings, where 0 counts as 1.
  std::atomic<unsigned> starts{0};
  options.startThread = [&](std::function<void()> work) {
    ++starts;
    return startSystemThread(std::move(work));
  };
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(runFindSeed(options, out, err), 0) << err.str();
  // The limit of a search holds for the default number as well.
  EXPECT_EQ(starts.load(), std::min(usableProcessors(), kMostSearchThreads));
}

TEST(RunFindSeedTest, FolderThatIsNoWholeSeedIsRefusedBeforeSearching) {
  test::TempFolder folder;
  writeSampleFolder(folder.path());
  std::ostringstream out;
  std::ostringstream err;
  FindSeedOptions options = optionsIn(folder);
  // With a centre given, the files' times play no part. Every value around 0 stays within the
  // years that can be named, so the options are accepted and the status is 1, not 2.
  options.around = 0;
  EXPECT_EQ(runFindSeed(options, out, err), 1);
  EXPECT_EQ(out.str(), "");
  // The same lines as verify's for the files that keep the folder from being a seed at all.
  const std::string seed = fullPath(folder.path() / "Seed");
  EXPECT_EQ(
      err.str().rfind(
          "ostravale find-seed: " + seed + test::native("/X013.BIN") + ": expected a file of ", 0),
      0u)
      << err.str();
  // The newline at the front requires at least one line about a single file before this closing
  // line.
  EXPECT_NE(err.str().find("\nostravale find-seed: no seed value can make the Seed folder " + seed +
                           " from the Clean folder " + fullPath(folder.path() / "Clean") +
                           ": ostravale verify tells more of what is wrong\n"),
            std::string::npos)
      << err.str();
}

TEST(RunFindSeedTest, NoMatchNamesTheTimesSearchedOrEveryValue) {
  test::TempFolder folder;
  generateInto(folder);
  struct Case {
    std::uint64_t window;
    std::string line;
  };
  // Far from the clock's time that generate took.
  const std::int64_t around = 0x80000000LL + std::int64_t{1766361600};
  const std::string seed = fullPath(folder.path() / "Seed");
  // A window of 1 names its one time, while a window of 3 reaches a second to either side, from
  // 03:14:07 to 03:14:09, and names both ends. Only the wider one suggests --all.
  const Case cases[] = {
      {1,
       "ostravale find-seed: the seed value of 2094-01-09 03:14:08 UTC does not make the Seed "
       "folder " +
           seed + ": widen --window or give --around\n"},
      {3,
       "ostravale find-seed: no seed value from 2094-01-09 03:14:07 UTC to 2094-01-09 03:14:09 "
       "UTC makes the Seed folder " +
           seed + ": widen --window, give --around or search --all\n"},
  };
  for (const Case& c : cases) {
    FindSeedOptions options = optionsIn(folder);
    options.around = around;
    options.window = c.window;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runFindSeed(options, out, err), 1);
    EXPECT_EQ(out.str(), "");
    // The whole text is compared, so nothing else, such as a progress line, may appear on err.
    EXPECT_EQ(err.str(), c.line);
  }
}

// A scenario file of another seed leaves bytes that disagree on the roster, as no run writes
// them: no candidate is worth a try, and no thread is started to try one.
TEST(RunFindSeedTest, ScenarioBytesOfTwoRostersAreMadeByNoSeedValue) {
  test::TempFolder folder;
  test::TempFolder other;
  std::ostringstream ignored;
  for (const auto& [at, value] : {std::pair{&folder, 200u}, std::pair{&other, 100u}}) {
    writeSampleFolder(at->path());
    ASSERT_EQ(runGenerate({value, at->path() / "Clean", at->path() / "Seed", {}}, ignored, ignored),
              0);
  }
  const auto x1op103 = resolveToolPath(folder.path() / "Seed", "X1OP103.BIN");
  const auto transplant = test::readFile(resolveToolPath(other.path() / "Seed", "X1OP103.BIN"));
  ASSERT_NE(test::readFile(x1op103), transplant);
  test::writeFile(x1op103, transplant);
  FindSeedOptions options = optionsIn(folder);
  options.startThread = [](std::function<void()>) -> std::thread {
    ADD_FAILURE() << "a thread was started";
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(runFindSeed(options, out, err), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "ostravale find-seed: no seed value makes the Seed folder " +
                           fullPath(options.seed) + " from the Clean folder " +
                           fullPath(options.clean) +
                           ": it was made from other files, or changed since\n");
}

TEST(RunFindSeedTest, AroundOutOfReachIsRefusedBeforeReading) {
  test::TempFolder folder;
  writeSampleFolder(folder.path());
  FindSeedOptions options = optionsIn(folder);
  options.around = std::numeric_limits<std::int64_t>::max();
  std::ostringstream out;
  std::ostringstream err;
  // The folder holds no whole seed and would give status 1 if it were looked at first; status 2
  // shows that the options are judged before it.
  EXPECT_EQ(runFindSeed(options, out, err), 2);
  EXPECT_EQ(err.str(),
            "ostravale find-seed: " + *aroundProblem(*options.around, options.window) + "\n");
}

}  // namespace
}  // namespace ostravale
