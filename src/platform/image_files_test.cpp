/*
 * Tests DiskImageFiles on real files: reads at the edges of a file, names looked up beside the
 * first file, refusals, and the identities recorded. DiskImageFilesTest gives each test a folder
 * object of its own, and OpenBesideTest runs one lookup for each pair of a spelling on disk and a
 * name in the sheet. The expectations hold whether or not the file system tells letter case apart.
 */
#include "platform/image_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <ostream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace ostravale {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::TempFolder;
using test::writeFile;

class DiskImageFilesTest : public ::testing::Test {
 protected:
  std::filesystem::path at(std::string_view relative) const { return folder.path() / relative; }
  TempFolder folder;
};

TEST_F(DiskImageFilesTest, ReadsAtAnOffsetAndNeverPastTheEnd) {
  // Each byte is 10 plus its offset, so a read from the wrong place shows in the values.
  writeFile(at("game.bin"), {10, 11, 12, 13, 14, 15});
  DiskImageFiles files(at("game.bin"));
  const OpenedImageFile opened = files.openFirst();
  ASSERT_NE(opened.bytes, nullptr) << opened.problem;
  EXPECT_EQ(opened.bytes->size(), 6u);
  struct Case {
    std::uint64_t offset;
    std::size_t count;
    bool read;
  };
  // The edges of 6 bytes: an empty read at the end succeeds, one beyond it does not. The largest
  // offset plus 1 wraps to 0, which would slip past a check that adds offset and count.
  for (const Case c : {Case{0, 6, true}, Case{4, 2, true}, Case{6, 0, true}, Case{5, 2, false},
                       Case{7, 0, false}, Case{~std::uint64_t{0}, 1, false}}) {
    // The filler 0xEE does not occur in the file, so a byte left unread fails the comparison
    // below.
    Bytes into(c.count, 0xEE);
    const auto problem = opened.bytes->readAt(c.offset, into);
    EXPECT_EQ(!problem.has_value(), c.read) << c.offset << '+' << c.count;
    if (c.read) {
      for (std::size_t i = 0; i < c.count; ++i) EXPECT_EQ(into[i], 10 + c.offset + i);
    }
  }
}

// onDisk is created below the test's folder; named is what openBeside is given.
struct BesideCase {
  std::string_view onDisk;
  std::string_view named;
};

// GoogleTest finds this function by argument-dependent lookup and uses it to show the parameter in
// its messages.
void PrintTo(const BesideCase& c, std::ostream* out) { *out << c.named; }

class OpenBesideTest : public DiskImageFilesTest,
                       public ::testing::WithParamInterface<BesideCase> {};

TEST_P(OpenBesideTest, FindsTheFileTheSheetNames) {
  writeFile(at("Game (Disc 1).cue"), {1});
  // For a name without a folder this is the test's own folder, and nothing is made.
  std::filesystem::create_directories(at(GetParam().onDisk).parent_path());
  writeFile(at(GetParam().onDisk), {7, 7, 7});
  DiskImageFiles files(at("Game (Disc 1).cue"));
  const OpenedImageFile opened = files.openBeside(GetParam().named);
  ASSERT_NE(opened.bytes, nullptr) << opened.problem;
  // The cue has 1 byte and the file sought has 3, so the size tells them apart.
  EXPECT_EQ(opened.bytes->size(), 3u);
  // One entry only: openBeside takes the folder from the first file's path and does not open that
  // file.
  ASSERT_EQ(files.opened().size(), 1u);
  std::error_code ec;
  // Where the file system ignores letter case, the recorded path keeps the sheet's spelling, so
  // the two paths cannot be compared as text.
  EXPECT_TRUE(std::filesystem::equivalent(files.opened().front().path, at(GetParam().onDisk), ec));
}

// The tests are named by index, "Case0" to "Case6", because the file names hold characters that a
// GoogleTest name may not.
INSTANTIATE_TEST_SUITE_P(Names, OpenBesideTest,
                         ::testing::Values(BesideCase{"Game (Track 1).bin", "Game (Track 1).bin"},
                                           BesideCase{"tracks/one.bin", "tracks\\one.bin"},
                                           BesideCase{"tracks/one.bin", "tracks/one.bin"},
                                           BesideCase{"GAME.BIN", "game.bin"},
                                           BesideCase{"Tracks/Game.bin", "TRACKS\\GAME.BIN"},
                                           // Written on another machine: only the name counts.
                                           BesideCase{"game.bin", "C:\\Rips\\Ostravale\\game.bin"},
                                           BesideCase{"game.bin", "/home/someone/rips/game.bin"}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(DiskImageFilesTest, RefusesWhatIsNoRegularFile) {
  std::filesystem::create_directories(at("folder.bin"));
  DiskImageFiles folderFiles(at("folder.bin"));
  const OpenedImageFile folderOpened = folderFiles.openFirst();
  EXPECT_EQ(folderOpened.bytes, nullptr);
  EXPECT_EQ(folderOpened.problem, "a folder");
  DiskImageFiles missing(at("gone.cue"));
  const OpenedImageFile missingOpened = missing.openFirst();
  EXPECT_EQ(missingOpened.bytes, nullptr);
  // The system words this reason, so the test asks only that there is one.
  EXPECT_FALSE(missingOpened.problem.empty());
  EXPECT_EQ(missing.openBeside("gone.bin").bytes, nullptr);
  // Neither the failed openFirst nor the failed openBeside may leave an entry.
  EXPECT_TRUE(missing.opened().empty());
}

TEST_F(DiskImageFilesTest, NeverWaitsOnAFifo) {
  if (!test::makeFifo(at("game.bin"))) GTEST_SKIP() << test::kNoFifosOnWindows;
  writeFile(at("game.cue"), {1});
  // A FIFO without a writer would hold an open for reading, and a read, forever.
  auto opening = std::async(std::launch::async, [&] {
    DiskImageFiles files(at("game.cue"));
    return files.openBeside("game.bin").problem;
  });
  // The wait has a limit and comes before get(), which has none, so an open that hangs is reported
  // as a failure here.
  ASSERT_EQ(opening.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  // This text shows that the FIFO was found and refused for its type, not merely missed by the
  // lookup.
  EXPECT_EQ(opening.get(), "not a regular file");
}

TEST_F(DiskImageFilesTest, KnowsTheIdentityOfEveryFileItOpened) {
  writeFile(at("game.cue"), {1});
  writeFile(at("game.bin"), {2});
  writeFile(at("other.bin"), {3});
  DiskImageFiles files(at("game.cue"));
  ASSERT_NE(files.openFirst().bytes, nullptr);
  // The sheet's spelling differs from the one on disk, yet the identity recorded must be that of
  // game.bin.
  ASSERT_NE(files.openBeside("GAME.bin").bytes, nullptr);
  ASSERT_EQ(files.opened().size(), 2u);
  const auto cue = fileIdentityOf(at("game.cue"));
  const auto bin = fileIdentityOf(at("game.bin"));
  ASSERT_TRUE(cue && bin);
  EXPECT_EQ(files.opened()[0].identity, *cue);
  EXPECT_EQ(files.opened()[1].identity, *bin);
  EXPECT_NE(*cue, *bin);
  // Both files hold one byte in the same folder, so neither size nor place can stand in for
  // identity.
  EXPECT_NE(fileIdentityOf(at("other.bin")), bin);
  // Another spelling of the same file is the same file.
  EXPECT_EQ(fileIdentityOf(folder.path() / "." / "game.bin"), bin);
  EXPECT_EQ(fileIdentityOf(at("nothing.bin")), std::nullopt);
}

}  // namespace
}  // namespace ostravale
