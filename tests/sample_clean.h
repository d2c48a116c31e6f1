#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/memory_file_store.h"

namespace ostravale {

// A stand-in for the disc's 78 files: deterministic placeholder bytes, each file just longer than
// the last byte the tool may write into it. Keys are the names of the staging list.
std::map<std::string, std::vector<std::uint8_t>, std::less<>> sampleCleanFiles();

// The on-disk spelling of a file of the sample: X1BAlSA is written as X1BALSA.BIN so that every
// run exercises the case-insensitive match.
std::string sampleFileName(std::string_view name);

// The sample files in a memory store, under "Clean\" as a player's folder spells them.
MemoryFileStore sampleCleanStore();

// The sample Clean files with the whole seed of seedValue made in "Seed\", as the classic run
// makes it; throws when the run reports a problem, which the sample never gives it.
MemoryFileStore sampleSeedStore(std::uint32_t seedValue);

// Writes the sample files into folder/Clean (and creates folder/Seed when makeSeed is set).
void writeSampleFolder(const std::filesystem::path& folder, bool makeSeed = true);

}  // namespace ostravale
