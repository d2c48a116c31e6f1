#pragma once

#include <string>

#include "companion/game_files.h"

namespace ostravale {

// Eight lower-case hex digits that tell two seeds apart at a glance: the high 32 bits of the
// 64-bit XXH3 hash over the 78 files in list order, each file as its length (8 bytes, little
// endian; all bits set for a file that could not be read) followed by its bytes.
std::string fingerprint(const GameFiles& files);

}  // namespace ostravale
