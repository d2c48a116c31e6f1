#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_offset.h"
#include "core/run.h"

namespace ostravale {

inline constexpr std::string_view kCodePairFilePath = "Seed\\x013.BIN";

// 20 entries of two bytes, primary then secondary, packed from this byte on.
inline constexpr std::int32_t kCodePairTableOffset = 29828;
inline constexpr std::int32_t kCodePairCount = 20;

// Draws every entry of the x013 code pair table anew, in one load and save of the file: two to
// four draws per entry, entry by entry.
void randomizeCodePairs(SeedRun& run);

// The bytes of x013 that randomizeCodePairs writes, in writing order, spelled as the tool names
// the file (compare paths with foldPath).
std::vector<FileOffset> codePairWriteOffsets();

}  // namespace ostravale
