/*
 * Runs whole commands on temporary folders and compares their exit status and messages with the
 * wording a user sees. The tests share one pattern: write a sample Clean folder, make a Seed from
 * it with runGenerate, then swap a file, spoil Clean or move the centre of the search before
 * running verify. Cases that need disc images are skipped where the fixtures have none. Find-seed
 * and the spoiler are run on the same spoilt Clean, so that the commands keep agreeing on what is
 * to blame.
 */
#include "companion/verify.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "companion/companion_test_support.h"
#include "companion/find_seed.h"
#include "companion/generate.h"
#include "companion/spoiler.h"
#include "core/tool_paths.h"
#include "platform/disk_store.h"
#include "tests/disc_fixtures.h"
#include "tests/sample_clean.h"
#include "tests/test_support.h"

namespace ostravale {
namespace {

// verify's own lines for a file of another seed that obeys every rule.
TEST(RunVerifyTest, FileOfAnotherSeedIsNamedWithTheSeedOfTheRest) {
  // Two sample folders get seeds of different values, 200 in the first and 100 in the second. One
  // file of the second seed then replaces its namesake in the first, so it comes from a genuine
  // seed but not from that of its neighbours.
  test::TempFolder folder;
  test::TempFolder other;
  writeSampleFolder(folder.path());
  writeSampleFolder(other.path());
  std::ostringstream ignored;
  for (const auto& [at, value] : {std::pair{&folder, 200u}, std::pair{&other, 100u}}) {
    ASSERT_EQ(runGenerate({value, at->path() / "Clean", at->path() / "Seed", {}}, ignored, ignored),
              0);
  }
  const auto x013 = resolveToolPath(folder.path() / "Seed", "X013.BIN");
  test::writeFile(x013, test::readFile(resolveToolPath(other.path() / "Seed", "X013.BIN")));
  VerifyOptions options;
  options.clean = folder.path() / "Clean";
  options.seed = folder.path() / "Seed";
  // The centre decides which of the two equal seed values is named first: 200 lies at distance 0,
  // while 200 + 2^31 = 2147483848 comes second as the "also" value.
  options.seedValue = 200;
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(runVerify(options, out, err), 1);
  EXPECT_EQ(out.str(),
            "X013.BIN: from another seed (the rest is the seed of seed value 200 (also "
            "2147483848: the same seed))\n");
  const std::string seed = fullPath(options.seed);
  // Two lines are expected on err: one because the remaining files still point to a seed value,
  // and the summary with the count, in the singular for one problem.
  EXPECT_EQ(err.str(), "ostravale verify: no seed value makes the Seed folder " + seed +
                           ": the files named differ from the seed of seed value 200 (also "
                           "2147483848: the same seed)\nostravale "
                           "verify: 1 problem in " +
                           seed +
                           ": the seed there is not to be used; make it again (ostravale "
                           "generate, or ostravale-randomizer)\n");
}

// A Clean folder (or disc image) that cannot give every file leaves the seed unjudged, by verify
// and by find-seed: the trouble is named as Clean's, and the seed, which may well be sound, is not
// called unusable nor searched for.
struct CleanTroubleCase {
  std::string name;
  // Changes the Clean folder the seed was made from and gives what --clean names; nothing where
  // the case cannot be set up here.
  std::optional<std::filesystem::path> (*arrange)(const std::filesystem::path& clean);
  // CMD for the command, CLEAN and SEED for the folders' full paths, AFTER for what the command
  // says it did not do with the seed
  std::string err;
};

class CleanTroubleTest : public ::testing::TestWithParam<CleanTroubleCase> {};

// Each case runs verify and find-seed on the same folders and expects the same text from both,
// apart from the command's name and the closing words about the seed.
TEST_P(CleanTroubleTest, BlamesCleanAndJudgesNoSeed) {
  test::TempFolder folder;
  writeSampleFolder(folder.path());
  std::ostringstream ignored;
  ASSERT_EQ(
      runGenerate({5u, folder.path() / "Clean", folder.path() / "Seed", {}}, ignored, ignored), 0);
  // The case changes Clean after the seed has been made, so the seed itself comes from a complete
  // Clean folder and the messages can blame nothing but Clean.
  const auto given = GetParam().arrange(folder.path() / "Clean");
  if (!given) GTEST_SKIP() << "no test disc images: the Linux test build makes them";
  const auto clean = *given;
  const auto seed = folder.path() / "Seed";
  // Fills the placeholders of the case's text for one command. The order matters: the value for
  // AFTER may itself hold SEED, as in "the seed in SEED was not judged", so SEED has to be
  // replaced after it.
  const auto expected = [&](std::string_view command, std::string_view after) {
    std::string text = GetParam().err;
    for (const auto& [word, value] : {std::pair{std::string("CMD"), std::string(command)},
                                      std::pair{std::string("AFTER"), std::string(after)},
                                      std::pair{std::string("CLEAN"), fullPath(clean)},
                                      std::pair{std::string("SEED"), fullPath(seed)}}) {
      // The search goes on behind the value just inserted. Starting again at the same place would
      // loop forever on a value that contains its own placeholder, such as a path with CLEAN in
      // it.
      for (auto at = text.find(word); at != std::string::npos;
           at = text.find(word, at + value.size()))
        text.replace(at, word.size(), value);
    }
    return text;
  };

  VerifyOptions verify;
  verify.clean = clean;
  verify.seed = seed;
  verify.seedValue = 5;
  std::ostringstream out, err;
  EXPECT_EQ(runVerify(verify, out, err), 1);
  // Nothing may reach out: a problem line there would read as a judgement of the seed.
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), expected("verify", "the seed in SEED was not judged"));

  FindSeedOptions findSeed;
  findSeed.clean = clean;
  findSeed.seed = seed;
  findSeed.window = 16;
  std::ostringstream found, searchErr;
  EXPECT_EQ(runFindSeed(findSeed, found, searchErr), 1);
  EXPECT_EQ(found.str(), "");
  EXPECT_EQ(searchErr.str(), expected("find-seed", "no seed value was searched"));
}

// The cases run from one missing file, through a folder without any game file, to an image of
// something else. The system's own text for ENOENT and test::native keep the expected messages
// right on each platform. The last lambda supplies the test names, so the names must be unique and
// free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Folders, CleanTroubleTest,
    ::testing::Values(
        CleanTroubleCase{"CleanFileMissing",
                         [](const auto& clean) -> std::optional<std::filesystem::path> {
                           // One file is gone and the others stay, so the message names that file
                           // by its path instead of saying that none was found.
                           std::filesystem::remove(clean / "X019.BIN");
                           return clean;
                         },
                         "ostravale CMD: " + test::native("CLEAN/X019.BIN") +
                             ": cannot read: " + std::generic_category().message(ENOENT) +
                             "\nostravale CMD: the Clean folder CLEAN cannot give the game "
                             "files named above: copy them from the disc into it, then run again; "
                             "AFTER\n"},
        CleanTroubleCase{"CleanEmpty",
                         [](const auto& clean) -> std::optional<std::filesystem::path> {
                           // The folder is made again after its removal, so the case is an empty
                           // folder and not a missing one.
                           std::filesystem::remove_all(clean);
                           std::filesystem::create_directory(clean);
                           return clean;
                         },
                         "ostravale CMD: none of the 78 game files is in CLEAN: copy them from the "
                         "disc directly "
                         "into it, or give --clean the folder that holds them; AFTER\n"},
        CleanTroubleCase{"FilesOneFolderDown",
                         [](const auto& clean) -> std::optional<std::filesystem::path> {
                           // A folder cannot be moved into itself. It is first renamed to a
                           // sibling, then a new Clean is created, and the old one moves in as its
                           // DATA folder. The message is expected to point at that subfolder.
                           const auto aside = clean.parent_path() / "aside";
                           std::filesystem::rename(clean, aside);
                           std::filesystem::create_directory(clean);
                           std::filesystem::rename(aside, clean / "DATA");
                           return clean;
                         },
                         "ostravale CMD: none of the 78 game files is in CLEAN: the game files "
                         "are in " +
                             test::native("CLEAN/DATA") + ": give that folder to --clean; AFTER\n"},
        CleanTroubleCase{"ImageWithoutGameFiles",
                         [](const auto&) -> std::optional<std::filesystem::path> {
                           // The sample Clean folder is left alone here, and the path returned is
                           // that of an image. CLEAN in the expected text therefore becomes the
                           // image's path.
                           const auto images = fixtures::discImagesFolder();
                           if (!images) return std::nullopt;
                           return *images / "other.iso";
                         },
                         "ostravale CMD: none of the 78 game files is on CLEAN: give --clean the "
                         "image of the game's disc; AFTER\n"}),
    [](const auto& info) { return info.param.name; });

// A damaged disc image given as Clean: its file is named as the image holds it, and the image is
// the trouble, for verify and for the spoiler's "not verified".
TEST(RunVerifyTest, DamagedImageIsNamedByTheImageAndBlamed) {
  // The seed is made from an undamaged sample folder, and the damaged image is given as Clean only
  // afterwards, for the checks.
  test::TempFolder folder;
  const auto image = fixtures::writeDamagedImage(folder.path(), "X1MARY.BIN");
  if (!image) GTEST_SKIP() << "no test disc images: the Linux test build makes them";
  writeSampleFolder(folder.path());
  std::ostringstream ignored;
  ASSERT_EQ(
      runGenerate({5u, folder.path() / "Clean", folder.path() / "Seed", {}}, ignored, ignored), 0);
  VerifyOptions options;
  options.clean = *image;
  options.seed = folder.path() / "Seed";
  options.seedValue = 5;
  std::ostringstream out, err;
  EXPECT_EQ(runVerify(options, out, err), 1);
  EXPECT_EQ(out.str(), "");
  // The check stops at "sector " because the test does not fix which sector is damaged; the next
  // check takes up the text again from the line that blames the image.
  const std::string named = "ostravale verify: " + fullPath(*image) + ": /X1MARY.BIN, sector ";
  EXPECT_TRUE(err.str().starts_with(named)) << err.str();
  EXPECT_TRUE(err.str().ends_with("\nostravale verify: the disc image " + fullPath(*image) +
                                  " cannot give the game files named above: make it again from "
                                  "the disc, then run again; the seed in " +
                                  fullPath(options.seed) + " was not judged\n"))
      << err.str();

  std::ostringstream told, spoilerErr;
  // The spoiler still succeeds with a Clean it cannot read in full. The trouble appears inside its
  // output as the reason for "not verified", so the status is 0 where verify gives 1.
  EXPECT_EQ(runSpoiler({*image, options.seed, false}, told, spoilerErr), 0) << spoilerErr.str();
  EXPECT_NE(told.str().find("not verified (" + fullPath(*image) + ": /X1MARY.BIN, sector "),
            std::string::npos)
      << told.str();
}

// The seed value of a whole seed is found from its code pairs however far it lies from the centre:
// of the two values 2^31 apart that make it, the one nearer the centre, below it or above.
TEST(RunVerifyTest, WholeSeedFarFromTheCentreIsSoundWithTheNearerOfItsTwoSeedValues) {
  test::TempFolder folder;
  writeSampleFolder(folder.path());
  std::ostringstream ignored;
  ASSERT_EQ(
      runGenerate({12345u, folder.path() / "Clean", folder.path() / "Seed", {}}, ignored, ignored),
      0);
  // The two values that make this seed are 12345 and 12345 + 2^31 = 2147495993, with their
  // midpoint 2^30 above 12345. The first centre lies 1000 below that midpoint (0x3FFFFC18 = 2^30 -
  // 1000), so 12345 is nearer; the second lies 1000 above it (0x400003E8 = 2^30 + 1000), so
  // 2147495993 is.
  for (const auto& [centre, named] : {std::pair{12345u + 0x3FFFFC18u, 12345u},
                                      std::pair{12345u + 0x400003E8u, 12345u + 0x80000000u}}) {
    VerifyOptions options;
    options.clean = folder.path() / "Clean";
    options.seed = folder.path() / "Seed";
    options.seedValue = centre;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runVerify(options, out, err), 0) << err.str();
    // Searching backwards from position 0 can match at the very start and nowhere else, which
    // makes this a prefix check; what follows the comma is left open. Flipping the top bit turns
    // either value into its partner.
    EXPECT_EQ(out.str().rfind("sound: the seed of seed value " + std::to_string(named) + " (also " +
                                  std::to_string(named ^ 0x80000000u) + ": the same seed), ",
                              0),
              0u)
        << out.str();
  }
}

}  // namespace
}  // namespace ostravale
