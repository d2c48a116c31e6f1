#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "companion/game_files.h"
#include "recruit/roster.h"

// A seed's spoiler read back from its files and written as text or JSON: the rules of the seed
// alone, without the search that proves it, so that a build without threads has it too.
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
  std::optional<std::size_t> problems;  // verify's count, when a Clean folder was there to check
  std::string unverified;               // without problems: why the seed was not checked
  // When verified sound: the seed value that makes it, then the one 2^31 away (sameSeedValues).
  std::optional<std::array<std::uint32_t, 2>> seedValues;
  std::vector<RecruitSpoiler> recruits;  // the 19 join positions in story order
  std::size_t sceneAfter = 0;            // recruits[0 .. sceneAfter) come before the X1BTL114 scene
  std::int32_t sceneCharacter = 0;
  std::int32_t scenePosition = 0;  // the early position whose character the scene names
  std::vector<FilePlace> scenePlaces;
  std::vector<SlotSpoiler> treasure;  // all 267 slots
  std::vector<KeyItemSpoiler> keyItems;
  std::vector<CodePairSpoiler> codePairs;
};

// The spoiler of a whole Seed folder, not yet verified (problems unset), or nullopt when its
// files name no whole roster.
std::optional<Spoiler> readSpoiler(const GameFiles& seed);

void printSpoilerText(const Spoiler& spoiler, std::ostream& out);
void printSpoilerJson(const Spoiler& spoiler, std::ostream& out);

}  // namespace ostravale
