#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "companion/seed_search.h"

namespace ostravale {

// The first and last time that a window of candidates around centre reaches, or nullopt when
// one of them lies outside the years 0000 to 9999. A window of 0 counts as 1, one wider than
// kSeedValueCount as kSeedValueCount.
struct TimeSpan {
  std::int64_t first;
  std::int64_t last;
};
std::optional<TimeSpan> windowSpan(std::int64_t centre, std::uint64_t window);

// Why a window around --around reaches times the companion cannot name, or nullopt when it
// does not.
std::optional<std::string> aroundProblem(std::int64_t around, std::uint64_t window);

struct FindSeedOptions {
  std::filesystem::path clean = "Clean";
  std::filesystem::path seed = "Seed";
  std::optional<std::int64_t> around;  // default: the newest modification time of the Seed files
  std::uint64_t window = kSeedValueCount;  // every seed value, unless narrowed
  unsigned threads = 0;                    // 0: one per processor this process may run on
  bool showProgress = false;               // redraw a progress line on err, which is a terminal
  StopFlag stop;                           // a stop ends the search with status 130
  ThreadStarter startThread = startSystemThread;
};

// Prints "seed value N" and "fingerprint F" on out and returns 0, or explains on err and returns
// 1 (no match, or no folder the search can work on), 2 (bad options) or 130 (stopped).
int runFindSeed(const FindSeedOptions& options, std::ostream& out, std::ostream& err);

}  // namespace ostravale
