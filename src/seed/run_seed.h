#pragma once

#include <cstdint>
#include <filesystem>

#include "core/console.h"
#include "core/exit_status.h"
#include "core/file_store.h"
#include "core/memory_file_store.h"
#include "core/patch_report.h"
#include "core/run.h"
#include "recruit/roster.h"
#include "seed/staging.h"
#include "treasure/treasure_slots.h"

namespace ostravale {

inline constexpr std::string_view kClosingLine =
    "Copy all files from Seed into Patcher/RT-50417 of the Ostravale Translation Project";

// What the phases decided: the shuffled roster and the treasure slots with their final items.
struct PatchOutcome {
  RosterOrders roster;
  TreasureSlots treasure;
};

// The first phases of every run: the roster shuffle, the run's first 19 draws, and x033, the
// first file a run saves. A search runs them alone to drop a candidate early.
RosterOrders runRosterPhases(SeedRun& run);

// Every patch phase after staging, in the run's fixed order of phases and draws, the roster
// phases first.
PatchOutcome runPatchPhases(SeedRun& run);

// Writes each file of the seed in memory (seed) over its file of Seed on disk, whole and once, then
// reads all of them back: a file that cannot be written or read back, or that is not what was
// written (another program writing the folder, a failing disk), is a problem of the run.
void writeSeed(FileStore& disk, SeedRun& run, const MemoryFileStore& seed);

// Names each file that went wrong after staging, then the closing line and the final pause when
// the run had no error. Returns the exit status: 0 without error, 1 otherwise.
int finishRun(SeedRun& run);

// A run's exit status, the seed it made in memory ("Seed\NAME.BIN" of every staged file), and
// what went wrong: for each tool to say in words of its own what to do next.
struct MadeSeed {
  int status = kExitFailure;
  MemoryFileStore files;
  StagingOutcome staging;
  PatchReport report;  // what went wrong after staging
};

// One whole seed made from the files of Clean in disk, computed in memory and written into Seed
// at the end, with the draws of random. A Seed file that staging could not replace keeps the
// whole seed off the disk; the folder is released before the closing wait. A file shorter than
// the places the tool writes has a line of its own on standard error. When Clean holds none of
// the game files the run ends after its NO GAME FILES line, without a wait: the tool says why
// and waits.
MadeSeed makeSeed(FileStore& disk, Console& console, RandomSource& random);

// The same, for its exit status alone.
int runSeed(FileStore& disk, Console& console, RandomSource& random);

// The same with the generator seeded by seedValue, as the classic tool seeds it from the clock.
int runSeed(FileStore& disk, Console& console, std::uint32_t seedValue);

// One whole seed in folder, which holds Clean and Seed.
int runSeedInFolder(const std::filesystem::path& folder, Console& console, std::uint32_t seedValue);

}  // namespace ostravale
