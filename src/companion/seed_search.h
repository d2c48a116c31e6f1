#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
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

// Called now and then from the thread that started the search with the candidates tried so far.
using SearchProgress = std::function<void(std::uint64_t tried, std::uint64_t total)>;

// Starts a thread that runs work, or throws std::system_error when the system gives no thread,
// as the constructor of std::thread does. An empty one runs the search on the calling thread
// alone, as a browser's worker must, which has no threads to start.
using ThreadStarter = std::function<std::thread(std::function<void()> work)>;

// A stop asked for from any thread and seen by the search: every copy shares the one flag. It
// stands in for std::stop_token, which not every standard library the search is built with has.
class StopFlag {
 public:
  void requestStop() const { stopped_->store(true); }
  bool stopRequested() const { return stopped_->load(); }

 private:
  std::shared_ptr<std::atomic<bool>> stopped_ = std::make_shared<std::atomic<bool>>(false);
};

std::thread startSystemThread(std::function<void()> work);

struct SearchSettings {
  // 0 counts as 1, more than kMostSearchThreads as kMostSearchThreads; without startThread, 1
  unsigned threads = 1;
  SearchProgress progress;
  StopFlag stop;  // a stop ends the search at once, whatever it found
  ThreadStarter startThread = startSystemThread;
  ScanKernel kernel = fastestScanKernel();  // for the early orders; each gives the same answer
};

enum class SearchEnd { Found, NoneMatched, Stopped, NoThreadStarted };

struct SearchResult {
  SearchEnd end = SearchEnd::NoneMatched;
  std::uint32_t seedValue = 0;  // when Found
  // The seed whose roster the folder holds, when the search was not stopped: the one found, or
  // when none matched, the first candidate whose roster shuffle makes the roster that all of the
  // target's scenario bytes name, when they agree.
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
  // matches: the same answer whatever the number of threads. The seed values whose code pairs
  // the target's x013 holds are tried first, in a few milliseconds; the roster scan of every
  // candidate runs only when none of them matches. Values 2^31 apart make the same
  // seed, so no more than half of kSeedValueCount candidates are ever tried, and none when the
  // target's scenario bytes disagree on the roster, as no run writes such bytes. What a thread of
  // the search throws (a lack of memory, above all) ends the others and is thrown here once
  // every one has ended.
  SearchResult find(std::uint32_t centre, std::uint64_t window,
                    const SearchSettings& settings) const;

  // The seed values among `window` candidates around centre whose run writes the code pairs the
  // target's x013 holds, nearest the centre first: whatever else of the folder was changed, these
  // name the seed the folder was made as while its x013 is that seed's.
  std::vector<std::uint32_t> codePairSeedValues(std::uint32_t centre, std::uint64_t window) const;

 private:
  // The first of `window` candidates around centre among those whose code pairs the target's
  // x013 holds that matches.
  std::optional<std::uint64_t> firstSolvedMatch(std::uint32_t centre, std::uint64_t window) const;

  struct Staged;
  class Candidate;
  std::unique_ptr<Staged> staged_;
};

}  // namespace ostravale
