#include "platform/platform.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace ostravale {

std::uint32_t clockSeedValue() {
  const auto now = static_cast<std::int64_t>(std::time(nullptr));
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now) & 0xFFFFFFFFu);
}

bool standardErrorIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

bool consoleClosesWithProgram() {
#ifdef _WIN32
  return true;
#else
  return false;
#endif
}

bool liesWithin(const std::filesystem::path& path, const std::filesystem::path& folder) {
  std::error_code ec;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
  if (ec) return false;
  const std::filesystem::path base = std::filesystem::weakly_canonical(folder, ec);
  if (ec) return false;
  auto part = resolved.begin();
  for (auto baseParts = base.begin(); baseParts != base.end(); ++baseParts, ++part) {
    if (baseParts->empty()) continue;  // the empty last part of a path that ends in a separator
    if (part == resolved.end()) return false;
#ifdef _WIN32
    if (foldPath(part->string()) != foldPath(baseParts->string())) return false;
#else
    if (*part != *baseParts) return false;
#endif
  }
  return true;
}

namespace {

std::vector<std::string_view> splitComponents(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\' || path[i] == '/') {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::string systemReason(int error) { return std::generic_category().message(error); }

// The new file beside file that a write renames over it: hidden, and unique to this process.
std::filesystem::path temporaryBeside(const std::filesystem::path& file, unsigned number) {
#ifdef _WIN32
  const unsigned long process = GetCurrentProcessId();
#else
  const long process = ::getpid();
#endif
  std::string name = ".";
  name += file.filename().string();
  name += ".new-";
  name += std::to_string(process);
  name += '-';
  name += std::to_string(number);
  return file.parent_path() / name;
}

// Whether name is a new file of temporaryBeside's pattern for file, of any process and number:
// what a run killed during a write left behind.
bool isLeftoverBeside(std::string_view name, std::string_view file) {
  constexpr std::string_view marker = ".new-";
  if (name.size() <= 1 + file.size() + marker.size() || name.front() != '.') return false;
  if (foldPath(name.substr(1, file.size())) != foldPath(file)) return false;
  std::string_view numbers = name.substr(1 + file.size());
  if (!numbers.starts_with(marker)) return false;
  numbers.remove_prefix(marker.size());
  const auto isNumber = [](std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  const auto dash = numbers.find('-');
  return dash != std::string_view::npos && isNumber(numbers.substr(0, dash)) &&
         isNumber(numbers.substr(dash + 1));
}

}  // namespace

#ifdef _WIN32

std::filesystem::path resolveToolPath(const std::filesystem::path& root, std::string_view path) {
  std::filesystem::path resolved = root;
  for (std::string_view component : splitComponents(path)) resolved /= std::string(component);
  return resolved;
}

// The file system itself matches names without regard to letter case and holds one entry for
// all spellings; it has no FIFOs, and symbolic links are refused as on other systems.
struct DiskFileStore::State {
  std::filesystem::path root;
  std::vector<std::filesystem::path> readFolders;
  std::map<std::wstring, HANDLE> locks;  // by folder path: the folder held for this store, or null
  std::map<std::wstring, std::vector<std::filesystem::path>> hiddenEntries;  // by folder path
  unsigned replacements = 0;

  ~State() {
    for (const auto& [folder, held] : locks) {
      if (held == nullptr) continue;
      ReleaseSemaphore(held, 1, nullptr);
      CloseHandle(held);
    }
  }

  std::filesystem::path resolve(std::string_view path) const { return resolveToolPath(root, path); }

  // Removes the new files of file that a killed run left. Only the run holding the folder calls
  // this, so none of them is still being written.
  void removeLeftoversOf(const std::filesystem::path& file) {
    auto [it, inserted] = hiddenEntries.try_emplace(file.parent_path().wstring());
    if (inserted) {
      std::error_code ec;
      for (std::filesystem::directory_iterator entry(file.parent_path(), ec), end;
           !ec && entry != end; entry.increment(ec)) {
        if (entry->path().filename().native().starts_with(L'.'))
          it->second.push_back(entry->path());
      }
    }
    const std::string name = file.filename().string();
    std::erase_if(it->second, [&](const std::filesystem::path& hidden) {
      std::error_code ec;
      return isLeftoverBeside(hidden.filename().string(), name) &&
             std::filesystem::remove(hidden, ec);
    });
  }

  // One store at a time writes into a folder, as on other systems. The token is a semaphore of
  // one named after the folder's identity on its volume: a file lock would need a file in the
  // folder, and the system drops the semaphore with the last run that has it open, however that
  // run ended. A semaphore, unlike a mutex, also refuses a second store of the same thread.
  bool holdsFolder(const std::filesystem::path& folder) {
    auto [it, inserted] = locks.try_emplace(folder.wstring(), nullptr);
    if (!inserted) return it->second != nullptr;
    const HANDLE opened = CreateFileW(folder.wstring().c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
      locks.erase(it);  // no such folder yet: the write itself says why
      return true;
    }
    BY_HANDLE_FILE_INFORMATION identity{};
    const bool known = GetFileInformationByHandle(opened, &identity) != 0;
    CloseHandle(opened);
    if (!known) return false;
    std::array<wchar_t, 96> name{};
    std::swprintf(name.data(), name.size(), L"Local\\ostravale-randomizer-folder-%08lx-%08lx%08lx",
                  identity.dwVolumeSerialNumber, identity.nFileIndexHigh, identity.nFileIndexLow);
    const HANDLE token = CreateSemaphoreW(nullptr, 1, 1, name.data());
    if (token == nullptr) return false;
    if (WaitForSingleObject(token, 0) != WAIT_OBJECT_0) {
      CloseHandle(token);
      return false;
    }
    it->second = token;
    return true;
  }
};

DiskFileStore::DiskFileStore(std::filesystem::path root) : state_(std::make_unique<State>()) {
  state_->root = std::move(root);
}

DiskFileStore::~DiskFileStore() = default;

ReadResult DiskFileStore::read(std::string_view path) {
  const std::filesystem::path file = state_->resolve(path);
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (status.type() == std::filesystem::file_type::not_found) {
    return {ReadStatus::CannotOpen, {}, systemReason(ENOENT)};
  }
  if (ec) return {ReadStatus::CannotOpen, {}, ec.message()};
  if (!std::filesystem::is_regular_file(status)) {
    return {ReadStatus::CannotOpen,
            {},
            std::filesystem::is_directory(status) ? "a folder" : "not a regular file"};
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return {ReadStatus::CannotOpen, {}, "cannot be opened"};
  ReadResult result{ReadStatus::Ok, {}, {}};
  result.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return {ReadStatus::Incomplete, {}, "the read stopped early"};
  const auto folder = file.parent_path();
  if (std::find(state_->readFolders.begin(), state_->readFolders.end(), folder) ==
      state_->readFolders.end()) {
    state_->readFolders.push_back(folder);
  }
  return result;
}

WriteResult DiskFileStore::write(std::string_view path, std::span<const std::uint8_t> bytes) {
  const std::filesystem::path file = state_->resolve(path);
  const std::filesystem::path folder = file.parent_path();
  std::error_code ec;
  for (const auto& readFolder : state_->readFolders) {
    if (liesWithin(folder, readFolder))
      return {WriteStatus::CannotOpen, "it lies in the folder of the files the seed is made from"};
  }
  if (!state_->holdsFolder(folder)) {
    return {WriteStatus::CannotOpen, "another run is writing into its folder"};
  }
  const auto status = std::filesystem::symlink_status(file, ec);
  if (std::filesystem::is_symlink(status)) {
    return {WriteStatus::CannotOpen, "a symbolic link, not written through"};
  }
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    return {WriteStatus::CannotOpen,
            std::filesystem::is_directory(status) ? "a folder" : "not a regular file"};
  }
  if (!std::filesystem::is_directory(folder, ec))
    return {WriteStatus::CannotOpen, systemReason(ENOENT)};
  state_->removeLeftoversOf(file);
  const std::filesystem::path temporary = temporaryBeside(file, ++state_->replacements);
  {
    errno = 0;
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) {
      return {WriteStatus::CannotOpen,
              errno != 0 ? systemReason(errno) : "cannot create a file in its folder"};
    }
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::filesystem::remove(temporary, ec);
      return {WriteStatus::Incomplete, "the write stopped early"};
    }
  }
  if (!MoveFileExW(temporary.wstring().c_str(), file.wstring().c_str(),
                   MOVEFILE_REPLACE_EXISTING)) {
    const DWORD error = GetLastError();
    std::filesystem::remove(temporary, ec);
    return {WriteStatus::CannotOpen, std::system_category().message(static_cast<int>(error))};
  }
  return {};
}

#else

// The pieces of the store's state, named outside an anonymous namespace since State holds them.
namespace disk {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return upper(x) == upper(y); });
}

struct Identity {
  dev_t device;
  ino_t inode;
  auto operator<=>(const Identity&) const = default;
};

Identity identityOf(const struct stat& status) { return {status.st_dev, status.st_ino}; }

struct FolderEntry {
  std::string name;
  unsigned char type;  // d_type of the listing: DT_REG, DT_LNK, ... or DT_UNKNOWN
};

std::vector<FolderEntry> listFolder(const std::filesystem::path& folder) {
  std::vector<FolderEntry> entries;
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return entries;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") entries.push_back({std::string(name), entry->d_type});
  }
  ::closedir(listing);
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

// A path below the root with the entry its last component reached, if it exists.
struct Resolved {
  std::filesystem::path full;
  const FolderEntry* entry = nullptr;
  std::string ambiguity;  // a folder holds two entries for one component
};

// Follows path below root component by component: each reaches the first entry, in byte order,
// of listingOf(its folder) that matches it whatever the letter case, or keeps its spelling.
template <typename ListingOf>
Resolved resolveBelow(const std::filesystem::path& root, std::string_view path,
                      ListingOf&& listingOf) {
  Resolved resolved{root, nullptr, {}};
  for (std::string_view component : splitComponents(path)) {
    const std::vector<FolderEntry>& entries = listingOf(resolved.full);
    std::vector<const FolderEntry*> matches;
    for (const FolderEntry& entry : entries) {
      if (sameIgnoringCase(entry.name, component)) matches.push_back(&entry);
    }
    if (matches.size() > 1 && resolved.ambiguity.empty()) {
      resolved.ambiguity = "two entries for one name in " + resolved.full.string() + ": " +
                           matches[0]->name + " and " + matches[1]->name;
    }
    resolved.entry = matches.empty() ? nullptr : matches.front();
    resolved.full /= resolved.entry != nullptr ? resolved.entry->name : std::string(component);
  }
  return resolved;
}

// The error of a failed call, saved before anything else can change errno.
int lastError() { return errno; }

}  // namespace disk

using disk::FolderEntry;
using disk::Identity;
using disk::identityOf;
using disk::lastError;
using disk::listFolder;
using disk::Resolved;

struct DiskFileStore::State {
  std::filesystem::path root;
  std::map<std::string, std::vector<FolderEntry>> listings;  // by folder path, each listed once
  std::map<std::string, std::optional<Identity>> folders;    // by folder path, each stated once
  std::set<Identity> readFolders;
  std::set<Identity> readThroughLinks;
  std::set<std::string> readFolderPaths;
  std::map<std::string, bool> inReadFolder;  // by folder path: it is or lies in a folder read
  std::set<std::string> made;                // paths of the files this store wrote
  std::map<std::string, int> locks;  // by folder path: the folder held for this store, or -1
  unsigned replacements = 0;

  ~State() {
    for (const auto& [folder, descriptor] : locks) {
      if (descriptor >= 0) ::close(descriptor);
    }
  }

  // One store at a time writes into a folder, so that two runs never mix their seeds there; a
  // second one is refused at once rather than made to wait.
  bool holdsFolder(const std::filesystem::path& folder) {
    auto [it, inserted] = locks.try_emplace(folder.string(), -1);
    if (inserted) {
      const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (descriptor >= 0 && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
        it->second = descriptor;
      } else if (descriptor >= 0) {
        ::close(descriptor);
      } else {
        locks.erase(it);  // no such folder yet: the write itself says why
        return true;
      }
    }
    return it->second >= 0;
  }

  std::vector<FolderEntry>& listingOf(const std::filesystem::path& folder) {
    auto [it, inserted] = listings.try_emplace(folder.string());
    if (inserted) it->second = listFolder(folder);
    return it->second;
  }

  std::optional<Identity> folderIdentity(const std::filesystem::path& folder) {
    auto [it, inserted] = folders.try_emplace(folder.string());
    if (inserted) {
      struct stat status {};
      if (::stat(folder.c_str(), &status) == 0) it->second = identityOf(status);
    }
    return it->second;
  }

  Resolved resolve(std::string_view path) {
    return disk::resolveBelow(
        root, path, [this](const std::filesystem::path& folder) -> const std::vector<FolderEntry>& {
          return listingOf(folder);
        });
  }

  bool liesInAReadFolder(const std::filesystem::path& folder) {
    auto [it, inserted] = inReadFolder.try_emplace(folder.string(), false);
    if (inserted) {
      for (const std::string& read : readFolderPaths)
        it->second = it->second || liesWithin(folder, read);
    }
    return it->second;
  }

  // Removes the new files of file that a killed run left. Only the run holding the folder calls
  // this, so none of them is still being written; a link among them is removed, not followed.
  void removeLeftoversOf(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    for (const FolderEntry& entry : listingOf(file.parent_path())) {
      if (isLeftoverBeside(entry.name, name)) ::unlink((file.parent_path() / entry.name).c_str());
    }
  }

  // A new entry made by a write: later spellings of the name reach it.
  void added(const std::filesystem::path& file) {
    std::vector<FolderEntry>& entries = listingOf(file.parent_path());
    const std::string name = file.filename().string();
    const auto at = std::lower_bound(
        entries.begin(), entries.end(), name,
        [](const FolderEntry& entry, const std::string& n) { return entry.name < n; });
    if (at == entries.end() || at->name != name) entries.insert(at, {name, DT_REG});
  }
};

std::filesystem::path resolveToolPath(const std::filesystem::path& root, std::string_view path) {
  // One folder's listing at a time: a component is matched before the next folder is listed.
  std::vector<FolderEntry> listing;
  return disk::resolveBelow(
             root, path,
             [&listing](const std::filesystem::path& folder) -> const std::vector<FolderEntry>& {
               listing = listFolder(folder);
               return listing;
             })
      .full;
}

DiskFileStore::DiskFileStore(std::filesystem::path root) : state_(std::make_unique<State>()) {
  state_->root = std::move(root);
}

DiskFileStore::~DiskFileStore() = default;

ReadResult DiskFileStore::read(std::string_view path) {
  const Resolved file = state_->resolve(path);
  if (!file.ambiguity.empty()) return {ReadStatus::Ambiguous, {}, file.ambiguity};
  if (file.entry == nullptr) return {ReadStatus::CannotOpen, {}, systemReason(ENOENT)};
  // Only a regular file is opened, so that a FIFO or a device is never waited on or woken; the
  // listing tells most entries apart without a call of its own.
  const unsigned char type = file.entry->type;
  if (type != DT_REG && type != DT_LNK && type != DT_UNKNOWN) {
    return {ReadStatus::CannotOpen, {}, type == DT_DIR ? "a folder" : "not a regular file"};
  }
  struct stat status {};
  if (type != DT_REG) {
    if (::stat(file.full.c_str(), &status) != 0) {
      return {ReadStatus::CannotOpen, {}, systemReason(lastError())};
    }
    if (!S_ISREG(status.st_mode)) {
      return {
          ReadStatus::CannotOpen, {}, S_ISDIR(status.st_mode) ? "a folder" : "not a regular file"};
    }
  }
  const int descriptor = ::open(file.full.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return {ReadStatus::CannotOpen, {}, systemReason(lastError())};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    return {ReadStatus::CannotOpen, {}, "not a regular file"};
  }
  // Read to the end, not to the size seen: some files do not know their size beforehand.
  ReadResult result{ReadStatus::Ok, {}, {}};
  result.bytes.resize(static_cast<std::size_t>(status.st_size));
  std::size_t filled = 0;
  std::array<std::uint8_t, 4096> beyond{};  // past the size seen: the end, most of the time
  for (;;) {
    const bool full = filled == result.bytes.size();
    std::uint8_t* into = full ? beyond.data() : result.bytes.data() + filled;
    const ssize_t got =
        ::read(descriptor, into, full ? beyond.size() : result.bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result.status = ReadStatus::Incomplete;
      result.reason = systemReason(lastError());
      break;
    }
    if (got == 0) break;
    if (full) result.bytes.insert(result.bytes.end(), beyond.begin(), beyond.begin() + got);
    filled += static_cast<std::size_t>(got);
  }
  ::close(descriptor);
  result.bytes.resize(filled);
  if (type != DT_REG) state_->readThroughLinks.insert(identityOf(status));
  if (const auto folder = state_->folderIdentity(file.full.parent_path())) {
    state_->readFolders.insert(*folder);
  }
  if (state_->readFolderPaths.insert(file.full.parent_path().string()).second) {
    state_->inReadFolder.clear();  // judged before this folder was read from
  }
  return result;
}

WriteResult DiskFileStore::write(std::string_view path, std::span<const std::uint8_t> bytes) {
  const Resolved file = state_->resolve(path);
  if (!file.ambiguity.empty()) return {WriteStatus::CannotOpen, file.ambiguity};
  const std::filesystem::path folder = file.full.parent_path();
  const auto folderIdentity = state_->folderIdentity(folder);
  if ((folderIdentity && state_->readFolders.contains(*folderIdentity)) ||
      state_->liesInAReadFolder(folder)) {
    return {WriteStatus::CannotOpen, "it lies in the folder of the files the seed is made from"};
  }
  if (!state_->holdsFolder(folder)) {
    return {WriteStatus::CannotOpen, "another run is writing into its folder"};
  }
  struct stat status {};
  // A file this store put there itself is replaced without asking again: whatever took its
  // place since is replaced too, never written through.
  if (state_->made.contains(file.full.string())) {
  } else if (::lstat(file.full.c_str(), &status) == 0) {
    if (S_ISLNK(status.st_mode)) {
      return {WriteStatus::CannotOpen, "a symbolic link, not written through"};
    }
    if (!S_ISREG(status.st_mode)) {
      return {WriteStatus::CannotOpen, S_ISDIR(status.st_mode) ? "a folder" : "not a regular file"};
    }
    if (state_->readThroughLinks.contains(identityOf(status))) {
      return {WriteStatus::CannotOpen, "a file the seed is made from links to it"};
    }
    // Replacing needs no write permission on the file itself; a read-only file is kept as the
    // player made it, as opening it for writing would.
    if (::access(file.full.c_str(), W_OK) != 0) {
      return {WriteStatus::CannotOpen, systemReason(lastError())};
    }
  } else if (errno != ENOENT) {
    return {WriteStatus::CannotOpen, systemReason(lastError())};
  }
  if (!state_->made.contains(file.full.string())) state_->removeLeftoversOf(file.full);

  const std::filesystem::path temporary = temporaryBeside(file.full, ++state_->replacements);
  const int descriptor =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (descriptor < 0) return {WriteStatus::CannotOpen, systemReason(lastError())};
  std::size_t written = 0;
  int error = 0;
  while (written < bytes.size()) {
    const ssize_t put = ::write(descriptor, bytes.data() + written, bytes.size() - written);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      error = put < 0 ? lastError() : EIO;
      break;
    }
    written += static_cast<std::size_t>(put);
  }
  if (::close(descriptor) != 0 && error == 0) error = lastError();
  if (error != 0) {
    ::unlink(temporary.c_str());
    return {WriteStatus::Incomplete, systemReason(error)};
  }
  if (::rename(temporary.c_str(), file.full.c_str()) != 0) {
    error = lastError();
    ::unlink(temporary.c_str());
    return {WriteStatus::CannotOpen, systemReason(error)};
  }
  if (file.entry == nullptr) state_->added(file.full);
  state_->made.insert(file.full.string());
  return {};
}

#endif

void StandardConsole::printLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void StandardConsole::printProblem(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

#ifdef _WIN32

void StandardConsole::pauseForKey() { (void)std::system("pause"); }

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

#else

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

#endif

}  // namespace ostravale
