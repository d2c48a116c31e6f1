/*
 * Makes one seed in memory and puts it on disk at the end. makeSeed stages the game files into
 * made.files, runs the patch phases over them, calls writeSeed when staging emptied the old files,
 * and lets finishRun turn what was noted into lines and a status. The steps share one SeedRun, so
 * trouble noted in its report along the way decides the ending.
 */
#include "seed/run_seed.h"

#include <string>
#include <vector>

#include "codepairs/code_pairs.h"
#include "core/exit_status.h"
#include "core/memory_file_store.h"
#include "core/staging_list.h"
#include "core/tool_paths.h"
#include "fixed/fixed_phases.h"
#include "recruit/recruit_substitution.h"
#include "recruit/roster_phases.h"
#include "seed/staging.h"
#include "treasure/treasure_phases.h"

namespace ostravale {

RosterOrders runRosterPhases(SeedRun& run) {
  const RosterOrders roster = shuffleRoster(run);
  applyJoinProfiles(run, roster);
  return roster;
}

// The order matters for data as well as for draws: the treasure slots are built from the shuffled
// roster, so the roster comes first. The phases that draw share one random source, so moving one
// would change what later ones get from the same seed value.
PatchOutcome runPatchPhases(SeedRun& run) {
  const RosterOrders roster = runRosterPhases(run);
  randomizeCodePairs(run);
  applyMarkerStamps(run);
  TreasureSlots treasure = buildTreasureSlots(run, roster);
  placeTreasures(run, treasure);
  writeTreasures(run, treasure);
  mirrorTreasureItems(run, treasure);
  substituteRecruits(run, roster);
  applyFixedPatches(run);
  return {roster, treasure};
}

void writeSeed(FileStore& disk, SeedRun& run, const MemoryFileStore& seed) {
  std::vector<std::string> written;
  for (std::string_view name : kStagingList) {
    const std::string path = seedPath(name);
    const FileBytes* bytes = seed.find(path);
    // A file passed over here never enters written, so the second loop does not read it back
    // either.
    if (run.report.isBlocked(path) || bytes == nullptr) continue;
    const WriteResult result = disk.write(path, *bytes);
    if (result.status != WriteStatus::Ok) {
      run.console.printProblem(disk.locationOf(path) + ": cannot replace: " + result.reason);
      run.report.writeFailed(path);
      continue;
    }
    written.push_back(path);
  }
  // Reading starts after the last write, so a file that another program changes while later ones
  // are being written is still caught. The paths in written were all found in seed above, so find
  // cannot return null below.
  for (const std::string& path : written) {
    const ReadResult back = disk.read(path);
    if (back.status != ReadStatus::Ok) {
      run.console.printProblem(disk.locationOf(path) + ": cannot read back: " + back.reason);
      run.report.readFailed(path);
    } else if (back.bytes != *seed.find(path)) {
      run.console.printProblem(disk.locationOf(path) +
                               ": changed after it was written: is another program " +
                               "writing into the folder?");
      run.report.changedAfterWrite(path);
    }
  }
}

int finishRun(SeedRun& run) {
  for (const std::string& line : run.report.lines()) run.console.printLine(line);
  // Leaves without the closing line or the wait, since that line is the player's sign that the
  // seed is complete.
  if (run.stagingError || run.report.hasProblems()) return kExitFailure;
  run.console.printLine(kClosingLine);
  run.console.pauseForKey();
  return kExitSuccess;
}

namespace {

// The stdout line SHORT FILE names the copy; this one says where the trouble comes from.
void reportShortFiles(const FileStore& disk, SeedRun& run) {
  for (const PatchReport::ShortFile& file : run.report.shortFiles()) {
    run.console.printProblem(disk.locationOf(file.path) + ": " +
                             std::to_string(file.skippedWrites) +
                             " writes past its end skipped: the game file it is copied from is "
                             "shorter than the disc's");
  }
}

}  // namespace

MadeSeed makeSeed(FileStore& disk, Console& console, RandomSource& random) {
  MadeSeed made;
  SeedRun run(made.files, console, random);
  made.staging = stageGameFiles(disk, run);
  // status keeps its default, a failure, and report stays empty; the last seed on disk is left as
  // it was.
  if (made.staging.staged == Staged::NoGameFiles) return made;
  runPatchPhases(run);
  reportShortFiles(disk, run);
  // Beside a file of an older seed, no file of this one: the folder then holds one seed or
  // none, never two side by side.
  if (made.staging.staged == Staged::Emptied) writeSeed(disk, run, made.files);
  // The seed is written and read back: another run may have the folder while this one waits.
  disk.release();
  made.status = finishRun(run);
  made.report = run.report;
  return made;
}

int runSeed(FileStore& disk, Console& console, RandomSource& random) {
  return makeSeed(disk, console, random).status;
}

int runSeed(FileStore& disk, Console& console, std::uint32_t seedValue) {
  // A named generator, because the overload above takes its RandomSource by non-const reference.
  LcgRandom generator(seedValue);
  return runSeed(disk, console, generator);
}

}  // namespace ostravale
