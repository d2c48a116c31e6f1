#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>

#include "companion/game_files.h"

namespace ostravale {

// Candidate k of a search around centre, in the order they are tried: centre, centre - 1,
// centre + 1, centre - 2, ... A window of w candidates reaches w / 2 seconds before the centre.
std::int64_t candidateTime(std::int64_t centre, std::uint64_t k);

// The seed value of a calendar time: its low 32 bits, as the classic tool takes them.
std::uint32_t seedValueOf(std::int64_t time);

// Called now and then from the searching thread with the candidates tried so far.
using SearchProgress = std::function<void(std::uint64_t tried, std::uint64_t total)>;

// Regenerates seeds in memory and compares them with the files of a Seed folder.
class SeedSearch {
 public:
  // Both must hold all 78 files, the target's with their Clean sizes.
  SeedSearch(const GameFiles& clean, const GameFiles& target);
  ~SeedSearch();
  SeedSearch(const SeedSearch&) = delete;
  SeedSearch& operator=(const SeedSearch&) = delete;

  // True when the run with this seed value makes exactly the target's files.
  bool matches(std::uint32_t seedValue) const;

  // The first of `window` candidates around centre, in candidateTime order, whose seed value
  // matches; the same answer whatever the number of threads.
  std::optional<std::uint32_t> find(std::int64_t centre, std::uint64_t window, unsigned threads,
                                    const SearchProgress& progress = {}) const;

 private:
  struct Staged;
  std::unique_ptr<Staged> staged_;
};

struct FindSeedOptions {
  std::filesystem::path clean = "Clean";
  std::filesystem::path seed = "Seed";
  std::optional<std::int64_t> around;  // default: the newest modification time of the Seed files
  std::uint64_t window = 86400;
  unsigned threads = 0;  // 0: one per core
  bool showProgress = false;
};

// Prints "seed value N" and "fingerprint F" on out and returns 0, or explains on err and returns 1.
int runFindSeed(const FindSeedOptions& options, std::ostream& out, std::ostream& err);

}  // namespace ostravale
