#include "seed/run_seed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/staging_list.h"
#include "core/tool_paths.h"
#include "platform/disk_store.h"
#include "tests/sample_clean.h"
#include "tests/test_support.h"

namespace ostravale {
namespace {

using test::kPauseMark;
using test::RecordingConsole;
using test::snapshotFolder;
using test::TempFolder;

using Transcript = std::vector<std::string>;

// Repeats the text staging prints, so a change of wording there has to be made here as well.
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
  void TearDown() override { EXPECT_EQ(snapshotFolder(folder.path() / "Clean"), cleanBefore); }
  int run(std::uint32_t seedValue = 1) {
    return runSeedInFolder(folder.path(), console, seedValue);
  }
  // The same run, and what it says it did.
  MadeSeed make(std::uint32_t seedValue = 1) {
    DiskFileStore store(folder.path());
    LcgRandom generator(seedValue);
    return makeSeed(store, console, generator);
  }
  std::filesystem::path at(std::string_view relative) const { return folder.path() / relative; }
  // How a line of standard error names a file of the folder: in full.
  std::string inFull(std::string_view relative) const { return fullPath(at(relative)); }

  TempFolder folder;
  RecordingConsole console;
  std::map<std::string, std::vector<std::uint8_t>> cleanBefore;
};

// A clean run prints 80 entries: 78 names, the closing line and the mark that the recording
// console adds for a pause.
TEST_F(RunSeedTest, FullRunNamesEveryFileThenClosesAndPauses) {
  EXPECT_EQ(run(), 0);
  Transcript expected(std::begin(kStagingList), std::end(kStagingList));
  expected.emplace_back(kClosingLine);
  expected.emplace_back(kPauseMark);
  EXPECT_EQ(console.transcript, expected);
  EXPECT_EQ(snapshotFolder(at("Seed")).size(), 78u);
}

// X019 gives four entries where a good file gives one, so the transcript grows from 78 to 81, and
// the files after it are still staged.
TEST_F(RunSeedTest, MissingFilePausesThereAndEndsWithoutClosingLine) {
  std::filesystem::remove(at("Clean/X019.BIN"));
  cleanBefore = snapshotFolder(at("Clean"));
  EXPECT_EQ(run(), 1);
  Transcript expected;
  for (std::string_view name : kStagingList) {
    if (name == "X019") {
      expected.insert(expected.end(), {missingLine(name), restartLine(name),
                                       std::string(kPauseMark), "COPY ERROR"});
    } else {
      expected.emplace_back(name);
    }
  }
  EXPECT_EQ(console.transcript, expected);
  // Staging empties the output even when its input is missing, so an older seed's X019 can't stay
  // behind looking valid.
  EXPECT_TRUE(std::filesystem::is_regular_file(at("Seed/X019.BIN")));
  EXPECT_EQ(std::filesystem::file_size(at("Seed/X019.BIN")), 0u);
}

// Every file meets the missing folder alike: no line of standard error for each, and the tool
// is told the folder's trouble once.
TEST_F(RunSeedTest, WithoutSeedFolderEveryFileIsCopyErrorAndNothingPauses) {
  std::filesystem::remove_all(at("Seed"));
  const MadeSeed made = make();
  EXPECT_EQ(made.status, 1);
  EXPECT_EQ(console.transcript, Transcript(78, "COPY ERROR"));
  EXPECT_TRUE(console.problems.empty());
  ASSERT_TRUE(made.staging.output);
  EXPECT_EQ(made.staging.output->kind, FailureKind::NoFolder);
  EXPECT_TRUE(made.staging.unreplaced.empty());
  EXPECT_FALSE(std::filesystem::exists(at("Seed")));
}

// The tool started in the wrong folder, or before Clean was filled: the last seed in Seed must
// survive, one line must say where the files go, and the tool is told why, to say it and wait.
struct NoGameFilesCase {
  std::string_view name;
  void (*arrange)(const std::filesystem::path& folder);
  std::optional<FailureKind> source;  // the folder's own trouble, where it could not be read
};

class NoGameFilesTest : public RunSeedTest,
                        public ::testing::WithParamInterface<NoGameFilesCase> {};

TEST_P(NoGameFilesTest, OneLineOneWaitAndSeedKeepsTheLastSeed) {
  ASSERT_EQ(run(7), 0);
  const auto lastSeed = snapshotFolder(at("Seed"));
  GetParam().arrange(folder.path());
  cleanBefore = snapshotFolder(at("Clean"));
  console.transcript.clear();
  console.problems.clear();
  const MadeSeed made = make(8);
  EXPECT_EQ(made.status, 1);
  EXPECT_EQ(made.staging.staged, Staged::NoGameFiles);
  const std::string clean = (folder.path() / "Clean").lexically_normal().string();
  EXPECT_EQ(console.transcript,
            (Transcript{"NO GAME FILES in " + clean +
                        ": put the 78 .BIN files from the Ostravale RT-50417(USA) CD directly "
                        "in that folder (make it if it is missing), then restart the .exe"}));
  EXPECT_TRUE(console.problems.empty());
  EXPECT_EQ(made.staging.source ? std::optional(made.staging.source->kind) : std::nullopt,
            GetParam().source);
  EXPECT_TRUE(snapshotFolder(at("Seed")) == lastSeed);
}

INSTANTIATE_TEST_SUITE_P(
    WrongFolder, NoGameFilesTest,
    ::testing::Values(NoGameFilesCase{"NoCleanFolder",
                                      [](const std::filesystem::path& f) {
                                        std::filesystem::remove_all(f / "Clean");
                                      },
                                      FailureKind::NoFolder},
                      NoGameFilesCase{"EmptyCleanFolder",
                                      [](const std::filesystem::path& f) {
                                        std::filesystem::remove_all(f / "Clean");
                                        std::filesystem::create_directories(f / "Clean");
                                      },
                                      std::nullopt},
                      NoGameFilesCase{"GameFilesOneFolderDown",
                                      [](const std::filesystem::path& f) {
                                        std::filesystem::rename(f / "Clean", f / "disc");
                                        std::filesystem::create_directories(f / "Clean");
                                        std::filesystem::rename(f / "disc", f / "Clean" / "disc");
                                      },
                                      std::nullopt},
                      NoGameFilesCase{"CleanIsAFile",
                                      [](const std::filesystem::path& f) {
                                        std::filesystem::remove_all(f / "Clean");
                                        test::writeFile(f / "Clean", {1});
                                      },
                                      FailureKind::NoFolder}),
    [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
// Clean and clean side by side: the run cannot tell which holds the game files, and says so
// rather than calling either empty.
TEST_F(RunSeedTest, TwoCleanFoldersAreNamedNotCalledEmpty) {
  std::filesystem::create_directories(at("clean"));
  const MadeSeed made = make();
  ASSERT_TRUE(made.staging.source);
  EXPECT_EQ(made.staging.source->kind, FailureKind::TwoEntries);
  EXPECT_EQ(made.staging.source->reason,
            "two entries for one name in " + folder.path().string() + ": Clean and clean");
}
#endif

// While a finished run waits at its closing line, a second run may write into the folder.
class SecondRunAtThePause final : public RecordingConsole {
 public:
  explicit SecondRunAtThePause(std::filesystem::path folder) : folder_(std::move(folder)) {}
  void pauseForKey() override {
    RecordingConsole::pauseForKey();
    DiskFileStore second(folder_);
    secondRun = second.write("Seed\\NOTE.TXT", std::vector<std::uint8_t>{1});
  }
  WriteResult secondRun{WriteStatus::CannotOpen, FailureKind::System, "no pause"};

 private:
  std::filesystem::path folder_;
};

// The exit status is checked as well, because a run with an error returns before the pause and
// would never try the second write.
TEST_F(RunSeedTest, FolderIsFreeWhileTheRunWaitsAtItsClosingLine) {
  SecondRunAtThePause waiting(folder.path());
  EXPECT_EQ(runSeedInFolder(folder.path(), waiting, 3), 0);
  EXPECT_EQ(waiting.secondRun.status, WriteStatus::Ok) << waiting.secondRun.reason;
  EXPECT_EQ(waiting.transcript.back(), kPauseMark);
}

// One name of the staging list gets a COPY ERROR in place of its name line, and the others copy.
Transcript withCopyError(std::initializer_list<std::string_view> failing) {
  Transcript lines;
  for (std::string_view name : kStagingList) {
    // Matches the exact spelling used in the staging list. A name that isn't in the list changes
    // nothing, and the result keeps 78 lines.
    const bool fails = std::find(failing.begin(), failing.end(), name) != failing.end();
    lines.emplace_back(fails ? "COPY ERROR" : std::string(name));
  }
  return lines;
}

TEST_F(RunSeedTest, SeedLinkedToCleanLeavesCleanIntact) {
  if (test::kWindows) GTEST_SKIP() << test::kNoSymlinksOnWindows;
  std::filesystem::remove_all(at("Seed"));
  std::filesystem::create_directory_symlink(at("Clean"), at("Seed"));
  const MadeSeed made = make();
  EXPECT_EQ(made.status, 1);
  EXPECT_EQ(console.transcript, Transcript(78, "COPY ERROR"));
  ASSERT_TRUE(made.staging.output);
  EXPECT_EQ(made.staging.output->kind, FailureKind::InSourceFolder);
  EXPECT_EQ(made.staging.output->reason,
            "it lies in the folder of the files the seed is made from");
}

// Links in Seed, to places inside and outside the two folders: none is written through.
TEST_F(RunSeedTest, SymbolicLinksInSeedAreRefusedAndNothingElseChanges) {
  if (test::kWindows) GTEST_SKIP() << test::kNoSymlinksOnWindows;
  test::writeFile(at("elsewhere.txt"), {1, 2, 3});
  std::filesystem::create_symlink(at("elsewhere.txt"), at("Seed/X019.BIN"));
  std::filesystem::create_symlink(at("Clean/X013.BIN"), at("Seed/X013.BIN"));
  std::filesystem::create_symlink("X1BTL102.BIN", at("Seed/X023.BIN"));
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(console.transcript, withCopyError({"X013", "X019", "X023"}));
  EXPECT_EQ(
      console.problems,
      (Transcript{
          inFull("Seed/X013.BIN") + ": cannot replace: a symbolic link, not written through",
          inFull("Seed/X019.BIN") + ": cannot replace: a symbolic link, not written through",
          inFull("Seed/X023.BIN") + ": cannot replace: a symbolic link, not written through"}));
  EXPECT_EQ(test::readFile(at("elsewhere.txt")), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_TRUE(std::filesystem::is_symlink(at("Seed/X019.BIN")));
  // Beside entries it could not replace, the run writes none of its seed: the other files are
  // left empty.
  EXPECT_TRUE(test::readFile(at("Seed/X1BTL102.BIN")).empty());
}

// Unlike a symbolic link, a hard link is an ordinary file, so the run accepts it. Its name in Seed
// must get a new file: writing into the existing one would change elsewhere.txt, which shares its
// contents, and the three bytes checked below would be lost.
TEST_F(RunSeedTest, HardLinkToAFileOutsideIsReplaced) {
  test::writeFile(at("elsewhere.txt"), {1, 2, 3});
  std::filesystem::create_hard_link(at("elsewhere.txt"), at("Seed/X019.BIN"));
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(test::readFile(at("elsewhere.txt")), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(std::filesystem::file_size(at("Seed/X019.BIN")),
            std::filesystem::file_size(at("Clean/X019.BIN")));
}

// A FIFO with no writer: a run that opened it would wait for ever.
TEST_F(RunSeedTest, FifoInCleanIsMissingAndFifoInSeedIsACopyError) {
  if (test::kWindows) GTEST_SKIP() << test::kNoFifosOnWindows;
  std::filesystem::remove(at("Clean/X019.BIN"));
  ASSERT_TRUE(test::makeFifo(at("Clean/X019.BIN")));
  ASSERT_TRUE(test::makeFifo(at("Seed/X022.BIN")));
  cleanBefore = snapshotFolder(at("Clean"));
  EXPECT_EQ(run(), 1);
  Transcript expected = withCopyError({"X022"});
  expected.erase(expected.begin() + 1);
  expected.insert(expected.begin() + 1, {missingLine("X019"), restartLine("X019"),
                                         std::string(kPauseMark), "COPY ERROR"});
  EXPECT_EQ(console.transcript, expected);
  EXPECT_EQ(console.problems,
            (Transcript{inFull("Clean/X019.BIN") + ": cannot read: not a regular file",
                        inFull("Seed/X022.BIN") + ": cannot replace: not a regular file"}));
}

// A player "resets" X1BAlSA by copying the disc's X1BALSA.BIN into Seed beside the tool's file.
TEST_F(RunSeedTest, TwoSpellingsOfOneFileAreAnErrorAndNeitherIsTouched) {
  if (test::kWindows) GTEST_SKIP() << test::kOneSpellingOnWindows;
  ASSERT_EQ(run(), 0);
  // The copy differs from the staged name in the case of one letter, so a file system that tells
  // case apart now holds two entries for one game file.
  std::filesystem::copy_file(at("Clean/X1BALSA.BIN"), at("Seed/X1BALSA.BIN"));
  const auto seedBefore = snapshotFolder(at("Seed"));
  console.transcript.clear();
  EXPECT_EQ(run(2), 1);
  EXPECT_EQ(console.transcript, withCopyError({"X1BAlSA"}));
  ASSERT_EQ(console.problems.size(), 1u);
  EXPECT_NE(console.problems[0].find("X1BALSA.BIN and X1BAlSA.BIN"), std::string::npos)
      << console.problems[0];
  // Only the two spellings are compared with the earlier snapshot, because the second run empties
  // the other files of Seed and a comparison of the whole folder would fail.
  const auto seedAfter = snapshotFolder(at("Seed"));
  EXPECT_EQ(seedAfter.at("X1BALSA.BIN"), seedBefore.at("X1BALSA.BIN"));
  EXPECT_EQ(seedAfter.at("X1BAlSA.BIN"), seedBefore.at("X1BAlSA.BIN"));
}

// With both x019.bin and X019.BIN present the file is there but can't be chosen. The run prints
// COPY ERROR alone, without the two missing-file lines or the pause, so the transcript keeps 78
// entries.
TEST_F(RunSeedTest, TwoSpellingsInCleanAreAnErrorNotAMissingFile) {
  if (test::kWindows) GTEST_SKIP() << test::kOneSpellingOnWindows;
  std::filesystem::copy_file(at("Clean/X019.BIN"), at("Clean/x019.bin"));
  cleanBefore = snapshotFolder(at("Clean"));
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(console.transcript, withCopyError({"X019"}));
}

// The disc's files are never shorter than the places the tool writes: a short one is not the
// disc's, and the seed must not be called complete.
TEST_F(RunSeedTest, ShortCleanFileIsReportedAndTheRunDoesNotClose) {
  // Ten bytes read without error, so staging accepts the file and prints its name. The trouble
  // shows up later, when a patch phase writes beyond byte 10.
  test::writeFile(at("Clean/X019.BIN"), std::vector<std::uint8_t>(10, 0));
  cleanBefore = snapshotFolder(at("Clean"));
  EXPECT_EQ(run(), 1);
  // That makes 78 names and one report line. The closing line is absent because the report has a
  // problem.
  ASSERT_EQ(console.transcript.size(), 79u);
  EXPECT_TRUE(console.transcript.back().starts_with("SHORT FILE Seed\\X019.BIN: "))
      << console.transcript.back();
  EXPECT_TRUE(console.transcript.back().ends_with(" writes past its end skipped"));
  // A skipped write doesn't lengthen the file. The size of 10 also shows that the seed still
  // reaches the disk, since staging alone would have left an empty file.
  EXPECT_EQ(std::filesystem::file_size(at("Seed/X019.BIN")), 10u);
}

TEST_F(RunSeedTest, EmptyInputIsCopiedAndCountsAsSuccess) {
  test::writeFile(at("Clean/X022.BIN"), {});
  cleanBefore = snapshotFolder(at("Clean"));
  // The exit status isn't looked at here. What counts is that an input of zero bytes, read without
  // error, is staged like any other.
  run();
  // X022 is the third name, and the two before it print one line each, hence index 2.
  EXPECT_EQ(console.transcript[2], "X022");
  EXPECT_EQ(std::count(console.transcript.begin(), console.transcript.end(), "COPY ERROR"), 0);
  EXPECT_EQ(std::filesystem::file_size(at("Seed/X022.BIN")), 0u);
}

// X013 comes first in the list, so its four entries open the transcript: the missing line at 0,
// the restart line at 1, the pause mark at 2 and COPY ERROR at 3.
TEST_F(RunSeedTest, InputThatIsAFolderCountsAsMissing) {
  std::filesystem::remove(at("Clean/X013.BIN"));
  std::filesystem::create_directories(at("Clean/X013.BIN"));
  cleanBefore = snapshotFolder(at("Clean"));
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(console.transcript[0], missingLine("X013"));
  EXPECT_EQ(console.transcript[3], "COPY ERROR");
}

// The old X013 is filled with 100000 sevens, and its size must afterwards equal that of the Clean
// file, so no tail of the old contents may remain. NOTES.TXT isn't in the staging list and must
// come through with its bytes unchanged.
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
