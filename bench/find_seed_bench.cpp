// find-seed on the sample files, in searches in which no candidate matches (every candidate of
// the window is tried): every seed value, and a day's window, by number of threads; the roster
// scan alone against the shuffle of every candidate in full; the seed values of a code pair table
// worked out alone; then the companion as whole processes, run alternately in one folder: generate
// of one seed, find-seed over a day without a match, verify of a classic seed, and find-seed and
// verify without a hint of a generate seed whose seed value lies far from its files' time. Pin it
// to two cores to compare with the README's figures:
//   taskset -c 0,1 build/default/bench/ostravale_companion_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/whole_process.h"
#include "companion/game_files.h"
#include "companion/search_console.h"
#include "companion/seed_search.h"
#include "core/memory_file_store.h"
#include "core/tool_paths.h"
#include "recruit/roster_scan.h"
#include "seed/run_seed.h"
#include "seed/seed_value_solver.h"
#include "tests/sample_clean.h"

namespace ostravale {
namespace {

constexpr std::uint32_t kMadeWith = 1766361600u;
constexpr std::uint64_t kDay = 86400;
// A quarter of the values away from kMadeWith and from its twin 2^31 further on, which makes the
// same seed: the generator's draws never see the top bit of its state.
constexpr std::uint32_t kFarCentre = kMadeWith + 0x40000000u;

MemoryFileStore& sampleSeed() {
  static MemoryFileStore store = sampleSeedStore(kMadeWith);
  return store;
}

void searchWithoutMatch(benchmark::State& state, const MemoryFileStore& store,
                        std::uint64_t window) {
  MemoryFileStore files = store;
  const SeedSearch search(GameFiles::read(files, "Clean"), GameFiles::read(files, "Seed"));
  SearchSettings settings;
  settings.threads = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    if (search.find(kFarCentre, window, settings).end != SearchEnd::NoneMatched)
      state.SkipWithError("a candidate matched");
  }
  // Values 2^31 apart make the same seed: no search tries more than 2^31 candidates.
  const std::uint64_t tried = std::min(window, kSeedValueCount / 2);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * tried));
  state.counters["threads"] = static_cast<double>(settings.threads);
}

// A byte that no patch writes, changed: the seed of kMadeWith gets through to its last
// comparison, and no seed value makes the folder.
void BM_FindSeedEverySeedValueWithoutMatch(benchmark::State& state) {
  MemoryFileStore store = sampleSeed();
  FileBytes bytes = *store.find("Seed\\X1Z_AS.BIN");
  bytes[100] ^= 1;
  store.write("Seed\\X1Z_AS.BIN", bytes);
  searchWithoutMatch(state, store, kSeedValueCount);
}
BENCHMARK(BM_FindSeedEverySeedValueWithoutMatch)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_FindSeedDayWithoutMatch(benchmark::State& state) {
  searchWithoutMatch(state, sampleSeed(), kDay);
}
BENCHMARK(BM_FindSeedDayWithoutMatch)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A scenario byte that names another character than the rest: no roster to compare candidates
// with, so that each runs up to the save of x033.
void BM_FindSeedDayWithoutMatchOrRoster(benchmark::State& state) {
  MemoryFileStore store = sampleSeed();
  FileBytes bytes = *store.find("Seed\\X1OBAJIN.BIN");
  bytes[1697] ^= 4;
  store.write("Seed\\X1OBAJIN.BIN", bytes);
  searchWithoutMatch(state, store, kDay);
}
BENCHMARK(BM_FindSeedDayWithoutMatchOrRoster)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The seed half a day before the centre: the search ends at its match.
void BM_FindSeedHalfADayAway(benchmark::State& state) {
  const SeedSearch search(GameFiles::read(sampleSeed(), "Clean"),
                          GameFiles::read(sampleSeed(), "Seed"));
  SearchSettings settings;
  settings.threads = 2;
  for (auto _ : state) {
    const SearchResult result = search.find(kMadeWith + kDay / 2 - 1, kDay, settings);
    if (result.seedValue != kMadeWith) state.SkipWithError("the search missed the seed value");
  }
}
BENCHMARK(BM_FindSeedHalfADayAway)->Unit(benchmark::kMillisecond)->UseRealTime();

// The roster scan alone on one thread, 2^24 candidates from kFarCentre on, for the early order
// of kMadeWith (a few of them make it), timed against a baseline in each iteration: the same
// candidates each shuffled in full by the same kernel, 16 a register with AVX2, as the scan did
// before it gave candidates up at their first draws (it compared them in the registers; this
// stores them first, some 10 % slower).
constexpr std::uint32_t kScanCount = 1u << 24;

PackedEarlyOrder sampleEarlyOrder() {
  PackedEarlyOrder order = 0;
  shuffleEarlyOrders(ScanKernel::Portable, kMadeWith, {&order, 1});
  return order;
}

void BM_RosterScanAgainstEveryDraw(benchmark::State& state) {
  const auto kernel = static_cast<ScanKernel>(state.range(0));
  if (!kernelRuns(kernel)) {
    state.SkipWithError("the kernel does not run here");
    return;
  }
  const PackedEarlyOrder wanted = sampleEarlyOrder();
  const EarlyOrderScan scan(kernel, wanted);
  std::vector<std::uint32_t> found;
  std::vector<PackedEarlyOrder> orders(1 << 14);
  using Clock = std::chrono::steady_clock;
  std::chrono::duration<double> scanTime{};
  std::chrono::duration<double> everyDrawTime{};
  for (auto _ : state) {
    const auto start = Clock::now();
    found.clear();
    scan.find(kFarCentre, kScanCount, found);
    const auto scanned = Clock::now();
    std::size_t matched = 0;
    for (std::uint32_t done = 0; done < kScanCount;
         done += static_cast<std::uint32_t>(orders.size())) {
      shuffleEarlyOrders(kernel, kFarCentre + done, orders);
      matched += static_cast<std::size_t>(std::count(orders.begin(), orders.end(), wanted));
    }
    const auto shuffled = Clock::now();
    if (matched != found.size()) state.SkipWithError("the scan and its baseline disagree");
    state.SetIterationTime(std::chrono::duration<double>(scanned - start).count());
    scanTime += scanned - start;
    everyDrawTime += shuffled - scanned;
  }
  const auto candidates = static_cast<double>(state.iterations()) * kScanCount;
  state.counters["scan_per_s"] = candidates / scanTime.count();
  state.counters["every_draw_per_s"] = candidates / everyDrawTime.count();
  state.counters["ratio"] = everyDrawTime / scanTime;
  state.counters["matches"] = static_cast<double>(found.size());
}
BENCHMARK(BM_RosterScanAgainstEveryDraw)
    ->Arg(static_cast<int>(ScanKernel::Portable))
    ->Arg(static_cast<int>(ScanKernel::Avx2))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// What a search pays once, before its first candidate.
void BM_RosterScanMaking(benchmark::State& state) {
  const PackedEarlyOrder wanted = sampleEarlyOrder();
  for (auto _ : state) benchmark::DoNotOptimize(EarlyOrderScan(fastestScanKernel(), wanted));
}
BENCHMARK(BM_RosterScanMaking)->Unit(benchmark::kMicrosecond);

// The seed values of the code pair tables of 32 seeds, one table after the other, each solve
// timed alone: its mean and its slowest.
void BM_SeedValuesOfCodePairs(benchmark::State& state) {
  std::vector<FileBytes> tables;
  std::vector<std::uint32_t> made;
  std::mt19937 random(6);
  for (int i = 0; i < 32; ++i) {
    made.push_back(i == 0 ? kMadeWith : static_cast<std::uint32_t>(random()));
    tables.push_back(*sampleSeedStore(made.back()).find(seedPath(kCodePairFile)));
  }
  using Clock = std::chrono::steady_clock;
  std::chrono::duration<double> slowest{};
  std::size_t next = 0;
  std::size_t values = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const std::vector<std::uint32_t> found = seedValuesWritingX013(tables[next]);
    slowest = std::max<std::chrono::duration<double>>(slowest, Clock::now() - start);
    if (std::find(found.begin(), found.end(), made[next]) == found.end())
      state.SkipWithError("the solve missed the seed value");
    values += found.size();
    next = (next + 1) % tables.size();
  }
  state.counters["slowest_us"] = 1e6 * slowest.count();
  state.counters["values_a_table"] =
      static_cast<double>(values) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SeedValuesOfCodePairs)->Unit(benchmark::kMicrosecond);

using bench::runProcess;

// A folder with the sample Clean files and a Seed folder of the classic tool; find-seed searches
// a day ten days after its seed value, generate makes another seed beside it.
void BM_WholeProcessesAlternately(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / "ostravale-companion-bench";
  std::filesystem::remove_all(folder);
  writeSampleFolder(folder);
  if (runProcess(folder, {OSTRAVALE_RANDOMIZER_EXE}).status != 0) {
    state.SkipWithError("the classic tool failed");
    return;
  }
  const std::int64_t made = *newestModificationTime(folder / "Seed");
  const std::vector<std::string> generate = {OSTRAVALE_COMPANION_EXE,   "generate", "--seed-value",
                                             std::to_string(kMadeWith), "--out",    "Generated"};
  // A generate seed whose seed value and its twin both lie a quarter of the values from the
  // files' time: the farthest a seed value can be from the centre of a search.
  const std::string far = std::to_string(seedValueOf(made) + 0x40000000u);
  if (runProcess(folder, {OSTRAVALE_COMPANION_EXE, "generate", "--seed-value", far, "--out", "Far"})
          .status != 0) {
    state.SkipWithError("generate failed");
    return;
  }
  const std::vector<std::string> findFar = {OSTRAVALE_COMPANION_EXE, "find-seed", "--seed", "Far"};
  const std::vector<std::string> verifyFar = {OSTRAVALE_COMPANION_EXE, "verify", "--seed", "Far"};
  const std::vector<std::string> findSeed = {
      OSTRAVALE_COMPANION_EXE,          "find-seed", "--around",
      std::to_string(made + 10 * kDay), "--window",  std::to_string(kDay)};
  const std::vector<std::string> verify = {OSTRAVALE_COMPANION_EXE, "verify"};
  double generateSeconds = 0;
  double findSeconds = 0;
  double verifySeconds = 0;
  double findFarSeconds = 0;
  double verifyFarSeconds = 0;
  for (auto _ : state) {
    const auto generated = runProcess(folder, generate);
    const auto found = runProcess(folder, findSeed);
    const auto verified = runProcess(folder, verify);
    const auto foundFar = runProcess(folder, findFar);
    const auto verifiedFar = runProcess(folder, verifyFar);
    if (generated.status != 0 || found.status != 1 || verified.status != 0 ||
        foundFar.status != 0 || verifiedFar.status != 0)
      state.SkipWithError("a process ended otherwise than expected");
    generateSeconds += generated.seconds;
    findSeconds += found.seconds;
    verifySeconds += verified.seconds;
    findFarSeconds += foundFar.seconds;
    verifyFarSeconds += verifiedFar.seconds;
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["generate_ms"] = 1000 * generateSeconds / iterations;
  state.counters["find_seed_day_ms"] = 1000 * findSeconds / iterations;
  state.counters["verify_classic_ms"] = 1000 * verifySeconds / iterations;
  state.counters["find_seed_far_ratio"] = findFarSeconds / generateSeconds;
  state.counters["verify_far_ratio"] = verifyFarSeconds / generateSeconds;
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WholeProcessesAlternately)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace
}  // namespace ostravale

BENCHMARK_MAIN();
