#include "platform/platform.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/test_support.h"

namespace ostravale {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::readFile;
using test::TempFolder;
using test::writeFile;

class DiskFileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder.path() / "Seed");
    std::filesystem::create_directories(folder.path() / "Clean");
  }
  std::filesystem::path at(std::string_view relative) const { return folder.path() / relative; }

  TempFolder folder;
  DiskFileStore store{folder.path()};
};

struct ResolveCase {
  std::string_view onDisk;
  std::string_view asked;
};

class ResolveToolPathTest : public DiskFileStoreTest,
                            public ::testing::WithParamInterface<ResolveCase> {};

TEST_P(ResolveToolPathTest, ReachesExistingFileWhateverItsCase) {
  writeFile(at(GetParam().onDisk), {42});
  std::error_code ec;
  EXPECT_TRUE(std::filesystem::equivalent(resolveToolPath(folder.path(), GetParam().asked),
                                          at(GetParam().onDisk), ec))
      << ec.message();
  EXPECT_EQ(store.read(GetParam().asked).bytes, Bytes{42});
}

INSTANTIATE_TEST_SUITE_P(Spellings, ResolveToolPathTest,
                         ::testing::Values(ResolveCase{"Seed/X033.BIN", "Seed\\x033.BIN"},
                                           ResolveCase{"Seed/X022.BIN", "Seed\\X022.bin"},
                                           ResolveCase{"Clean/X1BALSA.BIN", "Clean\\X1BAlSA.BIN"},
                                           ResolveCase{"Seed/X1BAlSA.BIN", "Seed\\X1BALSA.BIN"},
                                           ResolveCase{"Seed/X013.BIN", "SEED\\X013.BIN"},
                                           ResolveCase{"Seed/X013.BIN", "Seed/X013.BIN"}));

TEST_F(DiskFileStoreTest, ExactSpellingWinsThenLowestMatch) {
  if (test::kWindows) GTEST_SKIP() << test::kOneSpellingOnWindows;
  writeFile(at("Seed/x033.BIN"), {1});
  writeFile(at("Seed/X033.BIN"), {2});
  writeFile(at("Seed/X033.bin"), {3});
  EXPECT_EQ(store.read("Seed\\x033.BIN").bytes, Bytes{1});
  EXPECT_EQ(store.read("Seed\\X033.bin").bytes, Bytes{3});
  // No exact match: the byte-wise lowest of the three spellings is chosen, every time.
  EXPECT_EQ(resolveToolPath(folder.path(), "Seed\\x033.bin"), at("Seed/X033.BIN"));
}

TEST_F(DiskFileStoreTest, WriteReachesStagedFileAndCreatesNoSecond) {
  writeFile(at("Seed/X033.BIN"), {0, 0});
  ASSERT_EQ(store.write("Seed\\x033.BIN", Bytes{7, 8, 9}), WriteStatus::Ok);
  EXPECT_EQ(readFile(at("Seed/X033.BIN")), (Bytes{7, 8, 9}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(at("Seed")),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(DiskFileStoreTest, NewFileKeepsSpellingGiven) {
  ASSERT_EQ(store.write("Seed\\X1BAlSA.BIN", Bytes{1}), WriteStatus::Ok);
  const std::filesystem::directory_iterator entries(at("Seed"));
  ASSERT_NE(entries, std::filesystem::directory_iterator());
  EXPECT_EQ(entries->path().filename(), "X1BAlSA.BIN");
}

TEST_F(DiskFileStoreTest, FolderOrMissingFileCannotBeRead) {
  std::filesystem::create_directories(at("Clean/X013.BIN"));
  EXPECT_EQ(store.read("Clean\\X013.BIN").status, ReadStatus::CannotOpen);
  EXPECT_EQ(store.read("Clean\\X019.BIN").status, ReadStatus::CannotOpen);
}

TEST_F(DiskFileStoreTest, EmptyFileReadsAsEmpty) {
  writeFile(at("Clean/X013.BIN"), {});
  const ReadResult result = store.read("Clean\\X013.BIN");
  EXPECT_EQ(result.status, ReadStatus::Ok);
  EXPECT_TRUE(result.bytes.empty());
}

TEST_F(DiskFileStoreTest, WriteIntoMissingFolderCannotOpen) {
  EXPECT_EQ(store.write("Nowhere\\X013.BIN", Bytes{1}), WriteStatus::CannotOpen);
}

TEST_F(DiskFileStoreTest, SameFileSeesLinks) {
  if (test::kWindows) GTEST_SKIP() << test::kNoSymlinksOnWindows;
  writeFile(at("Clean/X013.BIN"), {1});
  std::filesystem::create_symlink(at("Clean/X013.BIN"), at("Seed/X013.BIN"));
  EXPECT_TRUE(store.sameFile("Seed\\X013.BIN", "Clean\\x013.bin"));
}

TEST_F(DiskFileStoreTest, SameFileSeesCaseAndTellsFilesApart) {
  writeFile(at("Clean/X013.BIN"), {1});
  writeFile(at("Seed/X019.BIN"), {1});
  EXPECT_TRUE(store.sameFile("Seed\\X019.BIN", "SEED\\X019.BIN"));
  EXPECT_FALSE(store.sameFile("Seed\\X019.BIN", "Clean\\X013.BIN"));
  EXPECT_FALSE(store.sameFile("Seed\\X022.BIN", "Clean\\X022.BIN"));
}

TEST(ClockSeedValueTest, IsLowBitsOfCalendarTime) {
  const auto before = static_cast<std::uint32_t>(std::time(nullptr));
  const std::uint32_t seed = clockSeedValue();
  const auto after = static_cast<std::uint32_t>(std::time(nullptr));
  EXPECT_LE(seed - before, after - before);
}

}  // namespace
}  // namespace ostravale
