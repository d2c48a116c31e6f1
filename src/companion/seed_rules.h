#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "companion/game_files.h"
#include "seed/write_places.h"

namespace ostravale {

// One thing wrong with a Seed folder: a byte (or, without offset, a whole file) of a game file.
struct Problem {
  std::size_t file;  // index in the staging list
  std::optional<std::int32_t> offset;
  std::string expected;
  std::string found;
  std::string description;  // a whole file's problem in words of its own, not expected and found
  auto operator<=>(const Problem&) const = default;
};

// "X1OBAJIN.BIN 1697: expected 28 (4 x the id of early 6), found 30", or without offset
// "X019.BIN: expected 32768 bytes, found 100 bytes" or "X1MARY.BIN: 0 bytes, shorter than ...".
std::string problemLine(const Problem& problem);

// The files that keep seed from being a seed of clean at all: missing or unreadable in either
// folder, of another size than in Clean, or shorter than the places the tool writes in them
// (places: possibleWritePlaces()). Shared by verify and find-seed.
std::vector<Problem> wholeFileProblems(const GameFiles& clean, const GameFiles& seed,
                                       const WritePlaces& places);

// The same without a Clean folder to compare with: the files of seed that are missing,
// unreadable or shorter than the places the tool writes in them.
std::vector<Problem> seedFileProblems(const GameFiles& seed, const WritePlaces& places);

// Everything that keeps seed from being a whole, consistent seed of clean, sorted by file in
// staging list order, then offset.
std::vector<Problem> verifySeed(const GameFiles& clean, const GameFiles& seed);

}  // namespace ostravale
