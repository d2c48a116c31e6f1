// One complete classic run as the player makes it (the whole process, in a folder of the sample
// files) beside a plain copy of the same 78 files by cp and beside minimal_safe_copy, a program
// that makes only the run's input and output (read 78 files, replace 78 by empty ones, write 78
// by a new file and a rename, read them back), measured alternately in the same run: the ratios
// say what a seed costs on top of copying its files and on top of the safe way of writing them.
// Run it pinned to two cores:
//   taskset -c 0,1 build/default/bench/seed_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/whole_process.h"
#include "core/staging_list.h"
#include "tests/sample_clean.h"

namespace ostravale {
namespace {

using bench::ProcessOutcome;
using bench::runProcess;

// The peak resident set of program run in folder, in KiB, as GNU time measures it: a child of
// this process would start from this process's own peak, a child of time from time's small one.
std::optional<long> peakKilobytes(const std::filesystem::path& folder, const std::string& program) {
  const std::filesystem::path time = "/usr/bin/time";
  if (!std::filesystem::exists(time)) return std::nullopt;
  const std::filesystem::path report = folder.parent_path() / "peak.txt";
  runProcess(folder, {time.string(), "-f", "%M", "-o", report.string(), program});
  // The last line: time puts "Command exited with non-zero status N" before it.
  std::ifstream in(report);
  std::string line, last;
  while (std::getline(in, line)) last = line;
  if (last.empty()) return std::nullopt;
  return std::stol(last);
}

std::filesystem::path benchFolder() {
  auto path = std::filesystem::temp_directory_path() / "ostravale-seed-bench";
  std::filesystem::remove_all(path);
  writeSampleFolder(path);
  return path;
}

std::uintmax_t totalCleanBytes(const std::filesystem::path& folder) {
  std::uintmax_t total = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "Clean")) {
    total += entry.file_size();
  }
  return total;
}

std::vector<std::string> plainCopyArguments(const std::filesystem::path& folder) {
  std::vector<std::string> arguments = {"/bin/cp"};
  for (std::string_view name : kStagingList) {
    arguments.push_back((folder / "Clean" / sampleFileName(name)).string());
  }
  // A folder of its own: the copy's X1BALSA.BIN beside the run's X1BAlSA.BIN would be two
  // spellings of one file in Seed.
  std::filesystem::create_directories(folder / "Copy");
  arguments.push_back((folder / "Copy").string());
  return arguments;
}

void BM_ClassicRunAgainstPlainCopy(benchmark::State& state) {
  const std::filesystem::path folder = benchFolder();
  // The floor writes a Seed of its own, as the copy does: in one Seed each program found the
  // other's entries there (the floor's new files have shorter names than the run's), and ext4's
  // search for room for each new entry cost both, the run more than the floor.
  const std::filesystem::path floorFolder = folder / "floor";
  writeSampleFolder(floorFolder);
  const std::vector<std::string> copy = plainCopyArguments(folder);
  const std::vector<std::string> classic = {OSTRAVALE_RANDOMIZER_EXE};
  const std::vector<std::string> floor = {OSTRAVALE_MINIMAL_SAFE_COPY_EXE};
  double copySeconds = 0;
  double floorSeconds = 0;
  double runSeconds = 0;
  for (auto _ : state) {
    const ProcessOutcome copied = runProcess(folder, copy);
    const ProcessOutcome safe = runProcess(floorFolder, floor);
    const ProcessOutcome made = runProcess(folder, classic);
    if (copied.status != 0 || safe.status != 0 || made.status != 0) {
      state.SkipWithError("a process failed");
    }
    copySeconds += copied.seconds;
    floorSeconds += safe.seconds;
    runSeconds += made.seconds;
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["plain_copy_ms"] = 1000 * copySeconds / iterations;
  state.counters["safe_floor_ms"] = 1000 * floorSeconds / iterations;
  state.counters["classic_run_ms"] = 1000 * runSeconds / iterations;
  state.counters["run_per_copy"] = runSeconds / copySeconds;
  state.counters["run_per_safe_floor"] = runSeconds / floorSeconds;
  state.counters["files_KiB"] = static_cast<double>(totalCleanBytes(folder)) / 1024;
  // The process baseline: the same program in a folder without Clean and Seed holds no file.
  const std::filesystem::path empty = folder / "empty";
  std::filesystem::create_directories(empty);
  const auto baseline = peakKilobytes(empty, classic.front());
  const auto peak = peakKilobytes(folder, classic.front());
  if (baseline && peak)
    state.counters["peak_above_baseline_KiB"] = static_cast<double>(*peak - *baseline);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ClassicRunAgainstPlainCopy)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

}  // namespace
}  // namespace ostravale

BENCHMARK_MAIN();
