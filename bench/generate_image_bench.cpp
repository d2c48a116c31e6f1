// `ostravale generate` as a whole process, with --clean a folder of the sample files and with
// --clean a disc image of the same files (raw Mode 2 Form 1 sectors under a cue sheet, each
// sector checked against its EDC), measured alternately in the same run: the ratio says what
// reading the image costs. Run it pinned to two cores:
//   taskset -c 0,1 build/default/bench/generate_image_bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/whole_process.h"
#include "tests/disc_writer.h"
#include "tests/sample_clean.h"

namespace ostravale {
namespace {

// The seconds program took with arguments, its output dropped; negative when it failed.
double secondsOf(std::vector<std::string> arguments) {
  const bench::ProcessOutcome outcome = bench::runProcess(".", std::move(arguments));
  return outcome.status == 0 ? outcome.seconds : -1;
}

void BM_GenerateFromImageAgainstFolder(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "ostravale-generate-image-bench";
  std::filesystem::remove_all(folder);
  writeSampleFolder(folder, false);
  std::filesystem::create_directories(folder / "tree");
  for (const auto& entry : std::filesystem::directory_iterator(folder / "Clean")) {
    std::filesystem::copy_file(entry.path(), folder / "tree" / entry.path().filename());
  }
  fixtures::writeIso(OSTRAVALE_XORRISO, folder / "tree", folder / "game.iso", {});
  fixtures::writeRawImage(folder / "game.iso", folder / "game.bin", fixtures::RawMode::Mode2Form1);
  {
    std::FILE* cue = std::fopen((folder / "game.cue").c_str(), "w");
    std::fputs("FILE \"game.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n", cue);
    std::fclose(cue);
  }
  const auto generate = [&](const std::filesystem::path& clean, const std::filesystem::path& out) {
    return std::vector<std::string>{
        OSTRAVALE_COMPANION_EXE, "generate", "--seed-value", "5", "--clean",
        clean.string(),          "--out",    out.string()};
  };
  double folderSeconds = 0;
  double imageSeconds = 0;
  for (auto _ : state) {
    const double fromFolder = secondsOf(generate(folder / "Clean", folder / "FromFolder"));
    const double fromImage = secondsOf(generate(folder / "game.cue", folder / "FromImage"));
    if (fromFolder < 0 || fromImage < 0) state.SkipWithError("a generate failed");
    folderSeconds += fromFolder;
    imageSeconds += fromImage;
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["from_folder_ms"] = 1000 * folderSeconds / iterations;
  state.counters["from_image_ms"] = 1000 * imageSeconds / iterations;
  state.counters["image_per_folder"] = imageSeconds / folderSeconds;
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_GenerateFromImageAgainstFolder)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

}  // namespace
}  // namespace ostravale

BENCHMARK_MAIN();
