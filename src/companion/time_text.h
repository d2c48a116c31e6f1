#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostravale {

// The calendar times the companion names, in seconds since 1970: years 0000 to 9999, as
// YYYY-MM-DD writes them.
inline constexpr std::int64_t kEarliestTime = -62167219200;  // 0000-01-01 00:00:00 UTC
inline constexpr std::int64_t kLatestTime = 253402300799;    // 9999-12-31 23:59:59 UTC

// Seconds since 1970 from "1766361600", "2026-12-21T10:00:00Z" (UTC), or "2026-12-21 10:00[:00]"
// (local time). Plain seconds may lie outside kEarliestTime to kLatestTime.
std::optional<std::int64_t> parseTime(std::string_view text);

// "2025-12-22 00:00:00 UTC", for a time from kEarliestTime to kLatestTime.
std::string formatUtc(std::int64_t time);

// "42 s", "4 min 05 s", "3 h 07 min": how long a search still takes, to the second below an hour.
std::string formatDuration(std::chrono::seconds duration);

}  // namespace ostravale
