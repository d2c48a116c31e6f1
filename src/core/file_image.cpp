/*
 * Carries one file at a time from the store through the pokes and back: a load that succeeds opens
 * the window and sets writable_, and a save closes both, so later pokes change nothing.
 */
#include "core/file_image.h"

namespace ostravale {

void WholeFileImage::loadImage(std::string_view path) {
  bytes_.clear();
  setWindow(nullptr, 0, 0);
  skippedWrites_ = 0;
  writable_ = false;
  if (report_.isBlocked(path)) return;
  ReadResult result = store_.readForPatch(path);
  if (result.status != ReadStatus::Ok) {
    report_.readFailed(path);
    return;
  }
  bytes_ = std::move(result.bytes);
  // Set only after the move, because the window points into the buffer bytes_ now owns.
  setWindow(bytes_.data(), 0, static_cast<std::uint32_t>(bytes_.size()));
  writable_ = true;
}

void WholeFileImage::pokeOutsideWindow(std::int32_t, std::int32_t) {
  if (writable_) ++skippedWrites_;
}

void WholeFileImage::saveImage(std::string_view path) {
  if (writable_) {
    if (skippedWrites_ > 0) report_.writesSkipped(path, skippedWrites_);
    if (store_.writeBack(path, std::move(bytes_)).status != WriteStatus::Ok) {
      report_.writeFailed(path);
    }
  }
  bytes_.clear();
  setWindow(nullptr, 0, 0);
  skippedWrites_ = 0;
  writable_ = false;
}

}  // namespace ostravale
