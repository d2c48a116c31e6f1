// Hands verify and the spoiler a Seed folder that the input has damaged: whatever the bytes, they
// must end with a verdict, never a crash, a hang or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "companion/game_files.h"
#include "companion/seed_rules.h"
#include "companion/spoiler.h"
#include "fuzz/seed_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ostravale::MemoryFileStore store =
      ostravale::fuzz::seedFolderFor(std::span<const std::uint8_t>(data, size));
  const auto clean = ostravale::GameFiles::read(store, "Clean");
  const auto seed = ostravale::GameFiles::read(store, "Seed");
  for (const ostravale::Problem& problem : ostravale::verifySeed(clean, seed)) {
    (void)ostravale::problemLine(problem);
  }
  // One format a run, chosen by the input, as each spoiler verifies the folder once more. Its
  // search covers the seed values around that of the undamaged seed: a damage that leaves the
  // roster whole would cost a search of every seed value, seconds an input.
  const bool json = size > 1 && (data[1] & 4) != 0;
  std::ostringstream out, err;
  ostravale::SpoilerSource source;
  source.centre = ostravale::fuzz::kSeedValue;
  source.window = std::uint64_t{1} << 16;
  ostravale::writeSpoiler(store,
                          json ? ostravale::SpoilerFormat::Json : ostravale::SpoilerFormat::Text,
                          out, err, source);
  return 0;
}
