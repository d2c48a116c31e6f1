#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "companion/game_files.h"
#include "companion/seed_rules.h"
#include "companion/seed_search.h"

namespace ostravale {

// What verify says of a Seed folder: the rules it breaks, or, when it breaks none, whether some
// seed value makes it, every one of its 78 files. Only a seed made again proves it: a file of
// another seed can obey every rule.
struct SeedVerdict {
  // The rules broken; when every rule holds and no seed value makes the folder, the files that
  // differ from the seed whose roster it holds, each "from another seed".
  std::vector<Problem> problems;
  bool rulesHold = false;
  SearchResult search;  // the search of the seed values, when every rule holds

  // The folder is the seed of search.seedValue.
  bool sound() const { return rulesHold && search.end == SearchEnd::Found; }
  // Every rule holds, yet no seed value shuffles the roster the folder holds: no file to name.
  bool rosterOfNoSeed() const {
    return rulesHold && search.end == SearchEnd::NoneMatched && !search.rosterSeedValue;
  }
  // What keeps the folder from being sound, or nullopt when the search did not run to its end.
  std::optional<std::size_t> problemCount() const;
};

// The rules of verifySeed, then, when every one holds, every seed value from centre outwards, as
// find-seed tries them, up to the first that makes the folder. A narrower window searches only
// its candidates, and a folder that none of them makes is then no seed of theirs.
SeedVerdict judgeSeed(const GameFiles& clean, const GameFiles& seed, std::uint32_t centre,
                      const SearchSettings& settings, std::uint64_t window = kSeedValueCount);

// The settings verify and the spoiler search with: one thread for each processor this process
// may run on.
SearchSettings proofSettings();

}  // namespace ostravale
