/*
 * Serves disc image files from memory: names are folded into map keys, and opening one yields a
 * reader that shares the stored bytes instead of copying them.
 */
#include "tests/memory_image_files.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>

#include "core/tool_paths.h"

namespace ostravale {

namespace {

class MemoryImageBytes : public ImageBytes {
 public:
  explicit MemoryImageBytes(std::shared_ptr<const std::vector<std::uint8_t>> bytes)
      : bytes_(std::move(bytes)) {}

  std::uint64_t size() const override { return bytes_->size(); }

  std::optional<std::string> readAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
    // Subtracting after the offset test avoids a sum that could overflow: with 10 bytes, offset 8
    // and 4 wanted, 4 > 2 is refused, while offset 10 with none wanted passes.
    if (offset > bytes_->size() || into.size() > bytes_->size() - offset) {
      return std::string("the file ends before the bytes asked for");
    }
    std::copy_n(bytes_->begin() + static_cast<std::ptrdiff_t>(offset), into.size(), into.begin());
    return std::nullopt;
  }

 private:
  std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
};

}  // namespace

MemoryImageFiles::MemoryImageFiles(std::string firstName, std::vector<std::uint8_t> first)
    : first_(foldPath(firstName)) {
  add(firstName, std::move(first));
}

void MemoryImageFiles::add(std::string_view name, std::vector<std::uint8_t> bytes) {
  // A name that folds to a known one replaces its entry; images already opened keep the old bytes
  // through their own pointer.
  files_[foldPath(name)] = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

OpenedImageFile MemoryImageFiles::openFirst() { return openBeside(first_); }

OpenedImageFile MemoryImageFiles::openBeside(std::string_view name) {
  const auto found = files_.find(foldPath(name));
  if (found == files_.end()) return {nullptr, "No such file or directory"};
  return {std::make_unique<MemoryImageBytes>(found->second), {}};
}

}  // namespace ostravale
