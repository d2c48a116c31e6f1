#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/file_bytes.h"
#include "core/tool_paths.h"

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

// What kind of trouble a read, a write or a refusal of a store met. Callers decide on the kind;
// the reason beside it is only for the line the player reads, and may be reworded at will.
enum class FailureKind {
  None,            // no trouble
  NoFile,          // no entry of that name in the folder
  NotAFile,        // a folder, a FIFO, a device, a socket, or a symbolic link that is not followed
  TooLarge,        // larger than any game file of the disc (kLargestGameFile)
  TwoEntries,      // two entries for one name, letter case aside
  NoFolder,        // the folder itself is not there, or is a file
  FolderUnusable,  // the folder cannot be opened, listed, checked or locked
  AnotherRun,      // another run holds the output folder
  InSourceFolder,  // an output that is, or lies in, a folder of the files the seed is made from
  SeedFile,        // beside the seed, the name of one of its own files
  Refused,         // another rule of the store: a link, a read-only file, a file the source reaches
  NotOnImage,      // a game file the disc image does not hold, or a name that is no game file's
  TwiceOnImage,    // a game file the disc image holds in more than one place
  DamagedImage,    // a file of the disc image that meets a damaged sector or lies past its end
  UnreadableImage,  // the disc image itself cannot be read
  System,           // any other failure the system reports: the reason says which
};

// A kind and its reason, for the refusals that come before any read or write.
struct Failure {
  FailureKind kind = FailureKind::System;
  std::string reason;
};

// A trouble of a folder as a whole rather than of one file in it: every file of the folder
// meets it alike.
constexpr bool isFolderFailure(FailureKind kind) {
  return kind == FailureKind::NoFolder || kind == FailureKind::FolderUnusable ||
         kind == FailureKind::AnotherRun || kind == FailureKind::InSourceFolder;
}

// A trouble of a game file of a disc image, or of the image: the reason names the file as the
// image holds it, not as a path of a folder.
constexpr bool isImageFailure(FailureKind kind) {
  return kind == FailureKind::NotOnImage || kind == FailureKind::TwiceOnImage ||
         kind == FailureKind::DamagedImage || kind == FailureKind::UnreadableImage;
}

struct ReadResult {
  ReadStatus status = ReadStatus::CannotOpen;
  FileBytes bytes;
  FailureKind kind = FailureKind::None;
  std::string reason;  // why the read failed, in the system's words; empty when Ok
};

struct WriteResult {
  WriteStatus status = WriteStatus::Ok;
  FailureKind kind = FailureKind::None;
  std::string reason;  // why the write failed, in the system's words; empty when Ok
  // Of a write that was made, what the player should still know of it, in one line; or nothing.
  std::string notice{};

  static WriteResult failed(WriteStatus status, Failure failure) {
    return {status, failure.kind, std::move(failure.reason)};
  }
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
  // hands over its own bytes instead of a copy, and keeps the bytes given to writeBack() without
  // copying them (staging gives it each file as it was read).
  virtual ReadResult readForPatch(std::string_view path) { return read(path); }
  virtual WriteResult writeBack(std::string_view path, FileBytes&& bytes) {
    return write(path, bytes);
  }

  // Ends this store's hold on the folders it writes, so that another run may write there while
  // this one waits for the player; a later write takes the folder again.
  virtual void release() {}

  // Where a tool path such as "Clean" or "Seed\X013.BIN" leads, for the player's messages: the
  // full path on disk where the store knows it.
  virtual std::string locationOf(std::string_view path) const { return systemPath(path); }
};

}  // namespace ostravale
