/*
 * Keeps each file under its folded path, so spellings that differ in letter case share one entry.
 * read and write copy bytes, while readForPatch and writeBack move them out and in again. Between
 * those two calls the entry stays in the map with no bytes.
 */
#include "core/memory_file_store.h"

#include <algorithm>
#include <utility>
#include "core/tool_paths.h"

namespace ostravale {

ReadResult MemoryFileStore::read(std::string_view path) {
  const auto* bytes = find(path);
  if (bytes == nullptr) return {ReadStatus::CannotOpen, {}, FailureKind::NoFile, "no such file"};
  return {ReadStatus::Ok, *bytes, FailureKind::None, {}};
}

WriteResult MemoryFileStore::write(std::string_view path, std::span<const std::uint8_t> bytes) {
  auto [it, inserted] = files_.try_emplace(foldPath(path));
  // Only a new entry takes the spelling; a later write under another letter case replaces just the
  // bytes.
  if (inserted) it->second.spelling = std::string(path);
  it->second.bytes.assign(bytes.begin(), bytes.end());
  return {};
}

ReadResult MemoryFileStore::readForPatch(std::string_view path) {
  const auto it = files_.find(foldPath(path));
  if (it == files_.end()) return {ReadStatus::CannotOpen, {}, FailureKind::NoFile, "no such file"};
  // The file reads as empty from here until writeBack returns its bytes, so a successful call must
  // be paired with one.
  return {ReadStatus::Ok, std::move(it->second.bytes), FailureKind::None, {}};
}

WriteResult MemoryFileStore::writeBack(std::string_view path, FileBytes&& bytes) {
  auto [it, inserted] = files_.try_emplace(foldPath(path));
  if (inserted) it->second.spelling = std::string(path);
  it->second.bytes = std::move(bytes);
  return {};
}

const FileBytes* MemoryFileStore::find(std::string_view path) const {
  const auto it = files_.find(foldPath(path));
  return it == files_.end() ? nullptr : &it->second.bytes;
}

std::vector<std::string> MemoryFileStore::paths() const {
  std::vector<const std::pair<const std::string, Entry>*> held;
  held.reserve(files_.size());
  for (const auto& file : files_) held.push_back(&file);
  // The map has no order of its own; sorting pointers by folded key gives a stable list without
  // copying any file.
  std::sort(held.begin(), held.end(),
            [](const auto* a, const auto* b) { return a->first < b->first; });
  std::vector<std::string> spellings;
  spellings.reserve(held.size());
  for (const auto* file : held) spellings.push_back(file->second.spelling);
  return spellings;
}

}  // namespace ostravale
