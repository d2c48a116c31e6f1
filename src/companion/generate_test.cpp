#include "companion/generate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "companion/command_folders.h"
#include "companion/companion_test_support.h"
#include "companion/find_seed.h"
#include "companion/fingerprint.h"
#include "companion/folder_store.h"
#include "companion/spoiler.h"
#include "companion/verify.h"
#include "platform/disk_store.h"
#include "seed/run_seed.h"
#include "tests/disc_fixtures.h"
#include "tests/sample_clean.h"
#include "tests/test_support.h"

namespace ostravale {
namespace {

using test::snapshotFolder;
using test::TempFolder;

using Outcome = test::CommandOutcome;

// Keeps the two streams apart, so that a test can require one of them to be empty while it reads
// the other.
Outcome generate(const GenerateOptions& options) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = runGenerate(options, out, err);
  return {status, out.str(), err.str()};
}

// The reference is a real classic run with the same seed value in a folder of its own, so the test
// holds no expected bytes and follows the sample files when they change.
TEST(GenerateTest, MakesTheClassicRunsFilesIntoANewFolderAndPrintsValueAndFingerprint) {
  TempFolder classic;
  writeSampleFolder(classic.path());
  test::RecordingConsole console;
  ASSERT_EQ(runSeedInFolder(classic.path(), console, 987654321u), 0);

  // The output lies two levels down, below "made", which does not exist yet, so the run has to
  // create the parent folder as well.
  TempFolder folder;
  writeSampleFolder(folder.path(), false);
  // Taken before the run, to show afterwards that Clean was only read.
  const auto cleanBefore = snapshotFolder(folder.path() / "Clean");
  const Outcome outcome =
      generate({987654321u, folder.path() / "Clean", folder.path() / "made" / "here", {}});

  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(snapshotFolder(folder.path() / "made" / "here"),
            snapshotFolder(classic.path() / "Seed"));
  EXPECT_EQ(snapshotFolder(folder.path() / "Clean"), cleanBefore);
  // The expected fingerprint is worked out from the classic run's folder, not from the one just
  // made, so the printed line is tied to the reference too.
  DiskFileStore store = folderStore(classic.path() / "Clean", classic.path() / "Seed");
  EXPECT_EQ(outcome.out, "seed value 987654321\nfingerprint " +
                             fingerprint(GameFiles::read(store, "Seed")) + "\n");
}

// The seed value given, above 2^31, is named first of the two that make the seed.
TEST(GenerateTest, WritesTheSpoilerAsJsonOrTextByItsName) {
  TempFolder folder;
  writeSampleFolder(folder.path());
  for (const char* name : {"spoiler.json", "spoiler.txt"}) {
    const auto spoiler = folder.path() / name;
    const Outcome outcome =
        generate({2147483653u, folder.path() / "Clean", folder.path() / "Seed", spoiler});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<std::uint8_t> bytes = test::readFile(spoiler);
    std::string text(bytes.begin(), bytes.end());
    // A text file as the system's editors expect it: CR LF line ends on Windows, LF elsewhere.
    const auto lineEnds = std::count(text.begin(), text.end(), '\n');
    ASSERT_GT(lineEnds, 300) << name;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), test::kWindows ? lineEnds : 0) << name;
    EXPECT_EQ(text.find("\r\r"), std::string::npos) << name;
    std::erase(text, '\r');
    const bool json = std::string(name).ends_with(".json");
    EXPECT_EQ(nlohmann::json::accept(text), json) << name;
    EXPECT_NE(text.find(json ? "\"codePairs\"" : "Code pairs"), std::string::npos) << name;
    if (json) {
      EXPECT_EQ(nlohmann::json::parse(text)["seedValues"], (nlohmann::json{2147483653u, 5}));
    } else {
      EXPECT_NE(text.find(", verified sound: the seed of seed value 2147483653 (also 5: the same "
                          "seed)\n"),
                std::string::npos);
    }
  }
}

// Its own lines, not the classic console's: each failing file by its full path, then whose
// trouble it is and what to do.
struct GenerateFailure {
  std::string_view name;
  void (*arrange)(const std::filesystem::path& folder);
  std::string_view file;  // the file the first line names, below the test folder; none for
                          // a run that found no game file and has its last line alone
  std::string what;       // what the first line says of it
  std::string last;       // the last line, with CLEAN and SEED for the folders' full paths
  friend void PrintTo(const GenerateFailure& c, std::ostream* out) { *out << c.name; }
};

class GenerateFailureTest : public ::testing::TestWithParam<GenerateFailure> {};

TEST_P(GenerateFailureTest, NamesTheFileAndBlamesWhereItBelongs) {
  const GenerateFailure& c = GetParam();
  TempFolder folder;
  writeSampleFolder(folder.path());
  c.arrange(folder.path());
  const Outcome outcome =
      generate({5u, folder.path() / "Clean", folder.path() / "Seed", folder.path() / "s.txt"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "seed value 5\n");
  std::string last(c.last);
  for (const auto& [word, folderName] : {std::pair{"CLEAN", "Clean"}, std::pair{"SEED", "Seed"}}) {
    const std::string full = fullPath(folder.path() / folderName);
    for (auto at = last.find(word); at != std::string::npos; at = last.find(word, at + full.size()))
      last.replace(at, std::string_view(word).size(), full);
  }
  const std::string first =
      c.file.empty() ? ""
                     : "ostravale generate: " + fullPath(folder.path() / test::native(c.file)) +
                           ": " + c.what + "\n";
  EXPECT_EQ(outcome.err, first + "ostravale generate: " + last + "\n");
  // The classic console's words stay the classic tool's.
  for (const char* classic : {"MISSING FILE", "COPY ERROR", "SHORT FILE", "restart the .exe"})
    EXPECT_EQ(outcome.err.find(classic), std::string::npos) << classic;
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "s.txt"));
}

const std::string kNoSuchFile = std::generic_category().message(ENOENT);
const std::string kCleanLacks =
    "the Clean folder CLEAN cannot give the game files named above: copy them from the disc into "
    "it, then run again; the seed in SEED is incomplete, not to be used";

INSTANTIATE_TEST_SUITE_P(
    Files, GenerateFailureTest,
    ::testing::Values(
        GenerateFailure{"MissingCleanFile",
                        [](const auto& f) { std::filesystem::remove(f / "Clean" / "X1RINO.BIN"); },
                        "Clean/X1RINO.BIN", "cannot read: " + kNoSuchFile, kCleanLacks},
        GenerateFailure{
            "ShortCleanFile",
            [](const auto& f) { std::filesystem::resize_file(f / "Clean" / "X1MARY.BIN", 100); },
            "Seed/X1MARY.BIN",
            "4 writes past its end skipped: the game file it is copied from is "
            "shorter than the disc's",
            kCleanLacks},
        GenerateFailure{
            "SeedFileIsAFolder",
            [](const auto& f) { std::filesystem::create_directories(f / "Seed" / "X019.BIN"); },
            "Seed/X019.BIN", "cannot replace: a folder",
            "the seed in SEED is not to be used: put right what the lines above say "
            "of its files, then run again"},
        // The seed in Seed was not touched: only Clean is blamed.
        GenerateFailure{
            "EmptyCleanFolder",
            [](const auto& f) {
              std::filesystem::remove_all(f / "Clean");
              std::filesystem::create_directory(f / "Clean");
            },
            "", "",
            "none of the 78 game files is in CLEAN: copy them from the disc directly into it, or "
            "give --clean the folder that holds them; nothing was written"},
        GenerateFailure{"GameFilesOneFolderDown",
                        [](const auto& f) {
                          std::filesystem::rename(f / "Clean", f / "DATA");
                          std::filesystem::create_directory(f / "Clean");
                          std::filesystem::rename(f / "DATA", f / "Clean" / "DATA");
                        },
                        "", "",
                        "none of the 78 game files is in CLEAN: the game files are in " +
                            test::native("CLEAN/DATA") +
                            ": give that folder to --clean; nothing was written"}),
    [](const auto& info) { return std::string(info.param.name); });

// A run that finds no game files writes nothing, not even the folders of --out it would have made.
TEST(GenerateTest, NoGameFilesMakesNoOutputFolder) {
  TempFolder folder;
  std::filesystem::create_directory(folder.path() / "Clean");
  const Outcome outcome =
      generate({5u, folder.path() / "Clean", folder.path() / "New" / "Seed", {}});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_TRUE(outcome.err.ends_with("; nothing was written\n")) << outcome.err;
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "New"));
}

// A damaged image is named as the image holds the file, never as a file of a Clean folder, and
// is the one to blame.
TEST(GenerateTest, DamagedImageIsNamedByTheImageAndBlamed) {
  TempFolder folder;
  const auto image = fixtures::writeDamagedImage(folder.path(), "X1MARY.BIN");
  if (!image) GTEST_SKIP() << "no test disc images: the Linux test build makes them";
  const Outcome outcome = generate({5u, *image, folder.path() / "Seed", {}});
  EXPECT_EQ(outcome.status, 1);
  const std::string line = "ostravale generate: " + fullPath(*image) + ": /X1MARY.BIN, sector ";
  EXPECT_TRUE(outcome.err.starts_with(line)) << outcome.err;
  EXPECT_NE(outcome.err.find("damaged dump: make the image again\n"), std::string::npos);
  EXPECT_TRUE(outcome.err.ends_with(
      "ostravale generate: the disc image " + fullPath(*image) +
      " cannot give the game files named above: make it again from the disc, then run again; the "
      "seed in " +
      fullPath(folder.path() / "Seed") + " is incomplete, not to be used\n"))
      << outcome.err;
}

// A plain file stands where the output folder should be. That is found before the run begins,
// hence status 2 and nothing on out, not even the seed value.
TEST(GenerateTest, OutputInTheWayOfAFileIsBadUsage) {
  TempFolder folder;
  writeSampleFolder(folder.path(), false);
  test::writeFile(folder.path() / "Seed", {1, 2, 3});
  const Outcome outcome = generate({5u, folder.path() / "Clean", folder.path() / "Seed", {}});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.out, "");
  EXPECT_NE(outcome.err.find("cannot make the folder"), std::string::npos) << outcome.err;
}

// Output paths that would write into Clean or over the seed being made.
struct RefusedOutput {
  // Also becomes the test's name, so it must be unique and hold only letters and digits.
  std::string_view name;
  std::string_view out;      // below the test folder
  std::string_view spoiler;  // below the test folder; empty for none
  // A part of the single line expected on err.
  std::string_view said;
  // GoogleTest finds this by argument lookup when it describes the parameter; without it a failure
  // would show the raw bytes of the struct.
  friend void PrintTo(const RefusedOutput& c, std::ostream* out) { *out << c.name; }
};

class RefusedOutputTest : public ::testing::TestWithParam<RefusedOutput> {};

TEST_P(RefusedOutputTest, IsBadUsageAndTouchesNothing) {
  const RefusedOutput& c = GetParam();
  // The one case whose path runs through the link made below.
  if (test::kWindows && c.name == "OutThroughALinkToClean")
    GTEST_SKIP() << test::kNoSymlinksOnWindows;
  TempFolder folder;
  writeSampleFolder(folder.path());
  // Made before the snapshot, so that the link itself does not count as a change.
  if (!test::kWindows)
    std::filesystem::create_directory_symlink(folder.path() / "Clean", folder.path() / "cleanLink");
  const auto before = snapshotFolder(folder.path());
  GenerateOptions options{5u, folder.path() / "Clean", folder.path() / std::string(c.out), {}};
  // An empty entry has to leave the option unset: joining an empty name to the folder would give
  // the folder's own path, which is a spoiler path and not the lack of one.
  if (!c.spoiler.empty()) options.spoiler = folder.path() / std::string(c.spoiler);
  const Outcome outcome = generate(options);
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.out, "");
  EXPECT_NE(outcome.err.find(c.said), std::string::npos) << outcome.err;
  // Exactly one line: a refusal gives its reason once and nothing of a run follows.
  EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1);
  EXPECT_EQ(snapshotFolder(folder.path()), before);
  // Three of the cases name "sub" as output, and the refusal has to come before that folder is
  // created.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "Clean" / "sub"));
}

// The paths reach a forbidden place by different spellings. "Seed/../Clean/./sub" comes down to
// Clean/sub, so comparing text would miss it. "Seed/x013.bin" differs from the seed's file in
// letter case and is refused all the same. "New" does not exist yet, so the check cannot rest on
// files found there. "Clean/../Seed/./X022.BIN" only passes through Clean and must be reported as
// a seed file.
INSTANTIATE_TEST_SUITE_P(
    Paths, RefusedOutputTest,
    ::testing::Values(
        RefusedOutput{"OutIsClean", "Clean", "", "lies in the Clean folder"},
        RefusedOutput{"OutBelowClean", "Clean/sub", "", "lies in the Clean folder"},
        RefusedOutput{"OutAroundAndBack", "Seed/../Clean/./sub", "", "lies in the Clean folder"},
        RefusedOutput{"OutThroughALinkToClean", "cleanLink/sub", "", "lies in the Clean folder"},
        RefusedOutput{"SpoilerOverACleanFile", "Seed", "Clean/X013.BIN",
                      "lies in the Clean folder"},
        RefusedOutput{"SpoilerIntoClean", "Seed", "Clean/spoiler.txt", "lies in the Clean folder"},
        RefusedOutput{"SpoilerOverASeedFile", "Seed", "Seed/x013.bin", "is a file of the seed"},
        RefusedOutput{"SpoilerOverASeedFileOfAFolderNotYetMade", "New", "New/X019.BIN",
                      "is a file of the seed"},
        RefusedOutput{"SpoilerOverASeedFileAroundAndBack", "Seed", "Clean/../Seed/./X022.BIN",
                      "is a file of the seed"}),
    [](const auto& info) { return std::string(info.param.name); });

// Beside the seed it describes, under a name that differs from another file's only in its
// letter case: the spoiler log is written there, and the other file keeps its bytes.
TEST(GenerateTest, SpoilerBesideTheSeedIsWrittenAtExactlyItsName) {
  TempFolder folder;
  writeSampleFolder(folder.path());
  // On Windows both spellings name one file.
  if (!test::kWindows) test::writeFile(folder.path() / "Seed" / "SPOILER.TXT", {1, 2});
  // A spoiler inside the output folder is allowed as long as its name is not that of a seed file,
  // unlike the refused cases above.
  const Outcome outcome = generate({5u, folder.path() / "Clean", folder.path() / "Seed",
                                    folder.path() / "Seed" / "spoiler.txt"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_FALSE(test::readFile(folder.path() / "Seed" / "spoiler.txt").empty());
  if (!test::kWindows) {
    EXPECT_EQ(test::readFile(folder.path() / "Seed" / "SPOILER.TXT"),
              (std::vector<std::uint8_t>{1, 2}));
  }
}

// A link of Clean to a file that is not there yet: the spoiler log must not become it.
TEST(GenerateTest, SpoilerNamedByALinkOfCleanIsRefused) {
  if (test::kWindows) GTEST_SKIP() << test::kNoSymlinksOnWindows;
  TempFolder folder;
  writeSampleFolder(folder.path());
  // A relative target is resolved from the folder that holds the link, so this one points at
  // notes.txt beside Clean. Writing the log there would give README.TXT the log's content.
  std::filesystem::create_symlink("../notes.txt", folder.path() / "Clean" / "README.TXT");
  const auto before = snapshotFolder(folder.path());
  const Outcome outcome =
      generate({5u, folder.path() / "Clean", folder.path() / "Seed", folder.path() / "notes.txt"});
  EXPECT_EQ(outcome.status, 2) << outcome.err;
  EXPECT_NE(outcome.err.find("a file the seed is made from links to it"), std::string::npos)
      << outcome.err;
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "notes.txt"));
  // Compared inside EXPECT_TRUE, so a failure does not print the contents of both folders.
  EXPECT_TRUE(snapshotFolder(folder.path()) == before);
}

// A name like a killed run's leftover beside the spoiler log, which a link of Clean reaches: the
// log is written, the name stays, and one line says so. The process number, 4194305, is none a
// run can have, so that the name is never the run's own new file.
TEST(GenerateTest, LeftoverBesideTheSpoilerThatCleanReachesIsKeptAndNamed) {
  if (test::kWindows) GTEST_SKIP() << test::kNoSymlinksOnWindows;
  TempFolder folder;
  writeSampleFolder(folder.path());
  test::writeFile(folder.path() / ".notes.txt.new-4194305-1", {7});
  std::filesystem::create_symlink("../.notes.txt.new-4194305-1",
                                  folder.path() / "Clean" / "README.TXT");
  const Outcome outcome =
      generate({5u, folder.path() / "Clean", folder.path() / "Seed", folder.path() / "notes.txt"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "notes.txt"));
  EXPECT_EQ(test::readFile(folder.path() / "Clean" / "README.TXT"), std::vector<std::uint8_t>{7});
  EXPECT_EQ(outcome.err,
            "ostravale generate: " + fullPath(folder.path() / "notes.txt") +
                ": kept .notes.txt.new-4194305-1, which a stopped run seems to have left: "
                "a file the seed is made from links to it, or it cannot be checked\n");
}

// The link's target exists and lies outside both Clean and Seed, so the link alone is the reason
// for the refusal.
TEST(GenerateTest, SpoilerThatIsALinkIsNotWrittenThrough) {
  if (test::kWindows) GTEST_SKIP() << test::kNoSymlinksOnWindows;
  TempFolder folder;
  writeSampleFolder(folder.path());
  test::writeFile(folder.path() / "elsewhere.txt", {1, 2});
  std::filesystem::create_symlink(folder.path() / "elsewhere.txt", folder.path() / "s.txt");
  // Taken to show that the refusal comes before any seed file is replaced, not after the seed is
  // finished.
  const auto seedBefore = snapshotFolder(folder.path() / "Seed");
  const Outcome outcome =
      generate({5u, folder.path() / "Clean", folder.path() / "Seed", folder.path() / "s.txt"});
  // Refused before the seed is made, as bad usage.
  EXPECT_EQ(outcome.status, 2);
  EXPECT_TRUE(snapshotFolder(folder.path() / "Seed") == seedBefore);
  EXPECT_NE(outcome.err.find("a symbolic link, not written through"), std::string::npos)
      << outcome.err;
  EXPECT_EQ(test::readFile(folder.path() / "elsewhere.txt"), (std::vector<std::uint8_t>{1, 2}));
}

// Two generate runs into one folder at once: the second writes nothing and says so.
TEST(GenerateTest, SecondRunIntoTheSameFolderAtOnceIsRefused) {
  TempFolder folder;
  writeSampleFolder(folder.path());
  // Stands for the first run: it has written into Seed and stays alive until the test ends, so it
  // still has the folder when generate starts.
  DiskFileStore first(folder.path());
  ASSERT_EQ(first.write("Seed\\NOTE.TXT", std::vector<std::uint8_t>{1}).status, WriteStatus::Ok);
  const Outcome outcome = generate({5u, folder.path() / "Clean", folder.path() / "Seed", {}});
  // Status 1 and not 2: the paths themselves are good, and the seed value is already printed when
  // the run meets the other one.
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "seed value 5\n");
  EXPECT_NE(outcome.err.find("another run is writing into its folder"), std::string::npos);
  // The one entry is the note written above.
  EXPECT_EQ(snapshotFolder(folder.path() / "Seed").size(), 1u);
}

// A disc image in place of the Clean folder: the very seed the image's files make in a folder,
// and verify judges it the same way.
class GenerateFromImageTest : public ::testing::TestWithParam<fixtures::WholeImage> {};

TEST_P(GenerateFromImageTest, MakesTheSeedOfTheImagesFilesAndVerifyAgrees) {
  const auto images = fixtures::discImagesFolder();
  if (!images) GTEST_SKIP() << "no test disc images: the Linux test build makes them";
  TempFolder folder;
  writeSampleFolder(folder.path(), false);
  const Outcome fromFolder =
      generate({77u, folder.path() / "Clean", folder.path() / "FromFolder", {}});
  const Outcome fromImage =
      generate({77u, *images / GetParam().file, folder.path() / "FromImage", {}});
  ASSERT_EQ(fromImage.status, 0) << fromImage.err;
  EXPECT_EQ(fromImage.out, fromFolder.out);
  EXPECT_TRUE(snapshotFolder(folder.path() / "FromImage") ==
              snapshotFolder(folder.path() / "FromFolder"));
  VerifyOptions verify;
  verify.clean = *images / GetParam().file;
  verify.seed = folder.path() / "FromImage";
  verify.seedValue = 77u;
  std::ostringstream out, err;
  EXPECT_EQ(runVerify(verify, out, err), 0) << out.str() << err.str();
  EXPECT_TRUE(
      out.str().starts_with("sound: the seed of seed value 77 (also 2147483725: the same "
                            "seed), fingerprint "))
      << out.str();
  // find-seed finds it from the image too.
  FindSeedOptions find;
  find.clean = verify.clean;
  find.seed = verify.seed;
  find.around = 77;
  find.window = 16;
  std::ostringstream found, foundErr;
  EXPECT_EQ(runFindSeed(find, found, foundErr), 0) << foundErr.str();
  EXPECT_EQ(found.str(), "seed value 77 (also 2147483725: the same seed)\n" +
                             fromImage.out.substr(fromImage.out.find("fingerprint ")));
}

INSTANTIATE_TEST_SUITE_P(Images, GenerateFromImageTest, ::testing::ValuesIn(fixtures::kWholeImages),
                         [](const auto& info) {
                           std::string name(info.param.file);
                           // GoogleTest takes only letters, digits and underscores in a test name,
                           // so "root-mode2.cue" would become "root_mode2_cue". The cast is needed
                           // because isalnum is undefined for negative char values.
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// The spoiler of a seed judged with the image is the spoiler judged with the image's files.
TEST(SpoilerFromImageTest, IsTheSpoilerOfTheImagesFiles) {
  const auto images = fixtures::discImagesFolder();
  if (!images) GTEST_SKIP() << "no test disc images: the Linux test build makes them";
  TempFolder folder;
  writeSampleFolder(folder.path(), false);
  // One Seed folder, made from the Clean folder, serves both spoilers, so only the source of the
  // clean files differs between them.
  ASSERT_EQ(generate({77u, folder.path() / "Clean", folder.path() / "Seed", {}}).status, 0);
  std::ostringstream fromImage, fromFolder, err;
  EXPECT_EQ(runSpoiler({*images / "root-mode2.cue", folder.path() / "Seed", true}, fromImage, err),
            0)
      << err.str();
  EXPECT_EQ(runSpoiler({folder.path() / "Clean", folder.path() / "Seed", true}, fromFolder, err),
            0);
  EXPECT_EQ(fromImage.str(), fromFolder.str());
  // Two spoilers listing the same problems would be equal too, so the count is checked by itself.
  EXPECT_NE(fromImage.str().find("\"problems\": 0"), std::string::npos) << fromImage.str();
}

}  // namespace
}  // namespace ostravale
