#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/memory_file_store.h"

namespace ostravale::fuzz {

// The seed value of the whole seed that the inputs damage.
inline constexpr std::uint32_t kSeedValue = 1766361600;

// A whole seed of the sample folder, Clean and Seed in one memory store, with one file of Seed
// changed as the input says:
//   byte 0    which file of the staging list (modulo 78)
//   byte 1    how (modulo 4): 0 replace it by the rest, 1 cut it to the length in bytes 2 and 3
//             (little endian, at most its size), 2 grow it by the rest, 3 overwrite it from the
//             offset in bytes 2 and 3 with the rest (as far as the file reaches); its other bits
//             are the fuzz target's own
//   the rest  the bytes
MemoryFileStore seedFolderFor(std::span<const std::uint8_t> input);

// Inputs that reach each way of changing a file, for a first corpus.
std::vector<std::vector<std::uint8_t>> firstInputs();

}  // namespace ostravale::fuzz
