/*
 * Opens the files of a disc image with POSIX calls and reads them by offset. DiskImageFiles::open
 * checks the file, records its identity and hands the descriptor to a PosixImageBytes, which owns
 * it from then on and measures reads against the size taken at opening.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/image_files.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "platform/disk_store.h"
#include "platform/platform_posix.h"
#include "platform/platform_shared.h"

// The files of a disc image on POSIX systems.
namespace ostravale {

using platform_shared::systemReason;

namespace {

constexpr std::string_view kPastTheEnd = "the file ends before the bytes asked for";

class PosixImageBytes : public ImageBytes {
 public:
  PosixImageBytes(posix::Descriptor file, std::uint64_t size)
      : file_(std::move(file)), size_(size) {}

  std::uint64_t size() const override { return size_; }

  std::optional<std::string> readAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
    // Subtracting after the first test avoids an overflow that offset + length could have. With
    // size 100 and offset 90, 20 bytes are refused because only 10 remain.
    if (offset > size_ || into.size() > size_ - offset) return std::string(kPastTheEnd);
    std::size_t filled = 0;
    while (filled < into.size()) {
      // pread may return fewer bytes than asked for, so the loop continues from what is filled; it
      // leaves the file position alone.
      const ssize_t got = ::pread(file_.get(), into.data() + filled, into.size() - filled,
                                  static_cast<off_t>(offset + filled));
      // A signal interrupted the call before it read anything, so the same read is tried again.
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return systemReason(posix::lastError());
      // The range lay inside the size at opening, so an end of file here means the file shrank;
      // without this exit the loop would never finish.
      if (got == 0) return std::string("the file has become shorter since it was opened");
      filled += static_cast<std::size_t>(got);
    }
    return std::nullopt;
  }

 private:
  posix::Descriptor file_;
  std::uint64_t size_;
};

}  // namespace

std::optional<FileIdentity> fileIdentityOf(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return posix::identityOf(status);
}

OpenedImageFile DiskImageFiles::open(const std::filesystem::path& path) {
  // Only a regular file is opened, so that a FIFO or a device is never waited on or woken; the
  // open itself would not wait either, and what it opened is looked at once more.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return {nullptr, systemReason(posix::lastError())};
  if (!S_ISREG(status.st_mode)) {
    return {nullptr, S_ISDIR(status.st_mode) ? "a folder" : "not a regular file"};
  }
  posix::Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file) return {nullptr, systemReason(posix::lastError())};
  // Overwrites status with that of the descriptor, so the identity and size below belong to the
  // file opened even if the path has come to lead elsewhere since the first look.
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return {nullptr, "not a regular file"};
  }
  opened_.push_back({path, posix::identityOf(status)});
  return {std::make_unique<PosixImageBytes>(std::move(file),
                                            static_cast<std::uint64_t>(status.st_size)),
          {}};
}

}  // namespace ostravale
