/*
 * Opens and reads the files of a disc image through POSIX descriptors. DiskImageFiles::open checks
 * a path, opens it, checks again what it opened, records the identity and hands the descriptor to
 * a PosixImageBytes, which closes it when destroyed. fileIdentityOf builds the same pair of device
 * and inode from a path, so its result can be compared with the recorded ones.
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
#include <system_error>

#include "platform/platform.h"

// The files of a disc image on POSIX systems.
namespace ostravale {

namespace {

constexpr std::string_view kPastTheEnd = "the file ends before the bytes asked for";

std::string reasonOf(int error) { return std::generic_category().message(error); }

class PosixImageBytes : public ImageBytes {
 public:
  PosixImageBytes(int descriptor, std::uint64_t size) : descriptor_(descriptor), size_(size) {}
  ~PosixImageBytes() override { ::close(descriptor_); }
  // A copy would close the same descriptor twice.
  PosixImageBytes(const PosixImageBytes&) = delete;
  PosixImageBytes& operator=(const PosixImageBytes&) = delete;

  std::uint64_t size() const override { return size_; }

  std::optional<std::string> readAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
    // The subtraction cannot overflow as offset + size could. In a file of 6 bytes, 2 bytes at
    // offset 5 are refused since 2 > 1, while 0 bytes at offset 6 pass.
    if (offset > size_ || into.size() > size_ - offset) return std::string(kPastTheEnd);
    std::size_t filled = 0;
    while (filled < into.size()) {
      // pread may give less than asked, so each round goes on behind the bytes already filled.
      const ssize_t got = ::pread(descriptor_, into.data() + filled, into.size() - filled,
                                  static_cast<off_t>(offset + filled));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return reasonOf(errno);
      // Without this return a file cut short would keep the loop going forever.
      if (got == 0) return std::string("the file has become shorter since it was opened");
      filled += static_cast<std::size_t>(got);
    }
    return std::nullopt;
  }

 private:
  int descriptor_;
  std::uint64_t size_;
};

}  // namespace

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
  // O_NONBLOCK matters if a FIFO has taken the place of the file since the stat above.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return {nullptr, reasonOf(errno)};
  // From here status describes the open descriptor, not the path, so identity and size belong to
  // the file that is read.
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    return {nullptr, "not a regular file"};
  }
  // Recorded only after every check, so a refused file leaves no entry.
  opened_.push_back({path, FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                                        static_cast<std::uint64_t>(status.st_ino)}});
  return {std::make_unique<PosixImageBytes>(descriptor, static_cast<std::uint64_t>(status.st_size)),
          {}};
}

}  // namespace ostravale
