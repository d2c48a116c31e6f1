/*
 * Opens and reads the files of a disc image through Windows handles. DiskImageFiles::open looks at
 * the attributes of a path, opens it, checks the open handle, records the identity and hands the
 * handle to a WindowsImageBytes, which closes it when destroyed. fileIdentityOf builds the same
 * pair of volume serial number and file index from a path, so that its result can be compared with
 * the recorded ones.
 */
#include <windows.h>

#include "platform/image_files.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
#include <string>
#include <system_error>

#include "platform/platform.h"

// The files of a disc image on Windows.
namespace ostravale {

namespace {

constexpr std::string_view kPastTheEnd = "the file ends before the bytes asked for";

std::string windowsReason(DWORD error) {
  return std::system_category().message(static_cast<int>(error));
}

class WindowsImageBytes : public ImageBytes {
 public:
  WindowsImageBytes(HANDLE handle, std::uint64_t size) : handle_(handle), size_(size) {}
  ~WindowsImageBytes() override { CloseHandle(handle_); }
  // A copy would close the same handle twice.
  WindowsImageBytes(const WindowsImageBytes&) = delete;
  WindowsImageBytes& operator=(const WindowsImageBytes&) = delete;

  std::uint64_t size() const override { return size_; }

  std::optional<std::string> readAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
    // Comparing with what is left after offset avoids a sum that could wrap past 64 bits.
    if (offset > size_ || into.size() > size_ - offset) return std::string(kPastTheEnd);
    std::size_t filled = 0;
    while (filled < into.size()) {
      const std::uint64_t at = offset + filled;
      // ReadFile takes the place to read from this structure, in two halves: offset 0x100000010
      // gives OffsetHigh 1 and Offset 0x10.
      OVERLAPPED position{};
      position.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
      position.OffsetHigh = static_cast<DWORD>(at >> 32);
      // A DWORD cannot hold every size_t, so one call asks for at most 1 GiB; 2.5 GiB take at
      // least three calls.
      const DWORD wanted =
          static_cast<DWORD>(std::min<std::size_t>(into.size() - filled, 1u << 30));
      DWORD got = 0;
      if (!ReadFile(handle_, into.data() + filled, wanted, &got, &position)) {
        return windowsReason(GetLastError());
      }
      // A call that succeeds with no bytes would otherwise be repeated forever.
      if (got == 0) return std::string("the file has become shorter since it was opened");
      filled += got;
    }
    return std::nullopt;
  }

 private:
  HANDLE handle_;
  std::uint64_t size_;
};

}  // namespace

std::optional<FileIdentity> fileIdentityOf(const std::filesystem::path& path) {
  // Access 0 asks for neither reading nor writing, only for what the system knows of the file.
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder too.
  const HANDLE handle =
      CreateFileW(path.wstring().c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = GetFileInformationByHandle(handle, &information) != 0;
  // The handle is closed before the result is looked at, so both ways out leave none open.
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
  // Sharing only reading keeps others from writing to the file or deleting it while the handle is
  // open, so the size taken below stays true. The open fails if a program already has the file
  // open for writing.
  const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {nullptr, windowsReason(GetLastError())};
  BY_HANDLE_FILE_INFORMATION information{};
  // The path may lead elsewhere since its attributes were read, so the open handle is checked
  // itself; GetFileType tells a disk file from a pipe or a console.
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
  // The shift comes before the "|": high 1 and low 5 make 0x100000005.
  const std::uint64_t size =
      static_cast<std::uint64_t>(information.nFileSizeHigh) << 32 | information.nFileSizeLow;
  return {std::make_unique<WindowsImageBytes>(handle, size), {}};
}

}  // namespace ostravale
