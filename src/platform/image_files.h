#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "core/disc_image.h"
#include "platform/platform.h"

namespace ostravale {

// The identity of the file path leads to, links followed; nullopt when there is none.
std::optional<FileIdentity> fileIdentityOf(const std::filesystem::path& path);

// The files of a disc image on disk. Each is opened read-only and only when it is a regular
// file, which is known before any open that could wait (a FIFO, a device); reads go to an
// offset and never move anything. A name a cue sheet gives is relative to the folder of the
// first file, '/' or '\' between its folders; where no file has its exact spelling, each
// component matches whatever its letter case. A whole path of another machine ("C:\Rips\x.bin")
// counts by its last component only.
class DiskImageFiles : public ImageFiles {
 public:
  explicit DiskImageFiles(std::filesystem::path first);

  OpenedImageFile openFirst() override;
  OpenedImageFile openBeside(std::string_view name) override;

  struct OpenedFile {
    std::filesystem::path path;
    FileIdentity identity;
  };
  // Every file opened so far, in order: an output that is one of these would overwrite the image.
  const std::vector<OpenedFile>& opened() const { return opened_; }

 private:
  OpenedImageFile open(const std::filesystem::path& path);

  std::filesystem::path first_;
  std::vector<OpenedFile> opened_;
};

}  // namespace ostravale
