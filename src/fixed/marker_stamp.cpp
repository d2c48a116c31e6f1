/*
 * Splits a marker id into bytes and pokes them, with the fixed ones, into a freshly loaded image.
 */
#include "fixed/marker_stamp.h"

namespace ostravale {

// Id 1552 gives 6 and 16. Ids must lie in 0 to 65535 for both parts to fit a byte.
std::array<StampByte, 5> markerStampBytes(std::int32_t id) {
  return {{{0, id / 256}, {1, id % 256}, {4, 1}, {5, 0}, {6, 0}}};
}

void stampMarker(FileImage& image, std::int32_t offset, std::int32_t id, std::string_view path) {
  image.loadImage(path);
  for (const StampByte& byte : markerStampBytes(id)) image.pokeByte(offset + byte.at, byte.value);
  image.saveImage(path);
}

}  // namespace ostravale
