/*
 * Opens the files of a disc image with Win32 calls and reads them by offset. DiskImageFiles::open
 * refuses folders and anything that is not a disk file, records the identity and hands the handle
 * to a WindowsImageBytes, which owns it from then on and measures reads against the size taken at
 * opening.
 */
#include <windows.h>

#include "platform/image_files.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "platform/disk_store.h"
#include "platform/platform_win32.h"

// The files of a disc image on Windows.
namespace ostravale {

namespace {

constexpr std::string_view kPastTheEnd = "the file ends before the bytes asked for";

class WindowsImageBytes : public ImageBytes {
 public:
  WindowsImageBytes(win32::Handle file, std::uint64_t size) : file_(std::move(file)), size_(size) {}

  std::uint64_t size() const override { return size_; }

  std::optional<std::string> readAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
    // Written as a subtraction so that a huge offset cannot wrap around: size_ - offset is
    // computed only once offset is known to be within size_.
    if (offset > size_ || into.size() > size_ - offset) return std::string(kPastTheEnd);
    std::size_t filled = 0;
    while (filled < into.size()) {
      const std::uint64_t at = offset + filled;
      OVERLAPPED position{};
      // The 64-bit position goes in as two halves: 0x100000010 becomes Offset 0x10 and OffsetHigh
      // 1.
      position.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
      position.OffsetHigh = static_cast<DWORD>(at >> 32);
      // ReadFile takes a 32-bit count, so one call asks for at most 1 GiB and the loop fetches the
      // rest.
      const DWORD wanted =
          static_cast<DWORD>(std::min<std::size_t>(into.size() - filled, 1u << 30));
      DWORD got = 0;
      if (!ReadFile(file_.get(), into.data() + filled, wanted, &got, &position)) {
        return win32::systemMessage(GetLastError());
      }
      if (got == 0) return std::string("the file has become shorter since it was opened");
      filled += got;
    }
    return std::nullopt;
  }

 private:
  win32::Handle file_;
  std::uint64_t size_;
};

}  // namespace

std::optional<FileIdentity> fileIdentityOf(const std::filesystem::path& path) {
  // Access 0 is enough to query the file's information, and sharing everything keeps this from
  // blocking other users of the file. Without the backup flag a folder could not be opened.
  const win32::Handle file(
      CreateFileW(path.wstring().c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file) return std::nullopt;
  const auto information = win32::informationOf(file.get());
  if (!information) return std::nullopt;
  return win32::identityOf(*information);
}

OpenedImageFile DiskImageFiles::open(const std::filesystem::path& path) {
  const std::wstring wide = path.wstring();
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return {nullptr, win32::systemMessage(GetLastError())};
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {nullptr, "a folder"};
  // Shares reading only: while the handle is open nobody else can open the file for writing or
  // deletion, and the open fails if someone already has it open for writing.
  win32::Handle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return {nullptr, win32::systemMessage(GetLastError())};
  // Pipes and devices are not queried at all; they give nullopt and are refused with the folders
  // below.
  const auto information =
      GetFileType(file.get()) == FILE_TYPE_DISK ? win32::informationOf(file.get()) : std::nullopt;
  if (!information || (information->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return {nullptr, "not a regular file"};
  }
  opened_.push_back({path, win32::identityOf(*information)});
  const std::uint64_t size =
      static_cast<std::uint64_t>(information->nFileSizeHigh) << 32 | information->nFileSizeLow;
  return {std::make_unique<WindowsImageBytes>(std::move(file), size), {}};
}

}  // namespace ostravale
