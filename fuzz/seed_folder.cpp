/*
 * Turns a fuzz input into a sample Seed folder with at most one file changed. Byte 0 picks the
 * file and byte 1 the change; what follows is content, or a two-byte length or offset first. The
 * starting inputs use this encoding, so they depend on it and on the order of kStagingList.
 */
#include "fuzz/seed_folder.h"

#include <algorithm>

#include "core/file_image.h"
#include "core/staging_list.h"
#include "core/tool_paths.h"
#include "tests/sample_clean.h"

namespace ostravale::fuzz {

namespace {

// Low byte first: 0xA1, 0x06 gives 0x06A1 = 1697.
std::size_t lengthAt(std::span<const std::uint8_t> input) {
  return input.size() < 4 ? 0 : input[2] | static_cast<std::size_t>(input[3]) << 8;
}

}  // namespace

MemoryFileStore seedFolderFor(std::span<const std::uint8_t> input) {
  static const MemoryFileStore sample =
      sampleSeedStore(kSeedValue);  // made once, only read afterwards
  MemoryFileStore store = sample;
  if (input.size() < 2) return store;
  const std::string path = seedPath(kStagingList[input[0] % std::size(kStagingList)]);
  FileBytes file = *store.find(path);
  const auto rest = input.subspan(2);
  switch (input[1] % 4) {
    case 0:
      file.assign(rest.begin(), rest.end());
      break;
    case 1:
      // The min keeps a large length from growing the file.
      file.resize(std::min(file.size(), lengthAt(input)));
      break;
    case 2:
      file.insert(file.end(), rest.begin(), rest.end());
      break;
    default: {
      // With from capped at the size, the subtraction below cannot wrap, and the overwrite never
      // lengthens the file.
      const std::size_t from = std::min(file.size(), lengthAt(input));
      const auto data = input.size() < 4 ? rest.subspan(rest.size()) : input.subspan(4);
      const std::size_t count = std::min(data.size(), file.size() - from);
      std::copy_n(data.begin(), count, file.begin() + static_cast<std::ptrdiff_t>(from));
    }
  }
  store.write(path, file);
  return store;
}

std::vector<std::vector<std::uint8_t>> firstInputs() {
  return {
      {4, 1, 0, 0},               // X033 emptied
      {0, 1, 0x90, 0x74},         // X013 cut inside its code pair table
      {29, 3, 0x51, 0x1C, 9, 9},  // X1BTL114 scene bytes overwritten
      {54, 3, 0xA1, 0x06, 0xFF},  // X1OBAJIN 1697
      {61, 2, 1, 2, 3, 4, 5, 6},  // X1RINJIN grown
      {15, 0, 0x41, 0x42, 0x43},  // X1BAlSA replaced
  };
}

}  // namespace ostravale::fuzz
