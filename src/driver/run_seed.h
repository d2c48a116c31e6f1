#pragma once

#include <cstdint>
#include <filesystem>

#include "driver/console.h"
#include "driver/run.h"
#include "patch/file_store.h"

namespace ostravale {

inline constexpr std::string_view kClosingLine =
    "Copy all files from Seed into Patcher/RT-50417 of the Ostravale Translation Project";

// Every patch phase after staging, in the run's fixed order of phases and draws.
void runPatchPhases(Run& run);

// Names each file the patch phases could not handle, then the closing line and the final pause
// when the run had no error. Returns the exit status: 0 without error, 1 otherwise.
int finishRun(Run& run);

// One whole seed made from the files of store with the generator seeded by seedValue.
int runSeed(FileStore& store, Console& console, std::uint32_t seedValue);

// One whole seed in folder, which holds Clean and Seed.
int runSeedInFolder(const std::filesystem::path& folder, Console& console, std::uint32_t seedValue);

}  // namespace ostravale
