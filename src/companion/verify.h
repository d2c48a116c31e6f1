#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>

#include "companion/seed_search.h"

namespace ostravale {

struct VerifyOptions {
  std::filesystem::path clean = "Clean";
  std::filesystem::path seed = "Seed";
  // Where the search of the seed values begins: the seed value given, else that of the time,
  // else that of the newest modification time of the Seed files.
  std::optional<std::uint32_t> seedValue;
  std::optional<std::int64_t> around;
  bool showProgress = false;  // redraw a progress line on err, which is a terminal
  ThreadStarter startThread = startSystemThread;
};

// "sound: the seed of seed value N, fingerprint F" on out and 0, or one problem line each on out,
// their count on err, and 1.
int runVerify(const VerifyOptions& options, std::ostream& out, std::ostream& err);

}  // namespace ostravale
