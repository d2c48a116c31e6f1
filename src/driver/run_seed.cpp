/*
 * Makes one seed from start to finish: stages the files, runs the patch phases on the same Run,
 * then prints the report and turns it into an exit status. The phases share one random generator,
 * so moving a phase that draws changes what later draws return for the same seed value.
 */
#include "driver/run_seed.h"

#include "codepairs/code_pairs.h"
#include "driver/staging.h"
#include "fixed/fixed_phases.h"
#include "platform/platform.h"
#include "recruit/recruit_substitution.h"
#include "recruit/roster_phases.h"
#include "treasure/treasure_phases.h"

namespace ostravale {

void runPatchPhases(Run& run) {
  shuffleRoster(run);
  applyJoinProfiles(run);
  randomizeCodePairs(run);
  applyMarkerStamps(run);
  buildTreasureTable(run);
  placeTreasures(run);
  writeTreasures(run);
  mirrorTreasureItems(run);
  substituteRecruits(run);
  applyFixedPatches(run);
}

int finishRun(Run& run) {
  // Printed before the error check, so a failed run still gets its report lines.
  for (const std::string& line : run.report.lines()) run.console.printLine(line);
  if (run.stagingError || run.report.hasProblems()) return 1;
  run.console.printLine(kClosingLine);
  run.console.pauseForKey();
  return 0;
}

int runSeed(FileStore& store, Console& console, std::uint32_t seedValue) {
  LcgRandom generator;
  generator.srand(seedValue);
  // Run keeps references to store, console and generator, so all three must outlive it.
  Run run(store, console, generator);
  stageGameFiles(run);
  runPatchPhases(run);
  return finishRun(run);
}

int runSeedInFolder(const std::filesystem::path& folder, Console& console, std::uint32_t seedValue) {
  DiskFileStore store(folder);
  return runSeed(store, console, seedValue);
}

}  // namespace ostravale
