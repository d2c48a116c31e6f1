// The 78 game files read from a disc image of some 700 MB in which they lie among large files of
// no interest: once from the ISO image, once from the raw Mode 2 sectors of the same image under
// a cue sheet, and beside them from a Clean folder of the same files. The bytes_read counter is
// what one opening and the 78 reads ask of the image's files: the sheet, the volume descriptors,
// the folders and the game files' own sectors, nothing else.
//   build/default/bench/disc_image_bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "core/disc_image.h"
#include "core/staging_list.h"
#include "platform/disk_store.h"
#include "platform/image_files.h"
#include "tests/disc_fixtures.h"
#include "tests/disc_writer.h"
#include "tests/sample_clean.h"

namespace ostravale {
namespace {

struct BenchImages {
  std::filesystem::path folder;
  std::filesystem::path iso;
  std::filesystem::path cue;
  std::uint64_t gameBytes = 0;    // the 78 files
  std::uint64_t gameSectors = 0;  // the sectors they take
};

// Files of no interest around the game's, holes on disk: the writer reads them as zeros.
void sparseFile(const std::filesystem::path& file, std::uintmax_t size) {
  std::filesystem::create_directories(file.parent_path());
  { std::ofstream create(file, std::ios::binary | std::ios::trunc); }
  std::filesystem::resize_file(file, size);
}

BenchImages makeBenchImages() {
  BenchImages images;
  images.folder = std::filesystem::temp_directory_path() / "ostravale-disc-image-bench";
  std::filesystem::remove_all(images.folder);
  const std::filesystem::path tree = images.folder / "tree";
  sparseFile(tree / "AAA_MOVIE" / "OPENING.STR", 240ull << 20);
  fixtures::writeLayout(fixtures::Layout::Nested, tree / "GAME");
  sparseFile(tree / "GAME" / "MOVIE2" / "MIDDLE.STR", 230ull << 20);
  sparseFile(tree / "ZZZ_MUSIC" / "ENDING.XA", 200ull << 20);
  images.iso = images.folder / "Bench Game.iso";
  fixtures::writeIso(OSTRAVALE_XORRISO, tree, images.iso, {});
  std::filesystem::remove_all(tree);
  fixtures::writeRawImage(images.iso, images.folder / "Bench Game (Track 1).bin",
                          fixtures::RawMode::Mode2Form1);
  images.cue = images.folder / "Bench Game.cue";
  std::ofstream(images.cue) << "FILE \"Bench Game (Track 1).bin\" BINARY\n"
                               "  TRACK 01 MODE2/2352\n"
                               "    INDEX 01 00:00:00\n";
  writeSampleFolder(images.folder / "sample", false);
  for (const auto& [name, bytes] : sampleCleanFiles()) {
    images.gameBytes += bytes.size();
    images.gameSectors += (bytes.size() + fixtures::kBlockSize - 1) / fixtures::kBlockSize;
  }
  return images;
}

std::uintmax_t imageBytes(const std::filesystem::path& first) {
  std::uintmax_t total = std::filesystem::file_size(first);
  if (first.extension() == ".cue") {
    total += std::filesystem::file_size(first.parent_path() / "Bench Game (Track 1).bin");
  }
  return total;
}

void readFromImage(benchmark::State& state, const BenchImages& images,
                   const std::filesystem::path& first) {
  std::uint64_t bytesRead = 0;
  for (auto _ : state) {
    DiskImageFiles files(first);
    const OpenedDiscImage opened = openDiscImage(files);
    if (opened.image == nullptr) {
      state.SkipWithError(opened.problem.c_str());
      return;
    }
    for (std::string_view name : kStagingList) {
      const ReadResult read = opened.image->read("Clean\\" + std::string(name) + ".BIN");
      if (read.status != ReadStatus::Ok) state.SkipWithError(read.reason.c_str());
      benchmark::DoNotOptimize(read.bytes.data());
    }
    bytesRead = opened.image->bytesRead();
  }
  state.counters["bytes_read"] = static_cast<double>(bytesRead);
  state.counters["image_MB"] = static_cast<double>(imageBytes(first)) / 1e6;
  state.counters["game_files_bytes"] = static_cast<double>(images.gameBytes);
  // Of the image, the share read; of what the game files' sectors take, how much more.
  state.counters["read_share_of_image"] =
      static_cast<double>(bytesRead) / static_cast<double>(imageBytes(first));
  const double sectorSize =
      first.extension() == ".cue" ? fixtures::kRawSectorSize : fixtures::kBlockSize;
  state.counters["read_per_game_sector_bytes"] =
      static_cast<double>(bytesRead) / (static_cast<double>(images.gameSectors) * sectorSize);
}

void readFromFolder(benchmark::State& state, const BenchImages& images) {
  for (auto _ : state) {
    DiskFileStore store(images.folder / "sample");
    for (const auto& [name, bytes] : sampleCleanFiles()) {
      const ReadResult read = store.read("Clean\\" + sampleFileName(name));
      if (read.status != ReadStatus::Ok) state.SkipWithError(read.reason.c_str());
      benchmark::DoNotOptimize(read.bytes.data());
    }
  }
  state.counters["game_files_bytes"] = static_cast<double>(images.gameBytes);
}

}  // namespace
}  // namespace ostravale

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::cerr << "Making a disc image of 700 MB and its raw sectors in the temp folder...\n";
  const ostravale::BenchImages images = ostravale::makeBenchImages();
  benchmark::RegisterBenchmark("BM_ReadGameFiles/iso", [&](benchmark::State& state) {
    ostravale::readFromImage(state, images, images.iso);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ReadGameFiles/cue_mode2", [&](benchmark::State& state) {
    ostravale::readFromImage(state, images, images.cue);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ReadGameFiles/clean_folder", [&](benchmark::State& state) {
    ostravale::readFromFolder(state, images);
  })->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(images.folder);
  return 0;
}
