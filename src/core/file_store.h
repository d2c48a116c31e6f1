#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostravale {

// CannotOpen: no such file, or not a regular file (a folder, a FIFO, a device, a socket).
// Ambiguous: the folder holds two entries for the name, letter case aside.
enum class ReadStatus { Ok, CannotOpen, Incomplete, Ambiguous };
enum class WriteStatus { Ok, CannotOpen, Incomplete };

struct ReadResult {
  ReadStatus status = ReadStatus::CannotOpen;
  std::vector<std::uint8_t> bytes;
  std::string reason;  // why the read failed, in the system's words; empty when Ok
};

struct WriteResult {
  WriteStatus status = WriteStatus::Ok;
  std::string reason;  // why the write failed, in the system's words; empty when Ok
};

// Every game file is reached through this interface, by the tool's own relative paths such as
// "Seed\x033.BIN": backslash separates folders and letter case does not matter.
class FileStore {
 public:
  virtual ~FileStore() = default;

  // The whole file. Never waits for another program (a FIFO is not opened for reading).
  virtual ReadResult read(std::string_view path) = 0;

  // Replaces the file whole: the old file, if any, is never written where it stands, so that a
  // link is never written through and a reader sees either the old or the new bytes. A file that
  // may not be replaced (read-only, a folder, a symbolic link) is CannotOpen.
  virtual WriteResult write(std::string_view path, std::span<const std::uint8_t> bytes) = 0;
};

// The path with '/' for '\' and letters upper-cased: equal for every spelling of one file.
std::string foldPath(std::string_view path);

// The path with the system's own separator for '\' and '/' ("Seed/X013.BIN" on Linux,
// "Seed\X013.BIN" on Windows): how a line for the player names a file.
std::string systemPath(std::string_view path);

}  // namespace ostravale
