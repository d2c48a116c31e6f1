#include "seed/run_seed.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/staging_list.h"
#include "tests/sample_clean.h"
#include "tests/test_support.h"

namespace ostravale {
namespace {

using test::kPauseMark;
using test::RecordingConsole;
using test::snapshotFolder;
using test::TempFolder;

using Transcript = std::vector<std::string>;

std::string missingLine(std::string_view name) {
  return "MISSING FILE " + std::string(name) + ".BIN MISSING FILE";
}
std::string restartLine(std::string_view name) {
  return "Copy " + std::string(name) +
         ".BIN from Ostravale RT-50417(USA) CD to the Clean Folder then restart the .exe ";
}

// A folder with the sample Clean and Seed, a run in it, and Clean checked unchanged afterwards.
class RunSeedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeSampleFolder(folder.path());
    cleanBefore = snapshotFolder(folder.path() / "Clean");
  }
  void TearDown() override {
    EXPECT_EQ(snapshotFolder(folder.path() / "Clean"), cleanBefore);
  }
  int run(std::uint32_t seedValue = 1) { return runSeedInFolder(folder.path(), console, seedValue); }
  std::filesystem::path at(std::string_view relative) const { return folder.path() / relative; }

  TempFolder folder;
  RecordingConsole console;
  std::map<std::string, std::vector<std::uint8_t>> cleanBefore;
};

TEST_F(RunSeedTest, FullRunNamesEveryFileThenClosesAndPauses) {
  EXPECT_EQ(run(), 0);
  Transcript expected(std::begin(kStagingList), std::end(kStagingList));
  expected.emplace_back(kClosingLine);
  expected.emplace_back(kPauseMark);
  EXPECT_EQ(console.transcript, expected);
  EXPECT_EQ(snapshotFolder(at("Seed")).size(), 78u);
}

TEST_F(RunSeedTest, MissingFilePausesThereAndEndsWithoutClosingLine) {
  std::filesystem::remove(at("Clean/X019.BIN"));
  cleanBefore = snapshotFolder(at("Clean"));
  EXPECT_EQ(run(), 1);
  Transcript expected;
  for (std::string_view name : kStagingList) {
    if (name == "X019") {
      expected.insert(expected.end(), {missingLine(name), restartLine(name), std::string(kPauseMark),
                                       "COPY ERROR"});
    } else {
      expected.emplace_back(name);
    }
  }
  EXPECT_EQ(console.transcript, expected);
  EXPECT_TRUE(std::filesystem::is_regular_file(at("Seed/X019.BIN")));
  EXPECT_EQ(std::filesystem::file_size(at("Seed/X019.BIN")), 0u);
}

TEST_F(RunSeedTest, WithoutSeedFolderEveryFileIsCopyErrorAndNothingPauses) {
  std::filesystem::remove_all(at("Seed"));
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(console.transcript, Transcript(78, "COPY ERROR"));
  EXPECT_FALSE(std::filesystem::exists(at("Seed")));
}

TEST_F(RunSeedTest, EmptyCleanPausesForEveryFileAndLeavesEmptyCopies) {
  std::filesystem::remove_all(at("Clean"));
  std::filesystem::create_directories(at("Clean"));
  cleanBefore.clear();
  EXPECT_EQ(run(), 1);
  Transcript expected;
  for (std::string_view name : kStagingList) {
    expected.insert(expected.end(),
                    {missingLine(name), restartLine(name), std::string(kPauseMark), "COPY ERROR"});
  }
  EXPECT_EQ(console.transcript, expected);
  const auto seed = snapshotFolder(at("Seed"));
  EXPECT_EQ(seed.size(), 78u);
  for (const auto& [path, bytes] : seed) EXPECT_TRUE(bytes.empty()) << path;
}

TEST_F(RunSeedTest, SeedLinkedToCleanLeavesCleanIntact) {
  if (test::kWindows) GTEST_SKIP() << test::kNoSymlinksOnWindows;
  std::filesystem::remove_all(at("Seed"));
  std::filesystem::create_directory_symlink(at("Clean"), at("Seed"));
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(console.transcript, Transcript(78, "COPY ERROR"));
}

TEST_F(RunSeedTest, SeedFileLinkedToCleanFileIsCopyErrorAndNeverWritten) {
  if (test::kWindows) GTEST_SKIP() << test::kNoSymlinksOnWindows;
  std::filesystem::create_symlink(at("Clean/X013.BIN"), at("Seed/X013.BIN"));
  // A copy reaching another file of Clean is refused as well.
  std::filesystem::create_symlink(at("Clean/X019.BIN"), at("Seed/X033.BIN"));
  EXPECT_EQ(run(), 1);
  Transcript expected;
  for (std::string_view name : kStagingList) {
    expected.emplace_back(name == "X013" || name == "X033" ? "COPY ERROR" : std::string(name));
  }
  EXPECT_EQ(console.transcript, expected);
}

TEST_F(RunSeedTest, EmptyInputIsCopiedAndCountsAsSuccess) {
  test::writeFile(at("Clean/X022.BIN"), {});
  cleanBefore = snapshotFolder(at("Clean"));
  run();
  EXPECT_EQ(console.transcript[2], "X022");
  EXPECT_EQ(std::count(console.transcript.begin(), console.transcript.end(), "COPY ERROR"), 0);
  EXPECT_EQ(std::filesystem::file_size(at("Seed/X022.BIN")), 0u);
}

TEST_F(RunSeedTest, InputThatIsAFolderCountsAsMissing) {
  std::filesystem::remove(at("Clean/X013.BIN"));
  std::filesystem::create_directories(at("Clean/X013.BIN"));
  cleanBefore = snapshotFolder(at("Clean"));
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(console.transcript[0], missingLine("X013"));
  EXPECT_EQ(console.transcript[3], "COPY ERROR");
}

TEST_F(RunSeedTest, OldSeedFilesAreReplacedAndOthersLeftAlone) {
  test::writeFile(at("Seed/X013.BIN"), std::vector<std::uint8_t>(100000, 7));
  test::writeFile(at("Seed/NOTES.TXT"), {1, 2, 3});
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(test::readFile(at("Seed/NOTES.TXT")), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(std::filesystem::file_size(at("Seed/X013.BIN")),
            std::filesystem::file_size(at("Clean/X013.BIN")));
}

}  // namespace
}  // namespace ostravale
