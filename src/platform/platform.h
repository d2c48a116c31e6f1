#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <string_view>

#include "core/console.h"
#include "core/file_store.h"

// Everything that differs between Windows and the other platforms lives in this unit.
namespace ostravale {

// The low 32 bits of the current calendar time in seconds.
std::uint32_t clockSeedValue();

// True when standard error goes to a terminal, where progress lines may be redrawn in place.
bool standardErrorIsTerminal();

// True where a double-clicked tool runs in a console window that closes when it ends.
bool consoleClosesWithProgram();

// Where a tool path such as "Seed\x033.BIN" leads below root: each component reaches the first
// entry, in byte order, whose name matches it whatever the letter case, or keeps its spelling.
// On Windows the file system does the matching, and the path keeps the spelling given.
std::filesystem::path resolveToolPath(const std::filesystem::path& root, std::string_view path);

// True when path is folder or lies below it, once "..", "." and links are resolved as far as
// path exists (letter case aside on Windows).
bool liesWithin(const std::filesystem::path& path, const std::filesystem::path& folder);

// The game files on disk, below a working folder. A tool path such as "Seed\x033.BIN" reaches
// the entry of each folder whose name matches its component whatever the letter case; a folder
// with two such entries (X1BALSA.BIN and X1BAlSA.BIN) makes the path Ambiguous rather than pick
// one. Each folder is listed once. On Windows the file system does the matching.
//
// Writes replace: the bytes go into a new file beside the old one, which is then renamed over
// it. A symbolic link, a read-only file, a folder or any other entry that is not a regular file
// is refused, and so is a file that a read of this store reached through a symbolic link, or a
// file in a folder this store has read from: a seed is never written over the files it is made
// from.
class DiskFileStore : public FileStore {
 public:
  explicit DiskFileStore(std::filesystem::path root);
  ~DiskFileStore() override;
  DiskFileStore(const DiskFileStore&) = delete;
  DiskFileStore& operator=(const DiskFileStore&) = delete;

  ReadResult read(std::string_view path) override;
  WriteResult write(std::string_view path, std::span<const std::uint8_t> bytes) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Standard output for the lines; the platform's "pause" for the key wait.
class StandardConsole : public Console {
 public:
  void printLine(std::string_view line) override;
  // Standard error.
  void printProblem(std::string_view line) override;
  void pauseForKey() override;
};

// The processors this process may run on (its affinity, as taskset or the system's settings set
// it), at least 1.
unsigned usableProcessors();

// While it lives, Ctrl-C (SIGINT) requests a stop of source instead of ending the process. On
// Linux a thread of its own takes the signal, which the thread that makes the watch and every
// thread it starts meanwhile hold back; without a thread to spare, Ctrl-C ends the process as it
// always does. On Windows the runtime's SIGINT handler requests the stop. One watch at a time.
class InterruptWatch {
 public:
  explicit InterruptWatch(std::stop_source source);
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace ostravale
