/*
 * Judges the Seed folder against the Clean folder and reports through two streams and an exit
 * status. Clean is read and checked first, since trouble there ends the run before Seed is read.
 * Then a centre is chosen for the search, judgeSeed gives the verdict, and the verdict's lines go
 * to out. For a seed that is not sound, the summary follows on err.
 */
#include "companion/verify.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "companion/command_folders.h"
#include "companion/folder_store.h"
#include "companion/search_console.h"
#include "companion/seed_proof.h"
#include "core/exit_status.h"
#include "core/tool_paths.h"

namespace ostravale {

int runVerify(const VerifyOptions& options, std::ostream& out, std::ostream& err) {
  DiskFileStore store = folderStore(options.clean, options.seed);
  const GameFiles clean = GameFiles::read(store, "Clean");
  // Without every file of Clean the seed cannot be judged: the trouble is Clean's, not the seed's.
  if (tellCleanTrouble(kVerifyLine, options.clean, clean, err)) {
    err << "; the seed in " << fullPath(options.seed) << " was not judged\n";
    return kExitFailure;
  }
  const GameFiles seed = GameFiles::read(store, "Seed");
  // A seed value given wins over a time given, and both win over the folder's own times; without
  // any time the centre comes from time 0.
  const std::uint32_t centre =
      options.seedValue
          ? *options.seedValue
          : seedValueOf(options.around ? *options.around
                                       : newestModificationTime(options.seed).value_or(0));
  // A search from the seed value or time given finds first the one nearest it of two that
  // make the same seed.
  const bool saidWhich = options.seedValue || options.around;
  SearchSettings settings = proofSettings();
  settings.startThread = options.startThread;
  ProgressLine progress(err);
  if (options.showProgress) settings.progress = progress.drawer();
  const SeedVerdict verdict = judgeSeed(clean, seed, centre, settings);
  // Wiped before anything else goes to err, so that no message is written onto a half-drawn
  // progress line.
  progress.wipe();
  if (verdict.searched && !reportThreads(verdict.search, settings.threads, kVerifyLine, err))
    return kExitFailure;
  for (const std::string& line : verdictLines(verdict, seed, saidWhich)) out << line << "\n";
  if (verdict.sound()) return kExitSuccess;
  // Puts the problem lines ahead of the summary on err when both streams share a terminal.
  out << std::flush;
  if (verdict.seedValue) {
    err << kVerifyLine << "no seed value makes the Seed folder " << fullPath(options.seed)
        << ": the files named differ from the seed of "
        << seedValueNames(*verdict.seedValue, saidWhich) << "\n";
  }
  err << kVerifyLine
      << counted(verdict.problemCount().value_or(verdict.problems.size()), "problem", "problems")
      << " in " << fullPath(options.seed)
      << ": the seed there is not to be used; make it again (ostravale generate, or "
         "ostravale-randomizer)\n";
  return kExitFailure;
}

}  // namespace ostravale
