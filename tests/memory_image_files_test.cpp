/*
 * Checks the in-memory image files: a second file is found whatever the letter case or slash
 * direction of its name, though not without its folder, and a read that would cross the end
 * reports a failure.
 */
#include "tests/memory_image_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace ostravale {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(MemoryImageFilesTest, NamesMatchWhateverTheirCaseAndSeparator) {
  MemoryImageFiles files("Game.cue", Bytes{'s', 'h', 'e', 'e', 't'});
  files.add("Sub\\Track 1.BIN", Bytes{1, 2, 3, 4});
  const OpenedImageFile first = files.openFirst();
  ASSERT_NE(first.bytes, nullptr);
  EXPECT_EQ(first.bytes->size(), 5u);
  const OpenedImageFile track = files.openBeside("sub/track 1.bin");
  ASSERT_NE(track.bytes, nullptr);
  Bytes middle(2);
  EXPECT_EQ(track.bytes->readAt(1, middle), std::nullopt);
  EXPECT_EQ(middle, (Bytes{2, 3}));
  EXPECT_NE(track.bytes->readAt(3, middle), std::nullopt);  // one byte past the end
  // Adding the length to this offset would wrap around to 1.
  EXPECT_NE(track.bytes->readAt(~std::uint64_t{0}, middle), std::nullopt);
  EXPECT_EQ(files.openBeside("track 1.bin").bytes, nullptr);
}

}  // namespace
}  // namespace ostravale
