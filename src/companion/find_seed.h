#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "companion/game_files.h"
#include "recruit/roster_scan.h"

namespace ostravale {

// Every seed value: a window of this many candidates searches them all.
inline constexpr std::uint64_t kSeedValueCount = std::uint64_t{1} << 32;

// The most threads a search starts, whatever --threads or the number of cores asks for.
inline constexpr unsigned kMostSearchThreads = 1024;

// Candidate k of a search around the seed value centre, in the order they are tried: centre,
// centre - 1, centre + 1, centre - 2, ..., counted modulo 2^32. A window of w candidates reaches
// w / 2 values below the centre and (w - 1) / 2 above it.
std::uint32_t candidateValue(std::uint32_t centre, std::uint64_t k);

// The seed value of a calendar time: its low 32 bits, as the classic tool takes them.
std::uint32_t seedValueOf(std::int64_t time);

// The first and last time that a window of candidates around centre reaches, or nullopt when
// one of them lies outside the years 0000 to 9999. A window of 0 counts as 1, one wider than
// kSeedValueCount as kSeedValueCount.
struct TimeSpan {
  std::int64_t first;
  std::int64_t last;
};
std::optional<TimeSpan> windowSpan(std::int64_t centre, std::uint64_t window);

// Why a window around --around reaches times the companion cannot name, or nullopt when it
// does not.
std::optional<std::string> aroundProblem(std::int64_t around, std::uint64_t window);

// Called now and then from the thread that started the search with the candidates tried so far.
using SearchProgress = std::function<void(std::uint64_t tried, std::uint64_t total)>;

// Starts a thread that runs work, or throws std::system_error when the system gives no thread,
// as the constructor of std::thread does.
using ThreadStarter = std::function<std::thread(std::function<void()> work)>;

std::thread startSystemThread(std::function<void()> work);

struct SearchSettings {
  unsigned threads = 1;  // 0 counts as 1, more than kMostSearchThreads as kMostSearchThreads
  SearchProgress progress;
  std::stop_token stop;  // a stop ends the search at once, whatever it found
  ThreadStarter startThread = startSystemThread;
  ScanKernel kernel = fastestScanKernel();  // for the early orders; each gives the same answer
};

enum class SearchEnd { Found, NoneMatched, Stopped, NoThreadStarted };

struct SearchResult {
  SearchEnd end = SearchEnd::NoneMatched;
  std::uint32_t seedValue = 0;  // when Found
  // The first candidate whose roster shuffle makes the roster that all of the target's scenario
  // bytes name, when they agree and the search was not stopped: when none matched, the seed whose
  // roster the folder holds.
  std::optional<std::uint32_t> rosterSeedValue;
  unsigned threadsStarted = 0;
  std::string threadFailure;  // why the first thread that could not be started failed, if one
};

// Regenerates seeds in memory and compares them with the files of a Seed folder.
class SeedSearch {
 public:
  // Both must hold all 78 files, the target's with their Clean sizes.
  SeedSearch(const GameFiles& clean, const GameFiles& target);
  ~SeedSearch();
  SeedSearch(const SeedSearch&) = delete;
  SeedSearch& operator=(const SeedSearch&) = delete;

  // True when the run with this seed value makes exactly the target's files.
  bool matches(std::uint32_t seedValue) const;

  // The list indices of the files that the run with this seed value makes otherwise than the
  // target holds them.
  std::vector<std::size_t> differingFiles(std::uint32_t seedValue) const;

  // The first of `window` candidates around centre, in candidateValue order, whose seed value
  // matches: the same answer whatever the number of threads. Values 2^31 apart make the same
  // seed, so no more than half of kSeedValueCount candidates are ever tried.
  SearchResult find(std::uint32_t centre, std::uint64_t window,
                    const SearchSettings& settings) const;

 private:
  struct Staged;
  class Candidate;
  std::unique_ptr<Staged> staged_;
};

// "1200000 of 86400000 seed values tried, 14.3 million a second, 5 s left": the progress line of
// a search, with the rate and the time left once some candidate is done.
std::string formatProgress(std::uint64_t tried, std::uint64_t total,
                           std::chrono::steady_clock::duration elapsed);

// The progress line of a search, redrawn in place on err, a terminal, and wiped at the end.
class ProgressLine {
 public:
  explicit ProgressLine(std::ostream& err);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Draws on err; the line must outlive the search.
  SearchProgress drawer();
  void wipe();

 private:
  std::ostream& err_;
  std::chrono::steady_clock::time_point started_;
  std::size_t shown_ = 0;
};

// Says on err, each line beginning with lineStart, why no thread or only some of the wanted ones
// could be started; false when none was.
bool reportThreads(const SearchResult& result, unsigned wanted, std::string_view lineStart,
                   std::ostream& err);

// The newest modification time of the Seed files, in seconds since 1970: the centre of a search
// after the classic tool, which writes them in the second of its seed value or just after.
std::optional<std::int64_t> newestModificationTime(const std::filesystem::path& seedFolder);

struct FindSeedOptions {
  std::filesystem::path clean = "Clean";
  std::filesystem::path seed = "Seed";
  std::optional<std::int64_t> around;  // default: the newest modification time of the Seed files
  std::uint64_t window = kSeedValueCount;  // every seed value, unless narrowed
  unsigned threads = 0;                    // 0: one per processor this process may run on
  bool showProgress = false;               // redraw a progress line on err, which is a terminal
  std::stop_token stop;                    // a stop ends the search with status 130
  ThreadStarter startThread = startSystemThread;
};

// Prints "seed value N" and "fingerprint F" on out and returns 0, or explains on err and returns
// 1 (no match, or no folder the search can work on), 2 (bad options) or 130 (stopped).
int runFindSeed(const FindSeedOptions& options, std::ostream& out, std::ostream& err);

}  // namespace ostravale
