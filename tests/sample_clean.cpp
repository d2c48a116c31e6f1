/*
 * Makes repeatable placeholder input files from the staging list and the table of possible write
 * places, then serves them as a map, an in-memory store or a folder on disk. The store and the
 * folder are both filled from that one map, so a name has the same bytes in each. The seed store
 * goes a step further and runs the seed over its own in-memory copy.
 */
#include "tests/sample_clean.h"

#include <fstream>
#include <stdexcept>

#include "core/file_image.h"
#include "core/file_store.h"
#include "core/staging_list.h"
#include "core/tool_paths.h"
#include "seed/run_seed.h"
#include "seed/write_places.h"

namespace ostravale {

namespace {

// Bytes past the last one the tool may write: a write beyond the tables' places then falls
// outside the file and shows as a short file.
constexpr std::size_t kSampleTail = 16;

// 32-bit FNV-1a. Unlike std::hash, its result does not depend on the standard library, so each
// name starts the same byte sequence on each platform.
std::uint32_t nameHash(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (char c : name) hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
  return hash;
}

}  // namespace

std::map<std::string, std::vector<std::uint8_t>, std::less<>> sampleCleanFiles() {
  const WritePlaces places = possibleWritePlaces();
  std::map<std::string, std::vector<std::uint8_t>, std::less<>> files;
  for (std::string_view name : kStagingList) {
    std::uint32_t state = nameHash(name);
    const auto written = places.find(foldPath(seedPath(name)));
    // The places are ordered, so the last is the highest offset. If that is 99, the file gets 99 +
    // 1 + 16 = 116 bytes; a file without places gets 17.
    const std::size_t lastWritten =
        written == places.end() ? 0 : static_cast<std::size_t>(*written->second.rbegin());
    std::vector<std::uint8_t> bytes(lastWritten + 1 + kSampleTail);
    for (auto& byte : bytes) {
      state = state * 1103515245u + 12345u;
      // The top byte is taken because the low bits of such a generator repeat after very short
      // periods.
      byte = static_cast<std::uint8_t>(state >> 24);
    }
    files.emplace(std::string(name), std::move(bytes));
  }
  return files;
}

std::string sampleFileName(std::string_view name) {
  return (name == "X1BAlSA" ? std::string("X1BALSA") : std::string(name)) + ".BIN";
}

MemoryFileStore sampleCleanStore() {
  MemoryFileStore store;
  for (const auto& [name, bytes] : sampleCleanFiles())
    store.write("Clean\\" + sampleFileName(name), bytes);
  return store;
}

MemoryFileStore sampleSeedStore(std::uint32_t seedValue) {
  MemoryFileStore store = sampleCleanStore();
  SilentConsole console;
  if (runSeed(store, console, seedValue) != 0)
    throw std::runtime_error("the sample makes no whole seed of seed value " +
                             std::to_string(seedValue));
  return store;
}

void writeSampleFolder(const std::filesystem::path& folder, bool makeSeed) {
  std::filesystem::create_directories(folder / "Clean");
  if (makeSeed) std::filesystem::create_directories(folder / "Seed");
  for (const auto& [name, bytes] : sampleCleanFiles()) {
    std::ofstream out(folder / "Clean" / sampleFileName(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out)
      throw std::runtime_error("cannot write the sample Clean folder in " + folder.string());
  }
}

}  // namespace ostravale
