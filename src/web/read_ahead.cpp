/*
 * Serves reads of any range from chunks of 1 MiB: readAt splits the range at chunk boundaries, and
 * chunk supplies each piece from kept_ or from the wrapped bytes.
 */
#include "web/read_ahead.h"

#include <algorithm>
#include <iterator>

namespace ostravale {

const ReadAhead::Chunk* ReadAhead::chunk(std::uint64_t index, std::string& problem) {
  const auto found = std::find_if(kept_.begin(), kept_.end(),
                                  [&](const Chunk& kept) { return kept.index == index; });
  if (found != kept_.end()) {
    // Moves the chunk found to the back, so the front is the least recently used: 3, 5, 7, 9
    // becomes 3, 7, 9, 5.
    std::rotate(found, std::next(found), kept_.end());
    return &kept_.back();
  }
  const std::uint64_t start = index * kChunk;
  Chunk read{index, std::vector<std::uint8_t>(std::min<std::uint64_t>(kChunk, size() - start))};
  if (auto failed = bytes_->readAt(start, read.bytes)) {
    problem = *failed;
    return nullptr;
  }
  // Evicting after the read means a failure costs no kept chunk.
  if (kept_.size() == kChunksKept) kept_.erase(kept_.begin());
  kept_.push_back(std::move(read));
  return &kept_.back();
}

std::optional<std::string> ReadAhead::readAt(std::uint64_t offset, std::span<std::uint8_t> into) {
  // Testing offset first keeps the subtraction from wrapping.
  if (offset > size() || into.size() > size() - offset) {
    return std::string("the file ends before the bytes asked for");
  }
  for (std::size_t done = 0; done < into.size();) {
    const std::uint64_t at = offset + done;
    std::string problem;
    // The pointer holds only until the next call, which may reorder or erase kept_.
    const Chunk* read = chunk(at / kChunk, problem);
    if (read == nullptr) return problem;
    const std::size_t from = static_cast<std::size_t>(at % kChunk);
    const std::size_t count = std::min(read->bytes.size() - from, into.size() - done);
    std::copy_n(read->bytes.begin() + static_cast<std::ptrdiff_t>(from), count,
                into.begin() + static_cast<std::ptrdiff_t>(done));
    done += count;
  }
  return std::nullopt;
}

}  // namespace ostravale
