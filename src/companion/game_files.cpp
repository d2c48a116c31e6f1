#include "companion/game_files.h"

#include <algorithm>

#include "core/staging_list.h"
#include "core/tool_paths.h"

namespace ostravale {

std::string counted(std::size_t count, std::string_view singular, std::string_view plural) {
  std::string text = std::to_string(count);
  text += ' ';
  // Zero takes the plural: "0 bytes".
  text += count == 1 ? singular : plural;
  return text;
}

std::array<std::uint32_t, 2> sameSeedValues(std::uint32_t seedValue, bool playerSaidWhich) {
  constexpr std::uint32_t kTopBit = 0x80000000u;
  const std::uint32_t first = playerSaidWhich ? seedValue : seedValue & ~kTopBit;
  return {first, first ^ kTopBit};
}

std::string seedValueNames(std::uint32_t seedValue, bool playerSaidWhich) {
  const auto [first, twin] = sameSeedValues(seedValue, playerSaidWhich);
  return "seed value " + std::to_string(first) + " (also " + std::to_string(twin) +
         ": the same seed)";
}

GameFiles GameFiles::read(FileStore& store, std::string_view folder) {
  GameFiles files;
  files.files_.reserve(std::size(kStagingList));
  for (std::string_view name : kStagingList) {
    ReadResult result = store.read(gameFilePath(folder, name));
    files.files_.push_back(GameFile{name, result.status, std::move(result.bytes),
                                    std::move(result.reason), result.kind});
  }
  return files;
}

const GameFile* GameFiles::find(std::string_view nameOrPath) const {
  const auto index = stagingIndexOf(nameOrPath);
  // The size check covers a default-constructed object, which holds no entries.
  return index && *index < files_.size() ? &files_[*index] : nullptr;
}

std::optional<std::uint8_t> GameFiles::byteAt(std::string_view nameOrPath,
                                              std::int32_t offset) const {
  const GameFile* file = find(nameOrPath);
  // With three bytes, offset 2 is the last one accepted.
  if (file == nullptr || !file->readable() || offset < 0 ||
      static_cast<std::size_t>(offset) >= file->bytes.size()) {
    return std::nullopt;
  }
  return file->bytes[static_cast<std::size_t>(offset)];
}

CleanTrouble cleanTroubleOf(const GameFiles& clean) {
  const auto every = [&clean](auto rule) {
    return std::all_of(clean.all().begin(), clean.all().end(), rule);
  };
  if (every([](const GameFile& file) { return file.readable(); })) return CleanTrouble::None;
  if (every([](const GameFile& file) {
        return file.kind == FailureKind::NoFile || file.kind == FailureKind::NotOnImage;
      }))
    return CleanTrouble::NoGameFiles;
  return CleanTrouble::SomeUnreadable;
}

}  // namespace ostravale
