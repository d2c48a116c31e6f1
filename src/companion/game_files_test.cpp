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

// Values 2^31 apart make the same seed: both are named, the one the player said first, else the
// one below 2^31.
TEST(GameFilesTest, SeedValueIsNamedWithTheOneThatMakesTheSameSeed) {
  const struct {
    std::uint32_t seedValue;
    bool playerSaidWhich;
    const char* names;
  } cases[] = {
      {12345, false, "seed value 12345 (also 2147495993: the same seed)"},
      {2147495993u, false, "seed value 12345 (also 2147495993: the same seed)"},
      {2147495993u, true, "seed value 2147495993 (also 12345: the same seed)"},
      {12345, true, "seed value 12345 (also 2147495993: the same seed)"},
      {0, false, "seed value 0 (also 2147483648: the same seed)"},
      {0xFFFFFFFFu, false, "seed value 2147483647 (also 4294967295: the same seed)"},
      {0x80000000u, true, "seed value 2147483648 (also 0: the same seed)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(seedValueNames(c.seedValue, c.playerSaidWhich), c.names) << c.seedValue;
    const auto values = sameSeedValues(c.seedValue, c.playerSaidWhich);
    EXPECT_EQ("seed value " + std::to_string(values[0]) + " (also " + std::to_string(values[1]) +
                  ": the same seed)",
              c.names);
  }
}

}  // namespace
}  // namespace ostravale
