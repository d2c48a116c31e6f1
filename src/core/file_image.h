#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_store.h"
#include "core/patch_report.h"

namespace ostravale {

// "Seed\" + name + ".BIN".
std::string seedPath(std::string_view baseName);

// folder + "\" + name + ".BIN".
std::string gameFilePath(std::string_view folder, std::string_view baseName);

// One byte of a marker stamp: how far it lies from the stamp's first byte, and its value.
struct StampByte {
  std::int32_t at;
  std::int32_t value;
};

// The bytes a marker stamp sets: the id big-endian at +0 and +1, then 01 00 00 at +4 to +6;
// +2 and +3 keep what the file had.
std::array<StampByte, 5> markerStampBytes(std::int32_t id);

// The one copy of a game file under patch. Every patch step loads a file of Seed whole, pokes
// single bytes and saves it whole again; nothing is cached from one step to the next.
class FileImage {
 public:
  FileImage(FileStore& store, PatchReport& report) : store_(store), report_(report) {}

  // An unreadable file leaves the image empty and is reported; saving it then writes nothing.
  void loadImage(std::string_view path);

  // Stores the low 8 bits of value. An offset outside the image is skipped and counted.
  void pokeByte(std::int32_t offset, std::int32_t value);

  // Writes the image over the file (unless the load failed or staging could not make the file)
  // and empties the image.
  void saveImage(std::string_view path);

  // One load, patch, save cycle: id big-endian at offset + 0 and + 1, then 01 00 00 at + 4 to + 6.
  void stampMarker(std::int32_t offset, std::int32_t id, std::string_view path);

  std::int32_t length() const { return static_cast<std::int32_t>(bytes_.size()); }
  std::span<const std::uint8_t> bytes() const { return bytes_; }

 private:
  FileStore& store_;
  PatchReport& report_;
  std::vector<std::uint8_t> bytes_;
  bool writable_ = false;
  std::int64_t skippedWrites_ = 0;
};

}  // namespace ostravale
