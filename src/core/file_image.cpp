#include "core/file_image.h"

namespace ostravale {

std::string gameFilePath(std::string_view folder, std::string_view baseName) {
  std::string path(folder);
  path += '\\';
  path += baseName;
  path += ".BIN";
  return path;
}

std::string seedPath(std::string_view baseName) { return gameFilePath("Seed", baseName); }

void WholeFileImage::loadImage(std::string_view path) {
  bytes_.clear();
  skippedWrites_ = 0;
  writable_ = false;
  if (report_.isBlocked(path)) return;
  ReadResult result = store_.read(path);
  if (result.status != ReadStatus::Ok) {
    report_.readFailed(path);
    return;
  }
  bytes_ = std::move(result.bytes);
  writable_ = true;
}

void WholeFileImage::pokeByte(std::int32_t offset, std::int32_t value) {
  if (offset < 0 || offset >= length()) {
    if (writable_) ++skippedWrites_;
    return;
  }
  bytes_[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(value & 0xFF);
}

void WholeFileImage::saveImage(std::string_view path) {
  if (writable_) {
    if (skippedWrites_ > 0) report_.writesSkipped(path, skippedWrites_);
    if (store_.write(path, bytes_).status != WriteStatus::Ok) report_.writeFailed(path);
  }
  bytes_.clear();
  skippedWrites_ = 0;
  writable_ = false;
}

void FileImage::stampMarker(std::int32_t offset, std::int32_t id, std::string_view path) {
  loadImage(path);
  pokeByte(offset + 0, id / 256);
  pokeByte(offset + 1, id % 256);
  pokeByte(offset + 4, 1);
  pokeByte(offset + 5, 0);
  pokeByte(offset + 6, 0);
  saveImage(path);
}

}  // namespace ostravale
