/*
 * Turns text into seconds since 1970 and seconds back into text. Parsing takes plain seconds
 * first, then a date and time in fixed columns, which the chrono calendar resolves for UTC and
 * mktime for local time; a form it refuses gives nullopt, never a partial value. The formatters
 * write into buffers on the stack and share no state with the parser.
 */
#include "companion/time_text.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

namespace ostravale {

std::optional<std::int64_t> parseTime(std::string_view text) {
  auto number = [&](std::size_t at, std::size_t digits) -> std::optional<int> {
    // The bound is tested before the pointers are formed, since from_chars reads up to its end
    // pointer without knowing where text stops.
    if (at + digits > text.size()) return std::nullopt;
    int value = 0;
    const char* first = text.data() + at;
    const auto [end, ec] = std::from_chars(first, first + digits, value);
    if (ec != std::errc() || end != first + digits) return std::nullopt;
    return value;
  };
  // Digits and minus signs alone are never retried as a date: "12-5" stops after 12 and fails, and
  // twenty nines overflow and set ec.
  if (!text.empty() && text.find_first_not_of("-0123456789") == std::string_view::npos) {
    std::int64_t seconds = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return seconds;
  }
  // YYYY-MM-DD, 'T' or ' ', HH:MM, optional :SS, optional Z.
  const auto y = number(0, 4), mo = number(5, 2), d = number(8, 2), h = number(11, 2),
             mi = number(14, 2);
  // That number(14, 2) succeeded proves at least 16 characters, and || tests it before the
  // separators are indexed.
  if (!y || !mo || !d || !h || !mi || text[4] != '-' || text[7] != '-' ||
      (text[10] != 'T' && text[10] != ' ') || text[13] != ':') {
    return std::nullopt;
  }
  std::size_t at = 16;
  std::optional<int> s = 0;
  if (at < text.size() && text[at] == ':') {
    s = number(at + 1, 2);
    at += 3;
  }
  const bool utc = at < text.size() && text[at] == 'Z';
  if (utc) ++at;
  // By now at has passed all that was recognised, so a tail fails: "2025-12-22T00:00:00Zulu" has
  // 23 characters and at is 20.
  if (!s || at != text.size() || *h > 23 || *mi > 59 || *s > 60) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{*y},
                                         std::chrono::month{static_cast<unsigned>(*mo)},
                                         std::chrono::day{static_cast<unsigned>(*d)}};
  if (!date.ok()) return std::nullopt;
  if (utc) {
    const auto midnight = std::chrono::sys_days{date}.time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(midnight).count() +
           std::int64_t{*h} * 3600 + std::int64_t{*mi} * 60 + *s;
  }
  std::tm local{};
  local.tm_year = *y - 1900;
  local.tm_mon = *mo - 1;
  local.tm_mday = *d;
  local.tm_hour = *h;
  local.tm_min = *mi;
  local.tm_sec = *s;
  // Leaves it to mktime to find out whether daylight saving time applies.
  local.tm_isdst = -1;
  const std::time_t made = std::mktime(&local);
  if (made == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<std::int64_t>(made);
}

std::string formatUtc(std::int64_t time) {
  const std::chrono::sys_seconds point{std::chrono::seconds{time}};
  // Rounds down, not towards zero: -1 falls on day -1 with 86399 seconds left, which reads
  // 1969-12-31 23:59:59.
  const auto day = std::chrono::floor<std::chrono::days>(point);
  const std::chrono::year_month_day date{day};
  const std::chrono::hh_mm_ss clock{point - day};
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02lld:%02lld:%02lld UTC",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<long long>(clock.hours().count()),
                static_cast<long long>(clock.minutes().count()),
                static_cast<long long>(clock.seconds().count()));
  return text;
}

std::string formatDuration(std::chrono::seconds duration) {
  const long long total = duration.count() < 0 ? 0 : duration.count();
  char text[48];
  if (total < 60) {
    std::snprintf(text, sizeof text, "%lld s", total);
  } else if (total < 3600) {
    std::snprintf(text, sizeof text, "%lld min %02lld s", total / 60, total % 60);
  } else {
    // Seconds are dropped, not rounded: 11220 gives 3 h and 420 / 60 = 7 min.
    std::snprintf(text, sizeof text, "%lld h %02lld min", total / 3600, total % 3600 / 60);
  }
  return text;
}

}  // namespace ostravale
