/*
 * Runs the store from folderStore against real temporary folders. The fixture makes a clean folder
 * holding one two-byte file and an empty seed folder. The tests then read and write through tool
 * paths and look at the disk directly, so a wrong status and a wrong effect on the files both show
 * up.
 */
#include "companion/folder_store.h"

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace ostravale {
namespace {

using test::readFile;
using test::TempFolder;
using test::writeFile;

class FolderFileStoreTest : public ::testing::Test {
 protected:
  FolderFileStoreTest() : clean_(folder_.path() / "disc"), seed_(folder_.path() / "out" / "one") {
    std::filesystem::create_directories(clean_);
    std::filesystem::create_directories(seed_);
    writeFile(clean_ / "X1BALSA.BIN", {1, 2});
  }
  // Must stay declared before the two paths: members are initialised in declaration order, and
  // both paths are built from this one.
  TempFolder folder_;
  std::filesystem::path clean_;
  std::filesystem::path seed_;
};

TEST_F(FolderFileStoreTest, ToolPathsReachTheChosenFoldersWhateverTheCase) {
  DiskFileStore store = folderStore(clean_, seed_);
  // Letter case and the kind of slash both vary, yet each spelling has to reach the same file.
  for (const char* path : {"Clean\\X1BAlSA.BIN", "clean\\x1balsa.bin", "CLEAN/X1BALSA.BIN"}) {
    const ReadResult read = store.read(path);
    EXPECT_EQ(read.status, ReadStatus::Ok) << path;
    EXPECT_EQ(read.bytes, (std::vector<std::uint8_t>{1, 2})) << path;
  }
  EXPECT_EQ(store.write("Seed\\X033.BIN", std::vector<std::uint8_t>{7}).status, WriteStatus::Ok);
  EXPECT_EQ(readFile(seed_ / "X033.BIN"), std::vector<std::uint8_t>{7});
  EXPECT_EQ(store.read("seed\\x033.bin").bytes, std::vector<std::uint8_t>{7});
}

TEST_F(FolderFileStoreTest, NeverWritesCleanNorPathsOutsideBothFolders) {
  DiskFileStore store = folderStore(clean_, seed_);
  const std::vector<std::uint8_t> bytes{9};
  // Only the first path names an existing file. The second would be new in Clean, the third has an
  // unknown folder and the last has none.
  for (const char* path : {"Clean\\X1BALSA.BIN", "Clean\\NEW.BIN", "Other\\X013.BIN", "X013.BIN"}) {
    EXPECT_EQ(store.write(path, bytes).status, WriteStatus::CannotOpen) << path;
    EXPECT_EQ(store.read(path).status, std::string_view(path).starts_with("Clean\\X1")
                                           ? ReadStatus::Ok
                                           : ReadStatus::CannotOpen)
        << path;
  }
  EXPECT_EQ(readFile(clean_ / "X1BALSA.BIN"), (std::vector<std::uint8_t>{1, 2}));
  // A refused write must not leave an empty file behind either.
  EXPECT_FALSE(std::filesystem::exists(clean_ / "NEW.BIN"));
}

TEST_F(FolderFileStoreTest, SeedFolderThatIsTheCleanFolderIsNeverWritten) {
  // With one folder in both roles, a Seed path leads to a clean file, so the folder's name alone
  // can't decide whether to write.
  DiskFileStore same = folderStore(clean_, clean_);
  EXPECT_EQ(same.write("Seed\\X1BAlSA.BIN", std::vector<std::uint8_t>{9}).status,
            WriteStatus::CannotOpen);
  EXPECT_EQ(readFile(clean_ / "X1BALSA.BIN"), (std::vector<std::uint8_t>{1, 2}));
}

TEST_F(FolderFileStoreTest, SeedFileLinkedToACleanFileIsNotWrittenThrough) {
  if (test::kWindows) GTEST_SKIP() << test::kNoSymlinksOnWindows;
  DiskFileStore apart = folderStore(clean_, seed_);
  // The link is made after the store, so a check done only at construction would miss it.
  std::filesystem::create_symlink(clean_ / "X1BALSA.BIN", seed_ / "X1BALSA.BIN");
  EXPECT_EQ(apart.write("Seed\\X1BAlSA.BIN", std::vector<std::uint8_t>{9}).status,
            WriteStatus::CannotOpen);
  EXPECT_EQ(readFile(clean_ / "X1BALSA.BIN"), (std::vector<std::uint8_t>{1, 2}));
  // The refusal leaves the link in place rather than replacing it with a file.
  EXPECT_TRUE(std::filesystem::is_symlink(seed_ / "X1BALSA.BIN"));
}

}  // namespace
}  // namespace ostravale
