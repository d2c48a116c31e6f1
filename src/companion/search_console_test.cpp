/*
 * Checks the two results of the search console that need no running search: the wording of the
 * progress line, from fixed counts and times, and the newest modification time, from a temporary
 * folder whose file times are set by hand.
 */
#include "companion/search_console.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "tests/test_support.h"

namespace ostravale {
namespace {

TEST(SearchConsoleTest, ProgressNamesTheCountThenTheRateAndTheTimeLeft) {
  using std::chrono::milliseconds;
  using std::chrono::seconds;
  struct Case {
    std::uint64_t tried;
    std::uint64_t total;
    std::chrono::steady_clock::duration elapsed;
    const char* line;
  };
  // The first three cases lack a count or elapsed time, so they stop after the tally. In the
  // 2147483648 case, 2141783648 / 5.7 million is about 375.8, rounded up to 376 s, or 6 min 16 s.
  const Case cases[] = {
      {0, 86400, seconds{0}, "0 of 86400 seed values tried"},
      {5, 86400, seconds{0}, "5 of 86400 seed values tried"},
      {0, 1, seconds{1}, "0 of 1 seed value tried"},
      {1, 1, seconds{1}, "1 of 1 seed value tried, 1 a second, 0 s left"},
      {1000, 86400, milliseconds{2000},
       "1000 of 86400 seed values tried, 500 a second, 2 min 51 s left"},
      {5700000, 2147483648, seconds{1},
       "5700000 of 2147483648 seed values tried, 5.7 million a second, 6 min 16 s left"},
      // Part of a second left is a second.
      {43200, 86400, milliseconds{10},
       "43200 of 86400 seed values tried, 4.3 million a second, 1 s left"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatProgress(c.tried, c.total, c.elapsed), c.line);
}

// The newest time of the game files in any spelling; other files and folders do not count.
TEST(SearchConsoleTest, NewestModificationTimeIsThatOfTheGameFiles) {
  test::TempFolder folder;
  // A folder that does not exist and, below, an empty one both give no time.
  EXPECT_EQ(newestModificationTime(folder.path() / "Seed"), std::nullopt);
  const auto seed = folder.path() / "Seed";
  std::filesystem::create_directory(seed);
  EXPECT_EQ(newestModificationTime(seed), std::nullopt);
  const auto at = [](std::int64_t seconds) {
    return std::chrono::file_clock::from_sys(
        std::chrono::sys_seconds{std::chrono::seconds{seconds}});
  };
  // The last two names carry the latest times, so matching them by mistake would give 1766361900
  // or 1766362000 instead of 1766361700.
  const struct {
    const char* name;
    std::int64_t time;
  } files[] = {
      {"X013.BIN", 1766361600},
      {"x1balsa.bin", 1766361700},  // X1BAlSA in another spelling
      {"X033.BIN.bak", 1766361900},
      {"NOTES.TXT", 1766362000},
  };
  for (const auto& file : files) {
    // Writing sets the modification time to now, so the wanted time is set afterwards.
    test::writeFile(seed / file.name, {1});
    std::filesystem::last_write_time(seed / file.name, at(file.time));
  }
  std::filesystem::create_directory(seed / "X019.BIN");  // made now, later than every file
  EXPECT_EQ(newestModificationTime(seed), 1766361700);
}

}  // namespace
}  // namespace ostravale
