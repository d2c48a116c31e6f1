#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "core/console.h"
#include "core/file_store.h"

// Everything that differs between Windows and the other platforms lives in this unit.
namespace ostravale {

// The low 32 bits of the current calendar time in seconds.
std::uint32_t clockSeedValue();

// True when standard error goes to a terminal, where progress lines may be redrawn in place.
bool standardErrorIsTerminal();

// Resolves a tool path such as "Seed\x033.BIN" below root: backslash separates folders and each
// component matches an existing entry whatever its letter case (the exact spelling first, else
// the first case-insensitive match in byte order). Components without a match keep the spelling.
// On Windows the file system does the matching, and the path keeps the spelling given.
std::filesystem::path resolveToolPath(const std::filesystem::path& root, std::string_view path);

// The game files on disk, below a working folder.
class DiskFileStore : public FileStore {
 public:
  explicit DiskFileStore(std::filesystem::path root) : root_(std::move(root)) {}
  ReadResult read(std::string_view path) override;
  WriteStatus write(std::string_view path, std::span<const std::uint8_t> bytes) override;
  bool sameFile(std::string_view first, std::string_view second) override;
  bool isLinked(std::string_view path) override;

 private:
  std::filesystem::path root_;
};

// Standard output for the lines; the platform's "pause" for the key wait.
class StandardConsole : public Console {
 public:
  void printLine(std::string_view line) override;
  void pauseForKey() override;
};

}  // namespace ostravale
