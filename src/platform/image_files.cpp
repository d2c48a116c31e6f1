#include "platform/image_files.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
#include <string>
#include <system_error>

#include "platform/platform.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ostravale {

namespace {

constexpr std::string_view kPastTheEnd = "the file ends before the bytes asked for";

#ifdef _WIN32

std::string windowsReason(DWORD error) {
  return std::system_category().message(static_cast<int>(error));
}

class WindowsImageBytes : public ImageBytes {
 public:
  WindowsImageBytes(HANDLE handle, std::uint64_t size) : handle_(handle), size_(size) {}
  ~WindowsImageBytes() override { CloseHandle(handle_); }
  WindowsImageBytes(const WindowsImageBytes&) = delete;
  WindowsImageBytes& operator=(const WindowsImageBytes&) = delete;

  std::uint64_t size() const override { return size_; }

  std::optional<std::string> readAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
    if (offset > size_ || into.size() > size_ - offset) return std::string(kPastTheEnd);
    std::size_t filled = 0;
    while (filled < into.size()) {
      const std::uint64_t at = offset + filled;
      OVERLAPPED position{};
      position.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
      position.OffsetHigh = static_cast<DWORD>(at >> 32);
      const DWORD wanted =
          static_cast<DWORD>(std::min<std::size_t>(into.size() - filled, 1u << 30));
      DWORD got = 0;
      if (!ReadFile(handle_, into.data() + filled, wanted, &got, &position)) {
        return windowsReason(GetLastError());
      }
      if (got == 0) return std::string("the file has become shorter since it was opened");
      filled += got;
    }
    return std::nullopt;
  }

 private:
  HANDLE handle_;
  std::uint64_t size_;
};

#else

std::string reasonOf(int error) { return std::generic_category().message(error); }

class PosixImageBytes : public ImageBytes {
 public:
  PosixImageBytes(int descriptor, std::uint64_t size) : descriptor_(descriptor), size_(size) {}
  ~PosixImageBytes() override { ::close(descriptor_); }
  PosixImageBytes(const PosixImageBytes&) = delete;
  PosixImageBytes& operator=(const PosixImageBytes&) = delete;

  std::uint64_t size() const override { return size_; }

  std::optional<std::string> readAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
    if (offset > size_ || into.size() > size_ - offset) return std::string(kPastTheEnd);
    std::size_t filled = 0;
    while (filled < into.size()) {
      const ssize_t got = ::pread(descriptor_, into.data() + filled, into.size() - filled,
                                  static_cast<off_t>(offset + filled));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return reasonOf(errno);
      if (got == 0) return std::string("the file has become shorter since it was opened");
      filled += static_cast<std::size_t>(got);
    }
    return std::nullopt;
  }

 private:
  int descriptor_;
  std::uint64_t size_;
};

#endif

bool isWholePath(std::string_view name) {
  return !name.empty() &&
         (name.front() == '/' || name.front() == '\\' || (name.size() > 1 && name[1] == ':'));
}

}  // namespace

#ifdef _WIN32

std::optional<FileIdentity> fileIdentityOf(const std::filesystem::path& path) {
  const HANDLE handle =
      CreateFileW(path.wstring().c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = GetFileInformationByHandle(handle, &information) != 0;
  CloseHandle(handle);
  if (!known) return std::nullopt;
  return FileIdentity{
      information.dwVolumeSerialNumber,
      static_cast<std::uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow};
}

OpenedImageFile DiskImageFiles::open(const std::filesystem::path& path) {
  const std::wstring wide = path.wstring();
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return {nullptr, windowsReason(GetLastError())};
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {nullptr, "a folder"};
  const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {nullptr, windowsReason(GetLastError())};
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileType(handle) != FILE_TYPE_DISK ||
      GetFileInformationByHandle(handle, &information) == 0 ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(handle);
    return {nullptr, "not a regular file"};
  }
  opened_.push_back(
      {path, FileIdentity{information.dwVolumeSerialNumber,
                          static_cast<std::uint64_t>(information.nFileIndexHigh) << 32 |
                              information.nFileIndexLow}});
  const std::uint64_t size =
      static_cast<std::uint64_t>(information.nFileSizeHigh) << 32 | information.nFileSizeLow;
  return {std::make_unique<WindowsImageBytes>(handle, size), {}};
}

#else

std::optional<FileIdentity> fileIdentityOf(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

OpenedImageFile DiskImageFiles::open(const std::filesystem::path& path) {
  // Only a regular file is opened, so that a FIFO or a device is never waited on or woken; the
  // open itself would not wait either, and what it opened is looked at once more.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return {nullptr, reasonOf(errno)};
  if (!S_ISREG(status.st_mode)) {
    return {nullptr, S_ISDIR(status.st_mode) ? "a folder" : "not a regular file"};
  }
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return {nullptr, reasonOf(errno)};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    return {nullptr, "not a regular file"};
  }
  opened_.push_back({path, FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                                        static_cast<std::uint64_t>(status.st_ino)}});
  return {std::make_unique<PosixImageBytes>(descriptor, static_cast<std::uint64_t>(status.st_size)),
          {}};
}

#endif

DiskImageFiles::DiskImageFiles(std::filesystem::path first) : first_(std::move(first)) {}

OpenedImageFile DiskImageFiles::openFirst() { return open(first_); }

OpenedImageFile DiskImageFiles::openBeside(std::string_view name) {
  std::string relative(name);
  if (isWholePath(name)) {
    const auto separator = name.find_last_of("\\/:");
    relative = std::string(name.substr(separator + 1));
  }
  std::replace(relative.begin(), relative.end(), '\\', '/');
  const std::filesystem::path folder = first_.parent_path();
  std::filesystem::path exact;
  try {
    exact = folder / std::filesystem::path(std::u8string(relative.begin(), relative.end()));
  } catch (const std::exception&) {
    return {nullptr, "a name that is no valid text"};
  }
  std::error_code ec;
  if (std::filesystem::exists(exact, ec)) return open(exact);
  // A sheet made on a system that ignores letter case may spell its files otherwise.
  const std::filesystem::path matched = resolveToolPath(folder, relative);
  return open(std::filesystem::exists(matched, ec) ? matched : exact);
}

}  // namespace ostravale
