#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/disc_image.h"

namespace ostravale {

// A file's bytes read a whole chunk at a time, the last few chunks kept: the image reader asks
// for one run of sectors at a time, and in a browser every ask costs about a millisecond however
// few bytes it reads, while the game files of an image lie close together.
class ReadAhead final : public ImageBytes {
 public:
  static constexpr std::size_t kChunk = std::size_t{1} << 20;
  static constexpr std::size_t kChunksKept = 4;

  explicit ReadAhead(std::unique_ptr<ImageBytes> bytes) : bytes_(std::move(bytes)) {}

  std::uint64_t size() const override { return bytes_->size(); }
  std::optional<std::string> readAt(std::uint64_t offset, std::span<std::uint8_t> into) override;

 private:
  struct Chunk {
    std::uint64_t index;
    std::vector<std::uint8_t> bytes;
  };
  // The chunk, read now unless it is kept; nullptr and problem set when it cannot be read.
  const Chunk* chunk(std::uint64_t index, std::string& problem);

  std::unique_ptr<ImageBytes> bytes_;
  std::vector<Chunk> kept_;  // the most recently used last
};

}  // namespace ostravale
