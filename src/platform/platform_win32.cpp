#include <io.h>
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <array>
#include <bit>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/staging_list.h"
#include "core/tool_paths.h"
#include "platform/disk_store.h"
#include "platform/platform_shared.h"
#include "platform/platform_win32.h"
#include "platform/process.h"

namespace ostravale {

using platform_shared::contains;
using platform_shared::Listing;
using platform_shared::tooLarge;

bool standardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

bool consoleClosesWithProgram() {
  // A double-click gives the tool a console of its own; a command prompt, a script or a terminal
  // shares its console with the tool, and stays when the tool ends.
  std::array<DWORD, 2> processes{};
  return GetConsoleProcessList(processes.data(), static_cast<DWORD>(processes.size())) == 1;
}

void prepareProcess() {}

std::filesystem::path programFolder() {
  std::wstring program(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    if (length == 0) return {};
    if (length < program.size()) {
      program.resize(length);
      return std::filesystem::path(program).parent_path();
    }
    program.resize(program.size() * 2);
  }
}

std::filesystem::path resolveToolPath(const std::filesystem::path& root, std::string_view path) {
  std::filesystem::path resolved = root;
  for (std::string_view component : splitComponents(path)) {
    resolved /= std::string(component);
  }
  return resolved;
}

// The pieces of the stores' state, named outside an anonymous namespace since State holds them.
// The file system itself matches names without regard to letter case and holds one entry for
// all spellings; it has no FIFOs. A folder is held by a handle that shares no right to delete,
// so that nobody can move or remove it while a run writes into it, and every file is reached
// below the path the system gives for that handle, links and junctions resolved.
namespace win32 {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

Handle openFolder(const std::filesystem::path& folder, DWORD share) {
  return Handle(CreateFileW(folder.wstring().c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                            share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// The entry itself, a link or junction not followed, for its attributes and identity.
Handle openEntry(const std::filesystem::path& entry) {
  return Handle(CreateFileW(entry.wstring().c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                            OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// The path the system holds for an open folder: links and junctions resolved.
std::optional<std::filesystem::path> finalPathOf(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
    if (length == 0) return std::nullopt;
    if (length < path.size()) {
      path.resize(length);
      return std::filesystem::path(path);
    }
    path.resize(length + 1);
  }
}

// How much of a final path ("\\?\C:\...", "\\?\UNC\server\share\...", "\\?\Volume{...}\...")
// is the root of its volume, which has no folder above it.
std::size_t volumeRootLength(std::wstring_view path) {
  constexpr std::wstring_view share = LR"(\\?\UNC\)";
  constexpr std::wstring_view verbatim = LR"(\\?\)";
  std::size_t start = 0;
  int components = 1;  // the drive or the volume
  if (path.starts_with(share)) {
    start = share.size();
    components = 2;  // the server and the share
  } else if (path.starts_with(verbatim)) {
    start = verbatim.size();
  }
  std::size_t at = start;
  for (int i = 0; i < components; ++i) {
    const std::size_t separator = path.find(L'\\', at);
    if (separator == std::wstring_view::npos) return path.size();
    at = separator + 1;
  }
  return at;
}

std::optional<Failure> listInto(const std::filesystem::path& folder, Listing& listing) {
  const auto cannotList = [](DWORD error) {
    return Failure{FailureKind::FolderUnusable, "cannot list the folder: " + systemMessage(error)};
  };
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((folder / L"*").wstring().c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return std::nullopt;
    return cannotList(error);
  }
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    listing.add(std::filesystem::path(name).string(), found.dwFileAttributes);
  } while (FindNextFileW(search, &found) != 0);
  const DWORD error = GetLastError();
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES) return cannotList(error);
  return std::nullopt;
}

// The whole of a regular file, and who it is. A link is followed only where follow is set.
struct FileRead {
  ReadResult result;
  FileIdentity identity;
};

FileRead readFile(const std::filesystem::path& file, bool follow) {
  FileRead read{{ReadStatus::CannotOpen, {}, FailureKind::System, {}}, {}};
  const Handle in(CreateFileW(
      file.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT),
      nullptr));
  if (!in) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      read.result.kind = FailureKind::NoFile;
    }
    read.result.reason = systemMessage(error);
    return read;
  }
  const auto information = informationOf(in.get());
  if (!information) {
    read.result.reason = systemMessage(GetLastError());
    return read;
  }
  const auto notAFile = [&](std::string reason) {
    read.result.kind = FailureKind::NotAFile;
    read.result.reason = std::move(reason);
  };
  if ((information->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    notAFile("a symbolic link, not followed");
    return read;
  }
  if ((information->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    notAFile("a folder");
    return read;
  }
  if (GetFileType(in.get()) != FILE_TYPE_DISK) {
    notAFile("not a regular file");
    return read;
  }
  read.identity = identityOf(*information);
  const std::uint64_t size =
      (std::uint64_t{information->nFileSizeHigh} << 32) | information->nFileSizeLow;
  read.result = platform_shared::readToTheEnd(
      size, [&in](std::span<std::uint8_t> into) -> platform_shared::ReadSome {
        DWORD got = 0;
        const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(into.size(), 1 << 30));
        if (ReadFile(in.get(), into.data(), asked, &got, nullptr) == 0) {
          return {0, systemMessage(GetLastError())};
        }
        return {got, std::nullopt};
      });
  return read;
}

// Whether the folder at its final path is, or lies in, one of folders: it and each folder above
// it, by identity, up to the root of its volume. A folder above that cannot be opened refuses.
std::optional<Failure> liesInOneOf(const std::filesystem::path& finalPath,
                                   const std::vector<FileIdentity>& folders) {
  std::wstring current = finalPath.wstring();
  while (current.size() > 1 && current.back() == L'\\') current.pop_back();
  const std::size_t root = volumeRootLength(current + L'\\');
  for (;;) {
    const std::wstring opened = current.size() < root ? current + L'\\' : current;
    const Handle folder = openFolder(opened, kShareAll);
    const auto information = folder ? informationOf(folder.get()) : std::nullopt;
    if (!information) {
      return Failure{FailureKind::FolderUnusable,
                     "cannot check the folders above it: " + systemMessage(GetLastError())};
    }
    if (contains(folders, identityOf(*information))) {
      return Failure{FailureKind::InSourceFolder, std::string(kSourceFolderRefusal)};
    }
    const std::size_t separator = current.rfind(L'\\');
    if (current.size() < root || separator == std::wstring::npos || separator + 1 < root) {
      return std::nullopt;  // the root of its volume
    }
    current.resize(separator);
  }
}

// Makes the folder name below the open folder parent, never through a link there, and opens it
// into made; 0, or the system's error.
DWORD makeFolderBelow(HANDLE parent, const std::wstring& name, Handle& made) {
  UNICODE_STRING objectName{};
  objectName.Buffer = const_cast<wchar_t*>(name.c_str());
  objectName.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  objectName.MaximumLength = objectName.Length;
  OBJECT_ATTRIBUTES attributes{};
  InitializeObjectAttributes(&attributes, &objectName, OBJ_CASE_INSENSITIVE, parent, nullptr);
  IO_STATUS_BLOCK status{};
  HANDLE handle = nullptr;
  const NTSTATUS result = NtCreateFile(
      &handle, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_TRAVERSE | SYNCHRONIZE,
      &attributes, &status, nullptr, FILE_ATTRIBUTE_NORMAL, kShareAll, FILE_CREATE,
      FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT, nullptr, 0);
  if (result < 0) return RtlNtStatusToDosError(result);
  made = Handle(handle);
  return 0;
}

// An output folder held for one store: its handle, which lets no one move or remove it, and the
// token that keeps other runs out.
struct HeldFolder {
  Handle folder;
  Handle token;
  std::filesystem::path path;  // the final path of the handle
  std::string location;        // for messages
  FileIdentity identity;
  Listing listing;
  std::vector<std::string> made;  // names this store wrote
  unsigned replacements = 0;
};

struct Holding {
  std::unique_ptr<HeldFolder> held;
  Failure problem;
};

Holding holdFolder(const std::filesystem::path& path, const SourceReach& reach) {
  auto held = std::make_unique<HeldFolder>();
  held->location = fullPath(path);
  held->folder = openFolder(path, FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (!held->folder) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return {nullptr, {FailureKind::NoFolder, platform_shared::systemReason(ENOENT)}};
    }
    return {nullptr,
            {FailureKind::FolderUnusable, "cannot open the folder: " + systemMessage(error)}};
  }
  const auto information = informationOf(held->folder.get());
  const auto finalPath = finalPathOf(held->folder.get());
  if (!information || !finalPath) {
    return {
        nullptr,
        {FailureKind::FolderUnusable, "cannot check the folder: " + systemMessage(GetLastError())}};
  }
  if ((information->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return {nullptr, {FailureKind::NoFolder, "not a folder"}};
  }
  held->identity = identityOf(*information);
  held->path = *finalPath;
  if (auto refusal = liesInOneOf(held->path, reach.folders)) return {nullptr, std::move(*refusal)};
  // One store at a time writes into a folder. The token is a semaphore of one named after the
  // folder's identity on its volume: the system drops it with the last run that has it open,
  // however that run ended, and unlike a mutex it also refuses a second store of one thread.
  std::array<wchar_t, 96> name{};
  std::swprintf(name.data(), name.size(), L"Local\\ostravale-randomizer-folder-%08lx-%016llx",
                information->dwVolumeSerialNumber,
                static_cast<unsigned long long>(held->identity.file));
  held->token = Handle(CreateSemaphoreW(nullptr, 1, 1, name.data()));
  const auto cannotLock = [] {
    return Failure{FailureKind::FolderUnusable,
                   "cannot lock the folder: " + systemMessage(GetLastError())};
  };
  if (!held->token) return {nullptr, cannotLock()};
  const DWORD waited = WaitForSingleObject(held->token.get(), 0);
  if (waited == WAIT_TIMEOUT) {
    return {nullptr, {FailureKind::AnotherRun, std::string(platform_shared::kAnotherRun)}};
  }
  if (waited != WAIT_OBJECT_0) return {nullptr, cannotLock()};
  if (auto problem = listInto(held->path, held->listing)) {
    ReleaseSemaphore(held->token.get(), 1, nullptr);
    return {nullptr, std::move(*problem)};
  }
  return {std::move(held), {}};
}

void releaseHeld(std::unique_ptr<HeldFolder>& held) {
  if (held && held->token) ReleaseSemaphore(held->token.get(), 1, nullptr);
  held.reset();
}

bool removeFile(const std::filesystem::path& file) {
  return DeleteFileW(file.wstring().c_str()) != 0;
}

// Who the entry is once every link on the way is followed, or nothing where it cannot be opened.
std::optional<BY_HANDLE_FILE_INFORMATION> reachedThrough(const std::filesystem::path& entry) {
  const Handle target(CreateFileW(entry.wstring().c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return target ? informationOf(target.get()) : std::nullopt;
}

// Whether the entry, or what it leads to, is a file or folder the source reaches; true where
// either cannot be checked.
bool reachedBySource(const std::filesystem::path& entry, const SourceReach& reach) {
  const Handle itself = openEntry(entry);
  const auto own = itself ? informationOf(itself.get()) : std::nullopt;
  if (!own) return true;
  const auto reached =
      (own->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? reachedThrough(entry) : own;
  const auto isReached = [&](const BY_HANDLE_FILE_INFORMATION& information) {
    return contains(reach.files, identityOf(information)) ||
           contains(reach.folders, identityOf(information));
  };
  // A link that leads nowhere is no file of the source: Clean's own links all lead somewhere.
  return isReached(*own) || (reached && isReached(*reached));
}

// Removes an entry that may be a link: it goes, never what it points at. A removal by name may
// reach through a link that the system does not show as one (under Wine), so an empty file of
// this run's first takes the entry's place by a rename, which replaces a link itself, and that
// file goes.
bool removeEntry(const std::filesystem::path& entry, const std::filesystem::path& stand) {
  {
    const Handle made(CreateFileW(stand.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!made) return false;
  }
  if (MoveFileExW(stand.wstring().c_str(), entry.wstring().c_str(), MOVEFILE_REPLACE_EXISTING) ==
      0) {
    removeFile(stand);
    return false;
  }
  return removeFile(entry);
}

std::optional<Failure> replaceableRefusal(const std::filesystem::path& entry,
                                          const SourceReach& reach) {
  const Handle handle = openEntry(entry);
  if (!handle) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    return Failure{FailureKind::System, systemMessage(error)};
  }
  const auto information = informationOf(handle.get());
  if (!information) return Failure{FailureKind::System, systemMessage(GetLastError())};
  const DWORD attributes = information->dwFileAttributes;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return Failure{FailureKind::Refused, "a symbolic link, not written through"};
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Failure{FailureKind::NotAFile, "a folder"};
  }
  if (GetFileType(handle.get()) != FILE_TYPE_DISK) {
    return Failure{FailureKind::NotAFile, "not a regular file"};
  }
  if (contains(reach.files, identityOf(*information))) {
    return Failure{FailureKind::Refused, "a file the seed is made from links to it"};
  }
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return Failure{FailureKind::Refused, platform_shared::systemReason(EACCES)};
  }
  return std::nullopt;
}

WriteResult replaceIn(HeldFolder& held, const std::string& name,
                      std::span<const std::uint8_t> bytes, const SourceReach& reach,
                      unsigned long process) {
  const std::filesystem::path target = held.path / name;
  const bool made = std::find(held.made.begin(), held.made.end(), name) != held.made.end();
  std::vector<std::string> kept;  // leftovers not removed
  if (!made) {
    if (auto refusal = replaceableRefusal(target, reach)) {
      return WriteResult::failed(WriteStatus::CannotOpen, std::move(*refusal));
    }
    // The new files of this name that a killed run left: only the store holding the folder
    // removes them, so none is still being written; a link among them goes, not its target.
    // One that the source reaches, itself or where it leads, or that cannot be checked, stays.
    for (const std::string& leftover : held.listing.leftoversBeside(name)) {
      if (reachedBySource(held.path / leftover, reach)) {
        kept.push_back(leftover);
        continue;
      }
      const std::filesystem::path stand =
          held.path / platform_shared::temporaryName(name, process, ++held.replacements);
      if (removeEntry(held.path / leftover, stand)) held.listing.remove(leftover);
    }
  }
  const std::filesystem::path temporary =
      held.path / platform_shared::temporaryName(name, process, ++held.replacements);
  DWORD error = 0;
  {
    const Handle out(CreateFileW(temporary.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) return {WriteStatus::CannotOpen, FailureKind::System, systemMessage(GetLastError())};
    std::size_t written = 0;
    while (written < bytes.size()) {
      DWORD put = 0;
      const DWORD asked =
          static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1 << 30));
      if (WriteFile(out.get(), bytes.data() + written, asked, &put, nullptr) == 0 || put == 0) {
        error = GetLastError();
        if (error == 0) error = ERROR_WRITE_FAULT;
        break;
      }
      written += put;
    }
  }
  if (error != 0) {
    removeFile(temporary);
    return {WriteStatus::Incomplete, FailureKind::System, systemMessage(error)};
  }
  if (MoveFileExW(temporary.wstring().c_str(), target.wstring().c_str(),
                  MOVEFILE_REPLACE_EXISTING) == 0) {
    error = GetLastError();
    removeFile(temporary);
    return {WriteStatus::CannotOpen, FailureKind::System, systemMessage(error)};
  }
  held.listing.add(name, FILE_ATTRIBUTE_NORMAL);
  if (!made) held.made.push_back(name);
  WriteResult result;
  if (!kept.empty()) result.notice = platform_shared::keptLeftoversNotice(kept);
  return result;
}

}  // namespace win32

using win32::HeldFolder;

// ---- SourceFolder

struct SourceFolder::State {
  std::filesystem::path path;
  std::string location;
  win32::Handle folder;
  Listing listing;
  std::optional<Failure> problem;
  SourceReach reach;
  std::size_t entriesSeen = 0;  // while the links are looked for

  void open(const std::filesystem::path& given) {
    path = given;
    location = fullPath(given);
    folder = win32::openFolder(given, win32::kShareAll);
    if (!folder) {
      const DWORD error = GetLastError();
      const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
      problem =
          Failure{missing ? FailureKind::NoFolder : FailureKind::FolderUnusable,
                  "cannot open the folder: " + (missing ? platform_shared::systemReason(ENOENT)
                                                        : win32::systemMessage(error))};
      return;
    }
    const auto information = win32::informationOf(folder.get());
    const auto finalPath = win32::finalPathOf(folder.get());
    if (!information || !finalPath) {
      problem = Failure{FailureKind::FolderUnusable,
                        "cannot check the folder: " + win32::systemMessage(GetLastError())};
      return;
    }
    if ((information->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      problem = Failure{FailureKind::NoFolder, "cannot open the folder: not a folder"};
      return;
    }
    reach.folders.push_back(win32::identityOf(*information));
    path = *finalPath;
    problem = win32::listInto(path, listing);
    if (problem) return;
    lookThrough(path, listing, location, platform_shared::kDeepestLookedThrough);
  }

  // Every file and folder an entry of the folder reaches, and the entries of every folder below
  // it or reached by them, each folder once, known before anything is written: what a link in a
  // folder of the source leads to changes what the source reads. Every entry, not only those the
  // system calls links: a link of another system that the files of this one are shown through
  // (as under Wine) looks like a plain file or folder. An entry that leads to nothing that can be
  // opened (a link to a name not there yet, a loop) refuses every output: where it would lead is
  // not checked here. False where something cannot be checked, said in reach.unsure.
  bool lookThrough(const std::filesystem::path& inFolder, const Listing& entries,
                   const std::string& at, int levelsLeft) {
    for (const auto& [name, attributes] : entries.entries()) {
      const std::string here = at + "\\" + name;
      if (++entriesSeen > platform_shared::kMostEntriesLookedThrough) {
        reach.unsure = platform_shared::cannotLookThrough(location, "too many entries");
        return false;
      }
      const auto reached = win32::reachedThrough(inFolder / name);
      if (!reached) {
        reach.unsure = platform_shared::cannotCheckLink("the link " + here);
        return false;
      }
      const FileIdentity identity = win32::identityOf(*reached);
      if ((reached->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        reach.files.push_back(identity);
        continue;
      }
      if (contains(reach.folders, identity)) continue;
      reach.folders.push_back(identity);
      if (levelsLeft == 0) {
        reach.unsure = platform_shared::cannotLookThrough(here, "too deep");
        return false;
      }
      const win32::Handle below = win32::openFolder(inFolder / name, win32::kShareAll);
      const auto belowPath = below ? win32::finalPathOf(below.get()) : std::nullopt;
      if (!belowPath) {
        reach.unsure =
            platform_shared::cannotLookThrough(here, win32::systemMessage(GetLastError()));
        return false;
      }
      Listing inside;
      if (auto unlisted = win32::listInto(*belowPath, inside)) {
        reach.unsure = platform_shared::cannotLookThrough(here, unlisted->reason);
        return false;
      }
      if (!lookThrough(*belowPath, inside, here, levelsLeft - 1)) return false;
    }
    return true;
  }
};

SourceFolder::SourceFolder(const std::filesystem::path& folder)
    : state_(std::make_unique<State>()) {
  state_->open(folder);
}

SourceFolder::SourceFolder(const std::filesystem::path& parent, std::string_view name)
    : state_(std::make_unique<State>()) {
  state_->open(parent / std::string(name));
}

SourceFolder::~SourceFolder() = default;

const SourceReach& SourceFolder::reach() const { return state_->reach; }

std::string SourceFolder::location() const { return state_->location; }

const std::optional<Failure>& SourceFolder::problem() const { return state_->problem; }

ReadResult SourceFolder::read(std::string_view path) {
  if (state_->problem) return platform_shared::folderProblemRead(*state_->problem);
  const Listing::Found file = state_->listing.find(lastComponent(path), state_->location);
  if (file.twoEntries) return platform_shared::twoEntriesRead(*file.twoEntries);
  if (!file.type) {
    return {ReadStatus::CannotOpen, {}, FailureKind::NoFile, platform_shared::systemReason(ENOENT)};
  }
  win32::FileRead read = win32::readFile(state_->path / file.name, true);
  if (read.result.status != ReadStatus::CannotOpen) {
    platform_shared::noteReachedFile(state_->reach, read.identity);
  }
  return std::move(read.result);
}

// ---- DiskFileStore

struct DiskFileStore::State {
  std::unique_ptr<GameFileSource> source;
  std::filesystem::path output;
  std::unique_ptr<HeldFolder> held;
  std::optional<Failure> refusal;              // why the output folder could not be held
  std::unique_ptr<SourceFolder> outputReader;  // reads of the output folder while not held
  unsigned long process = GetCurrentProcessId();

  ~State() { win32::releaseHeld(held); }

  std::optional<Failure> hold() {
    return platform_shared::holdUntilRelease(
        held, refusal, [this] { return win32::holdFolder(output, source->reach()); });
  }
};

DiskFileStore::DiskFileStore(const std::filesystem::path& workingFolder)
    : state_(std::make_unique<State>()) {
  state_->source = std::make_unique<SourceFolder>(workingFolder, "Clean");
  state_->output = workingFolder / "Seed";
}

DiskFileStore::DiskFileStore(std::unique_ptr<GameFileSource> source, std::filesystem::path output)
    : state_(std::make_unique<State>()) {
  state_->source = std::move(source);
  state_->output = std::move(output);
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
    const Listing::Found file = held.listing.find(route->name, held.location);
    if (file.twoEntries) return platform_shared::twoEntriesRead(*file.twoEntries);
    return std::move(win32::readFile(held.path / file.name, false).result);
  }
  if (!state_->outputReader) state_->outputReader = std::make_unique<SourceFolder>(state_->output);
  return state_->outputReader->read(route->name);
}

WriteResult DiskFileStore::write(std::string_view path, std::span<const std::uint8_t> bytes) {
  const auto route = routeToolPath(path);
  if (!route || route->folder == ToolFolder::Clean) {
    return platform_shared::onlyReadRefusal();
  }
  if (auto problem = state_->hold()) return WriteResult::failed(WriteStatus::CannotOpen, *problem);
  HeldFolder& held = *state_->held;
  const Listing::Found file = held.listing.find(route->name, held.location);
  if (file.twoEntries) return WriteResult::failed(WriteStatus::CannotOpen, *file.twoEntries);
  return win32::replaceIn(held, file.name, bytes, state_->source->reach(), state_->process);
}

void DiskFileStore::release() {
  win32::releaseHeld(state_->held);
  state_->refusal.reset();
}

std::string DiskFileStore::locationOf(std::string_view path) const {
  return platform_shared::toolPathLocation(path, state_->source->location(),
                                           fullPath(state_->output), '\\');
}

DiskFileStore::MadeFolders DiskFileStore::makeOutputFolder() {
  return platform_shared::makeOutputFolders(state_->output, state_->source->reach(), {});
}

DiskFileStore::MadeFolders platform_shared::makeOutputFolders(const std::filesystem::path& output,
                                                              const SourceReach& reach,
                                                              const FolderMade& folderMade) {
  const FoldersToMake folders = foldersToMake(output);
  if (reach.unsure) return {reach.unsure, {}};
  win32::Handle parent = win32::openFolder(folders.existing, win32::kShareAll);
  const auto finalPath = parent ? win32::finalPathOf(parent.get()) : std::nullopt;
  if (!finalPath) {
    return {Failure{FailureKind::FolderUnusable,
                    folders.existing.string() + ": " + win32::systemMessage(GetLastError())},
            {}};
  }
  const auto existing = win32::informationOf(parent.get());
  if (existing && (existing->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return {Failure{FailureKind::NoFolder, "a file of that name is in the way"}, {}};
  }
  if (auto refusal = win32::liesInOneOf(*finalPath, reach.folders)) return {refusal, {}};
  DiskFileStore::MadeFolders made;
  for (auto it = folders.missing.rbegin(); it != folders.missing.rend(); ++it) {
    const std::wstring name = it->filename().wstring();
    if (name.empty() || name == L".") continue;  // the folder above, named again
    const auto information = win32::informationOf(parent.get());
    if (!information) {
      made.problem = Failure{FailureKind::FolderUnusable,
                             "cannot check the folder: " + win32::systemMessage(GetLastError())};
      return made;
    }
    if (reachesName(reach, win32::identityOf(*information), it->filename().string())) {
      made.problem = Failure{FailureKind::Refused,
                             "a link among the files the seed is made from points at it"};
      return made;
    }
    // Made below the handle of the folder above, whatever has taken that folder's path since;
    // the handle of the new folder comes with it.
    win32::Handle child;
    if (const DWORD error = win32::makeFolderBelow(parent.get(), name, child); error != 0) {
      made.problem = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS
                         ? Failure{FailureKind::NoFolder, "a file of that name is in the way"}
                         : Failure{FailureKind::System, win32::systemMessage(error)};
      return made;
    }
    made.made.push_back(*it);
    if (folderMade) folderMade(*it);
    parent = std::move(child);
  }
  return made;
}

namespace win32 {

struct ExactPlace {
  std::optional<Failure> refusal;
  std::filesystem::path folder;  // final path
  FileIdentity identity;
  std::string name;
};

ExactPlace exactPlace(const std::filesystem::path& file, const SourceReach& reach,
                      const std::filesystem::path& output) {
  ExactPlace place;
  place.name = file.filename().string();
  if (place.name.empty() || place.name == "." || place.name == "..") {
    place.refusal = Failure{FailureKind::NotAFile, "not the name of a file"};
    return place;
  }
  std::filesystem::path parent = file.parent_path();
  if (parent.empty()) parent = ".";
  const Handle folder = openFolder(parent, kShareAll);
  const auto information = folder ? informationOf(folder.get()) : std::nullopt;
  const auto finalPath = folder ? finalPathOf(folder.get()) : std::nullopt;
  if (!information || !finalPath) {
    const DWORD error = GetLastError();
    place.refusal = Failure{error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                                ? FailureKind::NoFolder
                                : FailureKind::FolderUnusable,
                            parent.string() + ": " + systemMessage(error)};
    return place;
  }
  place.identity = identityOf(*information);
  place.folder = *finalPath;
  if (const auto refusal = liesInOneOf(place.folder, reach.folders)) {
    place.refusal = refusal;
    return place;
  }
  // The system drops dots and blanks at a name's end: "X013.BIN." is X013.BIN.
  if (place.name.back() == '.' || place.name.back() == ' ') {
    place.refusal = Failure{FailureKind::Refused,
                            "a name that ends in a dot or a blank, which Windows takes for another "
                            "name"};
    return place;
  }
  const Handle seed = openFolder(output, kShareAll);
  const auto seedInformation = seed ? informationOf(seed.get()) : std::nullopt;
  if (!seedInformation) {
    place.refusal = Failure{FailureKind::FolderUnusable,
                            "cannot check the output folder: " + systemMessage(GetLastError())};
    return place;
  }
  if (identityOf(*seedInformation) == place.identity) {
    // Beside the seed, a name of a game file or any other name of one of its files (a short
    // name, say) is the seed's own.
    bool seedFile = isGameFileName(place.name);
    const Handle target = openEntry(place.folder / place.name);
    const auto targetInformation = target ? informationOf(target.get()) : std::nullopt;
    for (std::size_t i = 0; targetInformation && !seedFile && i < std::size(kStagingList); ++i) {
      const Handle game = openEntry(place.folder / (std::string(kStagingList[i]) + ".BIN"));
      const auto gameInformation = game ? informationOf(game.get()) : std::nullopt;
      seedFile = gameInformation && identityOf(*gameInformation) == identityOf(*targetInformation);
    }
    if (seedFile) {
      place.refusal = Failure{FailureKind::SeedFile, std::string(kSeedFileRefusal)};
      return place;
    }
  }
  place.refusal = replaceableRefusal(place.folder / place.name, reach);
  return place;
}

}  // namespace win32

std::optional<Failure> DiskFileStore::refusalOfExactly(const std::filesystem::path& file) {
  return win32::exactPlace(file, state_->source->reach(), state_->output).refusal;
}

WriteResult DiskFileStore::writeExactly(const std::filesystem::path& file,
                                        std::span<const std::uint8_t> bytes) {
  const SourceReach& reach = state_->source->reach();
  const win32::ExactPlace place = win32::exactPlace(file, reach, state_->output);
  if (place.refusal) return WriteResult::failed(WriteStatus::CannotOpen, *place.refusal);
  if (state_->held && state_->held->identity == place.identity) {
    return win32::replaceIn(*state_->held, place.name, bytes, reach, state_->process);
  }
  win32::Holding holding = win32::holdFolder(place.folder, reach);
  if (!holding.held) return WriteResult::failed(WriteStatus::CannotOpen, holding.problem);
  const WriteResult result =
      win32::replaceIn(*holding.held, place.name, bytes, reach, state_->process);
  win32::releaseHeld(holding.held);
  return result;
}

// ---- console and Ctrl-C

void StandardConsole::pauseForKey() { (void)std::system("pause"); }

std::string withSystemLineEnds(std::string_view text) {
  std::string converted;
  converted.reserve(text.size() + text.size() / 32);
  for (const char c : text) {
    if (c == '\n') converted += '\r';
    converted += c;
  }
  return converted;
}

namespace {

// The runtime takes Ctrl-C on a thread of the system's and calls the SIGINT handler there, which
// has no way to be handed the watch: the source it stops is kept here while a watch lives.
std::mutex watchedSourceMutex;
std::stop_source* watchedSource = nullptr;

extern "C" void stopWatchedSource(int) {
  const std::lock_guard lock(watchedSourceMutex);
  if (watchedSource == nullptr) return;    // the watch ended meanwhile
  std::signal(SIGINT, stopWatchedSource);  // the runtime resets the handler before each call
  watchedSource->request_stop();
}

}  // namespace

struct InterruptWatch::State {
  std::stop_source source;
  void (*previous)(int) = SIG_DFL;
};

InterruptWatch::InterruptWatch(std::stop_source source) : state_(std::make_unique<State>()) {
  state_->source = std::move(source);
  const std::lock_guard lock(watchedSourceMutex);
  watchedSource = &state_->source;
  state_->previous = std::signal(SIGINT, stopWatchedSource);
}

InterruptWatch::~InterruptWatch() {
  const std::lock_guard lock(watchedSourceMutex);
  std::signal(SIGINT, state_->previous);
  watchedSource = nullptr;
}

unsigned usableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace ostravale
