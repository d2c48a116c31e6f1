/*
 * Checks that equal contents give equal fingerprints and that a changed byte, a shifted file
 * boundary or a missing file gives another one.
 */
#include "companion/fingerprint.h"

#include <gtest/gtest.h>

#include "companion/companion_test_support.h"
#include "tests/sample_clean.h"

namespace ostravale {
namespace {

GameFiles seedFiles(MemoryFileStore& store) { return GameFiles::read(store, "Seed"); }

TEST(FingerprintTest, IsEightHexDigitsAndTheSameForTheSameFiles) {
  MemoryFileStore first = sampleSeedStore(42);
  // A second store built separately, so a match has to come from the contents.
  MemoryFileStore second = sampleSeedStore(42);
  const std::string print = fingerprint(seedFiles(first));
  EXPECT_EQ(print.size(), 8u);
  EXPECT_EQ(print.find_first_not_of("0123456789abcdef"), std::string::npos) << print;
  EXPECT_EQ(fingerprint(seedFiles(second)), print);
  MemoryFileStore other = sampleSeedStore(43);
  EXPECT_NE(fingerprint(seedFiles(other)), print);
}

TEST(FingerprintTest, ChangesWithAnyByteAndWithBytesMovedBetweenFiles) {
  MemoryFileStore store = sampleSeedStore(42);
  const std::string print = fingerprint(seedFiles(store));

  MemoryFileStore flipped = store;
  // XOR with 0x80 flips the top bit, so the new byte differs from the old whatever it was.
  test::pokeStoredByte(flipped, "Seed\\X1Z_AS.BIN", 7, (*store.find("Seed\\X1Z_AS.BIN"))[7] ^ 0x80);
  EXPECT_NE(fingerprint(seedFiles(flipped)), print);

  // The same bytes in list order, with the first byte of X019 moved to the end of X013.
  MemoryFileStore moved = store;
  auto x013 = *store.find("Seed\\X013.BIN");
  auto x019 = *store.find("Seed\\X019.BIN");
  // A hash over the joined contents alone would not notice this move. X013's length prefix grows
  // by one and X019's shrinks by one, and that is what changes the result.
  x013.push_back(x019.front());
  x019.erase(x019.begin());
  moved.write("Seed\\X013.BIN", x013);
  moved.write("Seed\\X019.BIN", x019);
  EXPECT_NE(fingerprint(seedFiles(moved)), print);
}

TEST(FingerprintTest, TellsAMissingFileFromAnEmptyOne) {
  MemoryFileStore empty;
  // Only X013's prefix differs between the two stores: zero here, all bits set when it is missing.
  empty.write("Seed\\X013.BIN", std::vector<std::uint8_t>{});
  MemoryFileStore missing;
  EXPECT_NE(fingerprint(seedFiles(empty)), fingerprint(seedFiles(missing)));
}

}  // namespace
}  // namespace ostravale
