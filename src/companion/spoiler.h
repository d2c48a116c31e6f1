#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "companion/find_seed.h"
#include "companion/game_files.h"
#include "core/file_store.h"
#include "recruit/roster.h"

namespace ostravale {

// A byte of a game file, by its staged name.
struct FilePlace {
  std::string file;
  std::int32_t offset;
};

struct RecruitSpoiler {
  RosterPosition position;
  std::int32_t character;         // the id of the character who joins there
  std::vector<FilePlace> places;  // the scenario bytes that bring it in, in story order
};

enum class CoinFlip { None, Kept, Emptied };

struct SlotSpoiler {
  std::size_t slot;
  FilePlace place;
  std::uint32_t category;
  std::int32_t item;  // 0 when the coin flip emptied the slot
  CoinFlip coinFlip;
};

struct KeyItemSpoiler {
  std::int32_t item;
  std::vector<std::size_t> slots;  // every slot that holds the id, in slot order
};

struct CodePairSpoiler {
  std::int32_t primary;
  std::int32_t secondary;
};

// What a stuck player may want to know about a seed, read back from its files.
struct Spoiler {
  std::string fingerprint;
  std::optional<std::size_t> problems;   // verify's count, when a Clean folder was there to check
  std::string unverified;                // without problems: why the seed was not checked
  std::vector<RecruitSpoiler> recruits;  // the 19 join positions in story order
  std::size_t sceneAfter = 0;            // recruits[0 .. sceneAfter) come before the X1BTL114 scene
  std::int32_t sceneCharacter = 0;
  std::int32_t scenePosition = 0;  // the early position whose character the scene names
  std::vector<FilePlace> scenePlaces;
  std::vector<SlotSpoiler> treasure;  // all 267 slots
  std::vector<KeyItemSpoiler> keyItems;
  std::vector<CodePairSpoiler> codePairs;
};

// How the spoiler's lines on err begin, and the folders it names in them.
struct SpoilerSource {
  std::string_view lineStart = "ostravale spoiler: ";
  std::filesystem::path clean = "Clean";
  std::filesystem::path seed = "Seed";
  // Where verify's search of the seed values begins, and the candidates it covers (as judgeSeed
  // takes them).
  std::uint32_t centre = 0;
  std::uint64_t window = kSeedValueCount;
};

// The spoiler of a whole Seed folder, or a line on err and nullopt when its files do not form a
// roster. clean may be nullptr: then nothing is verified.
std::optional<Spoiler> readSpoiler(const GameFiles& seed, const GameFiles* clean, std::ostream& err,
                                   const SpoilerSource& source = {});

void printSpoilerText(const Spoiler& spoiler, std::ostream& out);
void printSpoilerJson(const Spoiler& spoiler, std::ostream& out);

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
