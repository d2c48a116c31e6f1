/*
 * Runs runExtract on test disc images and checks its status, its lines and the folder it leaves
 * against the sample game files. ImagesTest finds the images and skips where there are none; the
 * suites built on it cover whole images, copies with a flipped bit, and paths that must be
 * refused. Every test works in a temporary folder of its own and changes copies of the images, not
 * the shared ones.
 */
#include "companion/extract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/staging_list.h"
#include "core/tool_paths.h"
#include "tests/disc_fixtures.h"
#include "tests/sample_clean.h"
#include "tests/test_support.h"

namespace ostravale {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::readFile;
using test::TempFolder;

struct ExtractOutcome {
  int status;
  std::string out;
  std::string err;
};

ExtractOutcome extract(const ExtractOptions& options) {
  std::ostringstream out, err;
  const int status = runExtract(options, out, err);
  return {status, out.str(), err.str()};
}

// A test of the test disc images, skipped where the Linux test build has not made them.
template <typename Case>
class ImagesTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    const auto images = fixtures::discImagesFolder();
    // A skip in SetUp keeps the test body from running, so no test goes on with images_ empty.
    if (!images) GTEST_SKIP() << "no test disc images: the Linux test build makes them";
    images_ = *images;
  }
  std::filesystem::path images_;
};

class ExtractTest : public ImagesTest<fixtures::WholeImage> {};

// Every layout and format gives the 78 files byte for byte, named as the disc names them.
TEST_P(ExtractTest, WritesTheGameFilesAsTheDiscHoldsThem) {
  TempFolder folder;
  // The output folder is not there yet, so this also covers its making. It is not the image's own
  // folder, so outNamed can stay false.
  const ExtractOutcome outcome =
      extract({images_ / GetParam().file, folder.path() / "Clean", false});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  const auto written = test::snapshotFolder(folder.path() / "Clean");
  // The count catches stray files, which the loop below would not notice as it looks up just the
  // names of the sample.
  EXPECT_EQ(written.size(), std::size(kStagingList));
  for (const auto& [name, bytes] : sampleCleanFiles()) {
    const auto file = written.find(foldPath(name) + ".BIN");
    ASSERT_NE(file, written.end()) << name;
    EXPECT_EQ(file->second, bytes) << name;
  }
}

// A googletest name may hold only letters, digits and underscores, so root.iso would become
// root_iso. Two files that differ only in such signs would end up with the same name, which
// googletest refuses. The cast is needed because isalnum is undefined for a negative char.
INSTANTIATE_TEST_SUITE_P(Images, ExtractTest, ::testing::ValuesIn(fixtures::kWholeImages),
                         [](const auto& info) {
                           std::string name(info.param.file);
                           std::replace_if(
                               name.begin(), name.end(),
                               [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
                               '_');
                           return name;
                         });

// Used with TEST_F, so it takes over the images folder and the skip but has no parameter:
// GetParam() must not be called in its tests.
class ExtractDamageTest : public ExtractTest {};

// A flipped byte in a sector of a file: that file is named as the image holds it and left out,
// every other file is written, the image itself is not touched, and the last line says what was
// written and what was not: over an earlier extract, that the copy there is the old one.
struct DamageCase {
  const char* name;
  // Listed in the order of kStagingList, which is the order runExtract works in: the test expects
  // err to begin with the first of them, and tail names them in that order.
  std::vector<std::string_view> damaged;
  std::vector<std::string_view> earlier;  // the files an earlier extract left in the folder
  std::string tail;                       // the last line after "77 of the 78 ... into CLEAN"
};

class ExtractDamagedFilesTest : public ImagesTest<DamageCase> {};

TEST_P(ExtractDamagedFilesTest, DamagedSectorIsNamedAndItsFileLeftOut) {
  TempFolder folder;
  const std::filesystem::path clean = folder.path() / "Clean";
  // The earlier extract is a real one from a whole image, cut down afterwards to the files the
  // case wants: with X1BTL114 and X013 in earlier, 76 of the 78 are removed again.
  if (!GetParam().earlier.empty()) {
    ASSERT_EQ(extract({images_ / "root.iso", clean, false}).status, 0);
    for (std::string_view name : kStagingList) {
      if (std::find(GetParam().earlier.begin(), GetParam().earlier.end(), name) ==
          GetParam().earlier.end())
        std::filesystem::remove(clean / (foldPath(name) + ".BIN"));
    }
  }
  const auto before = test::snapshotFolder(clean);
  Bytes image = readFile(images_ / "root-mode1.bin");
  for (std::string_view name : GetParam().damaged) {
    const Bytes victim = sampleCleanFiles().at(std::string(name));
    // Only the first 64 bytes are sought, since an image that keeps check bytes between sectors
    // need not hold a file in one piece. The first match is taken, so no other place in the image
    // may begin with the same 64 bytes.
    const auto at = std::search(image.begin(), image.end(), victim.begin(), victim.begin() + 64);
    // Stops the test before the end iterator would be written through.
    ASSERT_NE(at, image.end());
    *(at + 32) ^= 0x01;
  }
  // The image lies beside the Clean folder, not in it; otherwise runExtract would refuse the
  // output folder, which is not marked as named.
  test::writeFile(folder.path() / "game.bin", image);
  const ExtractOutcome outcome = extract({folder.path() / "game.bin", clean, false});
  EXPECT_EQ(outcome.status, 1);
  const std::string named = fullPath(folder.path() / "game.bin");
  EXPECT_TRUE(outcome.err.starts_with("ostravale extract: " + named + ": /" +
                                      std::string(GetParam().damaged.front()) + ".BIN, sector "))
      << outcome.err;
  EXPECT_NE(outcome.err.find("damaged dump: make the image again\n"), std::string::npos);
  // One damaged file leaves 77 written, two leave 76.
  const std::size_t written = std::size(kStagingList) - GetParam().damaged.size();
  // The leading line end shows that the summary starts a line of its own, and ends_with that
  // nothing comes after it.
  EXPECT_TRUE(outcome.err.ends_with("\nostravale extract: " + std::to_string(written) +
                                    " of the 78 game files written into " + fullPath(clean) +
                                    "; not " + GetParam().tail + "\n"))
      << outcome.err;
  const auto now = test::snapshotFolder(clean);
  for (std::string_view name : kStagingList) {
    const std::string file = foldPath(name) + ".BIN";
    const bool damaged = std::find(GetParam().damaged.begin(), GetParam().damaged.end(), name) !=
                         GetParam().damaged.end();
    // An undamaged file must hold the sample bytes even where an earlier copy lay, a damaged one
    // must leave that copy as it was, and without a copy there must be no file at all, not even a
    // part of one.
    if (!damaged) {
      EXPECT_EQ(now.at(file), sampleCleanFiles().at(std::string(name))) << file;
    } else if (before.contains(file)) {
      EXPECT_EQ(now.at(file), before.at(file)) << file;
    } else {
      EXPECT_FALSE(now.contains(file)) << file;
    }
  }
  // Compared with the bytes including the flipped ones, so an image repaired in place would fail
  // too.
  EXPECT_EQ(readFile(folder.path() / "game.bin"), image);
}

// The cases walk through the wordings of keptLine. No copy gives no parentheses; copies of exactly
// the files left out are not named again; copies of only some are, as with X1MARY.BIN. X013 in the
// second case is readable, so it is written anew and must not show up among the kept copies.
INSTANTIATE_TEST_SUITE_P(
    Damage, ExtractDamagedFilesTest,
    ::testing::Values(
        DamageCase{"IntoAnEmptyFolder",
                   {"X1BTL114"},
                   {},
                   "X1BTL114.BIN: make the image again from the disc, or copy that file from it"},
        DamageCase{"OverAnEarlierExtract",
                   {"X1BTL114"},
                   {"X1BTL114", "X013"},
                   "X1BTL114.BIN (the copy already there is from before, left as it was and not "
                   "checked): make the image again from the disc, or copy that file from it"},
        DamageCase{"TwoFilesOneCopiedBefore",
                   {"X1BTL114", "X1MARY"},
                   {"X1MARY"},
                   "X1BTL114.BIN, X1MARY.BIN (the copy of X1MARY.BIN already there is from "
                   "before, left as it was and not checked): make the image again from the disc, "
                   "or copy those files from it"},
        DamageCase{"TwoFilesBothCopiedBefore",
                   {"X1BTL114", "X1MARY"},
                   {"X1BTL114", "X1MARY"},
                   "X1BTL114.BIN, X1MARY.BIN (the copies already there are from before, left as "
                   "they were and not checked): make the image again from the disc, or copy those "
                   "files from it"}),
    [](const auto& info) { return std::string(info.param.name); });

// What is no image file is bad usage: one line naming it and what to give, status 2, no folder
// made.
TEST_F(ExtractDamageTest, PathThatIsNoImageIsOneLineAndBadUsage) {
  TempFolder folder;
  test::writeFile(folder.path() / "notes.txt", Bytes(5000, 'x'));
  std::filesystem::create_directory(folder.path() / "disc");
  const std::string wanted = ".cue, .bin, .img or .iso";
  // The last two lines are expected whole, line end included. The first is only a beginning,
  // because the image reader's own reason follows it.
  const std::pair<const char*, std::string> cases[] = {
      {"notes.txt", fullPath(folder.path() / "notes.txt") + ": not a disc image: "},
      {"nosuch.iso", "no such file: " + fullPath(folder.path() / "nosuch.iso") +
                         " (give the disc image: a " + wanted + " file)\n"},
      {"disc", fullPath(folder.path() / "disc") +
                   " is a folder: give the disc image file itself (" + wanted + ")\n"},
  };
  for (const auto& [given, line] : cases) {
    const ExtractOutcome outcome = extract({folder.path() / given, folder.path() / "Clean", false});
    EXPECT_EQ(outcome.status, 2) << given;
    // A single line end means that nothing was printed besides the line checked next.
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    EXPECT_TRUE(outcome.err.starts_with("ostravale extract: " + line)) << outcome.err;
    // Holds because the image is opened before the output folder is made.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Clean"));
  }
}

// Unasked, the files never land among the image's own.
TEST_F(ExtractDamageTest, ImageFolderTakesTheFilesOnlyWhenNamed) {
  TempFolder folder;
  // A copy, so that the folder of the image is one the test may write into.
  std::filesystem::copy_file(images_ / "root.iso", folder.path() / "game.iso");
  EXPECT_EQ(extract({folder.path() / "game.iso", folder.path(), false}).status, 2);
  // The refusal has to come before the first file is written, not after some are in place.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "X013.BIN"));
  // The same paths as above with only outNamed changed, so the flag alone makes the difference.
  EXPECT_EQ(extract({folder.path() / "game.iso", folder.path(), true}).status, 0);
  EXPECT_EQ(readFile(folder.path() / "X013.BIN"), sampleCleanFiles().at("X013"));
}

}  // namespace
}  // namespace ostravale
