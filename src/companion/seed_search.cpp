#include "companion/seed_search.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>

#include "companion/seed_roster.h"
#include "core/file_image.h"
#include "core/memory_file_store.h"
#include "core/staging_list.h"
#include "core/tool_paths.h"
#include "recruit/roster_phases.h"
#include "seed/run_seed.h"
#include "seed/seed_value_solver.h"
#include "seed/staging.h"

namespace ostravale {

namespace {

using Bytes = FileBytes;

}  // namespace

std::uint32_t candidateValue(std::uint32_t centre, std::uint64_t k) {
  const auto step = static_cast<std::uint32_t>((k + 1) / 2);
  return k % 2 == 1 ? centre - step : centre + step;
}

std::uint32_t seedValueOf(std::int64_t time) {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(time) & 0xFFFFFFFFu);
}

std::thread startSystemThread(std::function<void()> work) { return std::thread(std::move(work)); }

struct SeedSearch::Staged {
  std::vector<Bytes> base;  // each file as staging puts it into the seed in memory
  std::vector<Bytes> target;
  bool sizesAgree = true;
  // The roster that every scenario byte of the target names, when they all agree: a candidate
  // whose shuffle gives another one makes other scenario bytes. Each character's id is written
  // as one byte that names no other, so the scenario bytes of every seed agree on its roster.
  std::optional<RosterOrders> roster;
};

namespace {

std::optional<RosterOrders> agreedRoster(const RosterReading& reading) {
  if (!reading.orders) return std::nullopt;
  for (const JoinPointReading& point : reading.points) {
    for (const RecruitByte& byte : point.bytes) {
      if (!point.recruit || !byte.value ||
          substitutionValue(*byte.row, *point.recruit) != *byte.value) {
        return std::nullopt;
      }
    }
  }
  return reading.orders;
}

bool sameRoster(const RosterOrders& a, const RosterOrders& b) {
  return a.earlyOrder == b.earlyOrder && a.lateOrder == b.lateOrder;
}

}  // namespace

// One thread's candidates. The phases patch working copies of the staged files where they lie:
// each copy is made at the thread's first load of its file and put back after every candidate,
// so that no candidate copies a file. Only the range of each file that the thread's candidates
// have poked is compared and put back: for x033 the character records, some 600 bytes. The
// phases reach the files of a run only through its image.
class SeedSearch::Candidate final : public FileImage {
 public:
  explicit Candidate(const Staged& staged)
      : staged_(staged),
        files_(staged.base.size()),
        run_(unusedFiles_, console_, generator_, *this) {}

  enum class Verdict { OtherRoster, OtherFiles, Match };

  Verdict verdict(std::uint32_t seedValue) {
    if (!shufflesTheTargetsRoster(seedValue)) return Verdict::OtherRoster;
    if (!staged_.sizesAgree) return Verdict::OtherFiles;
    return passesFirstFile(seedValue) && makesTarget(seedValue) ? Verdict::Match
                                                                : Verdict::OtherFiles;
  }

  // The files of the whole seed that differ from the target's.
  std::vector<std::size_t> differingFiles(std::uint32_t seedValue) {
    start(seedValue);
    SeedRun run(unusedFiles_, console_, generator_, *this);
    runPatchPhases(run);
    std::vector<std::size_t> differing;
    for (std::size_t i = 0; i < files_.size(); ++i) {
      if (made(i) != staged_.target[i]) differing.push_back(i);
    }
    return differing;
  }

  void loadImage(std::string_view path) override {
    unload();
    const std::optional<std::size_t> index = fileIndex(path);
    if (!index) {
      cannotMatch_ = true;
      return;
    }
    File& file = files_[*index];
    if (file.work.size() != staged_.base[*index].size()) file.work = staged_.base[*index];
    if (!file.touched) {
      file.touched = true;
      touched_.push_back(*index);
    }
    file_ = &file;
    fileIndex_ = *index;
    aim();
  }

  // Every phase saves the file it loaded. Each byte is changed in one load and save cycle at
  // most, so a byte the cycle saved is either still the staged one or the target's.
  void saveImage(std::string_view) override {
    if (file_ == nullptr) return;
    if (rangeHasStray()) strayByte_ = true;
    unload();
  }

 private:
  struct File {
    Bytes work;
    std::uint32_t first = 0;  // the range [first, end) holds every byte poked so far
    std::uint32_t end = 0;
    bool touched = false;  // by the current candidate
  };

  // The run's first draws are the roster shuffle's 19: a seed value that shuffles another
  // roster than the one the target's scenario bytes name cannot make them.
  bool shufflesTheTargetsRoster(std::uint32_t seedValue) {
    if (!staged_.roster) return true;
    generator_.srand(seedValue);
    return sameRoster(shuffleRoster(run_), *staged_.roster);
  }

  // The run saves x033 first, after the roster shuffle's 19 draws: almost every wrong seed value
  // already gives it a byte that the target does not have.
  bool passesFirstFile(std::uint32_t seedValue) {
    start(seedValue);
    runRosterPhases(run_);
    return !cannotMatch_ && !strayByte_;
  }

  // The whole run, then all 78 files against the target's.
  bool makesTarget(std::uint32_t seedValue) {
    start(seedValue);
    SeedRun run(unusedFiles_, console_, generator_, *this);
    runPatchPhases(run);
    if (cannotMatch_) return false;
    for (std::size_t i = 0; i < files_.size(); ++i) {
      if (made(i) != staged_.target[i]) return false;
    }
    return true;
  }

  // A file of the run just made: its working copy, or the staged file where no phase loaded it.
  const Bytes& made(std::size_t i) const {
    const Bytes& base = staged_.base[i];
    return files_[i].work.size() == base.size() ? files_[i].work : base;
  }

  void start(std::uint32_t seedValue) {
    for (std::size_t index : touched_) {
      File& file = files_[index];
      const auto first = static_cast<std::ptrdiff_t>(file.first);
      const auto end = static_cast<std::ptrdiff_t>(file.end);
      std::copy(staged_.base[index].begin() + first, staged_.base[index].begin() + end,
                file.work.begin() + first);
      file.touched = false;
    }
    touched_.clear();
    unload();
    cannotMatch_ = false;
    strayByte_ = false;
    generator_.srand(seedValue);
  }

  // Points the pokes at the range of the loaded file.
  void aim() {
    first_ = file_->first;
    span_ = file_->end - file_->first;
    work_ = file_->work.data() + first_;
    base_ = staged_.base[fileIndex_].data() + first_;
    target_ = staged_.target[fileIndex_].data() + first_;
    setWindow(work_, first_, span_);
  }

  void unload() {
    file_ = nullptr;
    first_ = 0;
    span_ = 0;
    setWindow(nullptr, 0, 0);
  }

  // Pokes without a loaded file go nowhere; the range grows over bytes that are still staged.
  void pokeOutsideWindow(std::int32_t offset, std::int32_t value) override {
    if (file_ == nullptr) return;
    // A write past the end makes a SHORT FILE, and a run with a problem matches nothing.
    if (offset < 0 || static_cast<std::size_t>(offset) >= file_->work.size()) {
      cannotMatch_ = true;
      return;
    }
    const auto at = static_cast<std::uint32_t>(offset);
    file_->first = file_->first == file_->end ? at : std::min(file_->first, at);
    file_->end = std::max(file_->end, at + 1);
    aim();
    pokeByte(offset, value);
  }

  // Sixteen bytes a step, each step without a branch.
  bool rangeHasStray() const {
    constexpr std::uint32_t kBlock = 16;
    std::uint32_t at = 0;
    for (; at + kBlock <= span_; at += kBlock) {
      bool stray = false;
      for (std::uint32_t i = at; i < at + kBlock; ++i)
        stray |= (work_[i] != target_[i]) & (work_[i] != base_[i]);
      if (stray) return true;
    }
    bool stray = false;
    for (; at < span_; ++at) stray |= (work_[at] != target_[at]) & (work_[at] != base_[at]);
    return stray;
  }

  // The phases name files by constant paths: the last one found is kept.
  std::optional<std::size_t> fileIndex(std::string_view path) {
    if (path == lastPath_) return lastIndex_;
    const auto index = isSeedPath(path) ? stagingIndexOf(path) : std::nullopt;
    if (index) {
      lastPath_ = path;
      lastIndex_ = *index;
    }
    return index;
  }

  const Staged& staged_;
  std::vector<File> files_;
  std::vector<std::size_t> touched_;
  File* file_ = nullptr;  // the loaded file
  std::size_t fileIndex_ = 0;
  // The loaded file's range, and where it lies in the working copy, the staged file and the
  // target's.
  std::uint32_t first_ = 0;
  std::uint32_t span_ = 0;
  std::uint8_t* work_ = nullptr;
  const std::uint8_t* base_ = nullptr;
  const std::uint8_t* target_ = nullptr;
  bool cannotMatch_ = false;  // a file off the list or a write past the end
  bool strayByte_ = false;    // a saved byte that neither staging nor the target has
  std::string lastPath_;
  std::size_t lastIndex_ = 0;
  MemoryFileStore unusedFiles_;
  SilentConsole console_;
  LcgRandom generator_;
  SeedRun run_;  // the first file's: the phases before it change nothing else of the run
};

SeedSearch::SeedSearch(const GameFiles& clean, const GameFiles& target)
    : staged_(std::make_unique<Staged>()) {
  MemoryFileStore cleanFiles;
  for (const GameFile& file : clean.all()) {
    if (file.readable()) cleanFiles.write(cleanPath(file.name), file.bytes);
  }
  MemoryFileStore seedFiles;
  SilentConsole console;
  LcgRandom unused;
  SeedRun staging(seedFiles, console, unused);
  stageGameFiles(cleanFiles, staging);
  for (std::size_t i = 0; i < std::size(kStagingList); ++i) {
    const Bytes* staged = seedFiles.find(seedPath(kStagingList[i]));
    staged_->base.push_back(staged == nullptr ? Bytes{} : *staged);
    staged_->target.push_back(i < target.all().size() ? target[i].bytes : Bytes{});
    if (staged == nullptr || staged_->target.back().size() != staged->size())
      staged_->sizesAgree = false;
  }
  staged_->roster = agreedRoster(readRoster(target));
}

SeedSearch::~SeedSearch() = default;

bool SeedSearch::matches(std::uint32_t seedValue) const {
  Candidate candidate(*staged_);
  return candidate.verdict(seedValue) == Candidate::Verdict::Match;
}

std::vector<std::size_t> SeedSearch::differingFiles(std::uint32_t seedValue) const {
  Candidate candidate(*staged_);
  return candidate.differingFiles(seedValue);
}

namespace {

// Lowers value to at most k.
void lowerTo(std::atomic<std::uint64_t>& value, std::uint64_t k) {
  std::uint64_t seen = value.load();
  while (k < seen && !value.compare_exchange_weak(seen, k)) {
  }
}

// The candidates start to end - 1 whose early order is wanted, rising. They are two runs of
// rising seed values: centre + m for the even k = 2m, centre - m for the odd k = 2m - 1.
void earlyOrderCandidates(const EarlyOrderScan& scan, std::uint32_t centre, std::uint64_t start,
                          std::uint64_t end, std::vector<std::uint32_t>& values,
                          std::vector<std::uint64_t>& picked) {
  picked.clear();
  const std::uint64_t evenFirst = start + start % 2;
  if (evenFirst < end) {
    const std::uint64_t low = evenFirst / 2;
    const std::uint64_t high = (end - 1) / 2;
    values.clear();
    scan.find(centre + static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(high - low + 1),
              values);
    for (std::uint32_t value : values) picked.push_back(2 * std::uint64_t{value - centre});
  }
  const std::uint64_t oddFirst = start + 1 - start % 2;
  if (oddFirst < end) {
    const std::uint64_t low = (oddFirst + 1) / 2;
    const std::uint64_t high = end / 2;  // the last odd k below end is 2 * high - 1
    values.clear();
    scan.find(centre - static_cast<std::uint32_t>(high), static_cast<std::uint32_t>(high - low + 1),
              values);
    for (std::uint32_t value : values) picked.push_back(2 * std::uint64_t{centre - value} - 1);
  }
  std::sort(picked.begin(), picked.end());
}

// The place of value among the candidates around centre, the inverse of candidateValue.
std::uint64_t candidateIndex(std::uint32_t centre, std::uint32_t value) {
  const std::uint32_t above = value - centre;
  const std::uint32_t below = centre - value;
  return above <= below ? 2 * std::uint64_t{above} : 2 * std::uint64_t{below} - 1;
}

// The candidates a thread takes at a time, chunk after chunk: small at first, as a seed of the
// classic tool lies a few candidates from the centre, then doubling up to enough for some chunks
// a thread while a narrow window still spreads over every thread.
class Chunks {
 public:
  Chunks(std::uint64_t window, unsigned threads)
      : first_(1024),
        most_(std::clamp<std::uint64_t>(window / (std::uint64_t{threads} * 16), first_, 1 << 18)) {
    while ((first_ << growing_) < most_) ++growing_;
  }

  // The first candidate of chunk i and the one after its last.
  std::pair<std::uint64_t, std::uint64_t> chunk(std::uint64_t i) const {
    if (i < growing_)
      return {first_ * ((std::uint64_t{1} << i) - 1), first_ * (std::uint64_t{2} << i) - first_};
    const std::uint64_t start =
        first_ * ((std::uint64_t{1} << growing_) - 1) + (i - growing_) * most_;
    return {start, start + most_};
  }

 private:
  std::uint64_t first_;
  std::uint64_t most_;
  std::uint64_t growing_ = 0;  // the chunks smaller than most_
};

}  // namespace

SearchResult SeedSearch::find(std::uint32_t centre, std::uint64_t window,
                              const SearchSettings& settings) const {
  // The generator's draws never see the top bit of its state, so two values 2^31 apart make the
  // same seed. The first 2^31 candidates around any centre hold one of each such pair, the nearer
  // one: the first match among them is the first of the whole window.
  window = std::min(window, kSeedValueCount / 2);
  const bool here = !settings.startThread;
  const unsigned wanted = here ? 1u : std::clamp(settings.threads, 1u, kMostSearchThreads);
  SearchResult result;
  // Scenario bytes that disagree on the roster: no run writes them, and no roster is theirs.
  if (!staged_->roster) return result;
  // Only the few seed values whose code pairs the target's x013 holds can make it: the first of
  // them in the window whose whole seed is the target's is the answer, found without a scan. The
  // threads still start and end at once, so that what they tell stays what a scan tells.
  const std::optional<std::uint64_t> solved = firstSolvedMatch(centre, window);
  const EarlyOrderScan earlyOrderScan(settings.kernel, packEarlyOrder(*staged_->roster));
  const Chunks chunks(window, wanted);
  std::atomic<std::uint64_t> next{0};
  std::atomic<std::uint64_t> tried{0};
  std::atomic<std::uint64_t> best{solved.value_or(window)};  // the lowest k found; window for none
  std::atomic<std::uint64_t> firstOfRoster{window};  // the lowest k with the target's roster
  std::mutex mutex;
  std::condition_variable finishedChanged;
  unsigned finished = 0;
  // What the first thread to fail threw (memory, above all), for the caller to throw again
  // once every thread has ended: nothing thrown may leave a thread, where it would abort.
  std::exception_ptr failure;
  std::atomic<bool> failed{false};
  const auto keepFailure = [&] {  // called while handling what was thrown
    failed = true;
    const std::lock_guard lock(mutex);
    if (!failure) failure = std::current_exception();
  };

  // What the search tells once every candidate it tried is done.
  const auto ended = [&] {
    if (settings.stop.stopRequested()) {
      result.end = SearchEnd::Stopped;
    } else if (best.load() < window) {
      result.end = SearchEnd::Found;
      result.seedValue = candidateValue(centre, best.load());
      result.rosterSeedValue = result.seedValue;
    } else if (firstOfRoster.load() < window) {
      result.rosterSeedValue = candidateValue(centre, firstOfRoster.load());
    }
    return result;
  };

  auto search = [&] {
    Candidate candidate(*staged_);
    // True when the search is over at k.
    const auto tryCandidate = [&](std::uint64_t k) {
      const Candidate::Verdict verdict = candidate.verdict(candidateValue(centre, k));
      if (verdict == Candidate::Verdict::OtherRoster) return false;
      lowerTo(firstOfRoster, k);
      if (verdict != Candidate::Verdict::Match) return false;
      lowerTo(best, k);
      return true;
    };
    std::vector<std::uint32_t> values;
    std::vector<std::uint64_t> picked;
    while (!solved && !settings.stop.stopRequested() && !failed.load()) {
      const auto [start, chunkEnd] = chunks.chunk(next.fetch_add(1));
      if (start >= window || start >= best.load()) break;
      const std::uint64_t end = std::min(chunkEnd, window);
      earlyOrderCandidates(earlyOrderScan, centre, start, end, values, picked);
      for (std::uint64_t k : picked) {
        if (k >= best.load() || tryCandidate(k)) break;
      }
      tried.fetch_add(end - start);
      // On the calling thread alone, no other thread tells the progress meanwhile.
      if (here && settings.progress) settings.progress(std::min(tried.load(), window), window);
    }
  };
  auto work = [&] {
    try {
      search();
    } catch (...) {
      keepFailure();
    }
    const std::lock_guard lock(mutex);
    ++finished;
    finishedChanged.notify_one();
  };

  if (here) {
    search();
    return ended();
  }
  std::vector<std::thread> workers;
  workers.reserve(wanted);
  for (unsigned i = 0; i < wanted; ++i) {
    try {
      workers.push_back(settings.startThread(work));
    } catch (const std::system_error& refused) {
      result.threadFailure = refused.what();
      break;
    } catch (...) {
      // The threads started must still be ended and joined before this is thrown again.
      keepFailure();
      break;
    }
  }
  result.threadsStarted = static_cast<unsigned>(workers.size());
  if (workers.empty() && failure) std::rethrow_exception(failure);
  if (workers.empty()) {
    result.end = SearchEnd::NoThreadStarted;
    return result;
  }
  {
    std::unique_lock lock(mutex);
    while (!finishedChanged.wait_for(lock, std::chrono::milliseconds(100),
                                     [&] { return finished == result.threadsStarted; })) {
      try {
        if (settings.progress) settings.progress(std::min(tried.load(), window), window);
      } catch (...) {  // the lock is held here
        failed = true;
        if (!failure) failure = std::current_exception();
      }
    }
  }
  for (std::thread& worker : workers) worker.join();
  if (failure) std::rethrow_exception(failure);
  return ended();
}

std::vector<std::uint32_t> SeedSearch::codePairSeedValues(std::uint32_t centre,
                                                          std::uint64_t window) const {
  const std::optional<std::size_t> x013 = stagingIndexOf(kCodePairFile);
  if (!x013) return {};
  std::vector<std::uint64_t> picked;
  for (const std::uint32_t value : seedValuesWritingX013(staged_->target[*x013])) {
    const std::uint64_t k = candidateIndex(centre, value);
    if (k < window) picked.push_back(k);
  }
  std::sort(picked.begin(), picked.end());
  std::vector<std::uint32_t> values;
  values.reserve(picked.size());
  for (const std::uint64_t k : picked) values.push_back(candidateValue(centre, k));
  return values;
}

std::optional<std::uint64_t> SeedSearch::firstSolvedMatch(std::uint32_t centre,
                                                          std::uint64_t window) const {
  Candidate candidate(*staged_);
  for (const std::uint32_t value : codePairSeedValues(centre, window)) {
    if (candidate.verdict(value) == Candidate::Verdict::Match) return candidateIndex(centre, value);
  }
  return std::nullopt;
}

}  // namespace ostravale
