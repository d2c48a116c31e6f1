/*
 * Puts ReadAhead over a source in memory that counts its reads and can be told to fail. The bytes
 * returned are compared with a known pattern, while the count shows which requests reached the
 * source and which were met from kept chunks. ReadAheadOf ties the pattern, the source and the
 * reader together for each test.
 */
#include "web/read_ahead.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ostravale {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Bytes in memory that count how often they are asked, and fail while told to.
class CountedBytes final : public ImageBytes {
 public:
  explicit CountedBytes(Bytes bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t size() const override { return bytes_.size(); }
  std::optional<std::string> readAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
    // Counted before the failure check, so a read that fails counts as well.
    ++reads;
    if (failing) return std::string("the disk is gone");
    EXPECT_LE(offset + into.size(), bytes_.size()) << "asked past the end";
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), into.size(), into.begin());
    return std::nullopt;
  }
  int reads = 0;
  bool failing = false;

 private:
  Bytes bytes_;
};

constexpr std::uint64_t kChunk = ReadAhead::kChunk;

// The first term alone repeats every 256 bytes, which would make all chunks alike and hide a
// mix-up between them. The second term shifts the pattern along the file: byte 0 is 0, while byte
// 1048576, the first of chunk 1, is 132.
Bytes patterned(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + i / 7919);
  return bytes;
}

// The reader owns the source; counted is a plain pointer to it, valid as long as reader lives.
struct ReadAheadOf {
  explicit ReadAheadOf(std::size_t size) : expected(patterned(size)) {
    auto owned = std::make_unique<CountedBytes>(expected);
    counted = owned.get();
    reader = std::make_unique<ReadAhead>(std::move(owned));
  }
  Bytes read(std::uint64_t offset, std::size_t size) {
    Bytes into(size);
    const auto problem = reader->readAt(offset, into);
    EXPECT_FALSE(problem) << *problem;
    return into;
  }
  Bytes slice(std::uint64_t offset, std::size_t size) const {
    return Bytes(expected.begin() + static_cast<std::ptrdiff_t>(offset),
                 expected.begin() + static_cast<std::ptrdiff_t>(offset + size));
  }
  Bytes expected;
  CountedBytes* counted;
  std::unique_ptr<ReadAhead> reader;
};

TEST(ReadAheadTest, GivesTheBytesOfEveryRangeWithinTheFile) {
  const std::size_t size = 2 * kChunk + kChunk / 2 + 17;  // the last chunk a short one
  struct Range {
    std::uint64_t offset;
    std::size_t size;
  };
  const Range ranges[] = {
      {0, 2352},                 // the first sector
      {kChunk - 100, 300},       // across a chunk's end
      {kChunk / 2, 2 * kChunk},  // over three chunks
      {size - 2352, 2352},       // the file's last bytes
      {size, 0},                 // nothing, at the very end
      {0, size},                 // the whole file
  };
  for (const Range& range : ranges) {
    // A new reader for each range, so no chunk kept from an earlier one can answer for it.
    ReadAheadOf setup(size);
    EXPECT_EQ(setup.reader->size(), size);
    EXPECT_EQ(setup.read(range.offset, range.size), setup.slice(range.offset, range.size))
        << range.offset << " + " << range.size;
  }
}

TEST(ReadAheadTest, ReadsEachChunkOnceWhileItIsKept) {
  ReadAheadOf setup(8 * kChunk);
  // Every sector of the first chunk, as the image reader walks a folder or a file.
  for (std::uint64_t at = 0; at + 2048 <= kChunk; at += 2048) {
    ASSERT_EQ(setup.read(at, 2048), setup.slice(at, 2048));
  }
  // The loop made 512 requests of 2048 bytes, and one read of the source served them all.
  EXPECT_EQ(setup.counted->reads, 1);
  // Chunks 1 to 4 push chunk 0 out; 4 is still kept.
  for (std::uint64_t chunk = 1; chunk <= ReadAhead::kChunksKept; ++chunk)
    setup.read(chunk * kChunk, 10);
  EXPECT_EQ(setup.counted->reads, 5);
  setup.read(ReadAhead::kChunksKept * kChunk + 5, 10);
  EXPECT_EQ(setup.counted->reads, 5);
  EXPECT_EQ(setup.read(100, 10), setup.slice(100, 10));
  // Chunk 0 had been pushed out, so it is read again; a reader that kept too many chunks would
  // still show 5.
  EXPECT_EQ(setup.counted->reads, 6);
}

// The first range starts 10 bytes before the end and asks for 64, so 54 lie outside.
TEST(ReadAheadTest, PassesOnAFailureAndKeepsNothingOfIt) {
  ReadAheadOf setup(3 * kChunk);
  Bytes into(64);
  EXPECT_EQ(setup.reader->readAt(3 * kChunk - 10, into),
            std::optional<std::string>("the file ends before the bytes asked for"));
  EXPECT_EQ(setup.counted->reads, 0) << "a range past the end is refused before any read";
  setup.counted->failing = true;
  EXPECT_EQ(setup.reader->readAt(kChunk, into), std::optional<std::string>("the disk is gone"));
  setup.counted->failing = false;
  EXPECT_EQ(setup.read(kChunk, 64), setup.slice(kChunk, 64));
  // One failed read and one good one: the failure was not kept as a chunk, or the second request
  // would not have reached the source.
  EXPECT_EQ(setup.counted->reads, 2);
}

}  // namespace
}  // namespace ostravale
