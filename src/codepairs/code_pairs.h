#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_offset.h"
#include "core/random.h"
#include "core/run.h"

namespace ostravale {

// The code pair file, spelled as the tool has always named it; staging writes it as X013.
inline constexpr std::string_view kCodePairFile = "x013";

// 20 entries of two bytes, primary then secondary, packed from this byte on.
inline constexpr std::int32_t kCodePairTableOffset = 29828;
inline constexpr std::int32_t kCodePairCount = 20;
inline constexpr std::size_t kCodePairTableBytes = 2 * kCodePairCount;

// The codes of an entry run from 1 to 12 without 6, which the game has no code for. The primary
// code is 1 to 5 or 7 to 11; the secondary is 0 for none, or 1 to 5 or 7 to 12 but never the
// primary. Every entry that randomizeCodePairs writes keeps to these limits.
inline constexpr std::int32_t kNoSecondaryCode = 0;
inline constexpr std::int32_t kMissingCode = 6;
inline constexpr std::int32_t kLastPrimaryCode = 11;
inline constexpr std::int32_t kLastSecondaryCode = 12;

constexpr bool isPrimaryCode(std::int32_t code) {
  return code >= 1 && code <= kLastPrimaryCode && code != kMissingCode;
}

constexpr bool isSecondaryCode(std::int32_t code, std::int32_t primary) {
  if (code == kNoSecondaryCode) return true;
  return code >= 1 && code <= kLastSecondaryCode && code != kMissingCode && code != primary;
}

// One entry of the table.
struct CodePair {
  std::int32_t primary;
  std::int32_t secondary;
  friend constexpr bool operator==(CodePair, CodePair) = default;
};

// The draws of one entry as randomizeCodePairs makes them: two to four.
CodePair drawCodePair(RandomSource& random);

// One way of drawing an entry: the raw values each of its draws may take, in drawing order.
struct CodePairDraws {
  static constexpr std::size_t kMostDraws = 4;
  std::array<RawRange, kMostDraws> raws{};
  std::size_t count = 0;
};

// Every way of drawing that gives pair, each once: the primary drawn at once or after a 4 or a 5
// that is drawn again, and a secondary of 12 drawn as 12 or as the primary. None for a pair that
// the draws never give.
std::vector<CodePairDraws> drawsGiving(CodePair pair);

// Draws every entry of the x013 code pair table anew, in one load and save of the file: two to
// four draws per entry, entry by entry.
void randomizeCodePairs(SeedRun& run);

// The bytes of x013 that randomizeCodePairs writes, in writing order, spelled as the tool names
// the file (compare paths with foldPath).
std::vector<FileOffset> codePairWriteOffsets();

}  // namespace ostravale
