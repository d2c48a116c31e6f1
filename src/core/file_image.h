#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_store.h"
#include "core/patch_report.h"

namespace ostravale {

// The one copy of a game file under patch. Every patch step loads a file of Seed, pokes single
// bytes and saves it again; nothing is cached from one step to the next. A run that makes a seed
// uses WholeFileImage; a search puts in an image that never copies a file.
class FileImage {
 public:
  virtual ~FileImage() = default;

  virtual void loadImage(std::string_view path) = 0;

  // Stores the low 8 bits of value. Inline, into the image's window: a phase pokes hundreds of
  // bytes of a file, and a search pokes them again for every candidate it tries.
  void pokeByte(std::int32_t offset, std::int32_t value) {
    const std::uint32_t at = static_cast<std::uint32_t>(offset) - windowStart_;
    if (at < windowSize_) {
      window_[at] = static_cast<std::uint8_t>(value & 0xFF);
    } else {
      pokeOutsideWindow(offset, value);
    }
  }

  // Writes the image over the file it was loaded from and empties the image.
  virtual void saveImage(std::string_view path) = 0;

 protected:
  // pokeByte writes offsets start to start + size - 1 of the file at window, and hands every
  // other offset to pokeOutsideWindow.
  void setWindow(std::uint8_t* window, std::uint32_t start, std::uint32_t size) {
    window_ = window;
    windowStart_ = start;
    windowSize_ = size;
  }
  virtual void pokeOutsideWindow(std::int32_t offset, std::int32_t value) = 0;

 private:
  std::uint8_t* window_ = nullptr;
  std::uint32_t windowStart_ = 0;
  std::uint32_t windowSize_ = 0;
};

// Loads a file of the store whole and saves it whole.
class WholeFileImage final : public FileImage {
 public:
  WholeFileImage(FileStore& store, PatchReport& report) : store_(store), report_(report) {}

  // An unreadable file leaves the image empty and is reported; saving it then writes nothing.
  void loadImage(std::string_view path) override;

  // Writes nothing when the load failed or staging could not make the file.
  void saveImage(std::string_view path) override;

  std::int32_t length() const { return static_cast<std::int32_t>(bytes_.size()); }
  std::span<const std::uint8_t> bytes() const { return bytes_; }

 private:
  // An offset outside the image is skipped and counted.
  void pokeOutsideWindow(std::int32_t offset, std::int32_t value) override;

  FileStore& store_;
  PatchReport& report_;
  FileBytes bytes_;
  bool writable_ = false;
  std::int64_t skippedWrites_ = 0;
};

}  // namespace ostravale
