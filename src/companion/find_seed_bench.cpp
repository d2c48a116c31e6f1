// find-seed on the sample files, in searches in which no candidate matches (every candidate of
// the window is tried): 20 000 000 candidates, as in a search of every seed value, and a day's
// window, by number of threads. Pin it to two cores to compare with the README's figures.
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
// A quarter of the values away from kMadeWith and from its twin 2^31 further on, which makes the
// same seed: the generator's draws never see the top bit of its state.
constexpr std::uint32_t kFarCentre = kMadeWith + 0x40000000u;

MemoryFileStore& sampleSeed() {
  static MemoryFileStore store = sampleSeedStore(kMadeWith);
  return store;
}

void searchWithoutMatch(benchmark::State& state, std::uint64_t window) {
  const SeedSearch search(GameFiles::read(sampleSeed(), "Clean"),
                          GameFiles::read(sampleSeed(), "Seed"));
  SearchSettings settings;
  settings.threads = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    if (search.find(kFarCentre, window, settings).end != SearchEnd::NoneMatched)
      state.SkipWithError("a candidate matched");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * window));
  state.counters["threads"] = static_cast<double>(settings.threads);
}

void BM_FindSeedTwentyMillionWithoutMatch(benchmark::State& state) {
  searchWithoutMatch(state, 20'000'000);
}
BENCHMARK(BM_FindSeedTwentyMillionWithoutMatch)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);

void BM_FindSeedDayWithoutMatch(benchmark::State& state) { searchWithoutMatch(state, kDay); }
BENCHMARK(BM_FindSeedDayWithoutMatch)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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

}  // namespace
}  // namespace ostravale

BENCHMARK_MAIN();
