#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/file_offset.h"
#include "core/run.h"

namespace ostravale {

// Writes the 20 marker stamps in table order, each in a load and save of its own.
void applyMarkerStamps(SeedRun& run);

// Writes the fixed patches in table order, one load and save for each run of consecutive rows
// of the same file.
void applyFixedPatches(SeedRun& run);

// The bytes that each step writes, in writing order, spelled as the tool names the file (compare
// paths with foldPath): bytes 0, 1, 4, 5 and 6 of every stamp; every byte a fixed patch covers.
std::vector<FileOffset> markerStampWriteOffsets();
std::vector<FileOffset> fixedPatchWriteOffsets();

}  // namespace ostravale
