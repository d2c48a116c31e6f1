// One complete seed on the sample Clean folder, beside a plain copy of the same 78 files: the ratio
// says what the whole-file load, patch and save cycles of a run cost on top of the copy itself.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "core/staging_list.h"
#include "seed/run_seed.h"
#include "tests/sample_clean.h"

namespace ostravale {
namespace {

// Counts the bytes this benchmark process holds on the heap, and their high-water mark.
class HeapCounter {
 public:
  static void add(std::size_t bytes) {
    const std::size_t now = live().fetch_add(bytes) + bytes;
    std::size_t seen = high().load();
    while (now > seen && !high().compare_exchange_weak(seen, now)) {
    }
  }
  static void remove(std::size_t bytes) { live().fetch_sub(bytes); }
  static std::size_t startPeak() {
    high().store(live().load());
    return live().load();
  }
  static std::size_t peak() { return high().load(); }

 private:
  static std::atomic<std::size_t>& live() {
    static std::atomic<std::size_t> bytes{0};
    return bytes;
  }
  static std::atomic<std::size_t>& high() {
    static std::atomic<std::size_t> bytes{0};
    return bytes;
  }
};

std::filesystem::path benchFolder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() / "ostravale-seed-bench";
    std::filesystem::remove_all(path);
    writeSampleFolder(path);
    return path;
  }();
  return folder;
}

void copyFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  out << in.rdbuf();
}

void BM_PlainCopyOf78Files(benchmark::State& state) {
  const auto folder = benchFolder();
  for (auto _ : state) {
    for (std::string_view name : kStagingList) {
      copyFile(folder / "Clean" / sampleFileName(name),
               folder / "Seed" / (std::string(name) + ".BIN"));
    }
  }
}
BENCHMARK(BM_PlainCopyOf78Files)->Unit(benchmark::kMillisecond);

void BM_CompleteSeed(benchmark::State& state) {
  const auto folder = benchFolder();
  SilentConsole console;
  std::uint32_t seedValue = 1;
  for (auto _ : state) {
    if (runSeedInFolder(folder, console, seedValue++) != 0) state.SkipWithError("the run failed");
  }
}
BENCHMARK(BM_CompleteSeed)->Unit(benchmark::kMillisecond);

// The heap a single seed needs at its peak, beside the largest file it handles.
void BM_PeakHeapOfOneSeed(benchmark::State& state) {
  const auto folder = benchFolder();
  SilentConsole console;
  std::size_t peak = 0;
  for (auto _ : state) {
    const std::size_t before = HeapCounter::startPeak();
    runSeedInFolder(folder, console, 7);
    peak = HeapCounter::peak() - before;
  }
  std::uintmax_t largest = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "Clean")) {
    largest = std::max(largest, entry.file_size());
  }
  state.counters["peak_heap_bytes"] = static_cast<double>(peak);
  state.counters["largest_file_bytes"] = static_cast<double>(largest);
}
BENCHMARK(BM_PeakHeapOfOneSeed)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ostravale

// Every allocation carries its size in front, so that the counter sees what is freed.
constexpr std::size_t kSizeHeader = alignof(std::max_align_t);

void* operator new(std::size_t bytes) {
  void* block = std::malloc(bytes + kSizeHeader);
  if (block == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = bytes;
  ostravale::HeapCounter::add(bytes);
  return static_cast<char*>(block) + kSizeHeader;
}
void* operator new[](std::size_t bytes) { return operator new(bytes); }
// The block handed out by the operator new above came from malloc, which the compiler cannot see.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* pointer) noexcept {
  if (pointer == nullptr) return;
  void* block = static_cast<char*>(pointer) - kSizeHeader;
  ostravale::HeapCounter::remove(*static_cast<std::size_t*>(block));
  std::free(block);
}
#pragma GCC diagnostic pop
void operator delete[](void* pointer) noexcept { operator delete(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { operator delete(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { operator delete(pointer); }

BENCHMARK_MAIN();
