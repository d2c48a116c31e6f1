/*
 * Drives runClassicTool in temporary folders with a recording console and string streams, and
 * checks the status, the text on the streams, the console's transcript and the files left behind.
 * Clocks are fixed numbers, so a seed can be compared with the one runSeedInFolder makes from the
 * same value. The argument and failure cases run twice, with and without a console of their own,
 * because that flag decides whether advice and a key wait are added. The image cases need disc
 * images made by a test build and are skipped where there are none.
 */
#include "seed/classic_tool.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/staging_list.h"
#include "core/version.h"
#include "seed/run_seed.h"
#include "tests/disc_fixtures.h"
#include "tests/sample_clean.h"
#include "tests/test_support.h"

namespace ostravale {
namespace {

// refused is absent for arguments that are answered and holds a value for those turned down; the
// test takes its error-line branch from that, not from the status.
struct ArgumentCase {
  std::string_view name;
  std::vector<std::string_view> arguments;
  int status;
  std::string outStart;                // what standard output starts with
  std::optional<std::string> refused;  // the argument the error line names, when one is refused
  friend void PrintTo(const ArgumentCase& c, std::ostream* out) { *out << c.name; }
};

class ClassicArgumentsTest : public ::testing::TestWithParam<ArgumentCase> {};

// Asking the tool about itself must never make a seed over the player's Seed folder.
TEST_P(ClassicArgumentsTest, AnswersAndTouchesNothing) {
  const ArgumentCase& c = GetParam();
  for (const bool ownConsole : {false, true}) {
    test::TempFolder folder;
    writeSampleFolder(folder.path());
    // These three bytes stand for an old seed: a run that replaced or removed them would change
    // the snapshot.
    test::writeFile(folder.path() / "Seed" / "X013.BIN", {1, 2, 3});
    const auto before = test::snapshotFolder(folder.path());
    const ClassicSetting setting{folder.path(),
                                 [] {
                                   // FAIL would need a lambda returning void, so the failure is
                                   // recorded and some value still returned.
                                   ADD_FAILURE() << "a seed was made";
                                   return 0u;
                                 },
                                 ownConsole};
    test::RecordingConsole console;
    std::ostringstream out, err;
    EXPECT_EQ(runClassicTool(c.arguments, setting, console, out, err), c.status);
    EXPECT_TRUE(out.str().starts_with(c.outStart)) << out.str();
    if (c.refused) {
      EXPECT_EQ(err.str(), "ostravale-randomizer: unexpected argument \"" + *c.refused +
                               "\": it takes no arguments (--help for its use); for seed values, "
                               "spoilers and checks see ostravale --help\n");
      // The refusal goes to err, so all the console sees is the key wait, and that just where the
      // window would close.
      EXPECT_EQ(console.transcript, ownConsole
                                        ? std::vector<std::string>{std::string(test::kPauseMark)}
                                        : std::vector<std::string>{});
    } else {
      EXPECT_EQ(err.str(), "");
      EXPECT_TRUE(console.transcript.empty());
    }
    EXPECT_EQ(test::snapshotFolder(folder.path()), before);
  }
}

const std::string kVersionLine = "ostravale-randomizer " + std::string(kVersion) + "\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Arguments, ClassicArgumentsTest,
    ::testing::Values(
        ArgumentCase{"Help", {"--help"}, 0, "ostravale-randomizer: makes one randomized seed", std::nullopt},
        ArgumentCase{"ShortHelp", {"-h"}, 0, "ostravale-randomizer: makes one randomized seed", std::nullopt},
        ArgumentCase{"WindowsHelp", {"/?"}, 0, "ostravale-randomizer: makes one randomized seed", std::nullopt},
        ArgumentCase{"Version", {"--version"}, 0, kVersionLine, std::nullopt},
        ArgumentCase{"Unknown", {"--bogus"}, 2, "", "--bogus"},
        ArgumentCase{"HelpAndMore", {"--help", "Seed"}, 2, "", "Seed"},
        ArgumentCase{"VersionAndMore", {"--version", "-h"}, 2, "", "-h"},
        ArgumentCase{"WordBeforeHelp", {"Seed", "--help"}, 2, "", "Seed"},
        ArgumentCase{"Empty", {""}, 2, "", ""},
        ArgumentCase{"Word", {"ignored"}, 2, "", "ignored"}),
    [](const auto& info) { return std::string(info.param.name); });

// prepare gets an empty temporary folder and builds the state that makes the run fail; it is
// called afresh for each of the two runs.
struct FailureCase {
  std::string_view name;
  // clang-format on
  std::function<void(const std::filesystem::path& folder)> prepare;
  std::string nextStep;  // what the line after the run says, with FOLDER for the folder's path;
                         // none where the run itself said what to do and waited
  friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }
};

class ClassicFailureTest : public ::testing::TestWithParam<FailureCase> {};

// A double-clicked window closes with the tool: a failed run says what to do and waits, while a
// run in a terminal or a script keeps its lines and status exactly.
TEST_P(ClassicFailureTest, OwnConsoleAddsTheNextStepAndAWait) {
  const FailureCase& c = GetParam();
  // Indexed by ownConsole: 0 holds the run elsewhere, 1 the run in its own console.
  std::vector<std::string> transcripts[2];
  for (const bool ownConsole : {false, true}) {
    test::TempFolder folder;
    c.prepare(folder.path());
    const ClassicSetting setting{folder.path(), [] { return 5u; }, ownConsole};
    test::RecordingConsole console;
    std::ostringstream out, err;
    EXPECT_EQ(runClassicTool({}, setting, console, out, err), 1);
    // These failures are reported through the console; a line on err would mean that runOneSeed
    // caught an exception.
    EXPECT_EQ(out.str() + err.str(), "");
    // Each run has a folder of its own: its path reads FOLDER in both transcripts.
    for (std::string line : console.transcript) {
      if (const auto at = line.find(folder.path().string()); at != std::string::npos)
        line.replace(at, folder.path().string().size(), "FOLDER");
      transcripts[ownConsole].push_back(line);
    }
    // What follows looks at the added line, which exists just in the second pass and where the
    // case names a next step.
    if (!ownConsole || c.nextStep.empty()) continue;
    std::string expected = c.nextStep;
    if (const auto at = expected.find("FOLDER"); at != std::string::npos)
      expected.replace(at, 6, folder.path().string());
    // Guards the index below: the advice is the last entry but one, since the key wait is recorded
    // after it.
    ASSERT_GE(console.transcript.size(), 2u);
    EXPECT_EQ(console.transcript[console.transcript.size() - 2], expected);
  }
  // The own-console transcript must be the plain one plus the advice and the wait. The advice is
  // copied from the transcript itself, as it was already compared with nextStep above; where the
  // case has none, the two transcripts must be equal.
  std::vector<std::string> extended = transcripts[false];
  if (!c.nextStep.empty()) {
    extended.push_back(transcripts[true][transcripts[true].size() - 2]);
    extended.emplace_back(test::kPauseMark);
  }
  EXPECT_EQ(transcripts[true], extended);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Folders, ClassicFailureTest,
    ::testing::Values(
        FailureCase{"NoSeedFolder",
                    [](const auto& folder) { writeSampleFolder(folder, false); },
                    "No seed was made: make a folder named Seed in FOLDER, beside this program, "
                    "then run it again."},
        // The run's own line says where the files go, and it has waited once.
        FailureCase{"NoCleanFolder",
                    [](const auto& folder) { std::filesystem::create_directory(folder / "Seed"); },
                    ""},
        FailureCase{"NeitherFolder", [](const auto&) {}, ""},
        FailureCase{"MissingFile",
                    [](const auto& folder) {
                      // With both folders in place and one file gone, the advice depends on the
                      // MISSING FILE line that WatchingConsole noted.
                      writeSampleFolder(folder);
                      std::filesystem::remove(folder / "Clean" / "X019.BIN");
                    },
                    "The seed is incomplete: copy each file that a MISSING FILE line names from "
                    "the disc into the Clean folder, then run this program again."},
        FailureCase{"SeedFileIsAFolder",
                    [](const auto& folder) {
                      writeSampleFolder(folder);
                      // A folder under the name of an output file blocks the copy while nothing is
                      // missing from Clean, which leads to the last of the advice lines.
                      std::filesystem::create_directory(folder / "Seed" / "X019.BIN");
                    },
                    "The seed is not to be used: the lines above name each file that failed and "
                    "why; put that right, then run this program again."}),
    [](const auto& info) { return std::string(info.param.name); });

// A run that succeeds gets no advice even in its own console: its 80 entries are 78 file lines,
// the closing line and the run's own key wait.
TEST(ClassicToolTest, CompleteRunInAConsoleOfItsOwnEndsAsEverywhere) {
  test::TempFolder folder;
  // clang-format on
  writeSampleFolder(folder.path());
  const ClassicSetting setting{folder.path(), [] { return 5u; }, true};
  test::RecordingConsole console;
  std::ostringstream out, err;
  EXPECT_EQ(runClassicTool({}, setting, console, out, err), 0);
  ASSERT_EQ(console.transcript.size(), 80u);
  EXPECT_EQ(console.transcript[78], kClosingLine);
  EXPECT_EQ(console.transcript[79], test::kPauseMark);
}

TEST(ClassicToolTest, WithoutArgumentsMakesTheSeedOfTheClock) {
  test::TempFolder folder;
  writeSampleFolder(folder.path());
  const ClassicSetting setting{folder.path(), [] { return 77u; }, false};
  test::RecordingConsole console;
  std::ostringstream out, err;
  EXPECT_EQ(runClassicTool({}, setting, console, out, err), 0);
  // Without the count, two empty Seed folders would pass the comparison below.
  EXPECT_EQ(test::snapshotFolder(folder.path() / "Seed").size(), 78u);
  test::TempFolder same;
  writeSampleFolder(same.path());
  test::RecordingConsole again;
  // runSeedInFolder takes the seed value as a number, so equal folders show that the tool passed
  // on the clock's 77.
  ASSERT_EQ(runSeedInFolder(same.path(), again, 77u), 0);
  EXPECT_EQ(test::snapshotFolder(same.path() / "Seed"),
            test::snapshotFolder(folder.path() / "Seed"));
}

// A disc image named on the command line, as a file dropped on the program's icon arrives: the
// seed the image's files make in a Clean folder, into the working folder's Seed, or where there
// is none, into the Seed beside the program; the first line says where.
struct ImageRunCase {
  std::string_view name;
  bool seedInWorkingFolder;
  bool programFolderKnown;
  std::string_view seedParent;  // "work" or "program": where the seed must land
};

class ClassicImageRunTest : public ::testing::TestWithParam<ImageRunCase> {};

// The program folder holds a Seed in all three cases, so the first shows the working folder
// winning over it, the second the fallback to it, and the third a tool that was not told of it.
TEST_P(ClassicImageRunTest, MakesTheSeedOfTheImagesFilesWhereItSays) {
  const auto images = fixtures::discImagesFolder();
  if (!images) GTEST_SKIP() << "no test disc images: the Linux test build makes them";
  const ImageRunCase& c = GetParam();
  test::TempFolder work, program, reference;
  if (c.seedInWorkingFolder) std::filesystem::create_directory(work.path() / "Seed");
  std::filesystem::create_directory(program.path() / "Seed");
  const std::filesystem::path image = *images / "Nested Game (Disc 1) (USA).cue";
  ClassicSetting setting{work.path(), [] { return 77u; }, false};
  if (c.programFolderKnown) setting.programFolder = program.path();
  test::RecordingConsole console;
  std::ostringstream out, err;
  // The string has to outlive the view in arguments; a view of image.string() itself would dangle.
  const std::string argument = image.string();
  const std::string_view arguments[] = {argument};
  ASSERT_EQ(runClassicTool(arguments, setting, console, out, err), 0) << err.str();
  const std::filesystem::path seed =
      (c.seedParent == "work" ? work.path() : program.path()) / "Seed";
  ASSERT_FALSE(console.transcript.empty());
  EXPECT_EQ(console.transcript.front(),
            "Game files from " + image.lexically_normal().make_preferred().string() +
                ", the seed into " + seed.lexically_normal().make_preferred().string());
  // The line about the image, one entry for each file of kStagingList, the closing line and the
  // key wait.
  EXPECT_EQ(console.transcript.size(), 1 + std::size(kStagingList) + 2);
  writeSampleFolder(reference.path());
  test::RecordingConsole again;
  ASSERT_EQ(runSeedInFolder(reference.path(), again, 77u), 0);
  EXPECT_TRUE(test::snapshotFolder(seed) == test::snapshotFolder(reference.path() / "Seed"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Folders, ClassicImageRunTest,
                         ::testing::Values(ImageRunCase{"SeedInTheWorkingFolder", true, true, "work"},
                                           ImageRunCase{"SeedBesideTheProgram", false, true,
                                                        "program"},
                                           ImageRunCase{"ProgramFolderUnknown", true, false,
                                                        "work"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The error text tells which branch refused: "not a disc image" is no part of the
// unexpected-argument line, so notes.txt was tried as an image and the problem came from opening
// it. The empty transcript shows that no seed run was announced.
TEST(ClassicToolTest, FileThatIsNoDiscImageIsRefusedAndNothingIsTouched) {
  test::TempFolder folder;
  // clang-format on
  writeSampleFolder(folder.path());
  test::writeFile(folder.path() / "notes.txt", std::vector<std::uint8_t>(3000, 'n'));
  const auto before = test::snapshotFolder(folder.path());
  const ClassicSetting setting{folder.path(), [] { return 77u; }, false};
  test::RecordingConsole console;
  std::ostringstream out, err;
  // A relative name: it is found because the tool looks in setting.folder, not in the directory
  // the test runs in.
  const std::string_view arguments[] = {"notes.txt"};
  EXPECT_EQ(runClassicTool(arguments, setting, console, out, err), 2);
  EXPECT_NE(err.str().find("not a disc image"), std::string::npos) << err.str();
  EXPECT_TRUE(console.transcript.empty());
  EXPECT_TRUE(test::snapshotFolder(folder.path()) == before);
}

}  // namespace
}  // namespace ostravale
