#include "companion/game_files.h"

#include <array>

#include "core/file_image.h"
#include "core/staging_list.h"

namespace ostravale {

namespace {

std::string_view baseNameOf(std::string_view nameOrPath) {
  const std::size_t separator = nameOrPath.find_last_of("\\/");
  if (separator != std::string_view::npos) nameOrPath.remove_prefix(separator + 1);
  const std::size_t dot = nameOrPath.rfind('.');
  if (dot != std::string_view::npos) nameOrPath = nameOrPath.substr(0, dot);
  return nameOrPath;
}

}  // namespace

std::string counted(std::size_t count, std::string_view singular, std::string_view plural) {
  std::string text = std::to_string(count);
  text += ' ';
  text += count == 1 ? singular : plural;
  return text;
}

GameFiles GameFiles::read(FileStore& store, std::string_view folder) {
  GameFiles files;
  files.files_.reserve(std::size(kStagingList));
  for (std::string_view name : kStagingList) {
    ReadResult result = store.read(gameFilePath(folder, name));
    files.files_.push_back(
        GameFile{name, result.status, std::move(result.bytes), std::move(result.reason)});
  }
  return files;
}

std::optional<std::size_t> GameFiles::indexOf(std::string_view nameOrPath) {
  static const auto folded = [] {
    std::array<std::string, std::size(kStagingList)> names;
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = foldPath(kStagingList[i]);
    return names;
  }();
  const std::string wanted = foldPath(baseNameOf(nameOrPath));
  for (std::size_t i = 0; i < folded.size(); ++i) {
    if (folded[i] == wanted) return i;
  }
  return std::nullopt;
}

std::string GameFiles::displayName(std::string_view nameOrPath) {
  const auto index = indexOf(nameOrPath);
  return std::string(index ? kStagingList[*index] : baseNameOf(nameOrPath)) + ".BIN";
}

const GameFile* GameFiles::find(std::string_view nameOrPath) const {
  const auto index = indexOf(nameOrPath);
  return index && *index < files_.size() ? &files_[*index] : nullptr;
}

std::optional<std::uint8_t> GameFiles::byteAt(std::string_view nameOrPath,
                                              std::int32_t offset) const {
  const GameFile* file = find(nameOrPath);
  if (file == nullptr || !file->readable() || offset < 0 ||
      static_cast<std::size_t>(offset) >= file->bytes.size()) {
    return std::nullopt;
  }
  return file->bytes[static_cast<std::size_t>(offset)];
}

}  // namespace ostravale
