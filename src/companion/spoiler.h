#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "companion/game_files.h"
#include "companion/seed_search.h"
#include "companion/seed_spoiler.h"
#include "core/file_store.h"

namespace ostravale {

// How the spoiler's lines on err begin, and the folders it names in them.
struct SpoilerSource {
  std::string_view lineStart = "ostravale spoiler: ";
  std::filesystem::path clean = "Clean";
  std::filesystem::path seed = "Seed";
  // Where verify's search of the seed values begins, and the candidates it covers (as judgeSeed
  // takes them).
  std::uint32_t centre = 0;
  std::uint64_t window = kSeedValueCount;
  // The centre is the seed value the seed was made with, named first of the two that make it.
  bool centreGiven = false;
};

enum class SpoilerFormat { Text, Json };

// Reads "Seed\..." and, to verify, "Clean\..." through store. Returns 0, or 1 after lines on err:
// a seed with a file that is missing, unreadable, shorter than the places the tool writes or of
// another size than its Clean file is incomplete, and has neither spoiler nor fingerprint.
int writeSpoiler(FileStore& store, SpoilerFormat format, std::ostream& out, std::ostream& err,
                 const SpoilerSource& source = {});

struct SpoilerOptions {
  std::filesystem::path clean = "Clean";
  std::filesystem::path seed = "Seed";
  bool json = false;
};

int runSpoiler(const SpoilerOptions& options, std::ostream& out, std::ostream& err);

}  // namespace ostravale
