/*
 * Runs verify and find-seed over the same sample files and compares their lines word for word.
 * seedGiven builds the seed's side, with one file swapped for another seed's on request, and
 * sampleFilesGiven the game's side. The tests cover a sound seed, a seed with one foreign file,
 * files missing from either side, and a disc image in place of the single files. A change to the
 * wording of a verdict has to be made here too.
 */
#include "web/page_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "companion/fingerprint.h"
#include "companion/game_files.h"
#include "core/staging_list.h"
#include "core/tool_paths.h"
#include "tests/disc_fixtures.h"
#include "tests/sample_clean.h"
#include "web/page_test_support.h"

namespace ostravale {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The twin is 42 + 2147483648 = 2147483690, which differs from 42 in the top bit alone. Both make
// the same seed, so either may be named first, depending on where the search begins.
constexpr std::uint32_t kMade = 42;
constexpr const char* kNamed = "seed value 42 (also 2147483690: the same seed)";
constexpr const char* kTwinFirst = "seed value 2147483690 (also 42: the same seed)";

// The seed's 78 files as its zip holds them, each of seed value `from` where it names one.
std::vector<GivenFile> seedGiven(
    std::uint32_t seedValue, std::optional<std::pair<std::string_view, std::uint32_t>> from = {}) {
  // Without `from` both stores hold the same seed, and the loop takes all its files from the
  // first.
  const MemoryFileStore seed = sampleSeedStore(seedValue);
  const MemoryFileStore other = sampleSeedStore(from ? from->second : seedValue);
  std::vector<GivenFile> files;
  for (std::string_view name : kStagingList) {
    // The name is compared as kStagingList spells it, without ".BIN" and in the same letter case:
    // "X013", not "x013.bin".
    const MemoryFileStore& store = from && from->first == name ? other : seed;
    const FileBytes& bytes = *store.find(seedPath(name));
    files.push_back(givenFile(std::string(name) + ".BIN", {bytes.begin(), bytes.end()}));
  }
  return files;
}

// The expected fingerprint, worked out from the sample store directly, so that it does not pass
// through the code under test.
std::string fingerprintOf(std::uint32_t seedValue) {
  MemoryFileStore seed = sampleSeedStore(seedValue);
  return fingerprint(GameFiles::read(seed, "Seed"));
}

TEST(PageCheckTest, TheSeedGivenIsSoundAndFoundInTheCompanionsLines) {
  const std::string fingerprint = fingerprintOf(kMade);
  struct Case {
    const char* what;
    CheckStart start;
    const char* named;
  };
  // The first two cases give no seed value and no time of the player's, so 42 is named first. The
  // last two point at the twin, once by its value and once by a time 600 seconds past it, and the
  // twin takes the first place.
  const Case cases[] = {
      {"no time: the search begins at 0", {}, kNamed},
      {"a time near the seed value, told by the browser", {{}, {}, 1000}, kNamed},
      {"the twin given", {2147483690u, {}, {}}, kTwinFirst},
      {"a time near the twin given", {{}, 2147483690 + 600, {}}, kTwinFirst},
  };
  for (const Case& c : cases) {
    const PageCheck verified = verifyGivenSeed(sampleFilesGiven(), seedGiven(kMade), c.start);
    EXPECT_TRUE(verified.judged && verified.sound) << c.what;
    EXPECT_EQ(verified.lines,
              std::vector<std::string>{"sound: the seed of " + std::string(c.named) +
                                       ", fingerprint " + fingerprint})
        << c.what;
    EXPECT_EQ(verified.fingerprint, fingerprint) << c.what;
    EXPECT_EQ(verified.closing, "") << c.what;
    // "the 78" and not a number "of the 78", because all of kStagingList is among the files given.
    EXPECT_EQ(verified.source, "the 78 game files given") << c.what;

    CheckStart around = c.start;
    around.seedValue.reset();  // find-seed has no --seed-value
    // The value that verify was given becomes the time find-seed starts from, so the twin case
    // begins at 2147483690 again and expects the same name first.
    if (c.start.seedValue) around.around = *c.start.seedValue;
    const PageCheck found = findGivenSeed(sampleFilesGiven(), seedGiven(kMade), around);
    EXPECT_TRUE(found.judged && found.sound) << c.what;
    EXPECT_EQ(found.lines, (std::vector<std::string>{c.named, "fingerprint " + fingerprint}))
        << c.what;
    ASSERT_TRUE(found.seedValue) << c.what;
    // Two truths compared: the value found is 42 exactly when the case expects 42 to be named
    // first. c.named is made a std::string so that the text is compared, not the pointers.
    EXPECT_EQ(*found.seedValue == kMade, std::string(c.named) == kNamed) << c.what;
  }
}

// x013 of another seed obeys every rule: only the seed made again, found by a scan of every seed
// value, tells it from the rest; the scan's progress reaches the end of the seed values.
TEST(PageCheckTest, AFileOfAnotherSeedIsNamedAndNoSeedValueIsFound) {
  const std::vector<GivenFile> seed = seedGiven(kMade, std::pair{std::string_view("X013"), 7u});
  std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
  const PageCheck verified = verifyGivenSeed(
      sampleFilesGiven(), seed, {},
      [&](std::uint64_t tried, std::uint64_t total) { progress.emplace_back(tried, total); });
  EXPECT_TRUE(verified.judged);
  EXPECT_FALSE(verified.sound);
  EXPECT_EQ(verified.lines, std::vector<std::string>{"X013.BIN: from another seed (the rest is the "
                                                     "seed of " +
                                                     std::string(kNamed) + ")"});
  // Both halves of the closing: the other 77 files still lead to seed value 42, which gives the
  // first, and the single problem gives the second, with "problem" in the singular.
  EXPECT_EQ(verified.closing,
            "no seed value makes the seed's files given: the files named differ "
            "from the seed of " +
                std::string(kNamed) +
                "; 1 problem in the seed's files given: the seed is not to be "
                "used; make it again");
  EXPECT_EQ(verified.fingerprint, "");
  // An ASSERT, since back() on an empty vector is undefined: the test has to stop here if no
  // progress was told.
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back().first, progress.back().second);

  // The same files get a verdict from verify but none from find-seed. The line expected is the one
  // given after the search, so X013 of seed value 7 has to pass the whole-file check first.
  const PageCheck found = findGivenSeed(sampleFilesGiven(), seed, {});
  EXPECT_FALSE(found.judged);
  EXPECT_EQ(found.lines, std::vector<std::string>{"no seed value makes the seed's files given from "
                                                  "the game files given: it was made from other "
                                                  "files, or changed since"});
}

// Takes the list by value, so the caller's own stays whole. Names are compared folded, as the page
// finds them; a name that is not there leaves the list as it was.
std::vector<GivenFile> without(std::vector<GivenFile> files, std::string_view name) {
  std::erase_if(files,
                [&](const GivenFile& file) { return foldPath(file.name) == foldPath(name); });
  return files;
}

// Files missing from either side: verify judges a seed that lacks one, find-seed searches
// nothing; neither judges a seed against game files that lack one.
TEST(PageCheckTest, WhatKeepsTheSeedFromBeingJudgedIsSaid) {
  // The size is taken from the sample X019, so the line expected follows the sample if that
  // changes.
  const std::string x019Missing = "X019.BIN: expected a file of " +
                                  counted(sampleCleanFiles().at("X019").size(), "byte", "bytes") +
                                  ", found none: not among the files given";
  struct Case {
    const char* what;
    std::vector<GivenFile> game;
    std::vector<GivenFile> seed;
    std::vector<std::string> verified;  // verify's lines
    bool verifyJudges;
    std::vector<std::string> found;  // find-seed's
  };
  // Shared by verify and find-seed, which both stop in readGiven. The 77 files left are still
  // taken as game files given one by one, so the trouble shows when X019 is read and not when the
  // source is chosen.
  const std::vector<std::string> cleanLacks = {
      "X019.BIN: cannot read: not among the files given",
      "the game files given cannot give the game files named above; the seed was not judged"};
  const Case cases[] = {
      {"a file of the seed missing",
       sampleFilesGiven(),
       without(seedGiven(kMade), "X019.BIN"),
       {x019Missing},
       true,
       {x019Missing,
        "no seed value can make the seed's files given from the game files given: "
        "verify tells more of what is wrong"}},
      {"a game file missing", without(sampleFilesGiven(), "X019.BIN"), seedGiven(kMade), cleanLacks,
       false, cleanLacks},
      {"no seed given",
       sampleFilesGiven(),
       {},
       {"give the page the seed's 78 files (X013.BIN, X019.BIN, ...), as its zip holds them"},
       false,
       {"give the page the seed's 78 files (X013.BIN, X019.BIN, ...), as its zip holds them"}},
      {"no game files given",
       {},
       seedGiven(kMade),
       {"give the page the disc image (a .cue with its .bin, or one .bin, .img or .iso) or the "
        "78 game files of the disc"},
       false,
       {"give the page the disc image (a .cue with its .bin, or one .bin, .img or .iso) or the "
        "78 game files of the disc"}},
  };
  for (const Case& c : cases) {
    const PageCheck verified = verifyGivenSeed(c.game, c.seed, {});
    EXPECT_EQ(verified.judged, c.verifyJudges) << c.what;
    EXPECT_FALSE(verified.sound) << c.what;
    EXPECT_EQ(verified.lines, c.verified) << c.what;
    // The closing begins at the count here: a missing file gives a verdict without a seed value,
    // so the half about the files named is left out.
    if (c.verifyJudges) {
      EXPECT_EQ(verified.closing,
                "1 problem in the seed's files given: the seed is not to be used; make it again")
          << c.what;
    }
    const PageCheck found = findGivenSeed(c.game, c.seed, {});
    EXPECT_FALSE(found.judged || found.sound) << c.what;
    EXPECT_EQ(found.lines, c.found) << c.what;
  }
}

// The seed checked against the disc image it was made from (one that the Linux test build
// makes of the sample files), read where the image reader asks.
TEST(PageCheckTest, TheSeedOfADiscImageIsSound) {
  // The images come from the build, so a build that made none skips this test instead of failing
  // it.
  const auto images = fixtures::discImagesFolder();
  if (!images) GTEST_SKIP() << "no test disc images: the Linux test build makes them";
  std::ifstream in(*images / "root.iso", std::ios::binary);
  // One file that is neither a cue sheet nor named as a game file is opened as a disc image, under
  // the name given here.
  const std::vector<GivenFile> image = {
      givenFile("root.iso", Bytes(std::istreambuf_iterator<char>(in), {}))};
  const PageCheck verified = verifyGivenSeed(image, seedGiven(kMade), {});
  // On failure the first line of the check is shown, as it says why; the test for empty keeps
  // front() off an empty list.
  EXPECT_TRUE(verified.sound) << (verified.lines.empty() ? "" : verified.lines.front());
  EXPECT_EQ(verified.source, "root.iso, an ISO 9660 image");
}

}  // namespace
}  // namespace ostravale
