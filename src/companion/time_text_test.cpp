/*
 * Checks the conversions between text and seconds against tables of inputs and expected results,
 * including both ends of the calendar range and times just before 1970. What a local time comes to
 * depends on the zone of the machine, so those tests ask only that it parses and lies within a day
 * of the same clock time in UTC.
 */
#include "companion/time_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

namespace ostravale {
namespace {

TEST(TimeTextTest, ParsesSecondsAndUtcTimesAndRejectsTheRest) {
  // The largest 64-bit number passes although it lies far beyond kLatestTime, because plain
  // seconds are not held to the calendar range.
  const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
      {"1766361600", 1766361600},
      {"-5", -5},
      {"9223372036854775807", 9223372036854775807},
      {"2025-12-22T00:00:00Z", 1766361600},
      {"2025-12-22 00:00Z", 1766361600},
      {"2024-02-29T23:59:59Z", 1709251199},
      {"0000-01-01T00:00:00Z", kEarliestTime},
      {"9999-12-31T23:59:59Z", kLatestTime},
      {"2025-02-29T00:00:00Z", std::nullopt},
      {"2025-12-22T24:00:00Z", std::nullopt},
      {"2025-12-22T00:00:00Zulu", std::nullopt},
      {"yesterday", std::nullopt},
      {"", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"12-5", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parseTime(text), expected) << text;
  EXPECT_TRUE(parseTime("2025-12-22 10:30:00").has_value());
}

TEST(TimeTextTest, FormatsUtcOnEitherSideOf1970AndAtTheEnds) {
  // The negative times catch rounding towards zero: -86401 is one second before 1969-12-31 begins,
  // so it must read as the last second of the 30th.
  const std::pair<std::int64_t, const char*> cases[] = {
      {1766361600, "2025-12-22 00:00:00 UTC"},  {1709251199, "2024-02-29 23:59:59 UTC"},
      {0, "1970-01-01 00:00:00 UTC"},           {-1, "1969-12-31 23:59:59 UTC"},
      {-86401, "1969-12-30 23:59:59 UTC"},      {kEarliestTime, "0000-01-01 00:00:00 UTC"},
      {kLatestTime, "9999-12-31 23:59:59 UTC"},
  };
  for (const auto& [time, expected] : cases) EXPECT_EQ(formatUtc(time), expected) << time;
}

TEST(TimeTextTest, LocalTimeReadsBackAsTheSameClockTimeInUtcPlusTheZone) {
  // Whatever the zone, a local time and the same clock time in UTC lie less than a day apart.
  const auto local = parseTime("2025-12-22 10:30:00");
  const auto utc = parseTime("2025-12-22T10:30:00Z");
  ASSERT_TRUE(local && utc);
  EXPECT_LT(std::abs(*local - *utc), 86400);
}

TEST(TimeTextTest, DurationsInSecondsMinutesOrHours) {
  // The values stand on both sides of the changes of unit at 60 and 3600 seconds.
  const std::pair<std::int64_t, const char*> cases[] = {
      {-3, "0 s"},          {0, "0 s"},
      {59, "59 s"},         {60, "1 min 00 s"},
      {299, "4 min 59 s"},  {3599, "59 min 59 s"},
      {3600, "1 h 00 min"}, {11220, "3 h 07 min"},
  };
  for (const auto& [seconds, expected] : cases)
    EXPECT_EQ(formatDuration(std::chrono::seconds{seconds}), expected) << seconds;
}

}  // namespace
}  // namespace ostravale
