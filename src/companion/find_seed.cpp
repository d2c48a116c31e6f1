#include "companion/find_seed.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "companion/fingerprint.h"
#include "companion/folder_store.h"
#include "companion/time_text.h"
#include "core/file_image.h"
#include "core/memory_file_store.h"
#include "core/staging_list.h"
#include "platform/platform.h"
#include "seed/run_seed.h"
#include "seed/staging.h"

namespace ostravale {

namespace {

constexpr std::uint64_t kSeedValueCount = std::uint64_t{1} << 32;

// Thrown out of a candidate's run at its first byte that the target does not have.
struct CandidateMismatch {};

using Bytes = std::vector<std::uint8_t>;

bool isSeedPath(std::string_view path) {
  return path.size() > 5 && foldPath(path.substr(0, 5)) == "SEED/";
}

// High bit of each byte of the word set where that byte is not zero.
constexpr std::uint64_t nonZeroBytes(std::uint64_t word) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
  return (((word & kLow7) + kLow7) | word) & ~kLow7;
}

std::uint64_t wordAt(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// True when some byte of next differs both from previous and from wanted: eight bytes a step,
// since every write of a candidate is scanned whole.
bool changesAwayFrom(std::span<const std::uint8_t> next, const Bytes& previous,
                     const Bytes& wanted) {
  const std::size_t size = next.size();
  std::size_t i = 0;
  std::uint64_t away = 0;
  for (; i + sizeof(std::uint64_t) <= size; i += sizeof(std::uint64_t)) {
    const std::uint64_t word = wordAt(&next[i]);
    away |= nonZeroBytes(word ^ wordAt(&previous[i])) & nonZeroBytes(word ^ wordAt(&wanted[i]));
  }
  for (; i < size; ++i)
    away |= static_cast<std::uint64_t>(next[i] != previous[i] && next[i] != wanted[i]);
  return away != 0;
}

// The files of one candidate: what its run wrote, over the staged files shared by all
// candidates. A write must agree with the target at every byte it changes: the tool writes each
// byte of a seed in one load and save cycle only, so a changed byte already has its final value.
class CandidateStore final : public FileStore {
 public:
  CandidateStore(const MemoryFileStore& base, const std::vector<Bytes>& target)
      : base_(base), target_(target), written_(target.size()) {}

  void reset() {
    for (Written& file : written_) file.active = false;
  }

  ReadResult read(std::string_view path) override {
    const Bytes* bytes = current(path);
    if (bytes == nullptr) return {ReadStatus::CannotOpen, {}, "no such file"};
    return {ReadStatus::Ok, *bytes, {}};
  }

  WriteResult write(std::string_view path, std::span<const std::uint8_t> bytes) override {
    const std::size_t index = seedIndex(path);
    const Bytes* previous = current(path);
    if (previous == nullptr || previous->size() != bytes.size()) throw CandidateMismatch{};
    if (changesAwayFrom(bytes, *previous, target_[index])) throw CandidateMismatch{};
    Written& file = written_[index];
    file.bytes.assign(bytes.begin(), bytes.end());
    file.active = true;
    return {};
  }

  bool equalsTarget() const {
    for (std::size_t i = 0; i < target_.size(); ++i) {
      const Bytes* bytes =
          written_[i].active ? &written_[i].bytes : base_.find(seedPath(kStagingList[i]));
      if (bytes == nullptr || *bytes != target_[i]) return false;
    }
    return true;
  }

 private:
  struct Written {
    bool active = false;
    Bytes bytes;
  };

  // The patch phases write only the files of Seed on the staging list.
  static std::size_t seedIndex(std::string_view path) {
    const auto index = isSeedPath(path) ? GameFiles::indexOf(path) : std::nullopt;
    if (!index) throw CandidateMismatch{};
    return *index;
  }

  const Bytes* current(std::string_view path) const {
    if (isSeedPath(path)) {
      const auto index = GameFiles::indexOf(path);
      if (index && written_[*index].active) return &written_[*index].bytes;
    }
    return base_.find(path);
  }

  const MemoryFileStore& base_;
  const std::vector<Bytes>& target_;
  std::vector<Written> written_;
};

bool runCandidate(CandidateStore& store, std::uint32_t seedValue) {
  store.reset();
  SilentConsole console;
  LcgRandom generator(seedValue);
  SeedRun run(store, console, generator);
  try {
    runPatchPhases(run);
  } catch (const CandidateMismatch&) {
    return false;
  }
  return !run.report.hasProblems() && store.equalsTarget();
}

std::optional<std::int64_t> newestModificationTime(const std::filesystem::path& seedFolder) {
  std::optional<std::int64_t> newest;
  for (std::string_view name : kStagingList) {
    std::error_code ec;
    const auto file = resolveToolPath(seedFolder, std::string(name) + ".BIN");
    const auto written = std::filesystem::last_write_time(file, ec);
    if (ec) continue;
    const auto seconds = std::chrono::floor<std::chrono::seconds>(
        std::chrono::file_clock::to_sys(written).time_since_epoch());
    if (!newest || seconds.count() > *newest) newest = seconds.count();
  }
  return newest;
}

}  // namespace

std::int64_t candidateTime(std::int64_t centre, std::uint64_t k) {
  const auto step = static_cast<std::int64_t>((k + 1) / 2);
  return k % 2 == 1 ? centre - step : centre + step;
}

std::uint32_t seedValueOf(std::int64_t time) {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(time) & 0xFFFFFFFFu);
}

struct SeedSearch::Staged {
  MemoryFileStore base;
  std::vector<Bytes> target;
};

SeedSearch::SeedSearch(const GameFiles& clean, const GameFiles& target)
    : staged_(std::make_unique<Staged>()) {
  MemoryFileStore cleanFiles;
  for (const GameFile& file : clean.all()) {
    if (file.readable()) cleanFiles.write(cleanPath(file.name), file.bytes);
  }
  SilentConsole console;
  LcgRandom unused;
  SeedRun staging(staged_->base, console, unused);
  stageGameFiles(cleanFiles, staging);
  for (const GameFile& file : target.all()) staged_->target.push_back(file.bytes);
}

SeedSearch::~SeedSearch() = default;

bool SeedSearch::matches(std::uint32_t seedValue) const {
  CandidateStore store(staged_->base, staged_->target);
  return runCandidate(store, seedValue);
}

std::optional<std::uint32_t> SeedSearch::find(std::int64_t centre, std::uint64_t window,
                                              unsigned threads,
                                              const SearchProgress& progress) const {
  window = std::min(window, kSeedValueCount);
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  constexpr std::uint64_t kChunk = 64;
  std::atomic<std::uint64_t> next{0};
  std::atomic<std::uint64_t> tried{0};
  std::atomic<std::uint64_t> best{window};  // the lowest k found so far; window for none
  std::mutex mutex;
  std::condition_variable finishedChanged;
  unsigned finished = 0;

  auto work = [&] {
    CandidateStore store(staged_->base, staged_->target);
    for (;;) {
      const std::uint64_t start = next.fetch_add(kChunk);
      if (start >= window || start >= best.load()) break;
      const std::uint64_t end = std::min(start + kChunk, window);
      for (std::uint64_t k = start; k < end && k < best.load(); ++k) {
        if (!runCandidate(store, seedValueOf(candidateTime(centre, k)))) continue;
        std::uint64_t seen = best.load();
        while (k < seen && !best.compare_exchange_weak(seen, k)) {
        }
        break;
      }
      tried.fetch_add(end - start);
    }
    const std::lock_guard lock(mutex);
    ++finished;
    finishedChanged.notify_one();
  };

  std::vector<std::thread> workers;
  workers.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) workers.emplace_back(work);
  {
    std::unique_lock lock(mutex);
    while (!finishedChanged.wait_for(lock, std::chrono::milliseconds(100),
                                     [&] { return finished == threads; })) {
      if (progress) progress(std::min(tried.load(), window), window);
    }
  }
  for (std::thread& worker : workers) worker.join();
  if (best.load() == window) return std::nullopt;
  return seedValueOf(candidateTime(centre, best.load()));
}

int runFindSeed(const FindSeedOptions& options, std::ostream& out, std::ostream& err) {
  if (!isFolder(options.clean, "Clean", err) || !isFolder(options.seed, "Seed", err)) return 2;
  if (options.window == 0) {
    err << "a window of 0 seconds holds no candidate\n";
    return 2;
  }
  FolderFileStore store(options.clean, options.seed);
  const GameFiles clean = GameFiles::read(store, "Clean");
  const GameFiles target = GameFiles::read(store, "Seed");
  bool whole = true;
  for (std::size_t i = 0; i < clean.all().size(); ++i) {
    const std::string name = std::string(clean[i].name) + ".BIN";
    if (!clean[i].readable()) {
      err << name << ": cannot be read from the Clean folder\n";
      whole = false;
    } else if (!target[i].readable()) {
      err << name << ": cannot be read from the Seed folder\n";
      whole = false;
    } else if (target[i].bytes.size() != clean[i].bytes.size()) {
      err << name << ": expected " << clean[i].bytes.size() << " bytes as in Clean, found "
          << target[i].bytes.size() << "\n";
      whole = false;
    }
  }
  if (!whole) {
    err << "no seed value can make this Seed folder from this Clean folder\n";
    return 1;
  }
  const std::optional<std::int64_t> centre =
      options.around ? options.around : newestModificationTime(options.seed);
  if (!centre) {
    err << "the Seed files have no modification time: give --around\n";
    return 1;
  }

  const SeedSearch search(clean, target);
  SearchProgress progress;
  if (options.showProgress) {
    progress = [&err](std::uint64_t tried, std::uint64_t total) {
      err << "\rtrying seed values: " << tried << " of " << total << std::flush;
    };
  }
  const auto found = search.find(*centre, options.window, options.threads, progress);
  if (options.showProgress) err << "\r" << std::string(60, ' ') << "\r" << std::flush;
  if (!found) {
    const auto before = static_cast<std::int64_t>(options.window / 2);
    const auto after = static_cast<std::int64_t>((options.window - 1) / 2);
    err << "no seed value from " << formatUtc(*centre - before) << " to "
        << formatUtc(*centre + after)
        << " makes this Seed folder: widen --window or give --around\n";
    return 1;
  }
  out << "seed value " << *found << "\n";
  out << "fingerprint " << fingerprint(target) << "\n";
  return 0;
}

}  // namespace ostravale
