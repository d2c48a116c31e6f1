/*
 * Carries out the spoiler command: it refuses an incomplete seed, reads the spoiler, has it proved
 * against the Clean files when all of them can be read, and prints it. Nothing goes to out before
 * the last step, so a failure leaves out empty and explains itself on err. runSpoiler sets up the
 * disk folders and hands over to writeSpoiler, which works on whatever store it is given.
 */
#include "companion/spoiler.h"

#include <algorithm>
#include <ostream>

#include "companion/command_folders.h"
#include "companion/folder_store.h"
#include "companion/search_console.h"
#include "companion/seed_proof.h"
#include "companion/seed_rules.h"
#include "core/exit_status.h"
#include "core/tool_paths.h"
#include "seed/write_places.h"

namespace ostravale {

namespace {

// "/games/Seed/X019.BIN: ...": a line about a file of folder that starts with its name.
std::string inFolder(const std::filesystem::path& folder, std::string_view line) {
  return fullPath(folder) + systemPath("/") + std::string(line);
}

}  // namespace

int writeSpoiler(FileStore& store, SpoilerFormat format, std::ostream& out, std::ostream& err,
                 const SpoilerSource& source) {
  // "Seed" and "Clean" are names within the store; the paths in source serve the messages.
  const GameFiles seed = GameFiles::read(store, "Seed");
  const GameFiles clean = GameFiles::read(store, "Clean");
  // One unreadable file is enough to give up the proof, and the first one found is kept to be
  // named as the reason.
  const auto unreadable = std::find_if(clean.all().begin(), clean.all().end(),
                                       [](const GameFile& file) { return !file.readable(); });
  const bool haveClean = unreadable == clean.all().end();
  // The bytes of an incomplete seed describe no seed a player could have: no spoiler of them.
  const std::vector<Problem> incomplete =
      haveClean ? wholeFileProblems(clean, seed, possibleWritePlaces())
                : seedFileProblems(seed, possibleWritePlaces());
  if (!incomplete.empty()) {
    for (const Problem& problem : incomplete)
      err << source.lineStart << inFolder(source.seed, problemLine(problem)) << "\n";
    err << source.lineStart << "the seed in " << fullPath(source.seed)
        << " is incomplete, so it has no spoiler and no fingerprint: make it again "
           "(ostravale generate, or ostravale-randomizer)\n";
    return kExitFailure;
  }
  auto spoiler = readSpoiler(seed);
  if (!spoiler) {
    err << source.lineStart << "the scenario files of the Seed folder " << fullPath(source.seed)
        << " name no whole roster: ostravale verify tells what is wrong\n";
    return kExitFailure;
  }
  if (haveClean) {
    proveSpoiler(*spoiler, clean, seed, source.centre, source.centreGiven, proofSettings(),
                 source.window);
  } else {
    // If no file could be opened the reason speaks of the whole folder; if only some fail, it
    // names the first of them.
    const bool noneThere =
        std::all_of(clean.all().begin(), clean.all().end(),
                    [](const GameFile& file) { return file.status == ReadStatus::CannotOpen; });
    spoiler->unverified =
        noneThere ? noGameFilesIn(source.clean) : unreadableFileLine(source.clean, *unreadable);
  }
  if (format == SpoilerFormat::Json) {
    printSpoilerJson(*spoiler, out);
  } else {
    printSpoilerText(*spoiler, out);
  }
  return kExitSuccess;
}

int runSpoiler(const SpoilerOptions& options, std::ostream& out, std::ostream& err) {
  DiskFileStore store = folderStore(options.clean, options.seed);
  SpoilerSource source{kSpoilerLine, options.clean, options.seed};
  // The files' newest time is only a starting guess for the search, so centreGiven stays false.
  // Without a time the search starts from the value for 0.
  source.centre = seedValueOf(newestModificationTime(options.seed).value_or(0));
  return writeSpoiler(store, options.json ? SpoilerFormat::Json : SpoilerFormat::Text, out, err,
                      source);
}

}  // namespace ostravale
