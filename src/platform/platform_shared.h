#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/tool_paths.h"
#include "platform/disk_store.h"

// What the per-system files of the platform unit share.
namespace ostravale::platform_shared {

inline bool contains(const std::vector<FileIdentity>& identities, const FileIdentity& identity) {
  return std::find(identities.begin(), identities.end(), identity) != identities.end();
}

// The entries of one folder, listed once, by name in byte order, each with what the system's
// listing tells of it: d_type (DT_REG, DT_LNK, ... or DT_UNKNOWN) on POSIX, the attributes on
// Windows. A name reaches, whatever its letter case, the entries that match it.
class Listing {
 public:
  // An entry already listed keeps the type it was listed with.
  void add(std::string name, std::uint32_t type);
  void remove(const std::string& name);
  const std::map<std::string, std::uint32_t>& entries() const { return entries_; }

  // The one entry a name reaches whatever its letter case: its name as the folder spells it, and
  // its type; or none, and the name as given. Where two entries match, as a folder that tells
  // letter cases apart holds them (a Linux folder, one made so on Windows 10 and later), the
  // name reaches neither: the tool would read or replace one, and the other could hold another
  // seed. The failure names the first two in byte order, in the folder at location.
  struct Found {
    std::string name;
    std::optional<std::uint32_t> type;  // none where no entry matches
    std::optional<Failure> twoEntries;
  };
  Found find(std::string_view name, const std::string& location) const;

  // The new files that a run killed while writing file left beside it (isLeftoverBeside), in
  // byte order.
  std::vector<std::string> leftoversBeside(std::string_view file) const;

 private:
  std::map<std::string, std::uint32_t> entries_;
  // By foldPath of each name, then the name: the type again, so that a lookup takes one search.
  std::map<std::pair<std::string, std::string>, std::uint32_t> folded_;
};

// Why a file is not read: the bound of every store, kLargestGameFile.
std::string tooLarge();

// One read of the system into the span: the bytes it gave, 0 at the end of the file; or why not.
struct ReadSome {
  std::size_t got = 0;
  std::optional<std::string> error;
};

// The whole of an open regular file, the size it was seen with, read through readSome to the
// end, not to the size seen: some files do not know their size beforehand, and on some file
// systems a read may give less than asked before the end. A file seen larger than
// kLargestGameFile is not read; reading one byte past the bound tells a file that grew beyond it.
// Ok; Incomplete with the bytes read so far when a read fails; CannotOpen and TooLarge.
ReadResult readToTheEnd(std::uint64_t sizeSeen,
                        const std::function<ReadSome(std::span<std::uint8_t>)>& readSome);

// The new file that a write renames over file: hidden, and unique to this process and write.
std::string temporaryName(std::string_view file, unsigned long process, unsigned number);

// Whether name is a new file of temporaryName's pattern for file, of any process and number:
// what a run killed during a write left behind.
bool isLeftoverBeside(std::string_view name, std::string_view file);

// Whether a link of the source points at name in the folder, whatever its letter case: on a file
// system that matches names so, another spelling is the same entry.
bool reachesName(const SourceReach& reach, const FileIdentity& folder, std::string_view name);

// The line a write that was made says of the leftovers it kept.
std::string keptLeftoversNotice(const std::vector<std::string>& kept);

std::string systemReason(int error);

// How far the links below the source folder are looked for: the folders below it and those its
// links reach, each once, this many levels down and this many entries in all. A tree beyond it
// refuses every output, as a link that cannot be followed does.
inline constexpr int kDeepestLookedThrough = 32;
inline constexpr std::size_t kMostEntriesLookedThrough = std::size_t{1} << 16;

// Why no output may be written at all: the folder at location cannot be looked through.
inline Failure cannotLookThrough(const std::string& location, const std::string& why) {
  return Failure{FailureKind::Refused, "the folder " + location +
                                           " cannot be checked for links that lead out of it (" +
                                           why + "): give the seed a folder of the game files"};
}

// Why no output may be written at all: what (a link of the source, or the source folder's path)
// leads to something that cannot be followed.
inline Failure cannotCheckLink(const std::string& what) {
  return Failure{FailureKind::Refused,
                 what +
                     " points at something that cannot be checked: remove the link, or make "
                     "what it points at"};
}

inline constexpr std::string_view kReachedNewFile =
    "a file the seed is made from links to the name of its new file";
inline constexpr std::string_view kAnotherRun = "another run is writing into its folder";
inline constexpr std::string_view kOnlyRead = "the Clean folder is only read";

// A write of Clean, or of a disc image: refused, since the files a seed is made from are only read.
WriteResult onlyReadRefusal();

// A read from a source folder that could not be opened: every file meets the folder's trouble.
ReadResult folderProblemRead(const Failure& problem);

// A read of a name that reaches two entries of its folder (Listing::Found::twoEntries).
ReadResult twoEntriesRead(const Failure& twoEntries);

// A file the source read through one of its entries, noted with what the source reaches: the
// entry may lead elsewhere now than when the folder was opened.
void noteReachedFile(SourceReach& reach, const FileIdentity& file);

// How a store holds its output folder: from the first write until release(), and a refusal
// stands until release() too, so that a run refused the folder never takes it later, when the
// run that held it has let it go over a finished seed, to empty the files it has left. take()
// holds the folder and gives {held, problem}; it is called only while neither is set.
template <typename Held, typename Take>
std::optional<Failure> holdUntilRelease(std::unique_ptr<Held>& held,
                                        std::optional<Failure>& refusal, Take take) {
  if (held) return std::nullopt;
  if (refusal) return refusal;
  auto holding = take();
  if (!holding.held) return refusal = std::move(holding.problem);
  held = std::move(holding.held);
  return std::nullopt;
}

// DiskFileStore::locationOf on the full paths of the two folders: "Clean\X013.BIN" and
// "Seed\X013.BIN" below them, with the system's separator.
std::string toolPathLocation(std::string_view path, const std::string& clean,
                             const std::string& seed, char separator);

// The folder an output needs, as far as it exists: the nearest folder that exists, and the
// folders below it that are missing, the innermost first.
struct FoldersToMake {
  std::filesystem::path existing;
  std::vector<std::filesystem::path> missing;
};
FoldersToMake foldersToMake(const std::filesystem::path& output);

// Called with each folder made, before anything is made in it: a test swaps a folder there.
using FolderMade = std::function<void(const std::filesystem::path&)>;

// DiskFileStore::makeOutputFolder: the folders missing, the outermost first, each made below
// the folder above it, held open since it was checked or made, so that a folder swapped for
// another meanwhile redirects nothing. The nearest existing folder and each one made must not be
// or lie in a folder of the source, and none is made where a link of the source points.
DiskFileStore::MadeFolders makeOutputFolders(const std::filesystem::path& output,
                                             const SourceReach& reach,
                                             const FolderMade& folderMade);

}  // namespace ostravale::platform_shared
