#pragma once

#include <cstdint>
#include <filesystem>

#include "core/console.h"
#include "core/file_store.h"
#include "core/run.h"
#include "recruit/roster.h"
#include "treasure/treasure_table.h"

namespace ostravale {

inline constexpr std::string_view kClosingLine =
    "Copy all files from Seed into Patcher/RT-50417 of the Ostravale Translation Project";

// What the phases decided: the shuffled roster and the final treasure table.
struct PatchOutcome {
  RosterOrders roster;
  TreasureTable treasure;
};

// Every patch phase after staging, in the run's fixed order of phases and draws.
PatchOutcome runPatchPhases(SeedRun& run);

// Names each file the patch phases could not handle, then the closing line and the final pause
// when the run had no error. Returns the exit status: 0 without error, 1 otherwise.
int finishRun(SeedRun& run);

// One whole seed made from the files of store with the generator seeded by seedValue.
int runSeed(FileStore& store, Console& console, std::uint32_t seedValue);

// One whole seed in folder, which holds Clean and Seed.
int runSeedInFolder(const std::filesystem::path& folder, Console& console, std::uint32_t seedValue);

}  // namespace ostravale
