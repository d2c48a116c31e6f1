/*
 * Runs runClassicTool in temporary folders and checks what a player would meet: the exit status,
 * the two streams, the console's lines and key waits, and the files left on disk. Three tables
 * drive parameterised tests, for arguments that make no seed, runs that fail, and sources given in
 * place of Clean; single tests cover the remaining cases. Each case first arranges its folders,
 * then calls the tool with a RecordingConsole and a clock that returns a fixed number, so that a
 * seed can be made again and compared. Expected lines repeat the tool's wording in full, so a
 * change of wording there needs the same change here. Tests that read disc images are skipped
 * where the build has none.
 */
#include "randomizer/classic_tool.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/staging_list.h"
#include "core/tool_paths.h"
#include "core/version.h"
#include "platform/disk_store.h"
#include "platform/process.h"
#include "seed/run_seed.h"
#include "tests/disc_fixtures.h"
#include "tests/sample_clean.h"
#include "tests/test_support.h"

namespace ostravale {
namespace {

using Lines = std::vector<std::string>;
using Arrange = std::function<void(const std::filesystem::path& folder)>;

// A line about the test's folder, with FOLDER where its full path goes.
std::string placed(std::string line, const std::filesystem::path& folder) {
  // The search resumes behind the inserted path, so a temporary folder whose own path contains
  // FOLDER is not replaced again and the loop ends. A line may hold the mark several times, as the
  // one for EmptyCleanAndNoSeed does. systemPath comes last and gets the whole line, so the tables
  // can be written with forward slashes.
  const std::string full = fullPath(folder);
  for (auto at = line.find("FOLDER"); at != std::string::npos; at = line.find("FOLDER", at)) {
    line.replace(at, 6, full);
    at += full.size();
  }
  return systemPath(line);
}

// create_directories makes missing parents too and accepts a folder that is already there, so a
// case may call this in any order. Without an error_code it throws on failure, which ends the test
// instead of letting it run on a wrong layout.
void makeFolder(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
}

// The content is filler: 3000 bytes of the letter n are neither a cue sheet nor a disc image.
// Cases that use it therefore depend on the file's name and place, or, as with notes.txt, on the
// content being refused.
void writeIn(const std::filesystem::path& file) {
  makeFolder(file.parent_path());
  test::writeFile(file, std::vector<std::uint8_t>(3000, 'n'));
}

// One command line that must end without a seed. An empty err marks an answer (help or version),
// for which standard error must stay empty; any other err is the complete refusal, without the
// program's name and the newline that the test adds.
struct ArgumentCase {
  std::string_view name;
  std::vector<std::string_view> arguments;
  int status;
  std::string outStart;  // what standard output starts with
  std::string err;       // the line on standard error, FOLDER for the folder's full path
  Arrange arrange = [](const std::filesystem::path&) {};
  // GoogleTest finds this by argument lookup and prints the case's name; without it a failure
  // would show the struct as raw bytes.
  friend void PrintTo(const ArgumentCase& c, std::ostream* out) { *out << c.name; }
};

class ClassicArgumentsTest : public ::testing::TestWithParam<ArgumentCase> {};

// Asking the tool about itself, or naming what it cannot take, must never make a seed over the
// player's Seed folder.
TEST_P(ClassicArgumentsTest, AnswersAndTouchesNothing) {
  const ArgumentCase& c = GetParam();
  // Both kinds of console are tried, since refuse() waits for a key only where consoleOfItsOwn is
  // set. Each pass has a fresh folder, so nothing carries over.
  for (const bool ownConsole : {false, true}) {
    test::TempFolder folder;
    writeSampleFolder(folder.path());
    // A sentinel of three bytes under the name of a real seed file: a run that replaced it would
    // show in the snapshot.
    test::writeFile(folder.path() / "Seed" / "X013.BIN", {1, 2, 3});
    c.arrange(folder.path());
    // Taken after arrange, so that the files a case adds belong to the expected state and are not
    // reported as changes.
    const auto before = test::snapshotFolder(folder.path());
    // runOneSeed asks clockSeed for its value before it calls makeSeed, so a case that gets as far
    // as a run fails here, even if that run then writes nothing. programFolder stays empty, which
    // makes seedHome choose this folder.
    const ClassicSetting setting{folder.path(),
                                 [] {
                                   // ADD_FAILURE records the failure and goes on, so it fits a
                                   // lambda that must return a value; the ASSERT macros return
                                   // without one and would not compile here.
                                   ADD_FAILURE() << "a seed was made";
                                   return 0u;
                                 },
                                 ownConsole};
    test::RecordingConsole console;
    std::ostringstream out, err;
    EXPECT_EQ(runClassicTool(c.arguments, setting, console, out, err), c.status);
    EXPECT_TRUE(out.str().starts_with(c.outStart)) << out.str();
    if (!c.err.empty()) {
      EXPECT_EQ(err.str(), placed("ostravale-randomizer: " + c.err, folder.path()) + "\n");
      // Refusals go to the err stream and not through the console, so the transcript holds at most
      // the key wait. For notes.txt this also shows that the image is opened before the "Game
      // files from" line is printed.
      EXPECT_EQ(console.transcript, ownConsole ? Lines{std::string(test::kPauseMark)} : Lines{});
    } else {
      // An answer does not wait for a key, even in a window of its own.
      EXPECT_EQ(err.str(), "");
      EXPECT_TRUE(console.transcript.empty());
    }
    EXPECT_TRUE(console.problems.empty());
    EXPECT_EQ(test::snapshotFolder(folder.path()), before);
  }
}

// Holds the whole answer with its newline, whereas kHelpStart is just the beginning of the help
// text, whose remainder may change without touching this test.
const std::string kVersionLine = "ostravale-randomizer " + std::string(kVersion) + "\n";
constexpr std::string_view kHelpStart = "ostravale-randomizer: makes one randomized seed";

// The word in quotes is the one runArguments picks. After a leading --help, -h, /? or --version
// with more behind it, that is the second argument: "--help Seed" names Seed. Otherwise it is the
// first: "Seed --help" names Seed as well, because the option behind it keeps the words from being
// taken as paths.
std::string unexpected(std::string_view argument) {
  return "unexpected argument \"" + std::string(argument) +
         "\": it takes a disc image, or no argument at all (--help for its use); for seed values, "
         "spoilers and checks see ostravale --help";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Arguments, ClassicArgumentsTest,
    ::testing::Values(
        ArgumentCase{"Help", {"--help"}, 0, std::string(kHelpStart), ""},
        ArgumentCase{"ShortHelp", {"-h"}, 0, std::string(kHelpStart), ""},
        ArgumentCase{"WindowsHelp", {"/?"}, 0, std::string(kHelpStart), ""},
        ArgumentCase{"Version", {"--version"}, 0, kVersionLine, ""},
        ArgumentCase{"Unknown", {"--bogus"}, 2, "", unexpected("--bogus")},
        ArgumentCase{"HelpAndMore", {"--help", "Seed"}, 2, "", unexpected("Seed")},
        ArgumentCase{"VersionAndMore", {"--version", "-h"}, 2, "", unexpected("-h")},
        ArgumentCase{"WordBeforeHelp", {"Seed", "--help"}, 2, "", unexpected("Seed")},
        ArgumentCase{"Empty", {""}, 2, "", unexpected("")},
        // A typo of the image's name.
        ArgumentCase{"NoSuchFile", {"nosuch.cue"}, 2, "",
                     "no such file: FOLDER/nosuch.cue (give the disc image: a .cue, .bin, .img or .iso file)"},
        ArgumentCase{"FolderWithNothingToTake", {"docs"}, 2, "",
                     "FOLDER/docs is a folder without game files or a disc image: give the disc image file itself (.cue, .bin, .img or .iso)",
                     [](const auto& f) { writeIn(f / "docs" / "notes.txt"); }},
        ArgumentCase{"FolderWithTheFilesBelow", {"disc"}, 2, "",
                     "FOLDER/disc holds none of the game files: they are in FOLDER/disc/DATA: give that folder",
                     [](const auto& f) { writeIn(f / "disc" / "DATA" / "X013.BIN"); }},
        ArgumentCase{"FolderWithTwoImages", {"rips"}, 2, "",
                     "FOLDER/rips holds 2 disc images (a.iso, b.iso): give the one to use",
                     [](const auto& f) { writeIn(f / "rips" / "a.iso"); writeIn(f / "rips" / "b.iso"); }},
        ArgumentCase{"TheSeedFolder", {"Seed"}, 2, "",
                     "FOLDER/Seed is the Seed folder, which the seed is written into: give the Clean folder or the disc image"},
        ArgumentCase{"TwoImages", {"a.iso", "b.iso"}, 2, "",
                     "2 files given (a.iso, b.iso): give one disc image, or its .cue sheet alone",
                     [](const auto& f) { writeIn(f / "a.iso"); writeIn(f / "b.iso"); }},
        ArgumentCase{"TwoCueSheets", {"a.cue", "b.cue"}, 2, "",
                     "2 files given (a.cue, b.cue): give one disc image, or its .cue sheet alone",
                     [](const auto& f) { writeIn(f / "a.cue"); writeIn(f / "b.cue"); }},
        ArgumentCase{"CueWithAFileNotBesideIt", {"a.cue", "other/a.bin"}, 2, "",
                     "2 files given (a.cue, a.bin): give one disc image, or its .cue sheet alone",
                     [](const auto& f) { writeIn(f / "a.cue"); writeIn(f / "other" / "a.bin"); }},
        ArgumentCase{"FileThatIsNoDiscImage", {"notes.txt"}, 2, "",
                     "FOLDER/notes.txt: not a disc image: neither a cue sheet, nor a raw image of 2352-byte sectors, nor an ISO 9660 image",
                     [](const auto& f) { writeIn(f / "notes.txt"); }}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// A run that makes no whole seed, in a terminal and in a window of its own: standard output
// keeps the run's lines exactly; standard error says once what the folders lack, naming the
// folders really looked in; in a window of its own a failure ends with what to do and a wait.
struct FailureCase {
  std::string_view name;
  Arrange arrange;
  Lines problems;        // standard error in a terminal, FOLDER for the folder's full path
  // Empty where the problem line already says what to do: runOneSeed prints either the line about
  // the folders or this one, never both.
  std::string nextStep;  // the line a window of its own adds to them, if any
  // True for the cases without game files, where runOneSeed calls pauseForKey without looking at
  // consoleOfItsOwn.
  bool runWaits;         // the run itself waits once, in a terminal too
  friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }
};

class ClassicFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ClassicFailureTest, SaysWhatToDoOnceAndKeepsTheRunsLines) {
  const FailureCase& c = GetParam();
  // Indexed by ownConsole: 0 is the terminal, 1 the window of its own. They are compared after the
  // loop, when both runs are done.
  Lines transcripts[2];
  for (const bool ownConsole : {false, true}) {
    test::TempFolder folder;
    c.arrange(folder.path());
    // The same clock value in both passes makes both runs the same seed, so their transcripts may
    // differ just by the wait.
    const ClassicSetting setting{folder.path(), [] { return 5u; }, ownConsole};
    test::RecordingConsole console;
    std::ostringstream out, err;
    // Another run holding the Seed folder, where a case makes one.
    std::optional<DiskFileStore> other;
    // The case is recognised by its name, so renaming it in the table must be done here too. The
    // write makes the second store take hold of Seed, and the store stays alive during the run
    // below. Being declared after folder, it is destroyed before the temporary folder.
    if (c.name == "AnotherRunHoldsSeed") {
      other.emplace(folder.path());
      ASSERT_EQ(other->write("Seed\\NOTE.TXT", std::vector<std::uint8_t>{1}).status,
                WriteStatus::Ok);
    }
    EXPECT_EQ(runClassicTool({}, setting, console, out, err), 1);
    // A run reports through the console; the two streams are for answers, refusals and exceptions,
    // so text here would mean that the run stopped in one of those ways.
    EXPECT_EQ(out.str() + err.str(), "");
    Lines expected;
    // The terminal's lines come first and the next step is added behind them, which also fixes the
    // order: what failed, then what to do.
    for (const std::string& line : c.problems) expected.push_back(placed(line, folder.path()));
    if (ownConsole && !c.nextStep.empty()) expected.push_back(placed(c.nextStep, folder.path()));
    EXPECT_EQ(console.problems, expected);
    // Each run has a folder of its own: its path reads FOLDER in both transcripts.
    for (std::string line : console.transcript) {
      if (const auto at = line.find(fullPath(folder.path())); at != std::string::npos)
        line.replace(at, fullPath(folder.path()).size(), "FOLDER");
      transcripts[ownConsole].push_back(line);
    }
  }
  // The window's transcript must be the terminal's plus one wait at the end. Where the run waits
  // by itself, the two must be equal, so a second wait in the window fails the test.
  Lines extended = transcripts[false];
  if (!c.runWaits) extended.emplace_back(test::kPauseMark);
  EXPECT_EQ(transcripts[true], extended);
  if (c.runWaits) {
    // Equality alone would also hold if neither run waited, so the wait is checked here as well.
    EXPECT_EQ(transcripts[false].back(), test::kPauseMark);
  }
}

// The text of nextStepAfterFailure for a run in which no game file is missing, yet some file
// failed. The test of the damaged image expects it too.
const std::string kNotToBeUsed =
    "The seed is not to be used: the lines above name each file that failed and why; put that "
    "right, then run this program again.";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Folders, ClassicFailureTest,
    ::testing::Values(
        // 78 COPY ERROR lines, and one line, not 78, on what to do.
        FailureCase{"NoSeedFolder",
                    [](const auto& folder) { writeSampleFolder(folder, false); },
                    {"No Seed folder at FOLDER/Seed: make a folder named Seed there, then run again."},
                    "", false},
        FailureCase{"NoCleanFolder",
                    [](const auto& folder) { makeFolder(folder / "Seed"); },
                    {"No Clean folder at FOLDER/Clean: make a folder named Clean there, copy the 78 game files from the disc into it, then run again."},
                    "", true},
        // Both, in one line: the player does not meet the second on the next try.
        FailureCase{"NeitherFolder", [](const auto&) {},
                    {"No Clean folder and no Seed folder in FOLDER: make two folders named Clean and Seed there, copy the 78 game files from the disc into Clean, then run again."},
                    "", true},
        FailureCase{"EmptyCleanAndNoSeed",
                    [](const auto& folder) { makeFolder(folder / "Clean"); },
                    {"None of the 78 game files is in FOLDER/Clean, and no Seed folder at FOLDER/Seed: copy them from the disc into it, make a folder named Seed beside it, then run again."},
                    "", true},
        FailureCase{"FilesOneFolderDown",
                    [](const auto& folder) {
                      // Builds a complete pair one level too deep, then renames the inner Clean to
                      // DATA and moves the inner Seed up to where the tool looks. Clean is left
                      // holding just DATA, and as Seed is in place the expected line does not ask
                      // for one.
                      writeSampleFolder(folder / "Clean");
                      std::filesystem::rename(folder / "Clean" / "Clean", folder / "Clean" / "DATA");
                      std::filesystem::rename(folder / "Clean" / "Seed", folder / "Seed");
                    },
                    {"None of the 78 game files is directly in FOLDER/Clean: they are in FOLDER/Clean/DATA: move them into FOLDER/Clean, then run again."},
                    "", true},
        FailureCase{"AnotherRunHoldsSeed",
                    [](const auto& folder) { writeSampleFolder(folder); },
                    {"FOLDER/Seed: another run is writing into its folder: let it end, then run again."},
                    "", false},
        FailureCase{"MissingFile",
                    [](const auto& folder) {
                      writeSampleFolder(folder);
                      // With one file gone the source still counts as having game files, so this
                      // is a failed run and not a "None of the 78 game files" line, and the next
                      // step names Clean.
                      std::filesystem::remove(folder / "Clean" / "X019.BIN");
                    },
                    {"FOLDER/Clean/X019.BIN: cannot read: " + std::generic_category().message(ENOENT)},
                    "The seed is incomplete: copy each file that a MISSING FILE line names from the disc into FOLDER/Clean, then run this program again.",
                    false},
        FailureCase{"SeedFileIsAFolder",
                    [](const auto& folder) {
                      writeSampleFolder(folder);
                      // A folder under a seed file's name blocks that one file. Seed itself can be
                      // written, so the line names the file, and the general next step follows
                      // instead of the line for a Seed folder that took nothing.
                      makeFolder(folder / "Seed" / "X019.BIN");
                    },
                    {"FOLDER/Seed/X019.BIN: cannot replace: a folder"},
                    kNotToBeUsed, false},
        FailureCase{"ShortFile",
                    [](const auto& folder) {
                      writeSampleFolder(folder);
                      // The file is present and readable, so it is not counted as missing. The
                      // writes that fall behind byte 100 are skipped and reported in one line with
                      // their number, and the run fails.
                      std::filesystem::resize_file(folder / "Clean" / "X1MARY.BIN", 100);
                    },
                    {"FOLDER/Seed/X1MARY.BIN: 4 writes past its end skipped: the game file it is copied from is shorter than the disc's"},
                    kNotToBeUsed, false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(ClassicToolTest, CompleteRunInAConsoleOfItsOwnEndsAsEverywhere) {
  test::TempFolder folder;
  writeSampleFolder(folder.path());
  const ClassicSetting setting{folder.path(), [] { return 5u; }, true};
  test::RecordingConsole console;
  std::ostringstream out, err;
  EXPECT_EQ(runClassicTool({}, setting, console, out, err), 0);
  // 78 lines for the files, then the closing line at index 78 and the wait at 79. runOneSeed
  // returns at once for a status other than kExitFailure, so this wait comes from makeSeed; the
  // exact size shows that no second one is added.
  ASSERT_EQ(console.transcript.size(), 80u);
  EXPECT_EQ(console.transcript[78], kClosingLine);
  EXPECT_EQ(console.transcript[79], test::kPauseMark);
  EXPECT_TRUE(console.problems.empty());
}

TEST(ClassicToolTest, WithoutArgumentsMakesTheSeedOfTheClock) {
  test::TempFolder folder;
  writeSampleFolder(folder.path());
  const ClassicSetting setting{folder.path(), [] { return 77u; }, false};
  test::RecordingConsole console;
  std::ostringstream out, err;
  EXPECT_EQ(runClassicTool({}, setting, console, out, err), 0);
  EXPECT_EQ(test::snapshotFolder(folder.path() / "Seed").size(), 78u);
  test::TempFolder same;
  writeSampleFolder(same.path());
  test::RecordingConsole again;
  // The reference is made by handing 77 over directly. Equal folders show that the clock's value
  // reaches the generator unchanged.
  ASSERT_EQ(runSeedInFolder(same.path(), again, 77u), 0);
  EXPECT_EQ(test::snapshotFolder(same.path() / "Seed"),
            test::snapshotFolder(folder.path() / "Seed"));
}

// What a player gives the tool in place of Clean, as dropped on its icon or typed after its
// name: the seed those files make in a Clean folder, into the working folder's Seed, or where
// there is none, into the Seed beside the program; the first line says where.
struct SourceCase {
  std::string_view name;
  bool seedInWorkingFolder;
  bool programFolderKnown;
  // Compared with "work" in the test; any other word means the program's folder.
  std::string_view seedParent;  // "work" or "program": where the seed must land
  // The arguments, and the source the first line names, made in the working folder from the
  // folder of the test images.
  std::function<std::vector<std::string>(const std::filesystem::path& work,
                                         const std::filesystem::path& images)>
      give;
  std::string_view named;  // below the working folder, or "IMAGES/..." for the images' folder
};

class ClassicSourceTest : public ::testing::TestWithParam<SourceCase> {};

TEST_P(ClassicSourceTest, MakesTheSeedOfItsFilesWhereItSays) {
  // Fetched before anything is set up, so a build without the images skips the case rather than
  // failing it.
  const auto images = fixtures::discImagesFolder();
  if (!images) GTEST_SKIP() << "no test disc images: the Linux test build makes them";
  const SourceCase& c = GetParam();
  test::TempFolder work, program, reference;
  if (c.seedInWorkingFolder) makeFolder(work.path() / "Seed");
  // Always made, also where the working folder has a Seed: with both present, the test shows that
  // the working folder's is preferred.
  makeFolder(program.path() / "Seed");
  ClassicSetting setting{work.path(), [] { return 77u; }, false};
  // Otherwise programFolder stays empty, as programFolder() returns it where the system does not
  // say, and seedHome falls back to the working folder.
  if (c.programFolderKnown) setting.programFolder = program.path();
  const std::vector<std::string> given = c.give(work.path(), *images);
  // These are views into the strings of given, which must stay alive and unchanged until the tool
  // returns.
  const std::vector<std::string_view> arguments(given.begin(), given.end());
  test::RecordingConsole console;
  std::ostringstream out, err;
  ASSERT_EQ(runClassicTool(arguments, setting, console, out, err), 0) << err.str();
  const std::filesystem::path seed =
      (c.seedParent == "work" ? work.path() : program.path()) / "Seed";
  const std::string named(c.named);
  // 7 is the length of "IMAGES/": "IMAGES/Nested Game (Disc 1) (USA).cue" becomes that .cue in the
  // images' folder, while "rip/root-mode2.cue" is taken below the working folder.
  const std::filesystem::path source =
      named.starts_with("IMAGES/") ? *images / named.substr(7) : work.path() / named;
  ASSERT_FALSE(console.transcript.empty());
  // Names the source really used, which need not be the argument: a folder with one image gives
  // the image's path, and a sheet dropped with its .bin files gives the sheet.
  EXPECT_EQ(console.transcript.front(),
            "Game files from " + fullPath(source) + ", the seed into " + fullPath(seed));
  // The line about the source, one line for each entry of the staging list, then the closing line
  // and the wait.
  EXPECT_EQ(console.transcript.size(), 1 + std::size(kStagingList) + 2);
  writeSampleFolder(reference.path());
  test::RecordingConsole again;
  ASSERT_EQ(runSeedInFolder(reference.path(), again, 77u), 0);
  // Compared inside EXPECT_TRUE, so a difference is reported without printing both snapshots.
  EXPECT_TRUE(test::snapshotFolder(seed) == test::snapshotFolder(reference.path() / "Seed"));
}

// The path has to be absolute: runArguments joins each argument to the working folder, and only an
// absolute one replaces that folder in the join.
const auto kNestedCue = [](const std::filesystem::path&, const std::filesystem::path& images) {
  return std::vector<std::string>{(images / "Nested Game (Disc 1) (USA).cue").string()};
};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Sources, ClassicSourceTest,
    ::testing::Values(
        SourceCase{"ImageWithSeedInTheWorkingFolder", true, true, "work", kNestedCue,
                   "IMAGES/Nested Game (Disc 1) (USA).cue"},
        SourceCase{"ImageWithSeedBesideTheProgram", false, true, "program", kNestedCue,
                   "IMAGES/Nested Game (Disc 1) (USA).cue"},
        SourceCase{"ImageWithProgramFolderUnknown", true, false, "work", kNestedCue,
                   "IMAGES/Nested Game (Disc 1) (USA).cue"},
        // A player selecting the .cue and its .bin files drops all of them.
        SourceCase{"CueWithItsBinFiles", true, true, "work",
                   [](const auto&, const auto& images) {
                     // The sheet stands between its .bin files on purpose of the check:
                     // runFromSeveral must find it by its name, not by its position, and accept
                     // the others as lying in the same folder.
                     return std::vector<std::string>{(images / "Nested Game (Track 1).bin").string(),
                                                     (images / "Nested Game (Disc 1) (USA).cue").string(),
                                                     (images / "Nested Game (Track 2).bin").string()};
                   },
                   "IMAGES/Nested Game (Disc 1) (USA).cue"},
        SourceCase{"FolderOfTheGameFiles", true, true, "work",
                   [](const auto& work, const auto&) {
                     // Passing false leaves out the Seed folder beside this Clean. The argument is
                     // relative, so it is resolved below the working folder, and the seed goes
                     // into that folder's Seed, not next to the files given.
                     writeSampleFolder(work / "from disc", false);
                     return std::vector<std::string>{"from disc/Clean"};
                   },
                   "from disc/Clean"},
        SourceCase{"FolderOfOneImage", false, true, "program",
                   [](const auto& work, const auto& images) {
                     makeFolder(work / "rip");
                     // Both files are copied, yet the folder must count as holding one disc image,
                     // taken by its sheet. Counted as two, it would be refused with the line that
                     // asks for the one to use.
                     for (const char* file : {"root-mode2.cue", "root-mode2.bin"})
                       std::filesystem::copy_file(images / file, work / "rip" / file);
                     return std::vector<std::string>{"rip"};
                   },
                   "rip/root-mode2.cue"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// A disc image dropped where no Seed folder is: the one line names the Seed beside the program,
// and asks for no Clean folder.
TEST(ClassicToolTest, ImageWithoutAnySeedFolderAsksForTheSeedBesideTheProgram) {
  const auto images = fixtures::discImagesFolder();
  if (!images) GTEST_SKIP() << "no test disc images: the Linux test build makes them";
  test::TempFolder work, program;
  ClassicSetting setting{work.path(), [] { return 77u; }, true};
  setting.programFolder = program.path();
  const std::string image = (*images / "root.iso").string();
  // The view points into image, so the string needs a name that outlives the call.
  const std::string_view arguments[] = {image};
  test::RecordingConsole console;
  std::ostringstream out, err;
  EXPECT_EQ(runClassicTool(arguments, setting, console, out, err), 1);
  // The working folder has no Seed and programFolder is known, so seedHome picks the program's
  // folder without checking that a Seed is there. The comparison is with the full list: although
  // the window is its own, no next step follows the folder's line.
  EXPECT_EQ(console.problems, Lines{"No Seed folder at " + fullPath(program.path() / "Seed") +
                                    ": make a folder named Seed there, then run again."});
  ASSERT_FALSE(console.transcript.empty());
  EXPECT_EQ(console.transcript.back(), test::kPauseMark);
  // The tool asks for the folder and does not create it, in either place.
  EXPECT_FALSE(std::filesystem::exists(program.path() / "Seed"));
  EXPECT_FALSE(std::filesystem::exists(work.path() / "Seed"));
}

// A damaged image names its file as the image holds it, never as a file of a Clean folder, and
// asks for the image again rather than for a Clean folder.
TEST(ClassicToolTest, DamagedImageIsNamedByTheImageAndItsPlaceOnTheDisc) {
  test::TempFolder work;
  const auto image = fixtures::writeDamagedImage(work.path(), "X1MARY.BIN");
  if (!image) GTEST_SKIP() << "no test disc images: the Linux test build makes them";
  // With Seed in place, the damaged file is the one thing left that can fail the run.
  makeFolder(work.path() / "Seed");
  const ClassicSetting setting{work.path(), [] { return 77u; }, true};
  const std::string argument = image->string();
  const std::string_view arguments[] = {argument};
  test::RecordingConsole console;
  std::ostringstream out, err;
  EXPECT_EQ(runClassicTool(arguments, setting, console, out, err), 1);
  // An ASSERT, since the checks below index both lines: the first for the file, the second for the
  // next step.
  ASSERT_EQ(console.problems.size(), 2u);
  // The sector number is left open, so the test does not depend on where the image places the
  // file.
  EXPECT_TRUE(console.problems[0].starts_with(fullPath(*image) + ": /X1MARY.BIN, sector "))
      << console.problems[0];
  EXPECT_NE(console.problems[0].find("damaged dump: make the image again"), std::string::npos);
  // The file is on the disc but cannot be read whole, so it is not counted as missing, and the
  // text about an incomplete seed and MISSING FILE lines does not apply.
  EXPECT_EQ(console.problems[1], kNotToBeUsed);
}

}  // namespace
}  // namespace ostravale
