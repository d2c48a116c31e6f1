/*
 * Runs makePageSeed on sample files held in memory and compares the outcome with what the run
 * itself makes of the same files and seed value. The comparison sits in expectSampleSeed, which
 * the test of loose files and the test of disc images share, so both ways in are held to the same
 * bytes, fingerprint and spoiler. A table of file sets that cannot make a seed drives the
 * parameterised tests, which check the lines shown and that nothing of a seed is left in the
 * result. The image tests read prepared images from a folder and are skipped where there is none.
 */
#include "web/page_seed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "companion/fingerprint.h"
#include "companion/game_files.h"
#include "companion/seed_spoiler.h"
#include "core/staging_list.h"
#include "core/tool_paths.h"
#include "tests/disc_fixtures.h"
#include "tests/sample_clean.h"
#include "web/page_test_support.h"

namespace ostravale {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Binary mode and the stream buffer iterator keep the bytes as they are, with no newline
// translation and no whitespace skipped. A file that cannot be opened gives an empty vector, not a
// failure here.
Bytes readWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The page's seed against the run's own of the same files and seed value, byte for byte.
void expectSampleSeed(const PageSeed& page, std::uint32_t seedValue) {
  // A failed ASSERT leaves this helper alone: the test that called it goes on with its next
  // statement.
  ASSERT_TRUE(page.made) << (page.lines.empty() ? "" : page.lines.front());
  // The message is evaluated only when the expectation fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(page.lines.empty()) << page.lines.front();
  MemoryFileStore expected = sampleSeedStore(seedValue);
  // The count must hold before the loop, which uses one index for both the page's files and the
  // staging list.
  ASSERT_EQ(page.files.size(), std::size(kStagingList));
  for (std::size_t i = 0; i < page.files.size(); ++i) {
    // As the classic tool writes them into Seed, in the order it stages them.
    EXPECT_EQ(page.files[i].name, std::string(kStagingList[i]) + ".BIN");
    const FileBytes* bytes = expected.find(seedPath(kStagingList[i]));
    ASSERT_NE(bytes, nullptr);
    // Comparing inside EXPECT_TRUE makes a mismatch print the file's name instead of its bytes.
    EXPECT_TRUE(page.files[i].bytes == *bytes) << page.files[i].name << " differs from the run's";
  }
  const GameFiles seed = GameFiles::read(expected, "Seed");
  EXPECT_EQ(page.fingerprint, fingerprint(seed));
  // generate's spoiler of the seed it made: proved sound, the seed value it was made with first.
  std::optional<Spoiler> spoiler = readSpoiler(seed);
  ASSERT_TRUE(spoiler);
  // The problem count and seed values are set here rather than taken from readSpoiler, so the
  // expected text does not depend on a search. The pair differs in the top bit alone: for 42 the
  // second value is 2147483690. Its order matters, since the text names the first value as the one
  // the seed was made with.
  spoiler->problems = 0;
  spoiler->seedValues = {{seedValue, seedValue ^ 0x80000000u}};
  std::ostringstream text;
  printSpoilerText(*spoiler, text);
  EXPECT_EQ(page.spoiler, text.str());
}

TEST(PageSeedTest, TheGameFilesGivenMakeTheRunsSeed) {
  std::vector<GivenFile> files = sampleFilesGiven();
  // Beside them, what a folder dropped whole may hold: no game file, left alone.
  files.push_back(givenFile("desktop.ini", {1, 2, 3}));
  // Neither extra file may change the source line or the total of 78 checked below.
  files.push_back(givenFile("SETUP.EXE", Bytes(100, 7)));
  std::vector<std::size_t> progress;
  const PageSeed page = makePageSeed(files, 42, [&](std::size_t read, std::size_t total) {
    EXPECT_EQ(total, 78u);
    progress.push_back(read);
  });
  expectSampleSeed(page, 42);
  EXPECT_EQ(page.seedValue, 42u);
  EXPECT_EQ(page.source, "the 78 game files given");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front(), 1u);
  EXPECT_EQ(progress.back(), 78u);
  // Equal neighbours pass too: the count may be reported twice, but it may not fall.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

// The two values differ by 2147483648, the top bit: 12345 + 2147483648 = 2147495993. The files
// agree byte for byte, while the spoilers differ in which value comes first.
TEST(PageSeedTest, TwinSeedValuesMakeTheSameSeed) {
  const PageSeed low = makePageSeed(sampleFilesGiven(), 12345);
  const PageSeed high = makePageSeed(sampleFilesGiven(), 2147495993u);
  ASSERT_TRUE(low.made && high.made);
  EXPECT_EQ(low.fingerprint, high.fingerprint);
  for (std::size_t i = 0; i < low.files.size(); ++i)
    EXPECT_TRUE(low.files[i].bytes == high.files[i].bytes) << low.files[i].name;
  // Each spoiler names first the seed value its seed was made with, as generate's does.
  EXPECT_TRUE(low.spoiler.starts_with("fingerprint " + low.fingerprint +
                                      ", verified sound: the seed of seed value 12345 (also "
                                      "2147495993: the same seed)\n"))
      << low.spoiler.substr(0, low.spoiler.find('\n'));
  EXPECT_TRUE(high.spoiler.starts_with("fingerprint " + high.fingerprint +
                                       ", verified sound: the seed of seed value 2147495993 (also "
                                       "12345: the same seed)\n"))
      << high.spoiler.substr(0, high.spoiler.find('\n'));
  // A neighbouring seed value must give another fingerprint; without this, a seed that ignored its
  // value would pass the test.
  EXPECT_NE(makePageSeed(sampleFilesGiven(), 12346).fingerprint, low.fingerprint);
}

// One set of files that makes no seed, with the lines expected for it.
struct ProblemCase {
  std::string_view what;
  std::vector<GivenFile> files;
  std::vector<std::string> lines;  // each a whole line the page shows, in order
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ProblemCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const ProblemCase& c, std::ostream* out) { *out << c.what; }

// Both names are folded before they are compared, so the letter case of the sample's spelling does
// not matter. A name that matches nothing removes nothing, and the full set comes back.
std::vector<GivenFile> sampleWithout(std::string_view name) {
  std::vector<GivenFile> files = sampleFilesGiven();
  std::erase_if(files,
                [&](const GivenFile& file) { return foldPath(file.name) == foldPath(name); });
  return files;
}

// The added file goes last, which fixes the order in which the line for a file given twice names
// the two spellings.
std::vector<GivenFile> sampleWith(GivenFile more) {
  std::vector<GivenFile> files = sampleFilesGiven();
  files.push_back(std::move(more));
  return files;
}

std::vector<ProblemCase> problemCases() {
  const std::string give =
      "give the page the disc image (a .cue with its .bin, or one .bin, .img or .iso) or the 78 "
      "game files of the disc";
  const std::string cannotGive =
      "the files given cannot give the game files named above: give the page each of them once, "
      "as copied from the disc, or the whole disc image, then make the seed again";
  return {
      {"nothing given", {}, {give}},
      {"two files, neither a cue sheet nor a game file",
       {givenFile("a.txt", {1}), givenFile("b.txt", {2})},
       {"no cue sheet and no game file among the 2 files given: " + give}},
      {"two cue sheets",
       {givenFile("one.cue", {}), givenFile("two.cue", {})},
       {"two cue sheets, one.cue and two.cue: give the page one disc image"}},
      {"one file that is no disc image",
       {givenFile("junk.bin", Bytes(5000, 0x5A))},
       {"junk.bin: not a disc image: neither a cue sheet, nor a raw image of 2352-byte sectors, "
        "nor an ISO 9660 image"}},
      {"a cue sheet without its .bin",
       {givenFile("Game.cue",
                  [] {
                    const std::string_view sheet =
                        "FILE \"Game.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n";
                    // The view's length leaves out the literal's closing zero byte, so the sheet
                    // holds its text alone.
                    return Bytes(sheet.begin(), sheet.end());
                  }())},
       {"Game.cue: a cue sheet, but \"Game.bin\", which it names for track 01, cannot be opened: "
        "not among the files given: give it to the page with Game.cue"}},
      {"a game file missing",
       sampleWithout("X019.BIN"),
       {"X019.BIN: cannot read: not among the files given", cannotGive}},
      {"a game file given twice",
       sampleWith(givenFile("x1z_as.bin", Bytes(10))),
       {"X1Z_AS.BIN: cannot read: given twice, as X1Z_AS.BIN and x1z_as.bin: give the page one "
        "of them",
        cannotGive}},
      {"a game file larger than any on the disc",
       [] {
         // The sample's own X013.BIN is taken out first; otherwise the name would be there twice
         // and the case would meet the rule on duplicates as well as the one on size. One byte
         // over the limit is the smallest size to be refused.
         std::vector<GivenFile> files = sampleWithout("X013.BIN");
         files.push_back(givenFile("X013.BIN", Bytes(kLargestGameFile + 1)));
         return files;
       }(),
       {"X013.BIN: cannot read: larger than any game file of the disc (more than 8 MiB)",
        cannotGive}},
  };
}

class PageProblemTest : public ::testing::TestWithParam<ProblemCase> {};

// Checks that a failed run leaves the files, fingerprint and spoiler empty, so that the lines are
// all the page has to show.
TEST_P(PageProblemTest, IsTheCompanionsLineAndNoSeed) {
  const PageSeed page = makePageSeed(GetParam().files, 42);
  EXPECT_FALSE(page.made);
  EXPECT_TRUE(page.files.empty());
  EXPECT_TRUE(page.fingerprint.empty());
  EXPECT_TRUE(page.spoiler.empty());
  // The counts must agree before the loop indexes both lists.
  ASSERT_EQ(page.lines.size(), GetParam().lines.size()) << ::testing::PrintToString(page.lines);
  for (std::size_t i = 0; i < page.lines.size(); ++i) {
    // This one line is compared by its beginning alone, so further detail may follow it; the
    // others must match whole.
    if (GetParam().lines[i].ends_with("nor an ISO 9660 image")) {
      EXPECT_TRUE(page.lines[i].starts_with(GetParam().lines[i])) << page.lines[i];
    } else {
      EXPECT_EQ(page.lines[i], GetParam().lines[i]);
    }
  }
}

// Test names may hold only letters, digits and underscores, which rules out the wording in what.
// The index serves instead: the case with nothing given is Case0.
INSTANTIATE_TEST_SUITE_P(Cases, PageProblemTest, ::testing::ValuesIn(problemCases()),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// The disc images that the Linux test build makes of the sample files with xorriso.
class PageImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto found = fixtures::discImagesFolder();
    // The skip returns from SetUp at once and keeps the test body from running, so folder is never
    // used unset.
    if (!found) GTEST_SKIP() << "no test disc images: the Linux test build makes them";
    folder = *found;
  }
  // The file is read from the folder but given to the page under its bare name, the form in which
  // a cue sheet refers to its .bin.
  GivenFile image(std::string_view name) const {
    return givenFile(std::string(name), readWholeFile(folder / name));
  }
  std::filesystem::path folder;
};

TEST_F(PageImageTest, EveryKindOfImageMakesTheSeedOfItsFiles) {
  struct ImageCase {
    std::vector<std::string_view> files;  // the first is what the page is to read
    std::string_view source;
  };
  const ImageCase cases[] = {
      {{"root-mode2.cue", "root-mode2.bin"},
       "root-mode2.cue, a cue sheet of a MODE2/2352 track in \"root-mode2.bin\""},
      // The .bin first, as a player may choose them: the cue sheet still leads.
      {{"root-mode1.bin", "root-mode1.cue"},
       "root-mode1.cue, a cue sheet of a MODE1/2352 track in \"root-mode1.bin\""},
      {{"root.iso"}, "root.iso, an ISO 9660 image"},
      {{"lower-mode2.img"}, "lower-mode2.img, a raw image of Mode 2 Form 1 sectors"},
  };
  for (const ImageCase& c : cases) {
    std::vector<GivenFile> files;
    for (std::string_view name : c.files) files.push_back(image(name));
    const PageSeed page = makePageSeed(files, 42);
    // Failures inside expectSampleSeed are reported at that helper's lines; the trace adds which
    // image was being read.
    SCOPED_TRACE(c.files.front());
    expectSampleSeed(page, 42);
    EXPECT_EQ(page.source, c.source);
  }
}

// The first line names the file and the last says what to do. Lines between them are not checked,
// so more may be reported there.
TEST_F(PageImageTest, AGameFileMissingFromTheImageIsNamed) {
  const PageSeed page = makePageSeed({image("missing.iso")}, 42);
  EXPECT_FALSE(page.made);
  ASSERT_FALSE(page.lines.empty());
  EXPECT_EQ(page.lines.front(), "missing.iso: X019.BIN is not on the image");
  EXPECT_EQ(page.lines.back(),
            "the disc image missing.iso cannot give the game files named above: make it again "
            "from the disc, then make the seed again");
}

TEST_F(PageImageTest, ADamagedSectorIsNamedByFileAndSector) {
  Bytes raw = readWholeFile(folder / "root-mode2.bin");
  // The first sector of X013.BIN: where its sample bytes begin in the raw image.
  const Bytes x013 = sampleCleanFiles().at("X013");
  // The first 256 bytes fit within one sector's 2048 data bytes, so they stand unbroken in the raw
  // image. A longer stretch could cross into the next sector and be split by the header and error
  // check bytes between them.
  const auto found = std::search(raw.begin(), raw.end(), x013.begin(), x013.begin() + 256);
  ASSERT_NE(found, raw.end());
  // Whole division drops the position within the sector: with sectors of 2352 bytes, a match at
  // 70584 gives sector 30, as 30 * 2352 = 70560.
  const std::size_t sector =
      static_cast<std::size_t>(found - raw.begin()) / fixtures::kRawSectorSize;
  // In a Mode 2 Form 1 sector the data runs from byte 24 to byte 2071, so byte 100 is file data.
  // Flipping one bit there leaves the header intact and makes the stored EDC disagree.
  raw[sector * fixtures::kRawSectorSize + 100] ^= 0x10;
  const PageSeed page =
      makePageSeed({image("root-mode2.cue"), givenFile("root-mode2.bin", std::move(raw))}, 42);
  EXPECT_FALSE(page.made);
  ASSERT_FALSE(page.lines.empty());
  EXPECT_EQ(page.lines.front(),
            "root-mode2.cue: /X013.BIN, sector " + std::to_string(sector) +
                " fails its error check (EDC): damaged dump: make the image again");
  EXPECT_EQ(page.lines.back(),
            "the disc image root-mode2.cue cannot give the game files named above: make it again "
            "from the disc, then make the seed again");
}

}  // namespace
}  // namespace ostravale
