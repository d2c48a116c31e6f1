/*
 * Runs runExtract on image files and checks the exit status, the error text and what lies on disk
 * afterwards. The parameterized suite takes each whole image through a full extraction; the second
 * suite covers a damaged sector, a file that is no image and the refusal to write beside the
 * image. Expected bytes come from sampleCleanFiles, so the images must hold those same samples.
 */
#include "companion/extract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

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

class ExtractTest : public ::testing::TestWithParam<fixtures::WholeImage> {
 protected:
  void SetUp() override {
    const auto images = fixtures::discImagesFolder();
    // A skip in SetUp keeps the test body from running, so images_ is set whenever a test uses it.
    if (!images) GTEST_SKIP() << "no test disc images: the Linux test build makes them";
    images_ = *images;
  }
  std::filesystem::path images_;
};

// Every layout and format gives the 78 files byte for byte, named as the disc names them.
TEST_P(ExtractTest, WritesTheGameFilesAsTheDiscHoldsThem) {
  TempFolder folder;
  const ExtractOutcome outcome =
      extract({images_ / GetParam().file, folder.path() / "Clean", false});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  const auto written = test::snapshotFolder(folder.path() / "Clean");
  // The count catches a surplus file, which the loop below, going by expected names, would not
  // notice.
  EXPECT_EQ(written.size(), std::size(kStagingList));
  for (const auto& [name, bytes] : sampleCleanFiles()) {
    const auto file = written.find(foldPath(name) + ".BIN");
    ASSERT_NE(file, written.end()) << name;
    EXPECT_EQ(file->second, bytes) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Images, ExtractTest, ::testing::ValuesIn(fixtures::kWholeImages),
                         [](const auto& info) {
                           // GoogleTest takes only letters, digits and underscores in these names:
                           // root-mode1.bin becomes root_mode1_bin. Two files that differ only in
                           // punctuation would clash.
                           std::string name(info.param.file);
                           std::replace_if(
                               name.begin(), name.end(),
                               [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
                               '_');
                           return name;
                         });

// Shares SetUp and images_ with tests that choose their own image. They are plain TEST_F tests
// without a parameter, so GetParam must not be called in them.
class ExtractDamageTest : public ExtractTest {};

// A flipped byte in a sector of X1BTL114: that file is named as damaged and left out, every other
// file is written, and the image itself is not touched.
TEST_F(ExtractDamageTest, DamagedSectorIsNamedAndItsFileLeftOut) {
  TempFolder folder;
  Bytes image = readFile(images_ / "root-mode1.bin");
  const Bytes victim = sampleCleanFiles().at("X1BTL114");
  // The file's first 64 bytes show where it lies in the image. Flipping a bit at byte 32 of that
  // match changes its contents, not the sector's header. The altered image goes into the temporary
  // folder, so the shared one stays whole for other tests.
  const auto at = std::search(image.begin(), image.end(), victim.begin(), victim.begin() + 64);
  ASSERT_NE(at, image.end());
  *(at + 32) ^= 0x01;
  test::writeFile(folder.path() / "game.bin", image);
  const ExtractOutcome outcome =
      extract({folder.path() / "game.bin", folder.path() / "Clean", false});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("ostravale extract: X1BTL114.BIN: "), std::string::npos)
      << outcome.err;
  EXPECT_NE(outcome.err.find("damaged dump: make the image again"), std::string::npos);
  const auto written = test::snapshotFolder(folder.path() / "Clean");
  EXPECT_EQ(written.size(), std::size(kStagingList) - 1);
  EXPECT_EQ(written.count("X1BTL114.BIN"), 0u);
  EXPECT_EQ(readFile(folder.path() / "game.bin"), image);
}

TEST_F(ExtractDamageTest, FileThatIsNoImageIsOneLine) {
  TempFolder folder;
  test::writeFile(folder.path() / "notes.txt", Bytes(5000, 'x'));
  const ExtractOutcome outcome =
      extract({folder.path() / "notes.txt", folder.path() / "Clean", false});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
  EXPECT_NE(outcome.err.find("not a disc image"), std::string::npos) << outcome.err;
  // Holds because the image is opened before the output folder is made.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "Clean"));
}

// Unasked, the files never land among the image's own.
TEST_F(ExtractDamageTest, ImageFolderTakesTheFilesOnlyWhenNamed) {
  TempFolder folder;
  std::filesystem::copy_file(images_ / "root.iso", folder.path() / "game.iso");
  // The two calls differ only in outNamed: false is refused with 2 before a file is written, true
  // extracts into the same folder.
  EXPECT_EQ(extract({folder.path() / "game.iso", folder.path(), false}).status, 2);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "X013.BIN"));
  EXPECT_EQ(extract({folder.path() / "game.iso", folder.path(), true}).status, 0);
  EXPECT_EQ(readFile(folder.path() / "X013.BIN"), sampleCleanFiles().at("X013"));
}

}  // namespace
}  // namespace ostravale
