#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_store.h"

namespace ostravale {

// The bytes of one file of a disc image: a .bin, an .iso or a cue sheet.
class ImageBytes {
 public:
  virtual ~ImageBytes() = default;

  virtual std::uint64_t size() const = 0;

  // Fills into with the bytes from offset on: nullopt when every byte was read, or why not, in
  // the system's words. A range past size() is refused, never read in part.
  virtual std::optional<std::string> readAt(std::uint64_t offset, std::span<std::uint8_t> into) = 0;
};

// A file of an image, opened, or why it could not be.
struct OpenedImageFile {
  std::unique_ptr<ImageBytes> bytes;  // null when the file could not be opened
  std::string problem;                // why not, in the system's words; empty when opened
};

// The files of one image: the one the player named, and those its cue sheet names.
class ImageFiles {
 public:
  virtual ~ImageFiles() = default;

  // The file the player named.
  virtual OpenedImageFile openFirst() = 0;

  // A file by the name a cue sheet gives it, relative to the folder of the first.
  virtual OpenedImageFile openBeside(std::string_view name) = 0;
};

// The error detection code of a raw CD sector: a CRC of 32 bits (polynomial 0x8001801B, bits
// reflected, starting from 0) over the bytes it guards, stored little-endian after them.
std::uint32_t sectorEdc(std::span<const std::uint8_t> bytes);

struct OpenedDiscImage;

// The game files of a disc image, found by name anywhere in its ISO 9660 tree. A read names the
// file by a tool path ("Clean\X013.BIN"; only its last component counts, letter case aside) and
// reads only that file's own sectors, each raw sector checked against its header and its EDC.
// Nothing is ever written.
class DiscImage : public FileStore {
 public:
  struct State;  // the reader's own

  ~DiscImage() override;
  DiscImage(const DiscImage&) = delete;
  DiscImage& operator=(const DiscImage&) = delete;

  // Ok with the file's bytes. CannotOpen for a game file not on the image or a name that is no
  // game file's; Ambiguous for a game file on the image more than once, naming each place;
  // Incomplete for a file that lies past the image's end, is larger than a game file can be,
  // or meets a damaged sector on the way, naming the file and the sector.
  ReadResult read(std::string_view path) override;

  // Always CannotOpen: "a disc image is only read".
  WriteResult write(std::string_view path, std::span<const std::uint8_t> bytes) override;

  // What the opening found wrong with the game files, one line each in staging list order: each
  // one missing, on the image twice, larger than a game file, or past the image's end. Reads of
  // those files fail with the same line. Empty for a whole image; damaged sectors only show when
  // a file is read.
  const std::vector<std::string>& problems() const;

  // How the game files are held: "an ISO 9660 image", "a raw image of Mode 2 Form 1 sectors",
  // "a cue sheet of a MODE1/2352 track", ...
  const std::string& format() const;

  // Every byte asked of the image's files so far, by the opening and by each read.
  std::uint64_t bytesRead() const;

 private:
  explicit DiscImage(std::unique_ptr<State> state);
  friend OpenedDiscImage openDiscImage(ImageFiles& files);
  std::unique_ptr<State> state_;
};

// The game files of an image, or one line saying what is wrong: not a disc image, or which
// format it seems to be and what keeps it from being read.
struct OpenedDiscImage {
  std::unique_ptr<DiscImage> image;  // null when the image cannot be read
  std::string problem;               // empty when opened
};

// Tells the format by the first file's content, whatever its name: a cue sheet (its first data
// track), a raw image of 2352-byte sectors (Mode 1, or Mode 2 Form 1) or an ISO 9660 image of
// 2048-byte sectors. Reads the volume descriptors and the directories, nothing else.
OpenedDiscImage openDiscImage(ImageFiles& files);

}  // namespace ostravale
