#include "seed/run_seed.h"

#include "codepairs/code_pairs.h"
#include "fixed/fixed_phases.h"
#include "platform/platform.h"
#include "recruit/recruit_substitution.h"
#include "recruit/roster_phases.h"
#include "seed/staging.h"
#include "treasure/treasure_phases.h"

namespace ostravale {

PatchOutcome runPatchPhases(SeedRun& run) {
  const RosterOrders roster = shuffleRoster(run);
  applyJoinProfiles(run, roster);
  randomizeCodePairs(run);
  applyMarkerStamps(run);
  TreasureTable treasure = buildTreasureTable(run, roster);
  placeTreasures(run, treasure);
  writeTreasures(run, treasure);
  mirrorTreasureItems(run, treasure);
  substituteRecruits(run, roster);
  applyFixedPatches(run);
  return {roster, treasure};
}

int finishRun(SeedRun& run) {
  for (const std::string& line : run.report.lines()) run.console.printLine(line);
  if (run.stagingError || run.report.hasProblems()) return 1;
  run.console.printLine(kClosingLine);
  run.console.pauseForKey();
  return 0;
}

int runSeed(FileStore& store, Console& console, std::uint32_t seedValue) {
  LcgRandom generator;
  generator.srand(seedValue);
  SeedRun run(store, console, generator);
  stageGameFiles(run);
  runPatchPhases(run);
  return finishRun(run);
}

int runSeedInFolder(const std::filesystem::path& folder, Console& console, std::uint32_t seedValue) {
  DiskFileStore store(folder);
  return runSeed(store, console, seedValue);
}

}  // namespace ostravale
