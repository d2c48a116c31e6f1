#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "companion/game_files.h"
#include "companion/seed_rules.h"
#include "companion/seed_search.h"
#include "companion/seed_spoiler.h"

namespace ostravale {

// What verify says of a Seed folder. Only a seed made again proves it: a file of another seed can
// obey every rule. So the folder's seed is the seed value whose seed, made again, has the most of
// its 78 files, and every file that differs from that seed is named; the rules are checked only
// for a folder that no seed value explains.
struct SeedVerdict {
  // The seed value whose seed the folder holds, whole or but for the files named below.
  std::optional<std::uint32_t> seedValue;
  // With a seedValue, the rules broken by the files that differ from its seed; without, every
  // rule broken.
  std::vector<Problem> problems;
  // The files that differ from the seed of seedValue and break no rule of their own: files of
  // another seed. Staging list indices, rising.
  std::vector<std::size_t> otherSeedFiles;
  bool rulesHold = false;  // checked only without a seedValue
  bool searched = false;   // the search of the seed values ran
  SearchResult search;     // when searched

  // The folder is the seed of seedValue.
  bool sound() const { return seedValue && problems.empty() && otherSeedFiles.empty(); }
  // Every rule holds, yet no seed value shuffles the roster the folder holds: no file to name.
  bool rosterOfNoSeed() const { return !seedValue && rulesHold; }
  // What keeps the folder from being sound, or nullopt when the search did not run to its end.
  std::optional<std::size_t> problemCount() const;
};

// The seed values proposed first, then, unless one of them makes the whole folder, every seed
// value from centre outwards as find-seed tries them, up to the first that makes the folder, or
// else the first whose roster shuffle makes the roster of its scenario bytes. A narrower window
// searches only its candidates, and a folder that none of them makes is then no seed of theirs.
// A folder with a file missing, unreadable or of another size than in Clean is no seed of any.
SeedVerdict judgeSeed(const GameFiles& clean, const GameFiles& seed, std::uint32_t centre,
                      const SearchSettings& settings, std::uint64_t window = kSeedValueCount,
                      std::span<const std::uint32_t> proposed = {});

// verify's verdict on its standard output, a line each: "sound: the seed of seed value N (also
// M: the same seed), fingerprint F", or else in staging order the rules each file breaks or that
// it is of another seed, then a line for a roster that no seed value shuffles. saidWhich: the
// search began at the seed value or time the player gave.
std::vector<std::string> verdictLines(const SeedVerdict& verdict, const GameFiles& seed,
                                      bool saidWhich);

// find-seed's answer on its standard output: "seed value N (also M: the same seed)" and
// "fingerprint F".
std::vector<std::string> foundSeedLines(std::uint32_t seedValue, bool saidWhich,
                                        const GameFiles& seed);

// verify's verdict in the spoiler of seed: the problems it finds and, when sound, the two seed
// values that make the seed, the search begun at centre, which is named first when centreGiven
// (the seed value a seed was made with). A search that did not run to its end leaves the spoiler
// not verified.
void proveSpoiler(Spoiler& spoiler, const GameFiles& clean, const GameFiles& seed,
                  std::uint32_t centre, bool centreGiven, const SearchSettings& settings,
                  std::uint64_t window = kSeedValueCount);

}  // namespace ostravale
