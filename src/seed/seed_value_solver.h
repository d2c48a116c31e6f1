#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "codepairs/code_pairs.h"

namespace ostravale {

// Every seed value whose run writes these code pair table bytes, rising. The code pairs are the
// run's draws right after the roster shuffle, so the table fixes the generator's state there up
// to a few alternatives, and stepping back over the shuffle's draws gives the seed value. Both
// values of each pair 2^31 apart are named: they make the same seed.
//
// A value found makes this table, not necessarily the rest of the seed: about one seed in five
// shares its table with another seed value, so a caller confirms each value by making its seed.
// Empty when no seed value writes the table (a damaged one, or one of no seed). In memory, well
// under a millisecond; it reads nothing and keeps nothing between calls.
std::vector<std::uint32_t> seedValuesWritingCodePairs(std::span<const std::uint8_t> table);

// The same for the whole x013 file as a seed holds it; empty when it is too short to hold the
// table.
std::vector<std::uint32_t> seedValuesWritingX013(std::span<const std::uint8_t> x013);

}  // namespace ostravale
