#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/file_image.h"

namespace ostravale {

// One byte of a marker stamp: how far it lies from the stamp's first byte, and its value.
struct StampByte {
  std::int32_t at;
  std::int32_t value;
};

// The bytes a marker stamp sets: the id big-endian at +0 and +1, then 01 00 00 at +4 to +6;
// +2 and +3 keep what the file had.
std::array<StampByte, 5> markerStampBytes(std::int32_t id);

// One load, patch, save cycle of the image: the stamp of id at offset of the file at path.
void stampMarker(FileImage& image, std::int32_t offset, std::int32_t id, std::string_view path);

}  // namespace ostravale
