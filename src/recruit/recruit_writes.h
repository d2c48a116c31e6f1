#pragma once

#include <vector>

#include "core/file_offset.h"

namespace ostravale {

// Every byte that the roster and substitution phases may write in any seed: in x033 bytes 0, 5,
// 17, 21, 25 and 29 of all 19 character records, and every offset of the substitution table.
// Sorted, without repeats.
std::vector<FileOffset> recruitWriteOffsets();

}  // namespace ostravale
