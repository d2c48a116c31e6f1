/*
 * Reads a store holding a single three-byte file and checks the edges of byteAt.
 */
#include "companion/game_files.h"

#include <gtest/gtest.h>

#include "core/memory_file_store.h"

namespace ostravale {
namespace {

TEST(GameFilesTest, BytesExistOnlyInsideFilesReadWhole) {
  MemoryFileStore store;
  store.write("Seed\\X013.BIN", std::vector<std::uint8_t>{10, 20, 30});
  const GameFiles files = GameFiles::read(store, "Seed");
  EXPECT_EQ(files.all().size(), 78u);
  // The bare lower-case name finds the file without folder or extension.
  EXPECT_EQ(files.byteAt("x013", 0), 10);
  EXPECT_EQ(files.byteAt("x013", 2), 30);
  EXPECT_EQ(files.byteAt("x013", 3), std::nullopt);
  EXPECT_EQ(files.byteAt("x013", -1), std::nullopt);
  EXPECT_EQ(files.byteAt("X019", 0), std::nullopt);
  // Files absent from the store still have an entry, marked unreadable.
  EXPECT_FALSE(files[1].readable());
}

}  // namespace
}  // namespace ostravale
