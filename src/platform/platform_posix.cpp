#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <map>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/tool_paths.h"
#include "platform/disk_store.h"
#include "platform/platform_posix.h"
#include "platform/platform_shared.h"
#include "platform/process.h"

namespace ostravale {

using platform_shared::contains;
using platform_shared::Listing;
using platform_shared::systemReason;
using platform_shared::tooLarge;

bool standardErrorIsTerminal() { return isatty(STDERR_FILENO) != 0; }

bool consoleClosesWithProgram() { return false; }

std::string withSystemLineEnds(std::string_view text) { return std::string(text); }

void prepareProcess() { std::signal(SIGXFSZ, SIG_IGN); }

std::filesystem::path programFolder() {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : program.parent_path();
}

// The pieces of the stores' state, named outside an anonymous namespace since State holds them.
namespace posix {

#ifdef O_PATH
constexpr int kFolderOnly = O_PATH;  // needs no read permission, only to pass through
#else
constexpr int kFolderOnly = O_RDONLY;
#endif

// The entries of the open folder, through a description of its own so that the folder's stays
// untouched; nothing, or why it cannot be listed.
std::optional<Failure> listInto(int folder, Listing& listing) {
  const auto cannotList = [](int error) {
    return Failure{FailureKind::FolderUnusable, "cannot list the folder: " + systemReason(error)};
  };
  const int own = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (own < 0) return cannotList(lastError());
  DIR* entries = ::fdopendir(own);
  if (entries == nullptr) {
    const int error = lastError();
    ::close(own);
    return cannotList(error);
  }
  errno = 0;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") listing.add(std::string(name), entry->d_type);
    errno = 0;
  }
  const int error = lastError();
  ::closedir(entries);
  if (error != 0) return cannotList(error);
  return std::nullopt;
}

std::string typeName(mode_t mode) { return S_ISDIR(mode) ? "a folder" : "not a regular file"; }

// The whole of a regular file opened at name in folder, and who it is. flags: O_NOFOLLOW where a
// link must not be followed.
struct ReadFile {
  ReadResult result;
  FileIdentity identity;
};

ReadFile readAt(int folder, const std::string& name, int flags) {
  ReadFile read{{ReadStatus::CannotOpen, {}, FailureKind::System, {}}, {}};
  const Descriptor file(
      ::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags));
  if (!file) {
    const int error = lastError();
    const bool link = error == ELOOP && (flags & O_NOFOLLOW) != 0;
    read.result.kind = link              ? FailureKind::NotAFile
                       : error == ENOENT ? FailureKind::NoFile
                                         : FailureKind::System;
    read.result.reason = link ? "a symbolic link, not followed" : systemReason(error);
    return read;
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) {
    read.result.reason = systemReason(lastError());
    return read;
  }
  if (!S_ISREG(status.st_mode)) {
    read.result.kind = FailureKind::NotAFile;
    read.result.reason = typeName(status.st_mode);
    return read;
  }
  read.identity = identityOf(status);
  read.result = platform_shared::readToTheEnd(
      static_cast<std::uint64_t>(status.st_size),
      [&file](std::span<std::uint8_t> into) -> platform_shared::ReadSome {
        for (;;) {
          const ssize_t got = ::read(file.get(), into.data(), into.size());
          if (got >= 0) return {static_cast<std::size_t>(got), std::nullopt};
          if (errno != EINTR) return {0, systemReason(lastError())};
        }
      });
  return read;
}

// A folder opened once and listed once, each name reached whatever its letter case.
struct OpenFolder {
  std::string location;  // for messages
  Descriptor folder;
  Listing listing;
};

// Opens folder itself (a link to a folder is followed) and lists it; nothing, or why not.
// A folder that cannot be opened: not there (or a file), or there and refused.
Failure cannotOpenFolder(int error) {
  return {error == ENOENT || error == ENOTDIR ? FailureKind::NoFolder : FailureKind::FolderUnusable,
          "cannot open the folder: " + systemReason(error)};
}

std::optional<Failure> openAndList(int parent, const std::string& name, OpenFolder& opened) {
  opened.folder = Descriptor(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!opened.folder) return cannotOpenFolder(lastError());
  return listInto(opened.folder.get(), opened.listing);
}

// The entry of parent that name reaches whatever its letter case, as the classic tool finds its
// two folders; or why there is none.
struct Entry {
  std::string name;
  std::optional<Failure> problem;
};

// A folder listed for the entries the classic tool looks up in it; or why it cannot be.
struct ListedParent {
  std::filesystem::path path;
  OpenFolder folder;
  std::optional<Failure> problem;
};

ListedParent listParent(const std::filesystem::path& parent) {
  ListedParent listed{parent, {}, {}};
  listed.problem = openAndList(AT_FDCWD, parent.string(), listed.folder);
  // The folder above cannot be looked into: whether an entry is there cannot be told.
  if (listed.problem) listed.problem->kind = FailureKind::FolderUnusable;
  return listed;
}

Entry entryIn(const ListedParent& parent, std::string_view name) {
  if (parent.problem) return {std::string(name), parent.problem};
  Listing::Found found = parent.folder.listing.find(name, parent.path.string());
  return {std::move(found.name), std::move(found.twoEntries)};
}

Entry entryAnyCase(const std::filesystem::path& parent, std::string_view name) {
  return entryIn(listParent(parent), name);
}

// Whether the open folder is, or lies in, one of folders: it and each folder above it through
// "..", by identity, up to the root. The folders above are only looked at ("..", "../..", ...
// from the folder), not opened. A folder above that cannot be reached refuses: a check that
// cannot be made never passes.
std::optional<Failure> liesInOneOf(int folder, const std::vector<FileIdentity>& folders) {
  struct stat status {};
  if (::fstat(folder, &status) != 0) {
    return Failure{FailureKind::FolderUnusable,
                   "cannot check the folder: " + systemReason(lastError())};
  }
  // A deep folder climbs on from a folder opened on the way, long before ".." repeated would
  // make too long a path.
  constexpr std::size_t kLongestClimb = 1024;
  FileIdentity here = identityOf(status);
  Descriptor above;
  int from = folder;
  std::string up = "..";
  for (;;) {
    if (contains(folders, here)) {
      return Failure{FailureKind::InSourceFolder, std::string(kSourceFolderRefusal)};
    }
    if (::fstatat(from, up.c_str(), &status, 0) != 0) {
      return Failure{FailureKind::FolderUnusable,
                     "cannot check the folders above it: " + systemReason(lastError())};
    }
    const FileIdentity next = identityOf(status);
    if (next == here) return std::nullopt;  // the root is its own parent
    here = next;
    if (up.size() < kLongestClimb) {
      up += "/..";
      continue;
    }
    above = Descriptor(::openat(from, up.c_str(), kFolderOnly | O_DIRECTORY | O_CLOEXEC));
    if (!above) {
      return Failure{FailureKind::FolderUnusable,
                     "cannot check the folders above it: " + systemReason(lastError())};
    }
    from = above.get();
    up = "..";
  }
}

// Linux follows at most this many links while it resolves one path; so does a walk here.
constexpr int kMostLinks = 40;

// Follows paths as the system resolves them, one component at a time, and notes in reach every
// link met on the way and the entry each path ends at (by the identity of its folder and its
// name, existing or not yet), and who that entry is where it exists. A path that cannot be
// followed to its end (a loop, more than kMostLinks links, a folder on the way that is missing or
// cannot be opened, a file where a folder belongs, a name or a link's text too long) says so.
class LinkWalk {
 public:
  explicit LinkWalk(SourceReach& reach) : reach_(reach) {}

  // Where a path followed to its end leads: the folder it names, when it names one that exists.
  struct End {
    bool followed = false;
    Descriptor folder;
  };

  // path as the system reads it from the folder from (AT_FDCWD for the working folder).
  End follow(int from, std::string_view path) {
    linksLeft_ = kMostLinks;
    return walk(from, path);
  }

 private:
  End walk(int from, std::string_view path) {
    if (path.empty()) return {};
    Descriptor at(::openat(path.front() == '/' ? AT_FDCWD : from, path.front() == '/' ? "/" : ".",
                           kFolderOnly | O_DIRECTORY | O_CLOEXEC));
    if (!at) return {};
    std::vector<std::string> parts;
    for (std::size_t begin = 0; begin <= path.size();) {
      const std::size_t end = std::min(path.find('/', begin), path.size());
      const std::string_view part = path.substr(begin, end - begin);
      if (!part.empty() && part != ".") parts.emplace_back(part);
      begin = end + 1;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const std::string& part = parts[i];
      const bool last = i + 1 == parts.size();
      if (part == "..") {
        at = Descriptor(::openat(at.get(), "..", kFolderOnly | O_DIRECTORY | O_CLOEXEC));
        if (!at) return {};
        continue;
      }
      struct stat status {};
      if (::fstatat(at.get(), part.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        // A name not there yet ends the path; a missing folder on the way leaves it open to
        // whatever is made there later, which is not followed.
        return {errno == ENOENT && last && note(at.get(), part), {}};
      }
      if (S_ISLNK(status.st_mode)) {
        std::string text(PATH_MAX, '\0');
        const ssize_t length = ::readlinkat(at.get(), part.c_str(), text.data(), text.size());
        if (!note(at.get(), part) || --linksLeft_ < 0 || length <= 0 || length >= PATH_MAX) {
          return {};
        }
        text.resize(static_cast<std::size_t>(length));
        End reached = walk(at.get(), text);
        if (last || !reached.followed) return reached;
        if (!reached.folder) return {};  // a file, or nothing yet, where a folder belongs
        at = std::move(reached.folder);
        continue;
      }
      if (last) {
        if (!note(at.get(), part)) return {};
        if (!S_ISDIR(status.st_mode)) {
          reach_.files.push_back(identityOf(status));
          return {true, {}};
        }
      } else if (!S_ISDIR(status.st_mode)) {
        return {};
      }
      at = Descriptor(
          ::openat(at.get(), part.c_str(), kFolderOnly | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!at) return {};
    }
    return {true, std::move(at)};
  }

  bool note(int folder, const std::string& name) {
    struct stat status {};
    if (::fstat(folder, &status) != 0) return false;
    reach_.names.push_back({identityOf(status), name});
    return true;
  }

  SourceReach& reach_;
  int linksLeft_ = kMostLinks;
};

// An output folder held for one store: locked, and every operation relative to it.
struct HeldFolder {
  OpenFolder opened;
  FileIdentity identity;
  std::map<std::string, mode_t> made;  // names this store wrote, with their permission bits
  unsigned replacements = 0;
  mode_t creationMask = 0;  // the process's mask for the bits of new files
};

// Opens, checks and locks the folder at name in parent; the folder held, or why not.
struct Holding {
  std::unique_ptr<HeldFolder> held;
  Failure problem;
};

Holding holdFolder(int parent, const std::string& name, std::string location,
                   const SourceReach& reach) {
  auto held = std::make_unique<HeldFolder>();
  held->opened.location = std::move(location);
  held->opened.folder =
      Descriptor(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!held->opened.folder) {
    const int error = lastError();
    // No such folder: said as the write into it would say it.
    if (error == ENOENT) return {nullptr, {FailureKind::NoFolder, systemReason(error)}};
    return {nullptr, cannotOpenFolder(error)};
  }
  const int folder = held->opened.folder.get();
  if (auto refusal = liesInOneOf(folder, reach.folders)) return {nullptr, std::move(*refusal)};
  if (::flock(folder, LOCK_EX | LOCK_NB) != 0) {
    const int error = lastError();
    if (error == EWOULDBLOCK) {
      return {nullptr, {FailureKind::AnotherRun, std::string(platform_shared::kAnotherRun)}};
    }
    return {nullptr,
            {FailureKind::FolderUnusable, "cannot lock the folder: " + systemReason(error)}};
  }
  struct stat status {};
  if (::fstat(folder, &status) != 0) {
    return {nullptr,
            {FailureKind::FolderUnusable, "cannot check the folder: " + systemReason(lastError())}};
  }
  held->identity = identityOf(status);
  if (auto problem = listInto(folder, held->opened.listing)) return {nullptr, std::move(*problem)};
  // Asked once, before any file is made: the mask is read by setting it.
  held->creationMask = ::umask(0);
  ::umask(held->creationMask);
  return {std::move(held), {}};
}

// Whether the existing entry name of folder may be replaced, and the permission bits it keeps.
struct Replaceable {
  std::optional<Failure> refusal;
  std::optional<mode_t> mode;  // none for a new file
};

Replaceable checkReplaceable(int folder, const FileIdentity& identity, const std::string& name,
                             const SourceReach& reach) {
  const auto refused = [](FailureKind kind, std::string reason) {
    return Replaceable{Failure{kind, std::move(reason)}, std::nullopt};
  };
  if (reach.unsure) return {reach.unsure, std::nullopt};
  if (platform_shared::reachesName(reach, identity, name)) {
    return refused(FailureKind::Refused, "a file the seed is made from links to it");
  }
  struct stat status {};
  if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return {};
    return refused(FailureKind::System, systemReason(lastError()));
  }
  if (S_ISLNK(status.st_mode)) {
    return refused(FailureKind::Refused, "a symbolic link, not written through");
  }
  if (!S_ISREG(status.st_mode)) return refused(FailureKind::NotAFile, typeName(status.st_mode));
  if (contains(reach.files, identityOf(status))) {
    return refused(FailureKind::Refused, "a file the seed is made from links to it");
  }
  // Replacing needs no write permission on the file itself; a read-only file is kept as the
  // player made it, for every user alike.
  if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    return refused(FailureKind::Refused, systemReason(EACCES));
  }
  if (::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0) {
    return refused(FailureKind::Refused, systemReason(lastError()));
  }
  return {std::nullopt, status.st_mode & 0777};
}

// Replaces the entry name of the held folder by bytes, as DiskFileStore promises.
WriteResult replaceIn(HeldFolder& held, const std::string& name,
                      std::span<const std::uint8_t> bytes, const SourceReach& reach,
                      unsigned long process) {
  const int folder = held.opened.folder.get();
  std::optional<mode_t> keptMode;
  std::vector<std::string> kept;  // leftovers not removed
  if (const auto made = held.made.find(name); made != held.made.end()) {
    // A file this store put there itself is replaced without asking again: whatever took its
    // place since is replaced too, never written through.
    keptMode = made->second;
  } else {
    const Replaceable replaceable = checkReplaceable(folder, held.identity, name, reach);
    if (replaceable.refusal)
      return WriteResult::failed(WriteStatus::CannotOpen, *replaceable.refusal);
    keptMode = replaceable.mode;
    // The new files of this name that a killed run left: only the store holding the folder
    // removes them, so none is still being written; a link among them is removed, not followed.
    // One that the source reaches, or that cannot be checked, stays.
    for (const std::string& leftover : held.opened.listing.leftoversBeside(name)) {
      struct stat status {};
      const bool seen = ::fstatat(folder, leftover.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
      if (!seen && errno == ENOENT) continue;
      if (!seen || contains(reach.files, identityOf(status)) ||
          platform_shared::reachesName(reach, held.identity, leftover)) {
        kept.push_back(leftover);
      } else if (::unlinkat(folder, leftover.c_str(), 0) == 0) {
        held.opened.listing.remove(leftover);
      }
    }
  }

  const std::string temporary = platform_shared::temporaryName(name, process, ++held.replacements);
  if (platform_shared::reachesName(reach, held.identity, temporary)) {
    return {WriteStatus::CannotOpen, FailureKind::Refused,
            std::string(platform_shared::kReachedNewFile)};
  }
  Descriptor out(::openat(folder, temporary.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          keptMode.value_or(0666)));
  if (!out) return {WriteStatus::CannotOpen, FailureKind::System, systemReason(lastError())};
  // The new file has the old one's bits unless the process's mask took some away: only then
  // are they set again, since a change of mode is a write of the file's metadata.
  int error = 0;
  mode_t mode = keptMode.value_or(0666) & ~held.creationMask;
  if (keptMode && mode != *keptMode) {
    if (::fchmod(out.get(), *keptMode) == 0) {
      mode = *keptMode;
    } else {
      error = lastError();
    }
  }
  std::size_t written = 0;
  while (error == 0 && written < bytes.size()) {
    const ssize_t put = ::write(out.get(), bytes.data() + written, bytes.size() - written);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      error = put < 0 ? lastError() : EIO;
      break;
    }
    written += static_cast<std::size_t>(put);
  }
  if (!out.close() && error == 0) error = lastError();
  if (error != 0) {
    ::unlinkat(folder, temporary.c_str(), 0);
    return {WriteStatus::Incomplete, FailureKind::System, systemReason(error)};
  }
  if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
    error = lastError();
    ::unlinkat(folder, temporary.c_str(), 0);
    return {WriteStatus::CannotOpen, FailureKind::System, systemReason(error)};
  }
  held.opened.listing.add(name, DT_REG);
  held.made[name] = mode;
  WriteResult result;
  if (!kept.empty()) result.notice = platform_shared::keptLeftoversNotice(kept);
  return result;
}

}  // namespace posix

using posix::Descriptor;
using posix::HeldFolder;
using posix::OpenFolder;

// ---- SourceFolder

struct SourceFolder::State {
  OpenFolder opened;
  std::optional<Failure> problem;
  SourceReach reach;
  std::size_t entriesSeen = 0;  // while the links are looked for

  void open(const std::filesystem::path& folder, std::string location) {
    opened.location = std::move(location);
    problem = posix::openAndList(AT_FDCWD, folder.string(), opened);
    if (problem) return;
    struct stat status {};
    if (::fstat(opened.folder.get(), &status) != 0) {
      problem = Failure{FailureKind::FolderUnusable,
                        "cannot check the folder: " + systemReason(posix::lastError())};
      return;
    }
    reach.folders.push_back(posix::identityOf(status));
    // Every name the folder's path and the links among its entries lead through or to, known
    // before anything is written.
    posix::LinkWalk walk(reach);
    const posix::LinkWalk::End end = walk.follow(AT_FDCWD, folder.string());
    if (!end.followed || !end.folder || ::fstat(end.folder.get(), &status) != 0 ||
        posix::identityOf(status) != reach.folders.front()) {
      reach.unsure = platform_shared::cannotCheckLink("the path " + opened.location);
      return;
    }
    lookThrough(opened.folder.get(), opened.listing, opened.location, walk,
                platform_shared::kDeepestLookedThrough);
  }

  // The links among the entries of folder, and of every folder below it or reached by them, each
  // folder once: what a link in a folder of the source leads to changes what the source reads.
  // False where something cannot be checked, said in reach.unsure.
  bool lookThrough(int folder, const Listing& listing, const std::string& location,
                   posix::LinkWalk& walk, int levelsLeft) {
    for (const auto& [name, type] : listing.entries()) {
      const std::string here = location + "/" + name;
      if (++entriesSeen > platform_shared::kMostEntriesLookedThrough) {
        reach.unsure = platform_shared::cannotLookThrough(opened.location, "too many entries");
        return false;
      }
      std::uint32_t kind = type;
      struct stat status {};
      if (kind == DT_UNKNOWN) {
        if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        kind = S_ISLNK(status.st_mode) ? DT_LNK : S_ISDIR(status.st_mode) ? DT_DIR : DT_REG;
      }
      Descriptor below;
      if (kind == DT_LNK) {
        posix::LinkWalk::End reached = walk.follow(folder, name);
        if (!reached.followed) {
          reach.unsure = platform_shared::cannotCheckLink("the link " + here);
          return false;
        }
        below = std::move(reached.folder);
      } else if (kind == DT_DIR) {
        below = Descriptor(::openat(folder, name.c_str(),
                                    posix::kFolderOnly | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!below) {
          reach.unsure = platform_shared::cannotLookThrough(here, systemReason(posix::lastError()));
          return false;
        }
      }
      if (!below) continue;  // a file, or a link to one
      // What a link to a folder leads to is read through the source too: nothing is written
      // there either.
      if (::fstat(below.get(), &status) != 0) {
        reach.unsure = platform_shared::cannotLookThrough(here, systemReason(posix::lastError()));
        return false;
      }
      if (contains(reach.folders, posix::identityOf(status))) continue;
      reach.folders.push_back(posix::identityOf(status));
      Listing inside;
      if (levelsLeft == 0) {
        reach.unsure = platform_shared::cannotLookThrough(here, "too deep");
        return false;
      }
      if (auto unlisted = posix::listInto(below.get(), inside)) {
        reach.unsure = platform_shared::cannotLookThrough(here, unlisted->reason);
        return false;
      }
      if (!lookThrough(below.get(), inside, here, walk, levelsLeft - 1)) return false;
    }
    return true;
  }
};

SourceFolder::SourceFolder(const std::filesystem::path& folder)
    : state_(std::make_unique<State>()) {
  state_->open(folder, fullPath(folder));
}

SourceFolder::SourceFolder(const std::filesystem::path& parent, std::string_view name)
    : state_(std::make_unique<State>()) {
  const posix::Entry entry = posix::entryAnyCase(parent, name);
  const std::filesystem::path folder = parent / entry.name;
  if (entry.problem) {
    state_->opened.location = fullPath(folder);
    state_->problem = *entry.problem;
    return;
  }
  state_->open(folder, fullPath(folder));
}

SourceFolder::~SourceFolder() = default;

const SourceReach& SourceFolder::reach() const { return state_->reach; }

std::string SourceFolder::location() const { return state_->opened.location; }

const std::optional<Failure>& SourceFolder::problem() const { return state_->problem; }

ReadResult SourceFolder::read(std::string_view path) {
  if (state_->problem) return platform_shared::folderProblemRead(*state_->problem);
  const Listing::Found file =
      state_->opened.listing.find(lastComponent(path), state_->opened.location);
  if (file.twoEntries) return platform_shared::twoEntriesRead(*file.twoEntries);
  if (!file.type) return {ReadStatus::CannotOpen, {}, FailureKind::NoFile, systemReason(ENOENT)};
  // Only a regular file is opened, so that a FIFO or a device is never waited on or woken; the
  // listing tells most entries apart without a call of its own.
  const int folder = state_->opened.folder.get();
  const std::uint32_t type = *file.type;
  if (type != DT_REG && type != DT_LNK && type != DT_UNKNOWN) {
    return {ReadStatus::CannotOpen,
            {},
            FailureKind::NotAFile,
            type == DT_DIR ? "a folder" : "not a regular file"};
  }
  if (type != DT_REG) {
    struct stat status {};
    if (::fstatat(folder, file.name.c_str(), &status, 0) != 0) {
      const int error = posix::lastError();
      // A link that leads nowhere is a file that is not there.
      return {ReadStatus::CannotOpen,
              {},
              error == ENOENT ? FailureKind::NoFile : FailureKind::System,
              systemReason(error)};
    }
    if (!S_ISREG(status.st_mode))
      return {ReadStatus::CannotOpen, {}, FailureKind::NotAFile, posix::typeName(status.st_mode)};
  }
  posix::ReadFile read = posix::readAt(folder, file.name, 0);
  // What a link reached when it was read, should it have changed since the folder was opened.
  if (type != DT_REG && read.result.status != ReadStatus::CannotOpen) {
    platform_shared::noteReachedFile(state_->reach, read.identity);
  }
  return std::move(read.result);
}

// ---- DiskFileStore

struct DiskFileStore::State {
  std::unique_ptr<GameFileSource> source;
  std::filesystem::path outputParent;       // the folder that holds the output folder
  std::string outputName;                   // the output folder in it
  bool outputAnyCase = false;               // the classic tool's Seed, whatever its letter case
  std::optional<posix::Entry> foundOutput;  // Seed as the listing that found Clean found it
  std::unique_ptr<HeldFolder> held;
  std::optional<Failure> refusal;              // why the output folder could not be held
  std::unique_ptr<SourceFolder> outputReader;  // reads of the output folder while not held
  unsigned long process = static_cast<unsigned long>(::getpid());

  std::filesystem::path outputPath() const { return outputParent / outputName; }

  std::optional<Failure> hold() {
    return platform_shared::holdUntilRelease(held, refusal, [this]() -> posix::Holding {
      if (outputAnyCase) {
        // The first hold takes Seed from the listing that found Clean; a later one looks again.
        const posix::Entry entry = foundOutput ? *std::exchange(foundOutput, std::nullopt)
                                               : posix::entryAnyCase(outputParent, outputName);
        if (entry.problem) return {nullptr, *entry.problem};
        outputName = entry.name;
        outputAnyCase = false;
      }
      return posix::holdFolder(AT_FDCWD, outputPath().string(), fullPath(outputPath()),
                               source->reach());
    });
  }
};

DiskFileStore::DiskFileStore(const std::filesystem::path& workingFolder)
    : state_(std::make_unique<State>()) {
  // One listing of the working folder finds both folders. A Clean it cannot tell is looked up
  // again by the source, which says why.
  const posix::ListedParent working = posix::listParent(workingFolder);
  const posix::Entry clean = posix::entryIn(working, "Clean");
  state_->source = clean.problem ? std::make_unique<SourceFolder>(workingFolder, "Clean")
                                 : std::make_unique<SourceFolder>(workingFolder / clean.name);
  state_->outputParent = workingFolder;
  state_->outputName = "Seed";
  state_->outputAnyCase = true;
  state_->foundOutput = posix::entryIn(working, "Seed");
}

DiskFileStore::DiskFileStore(std::unique_ptr<GameFileSource> source, std::filesystem::path output)
    : state_(std::make_unique<State>()) {
  state_->source = std::move(source);
  state_->outputParent = output.parent_path();
  if (state_->outputParent.empty()) state_->outputParent = ".";
  state_->outputName = output.filename().string();
  if (state_->outputName.empty() || state_->outputName == "." || state_->outputName == "..") {
    state_->outputParent = output;
    state_->outputName = ".";
  }
}

DiskFileStore::~DiskFileStore() = default;

ReadResult DiskFileStore::read(std::string_view path) {
  const auto route = routeToolPath(path);
  if (!route) {
    return {ReadStatus::CannotOpen, {}, FailureKind::NoFile, "not a path of Clean or Seed"};
  }
  if (route->folder == ToolFolder::Clean) return state_->source->read(path);
  if (state_->held) {
    HeldFolder& held = *state_->held;
    const Listing::Found file = held.opened.listing.find(route->name, held.opened.location);
    if (file.twoEntries) return platform_shared::twoEntriesRead(*file.twoEntries);
    return std::move(posix::readAt(held.opened.folder.get(), file.name, O_NOFOLLOW).result);
  }
  if (!state_->outputReader) {
    state_->outputReader =
        state_->outputAnyCase
            ? std::make_unique<SourceFolder>(state_->outputParent, state_->outputName)
            : std::make_unique<SourceFolder>(state_->outputPath());
  }
  return state_->outputReader->read(route->name);
}

WriteResult DiskFileStore::write(std::string_view path, std::span<const std::uint8_t> bytes) {
  const auto route = routeToolPath(path);
  if (!route || route->folder == ToolFolder::Clean) {
    return platform_shared::onlyReadRefusal();
  }
  if (auto problem = state_->hold()) return WriteResult::failed(WriteStatus::CannotOpen, *problem);
  HeldFolder& held = *state_->held;
  const Listing::Found file = held.opened.listing.find(route->name, held.opened.location);
  if (file.twoEntries) return WriteResult::failed(WriteStatus::CannotOpen, *file.twoEntries);
  return posix::replaceIn(held, file.name, bytes, state_->source->reach(), state_->process);
}

void DiskFileStore::release() {
  state_->held.reset();
  state_->refusal.reset();
}

std::string DiskFileStore::locationOf(std::string_view path) const {
  return platform_shared::toolPathLocation(
      path, state_->source->location(),
      state_->held ? state_->held->opened.location : fullPath(state_->outputPath()), '/');
}

DiskFileStore::MadeFolders DiskFileStore::makeOutputFolder() {
  return platform_shared::makeOutputFolders(state_->outputPath(), state_->source->reach(), {});
}

DiskFileStore::MadeFolders platform_shared::makeOutputFolders(const std::filesystem::path& output,
                                                              const SourceReach& reach,
                                                              const FolderMade& folderMade) {
  const FoldersToMake folders = foldersToMake(output);
  if (reach.unsure) return {reach.unsure, {}};
  Descriptor parent(::open(folders.existing.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent) {
    return {Failure{FailureKind::FolderUnusable,
                    folders.existing.string() + ": " + systemReason(posix::lastError())},
            {}};
  }
  if (auto refusal = posix::liesInOneOf(parent.get(), reach.folders)) return {refusal, {}};
  DiskFileStore::MadeFolders made;
  for (auto it = folders.missing.rbegin(); it != folders.missing.rend(); ++it) {
    const std::string name = it->filename().string();
    if (name.empty() || name == ".") continue;  // the folder above, named again
    struct stat status {};
    if (::fstat(parent.get(), &status) != 0) {
      made.problem = Failure{FailureKind::FolderUnusable,
                             "cannot check the folder: " + systemReason(posix::lastError())};
      return made;
    }
    if (reachesName(reach, posix::identityOf(status), name)) {
      made.problem = Failure{FailureKind::Refused,
                             "a link among the files the seed is made from points at it"};
      return made;
    }
    if (::mkdirat(parent.get(), name.c_str(), 0777) != 0) {
      const int error = posix::lastError();
      made.problem = error == EEXIST
                         ? Failure{FailureKind::NoFolder, "a file of that name is in the way"}
                         : Failure{FailureKind::System, systemReason(error)};
      return made;
    }
    made.made.push_back(*it);
    if (folderMade) folderMade(*it);
    // The folder just made, unless something else took its place: a link is not followed.
    Descriptor child(
        ::openat(parent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!child) {
      made.problem =
          Failure{FailureKind::FolderUnusable,
                  "the folder made was moved or replaced: " + systemReason(posix::lastError())};
      return made;
    }
    if (auto refusal = posix::liesInOneOf(child.get(), reach.folders)) {
      made.problem = std::move(refusal);
      return made;
    }
    parent = std::move(child);
  }
  return made;
}

namespace posix {

// The folder of a file named exactly, opened, and who it is; or why it may not take the file.
struct ExactPlace {
  std::optional<Failure> refusal;
  Descriptor folder;
  FileIdentity identity;
  std::string name;
  std::filesystem::path parent;
};

ExactPlace exactPlace(const std::filesystem::path& file, const SourceReach& reach,
                      const std::filesystem::path& output) {
  ExactPlace place;
  place.name = file.filename().string();
  if (place.name.empty() || place.name == "." || place.name == "..") {
    place.refusal = Failure{FailureKind::NotAFile, "not the name of a file"};
    return place;
  }
  place.parent = file.parent_path();
  if (place.parent.empty()) place.parent = ".";
  place.folder = Descriptor(::open(place.parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat status {};
  if (!place.folder || ::fstat(place.folder.get(), &status) != 0) {
    const int error = lastError();
    place.refusal = Failure{
        error == ENOENT || error == ENOTDIR ? FailureKind::NoFolder : FailureKind::FolderUnusable,
        place.parent.string() + ": " + systemReason(error)};
    return place;
  }
  place.identity = identityOf(status);
  if (const auto refusal = liesInOneOf(place.folder.get(), reach.folders)) {
    place.refusal = refusal;
    return place;
  }
  // Beside the seed, any spelling of a game file's name is the seed's own file.
  const Descriptor seed(::open(output.c_str(), kFolderOnly | O_DIRECTORY | O_CLOEXEC));
  if (seed && ::fstat(seed.get(), &status) == 0 && identityOf(status) == place.identity &&
      isGameFileName(place.name)) {
    place.refusal = Failure{FailureKind::SeedFile, std::string(kSeedFileRefusal)};
    return place;
  }
  if (const auto replaceable =
          checkReplaceable(place.folder.get(), place.identity, place.name, reach);
      replaceable.refusal) {
    place.refusal = replaceable.refusal;
  }
  return place;
}

}  // namespace posix

std::optional<Failure> DiskFileStore::refusalOfExactly(const std::filesystem::path& file) {
  return posix::exactPlace(file, state_->source->reach(), state_->outputPath()).refusal;
}

WriteResult DiskFileStore::writeExactly(const std::filesystem::path& file,
                                        std::span<const std::uint8_t> bytes) {
  const SourceReach& reach = state_->source->reach();
  posix::ExactPlace place = posix::exactPlace(file, reach, state_->outputPath());
  if (place.refusal) return WriteResult::failed(WriteStatus::CannotOpen, *place.refusal);
  // Beside the seed the folder is the one this store holds; any other is held while written.
  std::unique_ptr<HeldFolder> own;
  HeldFolder* target = nullptr;
  if (state_->held && state_->held->identity == place.identity) {
    target = state_->held.get();
  } else {
    posix::Holding holding =
        posix::holdFolder(place.folder.get(), ".", fullPath(place.parent), reach);
    if (!holding.held) return WriteResult::failed(WriteStatus::CannotOpen, holding.problem);
    own = std::move(holding.held);
    target = own.get();
  }
  return posix::replaceIn(*target, place.name, bytes, reach, state_->process);
}

std::filesystem::path resolveToolPath(const std::filesystem::path& root, std::string_view path) {
  std::filesystem::path resolved = root;
  for (std::string_view component : splitComponents(path)) {
    resolved /= posix::entryAnyCase(resolved, component).name;
  }
  return resolved;
}

// ---- console and Ctrl-C

namespace {

termios savedTerminal;

// Ctrl-C during the wait: give the terminal its mode back, then end as the signal would.
extern "C" void restoreTerminalAndExit(int signal) {
  tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void waitForKeyOnTerminal() {
  if (tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return;
  termios raw = savedTerminal;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  const auto previousInt = std::signal(SIGINT, restoreTerminalAndExit);
  const auto previousTerm = std::signal(SIGTERM, restoreTerminalAndExit);
  const auto previousQuit = std::signal(SIGQUIT, restoreTerminalAndExit);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  char key = 0;
  while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  std::signal(SIGINT, previousInt);
  std::signal(SIGTERM, previousTerm);
  std::signal(SIGQUIT, previousQuit);
}

}  // namespace

struct InterruptWatch::State {
  sigset_t interrupt;
  sigset_t previous;
  std::atomic<bool> ending{false};
  std::thread taker;
};

InterruptWatch::InterruptWatch(std::stop_source source) : state_(std::make_unique<State>()) {
  sigemptyset(&state_->interrupt);
  sigaddset(&state_->interrupt, SIGINT);
  pthread_sigmask(SIG_BLOCK, &state_->interrupt, &state_->previous);
  try {
    state_->taker = std::thread([state = state_.get(), source]() mutable {
      // The end of the watch wakes the taker with a SIGINT of its own, sent to it alone: a
      // SIGINT taken once the watch is ending stops nothing.
      int taken = 0;
      while (sigwait(&state->interrupt, &taken) != 0) {
      }
      if (!state->ending.load()) source.request_stop();
    });
  } catch (const std::system_error&) {
    pthread_sigmask(SIG_SETMASK, &state_->previous, nullptr);
    state_.reset();
  }
}

InterruptWatch::~InterruptWatch() {
  if (!state_) return;
  state_->ending.store(true);
  // A taker that took a Ctrl-C has ended or is ending, and the signal dies with it.
  pthread_kill(state_->taker.native_handle(), SIGINT);
  state_->taker.join();
  pthread_sigmask(SIG_SETMASK, &state_->previous, nullptr);
}

unsigned usableProcessors() {
  // The mask of the calling thread, which every thread inherits from the process's start
  // (taskset, a container's CPU set); a machine beyond the set's 1024 processors counts them all.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

void StandardConsole::pauseForKey() {
  std::fputs("Press any key to continue . . . ", stderr);
  std::fflush(stderr);
  if (isatty(STDIN_FILENO)) {
    waitForKeyOnTerminal();
  } else {
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR) {
    }
  }
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace ostravale
