#include "companion/game_files.h"

#include <gtest/gtest.h>

#include "core/memory_file_store.h"

namespace ostravale {
namespace {

TEST(GameFilesTest, NamesReachTheirListEntryWhateverTheSpelling) {
  const std::pair<const char*, std::optional<std::size_t>> cases[] = {
      {"X013", 0},
      {"x033", 4},
      {"Seed\\x033.BIN", 4},
      {"Seed\\X022.bin", 2},
      {"X1BALSA", 15},
      {"X1BAlSA", 15},
      {"Clean/X1Z_AS.BIN", 77},
      {"X1BOCHI", 17},
      {"X1BOCHIM", 16},
      {"X1BOCH", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, index] : cases) EXPECT_EQ(GameFiles::indexOf(name), index) << name;
  EXPECT_EQ(GameFiles::displayName("Seed\\x033.BIN"), "X033.BIN");
  EXPECT_EQ(GameFiles::displayName("X1BALSA"), "X1BAlSA.BIN");
}

TEST(GameFilesTest, BytesExistOnlyInsideFilesReadWhole) {
  MemoryFileStore store;
  store.write("Seed\\X013.BIN", std::vector<std::uint8_t>{10, 20, 30});
  const GameFiles files = GameFiles::read(store, "Seed");
  EXPECT_EQ(files.all().size(), 78u);
  EXPECT_EQ(files.byteAt("x013", 0), 10);
  EXPECT_EQ(files.byteAt("x013", 2), 30);
  EXPECT_EQ(files.byteAt("x013", 3), std::nullopt);
  EXPECT_EQ(files.byteAt("x013", -1), std::nullopt);
  EXPECT_EQ(files.byteAt("X019", 0), std::nullopt);
  EXPECT_FALSE(files[1].readable());
}

}  // namespace
}  // namespace ostravale
