#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_store.h"

namespace ostravale {

// "1 byte", "2 bytes": a count with its noun in the singular where one thing is meant.
std::string counted(std::size_t count, std::string_view singular, std::string_view plural);

// The two seed values 2^31 apart that make the seed of seedValue, as the generator's draws never
// see the top bit of its state. First seedValue when the player said which (a search that began
// at the seed value or time given finds the one nearest it), else the one below 2^31.
std::array<std::uint32_t, 2> sameSeedValues(std::uint32_t seedValue, bool playerSaidWhich);

// "seed value 12345 (also 2147495993: the same seed)": sameSeedValues in words.
std::string seedValueNames(std::uint32_t seedValue, bool playerSaidWhich);

// One file of the staging list as read from a folder.
struct GameFile {
  std::string_view name;  // spelled as the staging list spells it
  ReadStatus status = ReadStatus::CannotOpen;
  FileBytes bytes;
  std::string reason;  // why it cannot be read, in the system's words
  FailureKind kind = FailureKind::None;

  bool readable() const { return status == ReadStatus::Ok; }
};

// The 78 game files of one folder, Clean or Seed, in staging list order.
class GameFiles {
 public:
  // folder is the first component of the tool's paths: "Clean" or "Seed".
  static GameFiles read(FileStore& store, std::string_view folder);

  std::span<const GameFile> all() const { return files_; }
  const GameFile& operator[](std::size_t index) const { return files_[index]; }
  const GameFile* find(std::string_view nameOrPath) const;

  // The byte, when the file was read whole and is long enough.
  std::optional<std::uint8_t> byteAt(std::string_view nameOrPath, std::int32_t offset) const;

 private:
  std::vector<GameFile> files_;
};

// What keeps the Clean files read from giving every game file: nothing, none of them there at
// all (the folder or image holds no game files), or some that cannot be read.
enum class CleanTrouble { None, NoGameFiles, SomeUnreadable };
CleanTrouble cleanTroubleOf(const GameFiles& clean);

}  // namespace ostravale
