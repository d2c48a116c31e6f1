#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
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
  bool operator==(const Problem&) const = default;
  // By file, then offset (a whole file's problem first), then the words. Written out, as not
  // every standard library the rules are built with orders its strings and optionals with <=>.
  friend bool operator<(const Problem& a, const Problem& b) {
    return std::tie(a.file, a.offset, a.expected, a.found, a.description) <
           std::tie(b.file, b.offset, b.expected, b.found, b.description);
  }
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

// What the rule checks find in one pass: every problem, as verifySeed, and the files of seed, in
// staging list order, with a byte that no run writes at its place, whatever the rest of the
// folder: changed where no run writes, other than every run's fixed bytes, a code, an item or a
// join profile value that none writes there, a character id of no character of its group or that
// disagrees with another of its join position in the same file. No seed value's run made them.
struct RuleFindings {
  std::vector<Problem> problems;
  std::vector<std::size_t> filesNoRunWrote;
};
RuleFindings checkRules(const GameFiles& clean, const GameFiles& seed);

}  // namespace ostravale
