// find-seed over a day's window of candidates on the sample files: the time for one search in
// which no candidate matches (the whole window is tried), by number of threads.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "companion/find_seed.h"
#include "companion/game_files.h"
#include "core/memory_file_store.h"
#include "seed/run_seed.h"
#include "tests/sample_clean.h"

namespace ostravale {
namespace {

constexpr std::uint32_t kMadeWith = 1766361600u;
constexpr std::uint64_t kDay = 86400;

MemoryFileStore& sampleSeed() {
  static MemoryFileStore store = [] {
    MemoryFileStore files;
    for (const auto& [name, bytes] : sampleCleanFiles())
      files.write("Clean\\" + sampleFileName(name), bytes);
    SilentConsole console;
    runSeed(files, console, kMadeWith);
    return files;
  }();
  return store;
}

// The seed lies a full day away from the centre, so every candidate of the window is tried.
void BM_FindSeedDayWithoutMatch(benchmark::State& state) {
  const GameFiles clean = GameFiles::read(sampleSeed(), "Clean");
  const GameFiles target = GameFiles::read(sampleSeed(), "Seed");
  const SeedSearch search(clean, target);
  const auto threads = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(search.find(std::int64_t{kMadeWith} + 2 * kDay, kDay, threads));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kDay));
  state.counters["threads"] = static_cast<double>(threads);
}
BENCHMARK(BM_FindSeedDayWithoutMatch)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The seed half a day before the centre: the search ends at its match.
void BM_FindSeedHalfADayAway(benchmark::State& state) {
  const GameFiles clean = GameFiles::read(sampleSeed(), "Clean");
  const GameFiles target = GameFiles::read(sampleSeed(), "Seed");
  const SeedSearch search(clean, target);
  for (auto _ : state) {
    const auto found = search.find(std::int64_t{kMadeWith} + kDay / 2 - 1, kDay, 2);
    if (found != kMadeWith) state.SkipWithError("the search missed the seed value");
  }
}
BENCHMARK(BM_FindSeedHalfADayAway)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace ostravale

BENCHMARK_MAIN();
