/*
 * Looks for the seed value that turns the Clean folder into the Seed folder, by trying the seconds
 * around a point in time. runFindSeed goes from cheap checks to the costly one: the options, then
 * Clean, then Seed, then differences that no seed value explains, and only then the search. Each
 * stage that fails writes its lines on err and returns, so later stages can rely on the earlier
 * ones. windowSpan gives the window's first and last second, both to refuse a window and to word
 * the result.
 */
#include "companion/find_seed.h"

#include <algorithm>
#include <ostream>

#include "companion/command_folders.h"
#include "companion/folder_store.h"
#include "companion/search_console.h"
#include "companion/seed_proof.h"
#include "companion/seed_rules.h"
#include "companion/time_text.h"
#include "core/exit_status.h"
#include "core/tool_paths.h"
#include "platform/disk_store.h"
#include "platform/process.h"

namespace ostravale {

std::optional<TimeSpan> windowSpan(std::int64_t centre, std::uint64_t window) {
  // At least 1, because window - 1 below is unsigned and would wrap round to a huge number for 0.
  window = std::clamp(window, std::uint64_t{1}, kSeedValueCount);
  // The centre is tested before the sums, which could overflow for a time near the limits of the
  // 64-bit type.
  if (centre < kEarliestTime || centre > kLatestTime) return std::nullopt;
  // Both ends belong to the span, and an even window has its extra second before the centre:
  // centre 1000 with window 10 gives 995 to 1004, with window 3 it gives 999 to 1001.
  const TimeSpan span{centre - static_cast<std::int64_t>(window / 2),
                      centre + static_cast<std::int64_t>((window - 1) / 2)};
  if (span.first < kEarliestTime || span.last > kLatestTime) return std::nullopt;
  return span;
}

std::optional<std::string> aroundProblem(std::int64_t around, std::uint64_t window) {
  if (windowSpan(around, window)) return std::nullopt;
  return "--around " + std::to_string(around) + " with a window of " +
         counted(std::min(window, kSeedValueCount), "second", "seconds") +
         " reaches outside the years 0000 to 9999";
}

int runFindSeed(const FindSeedOptions& options, std::ostream& out, std::ostream& err) {
  // Refused here because windowSpan would quietly take 0 as 1.
  if (options.window == 0) {
    err << kFindSeedLine << "a window of 0 seconds holds no candidate: give --window 1 or more\n";
    return kExitBadUsage;
  }
  // Capped at the number of seed values, beyond which a wider window would hold no new candidate.
  // The message for a full search below relies on this cap.
  const std::uint64_t window = std::min(options.window, kSeedValueCount);
  if (options.around) {
    if (const auto problem = aroundProblem(*options.around, window)) {
      err << kFindSeedLine << *problem << "\n";
      return kExitBadUsage;
    }
  }
  DiskFileStore store = folderStore(options.clean, options.seed);
  const GameFiles clean = GameFiles::read(store, "Clean");
  // The trouble is Clean's: the seed is compared with nothing.
  if (tellCleanTrouble(kFindSeedLine, options.clean, clean, err)) {
    // Ends the line that tellCleanTrouble left open.
    err << "; no seed value was searched\n";
    return kExitFailure;
  }
  const GameFiles target = GameFiles::read(store, "Seed");
  // These problems rule out every seed value at once, so the search is not started when there is
  // one.
  const std::vector<Problem> problems = wholeFileProblems(clean, target, possibleWritePlaces());
  for (const Problem& problem : problems)
    err << kFindSeedLine << fullPath(options.seed) << systemPath("/") << problemLine(problem)
        << "\n";
  if (!problems.empty()) {
    err << kFindSeedLine << "no seed value can make the Seed folder " << fullPath(options.seed)
        << " from the Clean folder " << fullPath(options.clean)
        << ": ostravale verify tells more of what is wrong\n";
    return kExitFailure;
  }
  const std::optional<std::int64_t> centre =
      options.around ? options.around : newestModificationTime(options.seed);
  if (!centre) {
    err << kFindSeedLine << "the files in " << fullPath(options.seed)
        << " have no modification time: give --around\n";
    return kExitFailure;
  }
  // For a time given with --around the same call has already succeeded, so a failure here comes
  // from the modification time, and the message speaks of that alone.
  const std::optional<TimeSpan> span = windowSpan(*centre, window);
  if (!span) {
    err << kFindSeedLine << "the newest modification time of the files in "
        << fullPath(options.seed) << ", " << *centre
        << " seconds since 1970, lies outside the years 0000 to 9999: give --around\n";
    return kExitFailure;
  }

  const SeedSearch search(clean, target);
  SearchSettings settings;
  // 0 threads means as many as there are usable processors. The clamp then holds for either
  // source, and keeps at least one thread.
  settings.threads = options.threads != 0 ? options.threads : usableProcessors();
  settings.threads = std::clamp(settings.threads, 1u, kMostSearchThreads);
  settings.stop = options.stop;
  settings.startThread = options.startThread;
  ProgressLine progress(err);
  if (options.showProgress) settings.progress = progress.drawer();
  const SearchResult result = search.find(seedValueOf(*centre), window, settings);
  // Wiped before anything else is written on err, so that no message lands on the progress line.
  progress.wipe();
  if (!reportThreads(result, settings.threads, kFindSeedLine, err)) return kExitFailure;
  if (result.end == SearchEnd::Stopped) {
    err << kFindSeedLine << "the search was stopped before its end\n";
    return kExitInterrupted;
  }
  // The advice follows the window: a full one cannot be widened, a window of 1 is told as a single
  // time, and any other as the span from first to last.
  if (result.end == SearchEnd::NoneMatched) {
    if (window == kSeedValueCount) {
      err << kFindSeedLine << "no seed value makes the Seed folder " << fullPath(options.seed)
          << " from the Clean folder " << fullPath(options.clean)
          << ": it was made from other files, or changed since\n";
    } else if (window == 1) {
      err << kFindSeedLine << "the seed value of " << formatUtc(span->first)
          << " does not make the Seed folder " << fullPath(options.seed)
          << ": widen --window or give --around\n";
    } else {
      err << kFindSeedLine << "no seed value from " << formatUtc(span->first) << " to "
          << formatUtc(span->last) << " makes the Seed folder " << fullPath(options.seed)
          << ": widen --window, give --around or search --all\n";
    }
    return kExitFailure;
  }
  // The answer goes to out, apart from the progress and the troubles on err.
  for (const std::string& line :
       foundSeedLines(result.seedValue, options.around.has_value(), target))
    out << line << "\n";
  return kExitSuccess;
}

}  // namespace ostravale
