#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostravale {

// No game file of the disc comes near this size (the places the tool writes lie in their first
// 32 KiB); a larger file is refused before it is read, so that wrong files never fill the
// memory: the 78 together stay below 1 GiB however large they are.
inline constexpr std::uint64_t kLargestGameFile = std::uint64_t{8} << 20;

// CannotOpen: no such file, not a regular file (a folder, a FIFO, a device, a socket), or a file
// larger than kLargestGameFile.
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

  // The whole file for a caller that gives it back changed with writeBack(): a store in memory
  // hands over its own bytes instead of a copy.
  virtual ReadResult readForPatch(std::string_view path) { return read(path); }
  virtual WriteResult writeBack(std::string_view path, std::vector<std::uint8_t>&& bytes) {
    return write(path, bytes);
  }

  // Ends this store's hold on the folders it writes, so that another run may write there while
  // this one waits for the player; a later write takes the folder again.
  virtual void release() {}

  // Where a tool path such as "Clean" or "Seed\X013.BIN" leads, for the player's messages: the
  // full path on disk where the store knows it.
  virtual std::string locationOf(std::string_view path) const { return std::string(path); }
};

}  // namespace ostravale
