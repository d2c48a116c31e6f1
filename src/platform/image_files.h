#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/disc_image.h"
#include "platform/disk_store.h"

namespace ostravale {

// The identity of the file path leads to, links followed; nullopt when there is none.
std::optional<FileIdentity> fileIdentityOf(const std::filesystem::path& path);

// The line for a path given as the disc image that leads to nothing, with what to give instead;
// the classic tool and extract say it alike.
std::string noSuchImageLine(const std::filesystem::path& path);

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

// The game files of a disc image on disk as the source of a seed: only read, and every file of
// the image known, so that no output replaces one of them.
class DiscImageSource final : public GameFileSource {
 public:
  struct Opened {
    std::unique_ptr<DiscImageSource> source;  // null when the image cannot be read
    std::string problem;                      // one line: what is wrong with it
  };
  static Opened open(const std::filesystem::path& image);

  ReadResult read(std::string_view path) override;
  const SourceReach& reach() const override { return reach_; }
  std::string location() const override { return location_; }

  const DiscImage& image() const { return *image_; }

 private:
  DiscImageSource() = default;

  std::unique_ptr<DiskImageFiles> files_;
  std::unique_ptr<DiscImage> image_;
  SourceReach reach_;
  std::string location_;
};

// The source a path names: a folder of game files, or a disc image (any regular file). The
// problem is one line; for a folder it stays empty, since its reads name what is wrong.
struct OpenedSource {
  std::unique_ptr<GameFileSource> source;
  std::string problem;
};
OpenedSource openGameFileSource(const std::filesystem::path& folderOrImage);

// Whether path names a file (not a folder) that may be a disc image.
bool isImageFile(const std::filesystem::path& path);

}  // namespace ostravale
