#include "companion/search_console.h"

#include <gtest/gtest.h>

#include <chrono>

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

}  // namespace
}  // namespace ostravale
