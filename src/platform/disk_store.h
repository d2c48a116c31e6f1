#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_store.h"

// The game files on disk and every rule of the folders that differs between Windows and the
// other systems: the shared part in platform.cpp, the rest in platform_posix.cpp and
// platform_win32.cpp.
namespace ostravale {

// Where a tool path such as "Seed\x033.BIN" leads below root: each component reaches the first
// entry, in byte order, whose name matches it whatever the letter case, or keeps its spelling.
// On Windows the file system does the matching, and the path keeps the spelling given.
std::filesystem::path resolveToolPath(const std::filesystem::path& root, std::string_view path);

// Who a file or folder is on its system, whatever path reached it: the device and inode, on
// Windows the volume serial number and the file ID. Two paths name the same folder (a link, a
// bind mount, another spelling) exactly when their identities are equal.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

// Why a store refuses an output that is, or lies in, a folder of the seed's source
// (FailureKind::InSourceFolder), and a file named as one of the seed's own beside the seed
// (FailureKind::SeedFile).
inline constexpr std::string_view kSourceFolderRefusal =
    "it lies in the folder of the files the seed is made from";
inline constexpr std::string_view kSeedFileRefusal = "it is a file of the seed";

// What the files of a seed are read from reaches on disk: no output may be or lie in one of the
// folders, or replace one of the files.
struct SourceReach {
  std::vector<FileIdentity> folders;
  std::vector<FileIdentity> files;
  // Names that links of the source point at but that do not exist yet: none may be made.
  struct Name {
    FileIdentity folder;
    std::string name;
  };
  std::vector<Name> names;
  // Why no output may be written at all: a link of the source points where nothing can be checked.
  std::optional<Failure> unsure;
};

// The game files a seed is made from: only ever read. A read takes the last component of a tool
// path ("Clean\X013.BIN" and "X013.BIN" read the same file); writes are refused.
class GameFileSource : public FileStore {
 public:
  WriteResult write(std::string_view path, std::span<const std::uint8_t> bytes) final;

  // Known from the moment the source is opened, before anything is written.
  virtual const SourceReach& reach() const = 0;

  // What the source is, for the player's messages: the full path of the folder or image.
  virtual std::string location() const = 0;
};

// A folder of game files, listed once when it is opened: a name reaches the entry whose name
// matches it whatever the letter case, and a folder with two such entries (X1BALSA.BIN and
// X1BAlSA.BIN) makes the name Ambiguous rather than pick one. Only regular files are read, never
// a FIFO or a device, and none larger than kLargestGameFile. On Windows the file system does the
// matching.
class SourceFolder final : public GameFileSource {
 public:
  explicit SourceFolder(const std::filesystem::path& folder);
  // The entry of parent named name whatever its letter case, as the classic tool finds Clean.
  SourceFolder(const std::filesystem::path& parent, std::string_view name);
  ~SourceFolder() override;
  SourceFolder(const SourceFolder&) = delete;
  SourceFolder& operator=(const SourceFolder&) = delete;

  ReadResult read(std::string_view path) override;
  const SourceReach& reach() const override;
  std::string location() const override;

  // Why the folder could not be opened, or nothing.
  const std::optional<Failure>& problem() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// The files of one run on disk. Tool paths "Clean\NAME" are read from the source; "Seed\NAME"
// are read and written in the output folder, which a write holds for this store alone until
// release(): a second run is refused at once rather than made to wait, and every operation goes
// through the folder held, so that moving or replacing the folder meanwhile redirects nothing.
//
// Writes replace: the bytes go into a new hidden file beside the old one, which is then renamed
// over it and keeps its permission bits (never a set-user or set-group bit). A store refused the
// output folder (another run holds it, say) is refused every later write until release(). A
// symbolic link, a read-only file, a folder or any other entry that is not a regular file is
// refused, and so is any file that the source reaches through a link, and an output folder that is,
// or lies in, a folder of the source: a seed is never written over the files it is made from.
class DiskFileStore final : public FileStore {
 public:
  // The classic tool's folders: Clean and Seed in workingFolder, each whatever its letter case.
  explicit DiskFileStore(const std::filesystem::path& workingFolder);
  DiskFileStore(std::unique_ptr<GameFileSource> source, std::filesystem::path output);
  ~DiskFileStore() override;
  DiskFileStore(const DiskFileStore&) = delete;
  DiskFileStore& operator=(const DiskFileStore&) = delete;

  ReadResult read(std::string_view path) override;
  WriteResult write(std::string_view path, std::span<const std::uint8_t> bytes) override;
  void release() override;
  std::string locationOf(std::string_view path) const override;

  // Makes the output folder and the folders above it that are missing, unless it would lie in a
  // folder of the source.
  struct MadeFolders {
    std::optional<Failure> problem;           // why the folder was not made
    std::vector<std::filesystem::path> made;  // the folders made, the outermost first
  };
  MadeFolders makeOutputFolder();

  // Replaces the file at exactly this path (a spoiler log: its name is matched as it is, and a
  // backslash is part of it where the system does not separate folders with it), with every
  // rule of a write: beside the seed in the output folder, never under a game file's name, or in
  // a folder of its own, which is held the same way while it is written.
  WriteResult writeExactly(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

  // Why writeExactly would refuse the file now, or nothing: checked before a seed is made.
  std::optional<Failure> refusalOfExactly(const std::filesystem::path& file);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace ostravale
