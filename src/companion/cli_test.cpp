/*
 * Runs the ostravale command line and checks its exit status and the text it writes to out and
 * err. Most tests stay in this process: run() builds an argv, calls runCommandLine with string
 * streams and hands back an Outcome. Three parameterised suites take their rows from tables for
 * console starts, bad usage and the lookup of Clean and Seed; a new case there is a new row. Tests
 * that need files work in a temporary folder with sample game files and make a seed in it before
 * they verify or search it. Outside Windows one test starts the built program as a child process,
 * since it has to receive a real signal.
 */
#include "companion/cli.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>
#endif

#include "companion/command_folders.h"
#include "companion/companion_test_support.h"
#include "companion/find_seed.h"
#include "companion/generate.h"
#include "companion/spoiler.h"
#include "companion/verify.h"
#include "core/version.h"
#include "platform/disk_store.h"
#include "tests/sample_clean.h"
#include "tests/test_support.h"

namespace ostravale {
namespace {

using Outcome = test::CommandOutcome;

// Takes the arguments by value because it puts the program name in front of them. The argv
// pointers point into those strings, so they are collected after the insert, which may move the
// strings, and stay valid until the call returns. No null pointer ends the array: argc alone gives
// its length, so run({"--help"}) passes 2.
Outcome run(std::vector<std::string> arguments, const CommandLineSetting& setting = {}) {
  arguments.insert(arguments.begin(), "ostravale");
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  std::ostringstream out;
  std::ostringstream err;
  const int status = runCommandLine(static_cast<int>(argv.size()), argv.data(), out, err, setting);
  return {status, out.str(), err.str()};
}

// One start of the program: its arguments, whether the console window is its own, and which of the
// two behaviours must follow. PrintTo makes GoogleTest show the name in a failure in place of the
// raw bytes of the struct.
struct ConsoleCase {
  std::string name;
  std::vector<std::string> arguments;
  bool ownConsole;
  bool tellsHowToUseIt;  // the text for a double-click, then a key wait
  friend void PrintTo(const ConsoleCase& c, std::ostream* out) { *out << c.name; }
};

class CommandLineConsoleTest : public ::testing::TestWithParam<ConsoleCase> {};

// A double-click must not end in a window that closes on a one-line usage error.
TEST_P(CommandLineConsoleTest, OnlyADoubleClickWithoutArgumentsTellsHowAndWaits) {
  const ConsoleCase& c = GetParam();
  int waits = 0;
  // The braces fill CommandLineSetting by position: errorIsTerminal, consoleOfItsOwn, waitForKey.
  // A field added or moved in that struct changes what these values mean here. The counter is
  // captured by reference, so a second wait would show as 2 and fail as well.
  const Outcome outcome = run(c.arguments, {false, c.ownConsole, [&waits] { ++waits; }});
  EXPECT_EQ(waits, c.tellsHowToUseIt ? 1 : 0);
  // The same arguments under the default setting, with no console of its own, give the result to
  // compare with.
  const Outcome plain = run(c.arguments);
  if (c.tellsHowToUseIt) {
    // The status is the one of bad usage, but the text goes to out and err stays empty. The same
    // empty argument list in a shared console gives one line on err instead, which the first row
    // of the bad usage table checks.
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "");
    for (const char* words :
         {"command-line program", "command prompt in this folder", "cmd",
          "ostravale generate --seed-value", "ostravale spoiler", "ostravale verify",
          "ostravale find-seed", "ostravale --help", "replaces the seed", "ostravale-randomizer"}) {
      EXPECT_NE(outcome.out.find(words), std::string::npos) << words;
    }
    // Unbroken in a console window of 80 columns, as a new one is on Windows and under Wine.
    std::istringstream lines(outcome.out);
    // At most 79 characters a line: one of exactly 80 would fill the row and may already move the
    // cursor to the next. The size counts bytes, so a character outside ASCII would count more
    // than once.
    for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 80u) << line;
  } else {
    // With arguments, a console of its own must change nothing, so both runs have to agree in
    // status, out and err. In the Terminal row the two settings are alike, and what counts there
    // is that no key was waited for.
    EXPECT_EQ(outcome.status, plain.status);
    EXPECT_EQ(outcome.out, plain.out);
    EXPECT_EQ(outcome.err, plain.err);
  }
}

// The lambda at the end turns the name of a row into part of the test's name, so names have to be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Starts, CommandLineConsoleTest,
    ::testing::Values(ConsoleCase{"DoubleClick", {}, true, true},
                      ConsoleCase{"Terminal", {}, false, false},
                      ConsoleCase{"VersionInOwnConsole", {"--version"}, true, false},
                      ConsoleCase{"UnknownInOwnConsole", {"shuffle"}, true, false}),
    [](const auto& info) { return info.param.name; });

// The argument parser's own words for types and rules, which the player never needs to read.
constexpr std::string_view kParserWords[] = {"UINT",     "TEXT",  "DECIMAL", "Excludes",
                                             "REQUIRED", " in [", "Value ",  "At Most"};

// One command line that must be refused, with what its error line has to say. A row states a
// fragment of the message and not the whole, so the wording around it can change without touching
// the table.
struct BadUsage {
  std::vector<std::string> arguments;
  std::string command;       // named at the start of the error line
  std::string mention;       // a word the error line must contain
  bool pointsAtHelp = true;  // a path that cannot be used is named without the help's pointer
  // The suite gives its rows no names, so GoogleTest numbers them. This prints the command line as
  // typed, which tells in a failure which row it was.
  friend std::ostream& operator<<(std::ostream& out, const BadUsage& usage) {
    out << "ostravale";
    for (const std::string& argument : usage.arguments) out << " " << argument;
    return out;
  }
};

class CommandLineBadUsageTest : public ::testing::TestWithParam<BadUsage> {};

// Holds every row to the same form: status 2, nothing on out, and on err one line that starts with
// the command, contains the row's mention and keeps clear of the parser's own words.
TEST_P(CommandLineBadUsageTest, ExitsWithStatus2AndOneLine) {
  const Outcome outcome = run(GetParam().arguments);
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.out, "");
  // Has to stop the test here: for an empty string size() - 1 wraps round to npos, which is also
  // what find returns, so the check for one line would pass with no line at all.
  ASSERT_FALSE(outcome.err.empty());
  // The first line break must be the last character, which rules out a second line as well as a
  // missing line end.
  EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
  // A search from the back limited to position 0 asks whether the text starts with the command.
  // The colon matters: "ostravale: " does not match a line starting "ostravale generate: ", so a
  // row also fixes whether the program or the subcommand speaks.
  EXPECT_EQ(outcome.err.rfind(GetParam().command + ": ", 0), 0u) << outcome.err;
  EXPECT_NE(outcome.err.find(GetParam().mention), std::string::npos) << outcome.err;
  for (std::string_view parserWord : kParserWords)
    EXPECT_EQ(outcome.err.find(parserWord), std::string::npos) << outcome.err;
  // A row with false only skips this check; it does not demand that the pointer to the help be
  // absent.
  if (GetParam().pointsAtHelp) {
    EXPECT_NE(outcome.err.find("--help"), std::string::npos) << outcome.err;
  }
}

// Many numbers sit just outside a limit or would wrap into it. 4294967296 is 2^32, one above the
// largest seed value; 4294967297 would pass for 1 if cut to 32 bits; 1025 is one thread too many;
// 99999999999999999999 does not fit 64 bits and must still be quoted as typed. The two --around
// values of 19 digits are the ends of the signed 64-bit range. In "unknown option --bogus (" the
// bracket follows the name at once, so no similar option may be suggested there.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineBadUsageTest,
    ::testing::Values(
        BadUsage{{}, "ostravale", "subcommand"},
        BadUsage{{"shuffle", "--json"}, "ostravale", "shuffle"},
        BadUsage{{"generate", "--seed-value", "4294967296"}, "ostravale generate", "--seed-value"},
        BadUsage{{"generate", "--seed-value", "-1"}, "ostravale generate", "--seed-value"},
        BadUsage{{"generate", "--seed-value", "twelve"}, "ostravale generate", "--seed-value"},
        // Not taken for 16 without a word.
        BadUsage{{"generate", "--seed-value", "0x10"}, "ostravale generate", "decimal"},
        BadUsage{{"generate", "--clean", "/nonexistent/folder"}, "ostravale generate", "--clean"},
        BadUsage{{"generate", "extra"}, "ostravale generate", "unexpected argument extra"},
        // A mistyped option is named as typed, with the nearest the command has.
        BadUsage{{"generate", "--seed", "12345"},
                 "ostravale generate",
                 "unknown option --seed: did you mean --seed-value?"},
        BadUsage{{"verify", "--seedvalue", "3"},
                 "ostravale verify",
                 "unknown option --seedvalue: did you mean --seed-value?"},
        BadUsage{{"find-seed", "--thread=3"},
                 "ostravale find-seed",
                 "unknown option --thread: did you mean --threads?"},
        BadUsage{{"spoiler", "--bogus"}, "ostravale spoiler", "unknown option --bogus ("},
        BadUsage{{"genrate"}, "ostravale", "no subcommand genrate: did you mean generate?"},
        BadUsage{{"--verison"}, "ostravale", "unknown option --verison: did you mean --version?"},
        BadUsage{{"--seed-value", "5"},
                 "ostravale",
                 "unknown option --seed-value: options come after the subcommand (generate, "},
        BadUsage{{"--seed-value", "5", "generate"},
                 "ostravale generate",
                 "--seed-value is given before generate: put it after the subcommand"},
        BadUsage{{"extract", "nosuch.iso"}, "ostravale extract", "nosuch.iso", false},
        BadUsage{
            {"spoiler", "--seed"}, "ostravale spoiler", "--seed needs its value, as in --seed DIR"},
        BadUsage{{"verify", "--around"},
                 "ostravale verify",
                 "--around needs its value, as in --around TIME"},
        BadUsage{{"generate", "--seed-value", "1", "--seed-value", "2"},
                 "ostravale generate",
                 "--seed-value is given more than once"},
        BadUsage{{"spoiler", "--seed", "/nonexistent/folder"}, "ostravale spoiler", "--seed"},
        BadUsage{{"verify", "--json"}, "ostravale verify", "--json"},
        BadUsage{{"verify", "--seed-value", "x"}, "ostravale verify", "--seed-value"},
        BadUsage{{"verify", "--seed-value", "4294967296"}, "ostravale verify", "--seed-value"},
        BadUsage{{"verify", "--around", "yesterday"}, "ostravale verify", "--around"},
        BadUsage{{"verify", "--around", "5", "--seed-value", "5"}, "ostravale verify", "--"},
        BadUsage{{"find-seed", "--window", "0"}, "ostravale find-seed", "--window"},
        BadUsage{{"find-seed", "--window", "4294967297"}, "ostravale find-seed", "--window"},
        BadUsage{{"find-seed", "--around", "yesterday"}, "ostravale find-seed", "--around"},
        BadUsage{{"find-seed", "--window", "0x10"}, "ostravale find-seed", "--window"},
        BadUsage{{"find-seed", "--window", "-1"}, "ostravale find-seed", "--window"},
        BadUsage{{"find-seed", "--all", "--window", "5"}, "ostravale find-seed", "--window"},
        BadUsage{{"find-seed", "--threads", "0"}, "ostravale find-seed", "--threads"},
        BadUsage{{"find-seed", "--threads", "1025"}, "ostravale find-seed", "--threads"},
        BadUsage{{"find-seed", "--threads", "-1"}, "ostravale find-seed", "--threads"},
        BadUsage{{"find-seed", "--threads", "0x10"}, "ostravale find-seed", "--threads"},
        BadUsage{{"find-seed", "--threads", "4294967297"}, "ostravale find-seed", "--threads"},
        BadUsage{{"find-seed", "--threads", "99999999999999999999"},
                 "ostravale find-seed",
                 "--threads: 99999999999999999999 is not from 1 to 1024"},
        BadUsage{{"find-seed", "--around=9223372036854775807"}, "ostravale find-seed", "--around"},
        BadUsage{{"find-seed", "--around=-9223372036854775808", "--window", "1"},
                 "ostravale find-seed",
                 "--around"},
        BadUsage{{"find-seed", "--around", "9999-12-31T23:59:59Z", "--all"},
                 "ostravale find-seed",
                 "years 0000 to 9999"},
        BadUsage{
            {"find-seed", "--around", "2026-02-30T10:00:00Z"}, "ostravale find-seed", "--around"}));

// The space after names such as "--clean DIR " is part of what is searched for, so the value's
// name must stand as a word of its own. A new option is covered once it is added to the list of
// its subcommand.
TEST(CommandLineTest, HelpOfEachSubcommandNamesItsOptions) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> commands = {
      {"generate",
       {"--seed-value N ", "--clean DIR ", "--out DIR ", "--spoiler FILE ", "4294967295"}},
      {"spoiler", {"--clean DIR ", "--seed DIR ", "--json"}},
      {"verify",
       {"--clean DIR ", "--seed DIR ", "--seed-value N ", "--around TIME ", "not with --around"}},
      {"find-seed",
       {"--clean DIR ", "--seed DIR ", "--around TIME ", "--window SECONDS ", "--all",
        "--threads N ", "1024"}},
      {"extract", {"IMAGE", "--out DIR "}},
  };
  for (const auto& [command, options] : commands) {
    const Outcome outcome = run({command, "--help"});
    EXPECT_EQ(outcome.status, 0) << command;
    EXPECT_EQ(outcome.err, "") << command;
    for (const std::string& option : options)
      EXPECT_NE(outcome.out.find(option), std::string::npos) << command << option;
    // Each value named in words, never by the parser's types and rules.
    for (std::string_view parserWord : kParserWords)
      EXPECT_EQ(outcome.out.find(parserWord), std::string::npos) << command << parserWord;
  }
  const Outcome top = run({"--help"});
  EXPECT_EQ(top.status, 0);
  for (const char* command : {"generate", "spoiler", "verify", "find-seed"}) {
    EXPECT_NE(top.out.find(command), std::string::npos) << command;
  }
}

// The whole output is compared, so neither a further line nor the complaint about a missing
// subcommand may appear with any of the three spellings.
TEST(CommandLineTest, VersionNeedsNoSubcommand) {
  for (const char* asked : {"--version", "-v", "-V"}) {
    const Outcome outcome = run({asked});
    EXPECT_EQ(outcome.status, 0) << asked;
    EXPECT_EQ(outcome.out, "ostravale " + std::string(kVersion) + "\n") << asked;
    EXPECT_EQ(outcome.err, "") << asked;
  }
}

// One state of the working folder and the command run in it. prepare gets the path of an empty
// temporary folder and builds what the case needs; arguments, status and err then say what is run
// and what must come of it.
struct FolderCase {
  std::string name;
  std::function<void(const std::filesystem::path& working)> prepare;
  std::vector<std::string> arguments;
  int status;
  std::string err;  // with {W} for the working folder in full, '/' for the system's separator
  friend void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }
};

class CommandLineFolderTest : public ::testing::TestWithParam<FolderCase> {};

// Clean and Seed are found in the working folder as the classic tool finds them, and a folder
// that cannot be used is named in full with what to do, before any file is touched.
TEST_P(CommandLineFolderTest, FindsTheFoldersOrNamesTheOneMissing) {
  const FolderCase& c = GetParam();
  // The name of a row decides here: one containing "Case" is skipped on Windows, where two
  // spellings of a name usually mean one folder. A new row that relies on letter case needs the
  // word in its name, and other rows must avoid it.
  if (test::kWindows && c.name.find("Case") != std::string::npos)
    GTEST_SKIP() << test::kOneSpellingOnWindows;
  test::TempFolder working;
  c.prepare(working.path());
  // Taken after prepare and before the run, so a difference later on can only come from the
  // command.
  const auto before = test::snapshotFolder(working.path());
  CommandLineSetting setting;
  setting.workingFolder = working.path();
  const Outcome outcome = run(c.arguments, setting);
  EXPECT_EQ(outcome.status, c.status) << outcome.err;
  std::string expected = c.err;
  // Replaces one {W} at a time, 3 characters each, until none is left; some messages name the
  // working folder twice, as kOneFolder does. The path is known only at run time, which is why the
  // table holds the mark instead.
  for (std::size_t at; (at = expected.find("{W}")) != std::string::npos;)
    expected.replace(at, 3, fullPath(working.path()));
  // The full text is compared, so a row with status 0 and an empty err also demands that nothing
  // was reported.
  EXPECT_EQ(outcome.err, test::native(expected));
  // A refused command must leave the folder as prepare left it. Rows that succeed are not held to
  // this, and their output is not looked at here.
  if (c.status == 2) {
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(test::snapshotFolder(working.path()), before);
  }
}

// Makes the sample game files and a seed of seed value 5 under the two folder names given. It
// calls runGenerate with exact paths, so the lookup under test plays no part in the preparation.
// ASSERT_EQ needs a function returning void and leaves only this helper: the caller goes on, with
// the failure recorded.
void sampleIn(const std::filesystem::path& working, const char* clean, const char* seed) {
  writeSampleFolder(working, false);
  // By way of tmp the rename works for all names used here: from "Clean" to "clean" it does not
  // hang on the file system telling the two spellings apart, and from "Clean" to "Clean" it ends
  // where it began.
  std::filesystem::rename(working / "Clean", working / "tmp");
  std::filesystem::rename(working / "tmp", working / clean);
  std::ostringstream out, err;
  ASSERT_EQ(runGenerate({5u, working / clean, working / seed, {}}, out, err), 0) << err.str();
}

// These texts are the middle of an error line. Each row puts the command in front and the pointer
// to its help behind, so one wording is checked for several subcommands.
const std::string kNoClean =
    "no Clean folder at {W}/Clean: make a folder named Clean there and copy the 78 game files of "
    "the disc into it, or name the folder with --clean";
const std::string kNoSeed =
    "no Seed folder at {W}/Seed: make a seed there first (ostravale generate, or "
    "ostravale-randomizer without arguments), or name the folder with --seed";

// Fits the rows in which Clean is given as the seed too. Where --clean names the Seed folder the
// paths differ, and that row spells out its own text.
const std::string kOneFolder =
    "the Clean folder {W}/Clean is the Seed folder {W}/Clean: give --clean the folder of the 78 "
    "game files of the disc, and --seed the folder of the seed";
// Expected only when both folders are looked for by their usual names and both are missing. Once
// --seed names an existing folder, the line is about Clean alone, as in
// FindSeedWithNeitherButSeedNamed.
const std::string kNeither =
    "no Clean folder and no Seed folder in {W}: run it in the folder that holds them, or name "
    "them with --clean and --seed";

// A relative path such as "gone" must come back as {W}/gone, which shows that options start from
// the working folder of the setting and not from the folder the tests run in. The option suggested
// depends on the command: generate speaks of --out where verify and find-seed speak of --seed.
INSTANTIATE_TEST_SUITE_P(
    Folders, CommandLineFolderTest,
    ::testing::Values(
        FolderCase{"GenerateWithoutClean",
                   [](const auto&) {},
                   {"generate", "--seed-value", "5"},
                   2,
                   "ostravale generate: " + kNoClean + " (see 'ostravale generate --help')\n"},
        // Started in another folder: both folders named in one line.
        FolderCase{"VerifyWithNeither",
                   [](const auto&) {},
                   {"verify"},
                   2,
                   "ostravale verify: " + kNeither + " (see 'ostravale verify --help')\n"},
        FolderCase{"FindSeedWithNeither",
                   [](const auto&) {},
                   {"find-seed"},
                   2,
                   "ostravale find-seed: " + kNeither + " (see 'ostravale find-seed --help')\n"},
        FolderCase{"VerifyWithoutClean",
                   [](const auto& working) { std::filesystem::create_directory(working / "Seed"); },
                   {"verify"},
                   2,
                   "ostravale verify: " + kNoClean + " (see 'ostravale verify --help')\n"},
        FolderCase{"FindSeedWithNeitherButSeedNamed",
                   [](const auto& working) { std::filesystem::create_directory(working / "mine"); },
                   {"find-seed", "--seed", "mine"},
                   2,
                   "ostravale find-seed: " + kNoClean + " (see 'ostravale find-seed --help')\n"},
        FolderCase{"SpoilerWithoutSeed",
                   [](const auto&) {},
                   {"spoiler"},
                   2,
                   "ostravale spoiler: " + kNoSeed + " (see 'ostravale spoiler --help')\n"},
        FolderCase{"VerifyWithoutSeed",
                   [](const auto& working) { writeSampleFolder(working, false); },
                   {"verify"},
                   2,
                   "ostravale verify: " + kNoSeed + " (see 'ostravale verify --help')\n"},
        // Clean and Seed mixed up: no seed judged against itself.
        FolderCase{"VerifySeedIsTheCleanFolder",
                   [](const auto& working) { writeSampleFolder(working); },
                   {"verify", "--seed", "Clean"},
                   2,
                   "ostravale verify: " + kOneFolder + " (see 'ostravale verify --help')\n"},
        FolderCase{"FindSeedCleanIsTheSeedFolder",
                   [](const auto& working) { sampleIn(working, "Clean", "Seed"); },
                   {"find-seed", "--clean", "Seed"},
                   2,
                   "ostravale find-seed: the Clean folder {W}/Seed is the Seed folder {W}/Seed: "
                   "give --clean the folder of the 78 game files of the disc, and --seed the "
                   "folder of the seed (see 'ostravale find-seed --help')\n"},
        FolderCase{"SpoilerSeedIsTheCleanFolder",
                   [](const auto& working) { writeSampleFolder(working); },
                   {"spoiler", "--seed", "Clean"},
                   2,
                   "ostravale spoiler: " + kOneFolder + " (see 'ostravale spoiler --help')\n"},
        FolderCase{"GivenCleanMissing",
                   [](const auto& working) { writeSampleFolder(working); },
                   {"verify", "--clean", "gone"},
                   2,
                   "ostravale verify: no folder or disc image at {W}/gone (--clean): give "
                   "--clean the folder that holds the 78 game files of the disc, or the disc "
                   "image (see 'ostravale verify --help')\n"},
        FolderCase{"GivenSeedMissingForSpoiler",
                   [](const auto&) {},
                   {"spoiler", "--seed", "gone"},
                   2,
                   "ostravale spoiler: no folder at {W}/gone (--seed): give --seed the folder "
                   "that holds the seed (see 'ostravale spoiler --help')\n"},
        FolderCase{"TwoCleanFoldersByCase",
                   [](const auto& working) {
                     writeSampleFolder(working);
                     // The message must name "Clean and clean" in this order, whatever order the
                     // folder is listed in; capitals sort before small letters.
                     std::filesystem::create_directory(working / "clean");
                   },
                   {"verify"},
                   2,
                   "ostravale verify: two folders named Clean in {W}, Clean and clean: rename or "
                   "remove one, or name one with --clean (see 'ostravale verify --help')\n"},
        FolderCase{"TwoOutputFoldersByCase",
                   [](const auto& working) {
                     writeSampleFolder(working);
                     // The sample already has a Seed folder, so this is the second spelling.
                     // generate must refuse to choose between them, since it would write into the
                     // one it picked.
                     std::filesystem::create_directory(working / "SEED");
                   },
                   {"generate", "--seed-value", "5"},
                   2,
                   "ostravale generate: two folders named Seed in {W}, SEED and Seed: rename or "
                   "remove one, or name one with --out (see 'ostravale generate --help')\n"},
        FolderCase{"LowerCaseFoldersByCase",
                   [](const auto& working) { sampleIn(working, "clean", "seed"); },
                   {"verify"},
                   0,
                   ""},
        FolderCase{"SpoilerWithoutCleanIsNotVerified",
                   [](const auto& working) {
                     sampleIn(working, "Clean", "Seed");
                     // Clean was needed to make the seed and goes only now. The spoiler must still
                     // succeed, with nothing on err about the missing folder.
                     std::filesystem::remove_all(working / "Clean");
                   },
                   {"spoiler"},
                   0,
                   ""}),
    [](const auto& info) { return info.param.name; });

// generate finds a seed folder spelled otherwise too, and replaces the seed there.
TEST(CommandLineTest, GenerateWritesIntoTheSeedFolderOfAnyLetterCase) {
  if (test::kWindows) GTEST_SKIP() << test::kOneSpellingOnWindows;
  test::TempFolder working;
  // With false the sample comes without a Seed folder, so the "seed" made below is the only one
  // generate can find.
  writeSampleFolder(working.path(), false);
  std::filesystem::rename(working.path() / "Clean", working.path() / "CLEAN");
  std::filesystem::create_directory(working.path() / "seed");
  CommandLineSetting setting;
  setting.workingFolder = working.path();
  const Outcome outcome = run({"generate", "--seed-value", "5"}, setting);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // All 78 game files must have arrived in the existing folder; the next check makes sure that no
  // second one was made under the usual spelling.
  EXPECT_EQ(test::snapshotFolder(working.path() / "seed").size(), 78u);
  EXPECT_FALSE(std::filesystem::exists(working.path() / "Seed"));
}

// Searches for a known seed value in three ways that must all give the same first line. 1766361600
// + 2^31 = 3913845248 is its twin, and the one nearer the time given is named first.
TEST(CommandLineTest, FindSeedOverEveryValueOrOnTheMostThreads) {
  test::TempFolder folder;
  writeSampleFolder(folder.path());
  const std::string clean = (folder.path() / "Clean").string();
  const std::string seed = (folder.path() / "Seed").string();
  ASSERT_EQ(run({"generate", "--clean", clean, "--out", seed, "--seed-value", "1766361600"}).status,
            0);
  // The second search covers 200 values around 1766361650, from 1766361550 to 1766361749, and so
  // holds the value 50 seconds back. It asks for 1024 threads, the most allowed and more than
  // there are values to try.
  const std::vector<std::vector<std::string>> searches = {
      {"--around", "1766361650", "--all"},
      {"--around", "1766361650", "--window", "200", "--threads", "1024"},
      // Without a window every seed value, here almost all of them: 2^30 - 1000 seconds away
      // lies the value, 2^30 + 1000 its twin.
      {"--around", std::to_string(1766361600LL + (1LL << 30) - 1000)},
  };
  // A copy, because the command and its folders are put in front of the options.
  for (std::vector<std::string> arguments : searches) {
    arguments.insert(arguments.begin(), {"find-seed", "--clean", clean, "--seed", seed});
    const Outcome outcome = run(arguments);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The line break belongs to the text compared, so the first line must end right after the
    // twin; what follows it is left open.
    EXPECT_EQ(outcome.out.rfind("seed value 1766361600 (also 3913845248: the same seed)\n", 0), 0u)
        << outcome.out;
  }
}

// The seed value or time given is tried first; of two seed values 2^31 apart, which make the same
// seed, the one nearer it is named first.
TEST(CommandLineTest, VerifyNamesTheSeedValueNearestTheOneOrTheTimeGiven) {
  test::TempFolder folder;
  writeSampleFolder(folder.path());
  const std::string clean = (folder.path() / "Clean").string();
  const std::string seed = (folder.path() / "Seed").string();
  ASSERT_EQ(run({"generate", "--clean", clean, "--out", seed, "--seed-value", "1766361600"}).status,
            0);
  const std::string low = "1766361600 (also 3913845248: the same seed)";
  const std::string high = "3913845248 (also 1766361600: the same seed)";
  // The numbers given need not be the seed value itself. 3913845200 lies 48 below the high twin
  // and 3913845300 lies 52 above it, so both name the high one first. 2025-12-22T00:00:10Z is
  // 1766361610, 10 above the low one. --around is given once as a date and once as plain seconds.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--seed-value", "1766361600"}, low},
      {{"--seed-value", "3913845200"}, high},
      {{"--around", "2025-12-22T00:00:10Z"}, low},
      {{"--around", "3913845300"}, high},
  };
  for (const auto& [options, named] : cases) {
    std::vector<std::string> arguments = {"verify", "--clean", clean, "--seed", seed};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const Outcome outcome = run(arguments);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out.rfind("sound: the seed of seed value " + named + ", fingerprint ", 0), 0u)
        << outcome.out;
  }
}

// Makes the search fail on purpose, because the message about a search without a match names the
// span that was tried, and the span shows how the window was read. Seed value 5 is a time in 1970,
// far from the windows of 2025.
TEST(CommandLineTest, FindSeedCountsInDecimalWhateverTheLeadingZeros) {
  test::TempFolder folder;
  writeSampleFolder(folder.path());
  const std::string clean = (folder.path() / "Clean").string();
  const std::string seed = (folder.path() / "Seed").string();
  ASSERT_EQ(run({"generate", "--clean", clean, "--out", seed, "--seed-value", "5"}).status, 0);
  // The window starts half its length, rounded down, before the time given. 010 read as ten gives
  // 5 - 5 = 0 to second 9; read as octal it would be 8 and give seconds 1 to 8. 0003 gives 5 - 1 =
  // 4 to second 6.
  const std::pair<const char*, const char*> windows[] = {
      {"010", "from 2025-12-22 00:00:00 UTC to 2025-12-22 00:00:09 UTC"},
      {"0003", "from 2025-12-22 00:00:04 UTC to 2025-12-22 00:00:06 UTC"},
  };
  for (const auto& [window, span] : windows) {
    const Outcome outcome = run({"find-seed", "--clean", clean, "--seed", seed, "--around",
                                 "2025-12-22T00:00:05Z", "--window", window, "--threads", "002"});
    // Status 1 means a search that ran to its end without a match, as opposed to 2 for bad usage;
    // so the leading zeros of --threads were accepted too.
    EXPECT_EQ(outcome.status, 1) << window;
    EXPECT_NE(outcome.err.find(span), std::string::npos) << outcome.err;
  }
}

#ifndef _WIN32
std::string fileText(const std::filesystem::path& file) {
  const std::vector<std::uint8_t> bytes = test::readFile(file);
  return {bytes.begin(), bytes.end()};
}

// The companion itself, sent SIGINT as Ctrl-C sends it, in a search of every value that no value
// matches.
TEST(CommandLineTest, InterruptedSearchEndsWithStatus130AndNoClaim) {
  test::TempFolder folder;
  writeSampleFolder(folder.path());
  const std::string clean = (folder.path() / "Clean").string();
  const std::string seed = (folder.path() / "Seed").string();
  ASSERT_EQ(run({"generate", "--clean", clean, "--out", seed, "--seed-value", "5"}).status, 0);
  const auto unwritten = resolveToolPath(folder.path() / "Seed", "X1Z_AS.BIN");
  std::vector<std::uint8_t> bytes = test::readFile(unwritten);
  // Flipping one bit gives the file a content that no seed value leads to, so the search cannot
  // end early with a match while the signal is on its way.
  bytes[100] ^= 1;  // no patch writes it
  test::writeFile(unwritten, bytes);
  const std::string out = (folder.path() / "out.txt").string();
  const std::string err = (folder.path() / "err.txt").string();
  // A signal that comes before the search began ends the process: then wait longer.
  // The whole search takes seconds.
  for (const int delay : {200, 600, 1500}) {
    // The paths are built before the fork, so the child only opens files, redirects its output and
    // starts the program. If that start fails, _exit ends the child with 127 without running the
    // exit handlers of the test program or flushing its copied buffers, and the check for 130
    // below fails.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      // Emptied at each attempt, so nothing from an earlier child can be taken for output of this
      // one.
      const int outFile = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int errFile = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(outFile, STDOUT_FILENO);
      ::dup2(errFile, STDERR_FILENO);
      ::execl(OSTRAVALE_COMPANION_EXE, "ostravale", "find-seed", "--clean", clean.c_str(), "--seed",
              seed.c_str(), "--all", "--threads", "2", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // The wait counts from the fork and includes the start of the program. A child that has
    // already ended keeps its process id until waitpid collects it, so the signal cannot reach
    // another process.
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    ::kill(child, SIGINT);
    int status = 0;
    // Only a guard against a search that goes on: the stop comes at once.
    for (int tick = 0; tick < 600 && ::waitpid(child, &status, WNOHANG) == 0; ++tick)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Returns 0 only if the child still runs after the 600 rounds of 100 ms, about a minute. If
    // the loop already collected it, this call fails with -1 and leaves status as the loop set it.
    // A child that goes on is killed and collected before the test fails, so none is left behind.
    if (::waitpid(child, &status, WNOHANG) == 0) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      FAIL() << "the search went on after SIGINT";
    }
    // Ended by the signal itself and not by an exit of its own: the program was not yet handling
    // SIGINT, and the next round waits longer.
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) continue;
    ASSERT_TRUE(WIFEXITED(status)) << status;
    // 130 is 128 + 2, the number of SIGINT, as shells report an interrupted command. out must be
    // empty and err must hold just the one line, so a stopped search says neither that it found a
    // value nor that there is none.
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_EQ(fileText(out), "");
    EXPECT_EQ(fileText(err), "ostravale find-seed: the search was stopped before its end\n");
    return;
  }
  FAIL() << "SIGINT always came before the search began";
}
#endif

// Clean and the output folder are the same empty folder. The refusal must speak of that and not of
// missing game files, so the folders are compared before the files are read, and nothing may have
// been written by then.
TEST(CommandLineTest, GenerateIntoTheCleanFolderIsRefused) {
  test::TempFolder folder;
  const Outcome outcome = run({"generate", "--clean", folder.path().string(), "--out",
                               folder.path().string(), "--seed-value", "5"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_NE(outcome.err.find("lies in the Clean folder"), std::string::npos) << outcome.err;
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
}  // namespace ostravale
