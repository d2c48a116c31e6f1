/*
 * Checks that pokes reach the store through a load, poke and save cycle, and that failed or
 * blocked loads leave it alone. The fixture joins a whole-file image to a store in memory and a
 * report, so each test can compare the bytes kept with the lines reported. A second image with a
 * window over part of its bytes tests the offset arithmetic of pokeByte by itself.
 */
#include "core/file_image.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/memory_file_store.h"

namespace ostravale {
namespace {

using Bytes = std::vector<std::uint8_t>;

class FileImageTest : public ::testing::Test {
 protected:
  void put(std::string_view path, Bytes bytes) { store.write(path, bytes); }
  // A missing file and an empty one both give no bytes here, so a test that nothing was created
  // asks store.find itself.
  Bytes contents(std::string_view path) const {
    const FileBytes* bytes = store.find(path);
    return bytes == nullptr ? Bytes{} : Bytes(bytes->begin(), bytes->end());
  }

  // Declared before image, which keeps references to both.
  MemoryFileStore store;
  PatchReport report;
  WholeFileImage image{store, report};
};

TEST_F(FileImageTest, LoadAndSaveWithoutPokeKeepsFile) {
  put("Seed\\X013.BIN", {1, 2, 3, 4});
  image.loadImage("Seed\\X013.BIN");
  EXPECT_EQ(image.length(), 4);
  image.saveImage("Seed\\X013.BIN");
  EXPECT_EQ(contents("Seed\\X013.BIN"), (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(image.length(), 0);
  EXPECT_FALSE(report.hasProblems());
}

TEST_F(FileImageTest, PokeStoresLowEightBitsAndKeepsLength) {
  put("Seed\\X013.BIN", {1, 2, 3, 4});
  image.loadImage("Seed\\X013.BIN");
  // 0x1FE & 0xFF is 0xFE, and offset 3 is the last one inside a window of 4.
  image.pokeByte(3, 0x1FE);
  image.pokeByte(0, 255);
  image.saveImage("Seed\\X013.BIN");
  EXPECT_EQ(contents("Seed\\X013.BIN"), (Bytes{255, 2, 3, 0xFE}));
}

TEST_F(FileImageTest, PokesOutsideFileAreSkippedAndCountedOncePerFile) {
  put("Seed\\X019.BIN", {1, 2, 3});
  for (int cycle = 0; cycle < 2; ++cycle) {
    image.loadImage("Seed\\X019.BIN");
    // As unsigned, -1 becomes 4294967295, so the single comparison with the window size 3 turns it
    // away just like offset 3.
    image.pokeByte(-1, 9);
    image.pokeByte(3, 9);
    image.pokeByte(1, 9);
    image.saveImage("Seed\\X019.BIN");
  }
  EXPECT_EQ(contents("Seed\\X019.BIN"), (Bytes{1, 9, 3}));
  // Two skipped pokes in each of two cycles add up to 4 in one line.
  EXPECT_EQ(report.lines(),
            std::vector<std::string>{"SHORT FILE Seed\\X019.BIN: 4 writes past its end skipped"});
}

TEST_F(FileImageTest, UnreadableFileIsReportedAndNothingIsCreated) {
  image.loadImage("Seed\\X013.BIN");
  EXPECT_EQ(image.length(), 0);
  // The failed load left writable_ false, so this poke is not counted and the report keeps only
  // the read error.
  image.pokeByte(0, 1);
  image.saveImage("Seed\\X013.BIN");
  EXPECT_EQ(store.find("Seed\\X013.BIN"), nullptr);
  EXPECT_EQ(report.lines(), std::vector<std::string>{"READ ERROR Seed\\X013.BIN"});
}

TEST_F(FileImageTest, BlockedFileIsNeitherWrittenNorReported) {
  put("Seed\\X013.BIN", {1, 2});
  report.blockFile("Seed\\X013.BIN");
  // The block was set under another letter case; isBlocked folds both, and the load returns before
  // it reads.
  image.loadImage("Seed\\x013.bin");
  image.pokeByte(0, 7);
  image.saveImage("Seed\\x013.bin");
  EXPECT_EQ(contents("Seed\\X013.BIN"), (Bytes{1, 2}));
  EXPECT_FALSE(report.hasProblems());
}

TEST_F(FileImageTest, OtherLetterCaseReachesSameFile) {
  put("Seed\\X033.BIN", {0, 0});
  image.loadImage("Seed\\x033.bin");
  image.pokeByte(1, 5);
  image.saveImage("Seed\\x033.bin");
  EXPECT_EQ(store.paths(), std::vector<std::string>{"Seed\\X033.BIN"});
  EXPECT_EQ(contents("Seed\\X033.BIN"), (Bytes{0, 5}));
}

// Bytes 4 to 7 of an eight-byte file in the window; the pokes outside it are kept aside.
class PartWindowImage final : public FileImage {
 public:
  // The pointer and the start move together: offset 4 lands in window_[0], which is bytes[4], and
  // offset 7 in bytes[7].
  void loadImage(std::string_view) override { setWindow(bytes.data() + 4, 4, 4); }
  void saveImage(std::string_view) override { setWindow(nullptr, 0, 0); }
  Bytes bytes = Bytes(8, 0);
  std::vector<std::int32_t> outside;

 private:
  void pokeOutsideWindow(std::int32_t offset, std::int32_t) override { outside.push_back(offset); }
};

TEST(FileImageWindowTest, PokesOutsideTheWindowAnyWhereGoAsideAndNoneAfterTheSave) {
  PartWindowImage image;
  image.loadImage("Seed\\X013.BIN");
  // Offset 3 less the start 4 wraps to 4294967295, and the two extremes of the type give
  // 2147483644 and 2147483643, all far above the size 4.
  for (std::int32_t offset : {4, 7, 3, 8, -1, -2147483647 - 1, 2147483647})
    image.pokeByte(offset, 0x1FF);
  image.saveImage("Seed\\X013.BIN");
  // The window now has size 0, so even an offset that was inside goes aside and bytes[5] stays 0.
  image.pokeByte(5, 1);
  EXPECT_EQ(image.bytes, (Bytes{0, 0, 0, 0, 0xFF, 0, 0, 0xFF}));
  EXPECT_EQ(image.outside, (std::vector<std::int32_t>{3, 8, -1, -2147483647 - 1, 2147483647, 5}));
}

}  // namespace
}  // namespace ostravale
