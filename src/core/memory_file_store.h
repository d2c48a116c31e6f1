#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/file_store.h"

namespace ostravale {

// Files held in memory, for tests and for searches that run many seeds without touching a disk.
// Names match whatever their letter case; a file keeps the spelling it was first written with.
class MemoryFileStore : public FileStore {
 public:
  ReadResult read(std::string_view path) override;
  WriteResult write(std::string_view path, std::span<const std::uint8_t> bytes) override;
  ReadResult readForPatch(std::string_view path) override;
  WriteResult writeBack(std::string_view path, FileBytes&& bytes) override;

  // The bytes of a file, or nullptr when there is none.
  const FileBytes* find(std::string_view path) const;

  // Spellings of every file held, in folded order.
  std::vector<std::string> paths() const;

 private:
  struct Entry {
    std::string spelling;
    FileBytes bytes;
  };
  std::unordered_map<std::string, Entry> files_;  // by foldPath
};

}  // namespace ostravale
