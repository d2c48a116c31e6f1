// Runs the built classic executable the way a player does, in a folder of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "core/staging_list.h"
#include "core/tool_paths.h"
#include "core/version.h"
#include "seed/run_seed.h"
#include "tests/disc_fixtures.h"
#include "tests/sample_clean.h"
#include "tests/test_support.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace ostravale {
namespace {

using test::kPauseMark;
using test::ProgramRun;
using test::snapshotFolder;
using test::TempFolder;
using Lines = std::vector<std::string>;

// Windows' "pause" prompts on standard output; elsewhere the tool prompts on standard error.
constexpr bool kPromptOnStandardOutput = test::kWindows;

ProgramRun runExecutable(const std::filesystem::path& folder, std::string_view arguments = "") {
  return test::runProgram(OSTRAVALE_RANDOMIZER_EXE, folder, arguments);
}

TEST(EndToEndTest, ClassicRunPrintsItsLinesThenPrompts) {
  TempFolder folder;
  writeSampleFolder(folder.path());
  const auto cleanBefore = snapshotFolder(folder.path() / "Clean");
  const ProgramRun run = runExecutable(folder.path());
  EXPECT_EQ(run.status, 0);
  Lines out(std::begin(kStagingList), std::end(kStagingList));
  out.emplace_back(kClosingLine);
  Lines err;
  (kPromptOnStandardOutput ? out : err).emplace_back(kPauseMark);
  EXPECT_EQ(run.out, out);
  EXPECT_EQ(run.err, err);
  EXPECT_EQ(snapshotFolder(folder.path() / "Clean"), cleanBefore);
}

TEST(EndToEndTest, MissingFileWithInputAtEndDoesNotHangAndFails) {
  TempFolder folder;
  writeSampleFolder(folder.path());
  std::filesystem::remove(folder.path() / "Clean" / "X1Z_AS.BIN");
  const ProgramRun run = runExecutable(folder.path());
  EXPECT_EQ(run.status, 1);
  ASSERT_EQ(kStagingList[std::size(kStagingList) - 1], "X1Z_AS");
  Lines out(std::begin(kStagingList), std::end(kStagingList) - 1);
  out.insert(out.end(), {"MISSING FILE X1Z_AS.BIN MISSING FILE",
                         "Copy X1Z_AS.BIN from Ostravale RT-50417(USA) CD to the Clean Folder then "
                         "restart the .exe "});
  Lines err = {fullPath(folder.path() / "Clean" / "X1Z_AS.BIN") +
               ": cannot read: " + std::generic_category().message(ENOENT)};
  (kPromptOnStandardOutput ? out : err).emplace_back(kPauseMark);
  out.emplace_back("COPY ERROR");
  EXPECT_EQ(run.out, out);
  EXPECT_EQ(run.err, err);
}

// A double-click starts the tool in a console of its own, whose window closes as the tool ends:
// standard output keeps its lines, standard error says once, naming the folder in full, what to
// make, and the window waits; from a prompt the same run ends with the same lines.
struct DoubleClickCase {
  std::string name;
  bool cleanFolder;
  Lines out;        // FOLDER for the folder's full path
  std::string err;  // the one line, FOLDER likewise
  bool runWaits;    // the run itself waits, from a prompt too
};

class DoubleClickTest : public ::testing::TestWithParam<DoubleClickCase> {};

TEST_P(DoubleClickTest, MissingFolderIsOneLineNamingItAndTheWindowWaits) {
  const DoubleClickCase& c = GetParam();
  TempFolder folder;
  if (c.cleanFolder) writeSampleFolder(folder.path(), false);
  const auto placed = [&](std::string line) {
    const std::string full = fullPath(folder.path());
    if (const auto at = line.find("FOLDER"); at != std::string::npos) line.replace(at, 6, full);
    return line;
  };
  const auto run = test::runProgramInConsoleOfItsOwn(OSTRAVALE_RANDOMIZER_EXE, folder.path(), "");
  if (!run) GTEST_SKIP() << test::kNoOwnConsoleOffWindows;
  EXPECT_EQ(run->status, 1);
  Lines out;
  for (const std::string& line : c.out) out.push_back(placed(line));
  Lines err{placed(c.err)};
  (kPromptOnStandardOutput ? out : err).emplace_back(kPauseMark);
  EXPECT_EQ(run->out, out);
  EXPECT_EQ(run->err, err);

  const ProgramRun prompt = runExecutable(folder.path());
  EXPECT_EQ(prompt.status, 1);
  if (!c.runWaits) (kPromptOnStandardOutput ? out : err).pop_back();
  EXPECT_EQ(prompt.out, out);
  EXPECT_EQ(prompt.err, err);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "Seed"));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, DoubleClickTest,
    ::testing::Values(
        DoubleClickCase{"NoSeedFolder", true, Lines(78, "COPY ERROR"),
                        test::native("No Seed folder at FOLDER/Seed: make a folder named Seed "
                                     "there, then run again."),
                        false},
        DoubleClickCase{"NeitherFolder",
                        false,
                        {test::native("NO GAME FILES in FOLDER/Clean: put the 78 .BIN files from "
                                      "the Ostravale RT-50417(USA) CD directly in that folder "
                                      "(make it if it is missing), then restart the .exe")},
                        "No Clean folder and no Seed folder in FOLDER: make two folders named "
                        "Clean and Seed there, copy the 78 game files from the disc into Clean, "
                        "then run again.",
                        true}),
    [](const auto& info) { return info.param.name; });

// A disc image named on the command line, as a file dropped on the program's icon arrives.
TEST(EndToEndTest, DiscImageGivenMakesTheSeedFromItsFiles) {
  const auto images = fixtures::discImagesFolder();
  if (!images) GTEST_SKIP() << "no test disc images: the Linux test build makes them";
  TempFolder folder;
  std::filesystem::create_directory(folder.path() / "Seed");
  const ProgramRun run =
      runExecutable(folder.path(), "\"" + (*images / "root-mode2.cue").string() + "\"");
  EXPECT_EQ(run.status, 0);
  ASSERT_FALSE(run.out.empty());
  EXPECT_TRUE(run.out.front().starts_with("Game files from ")) << run.out.front();
  EXPECT_NE(std::find(run.out.begin(), run.out.end(), std::string(kClosingLine)), run.out.end());
  EXPECT_EQ(snapshotFolder(folder.path() / "Seed").size(), std::size(kStagingList));
}

// Dropped on the icon, as a window of its own shows it: the .cue and its .bin files selected
// together are the image, and a name that leads nowhere is named in full before the wait.
TEST(EndToEndTest, DroppedOnTheIconIsReadAsThePlayerMeansIt) {
  const auto images = fixtures::discImagesFolder();
  if (!images) GTEST_SKIP() << "no test disc images: the Linux test build makes them";
  TempFolder folder;
  std::filesystem::create_directory(folder.path() / "Seed");
  const std::filesystem::path cue = *images / "Nested Game (Disc 1) (USA).cue";
  const std::string selected = "\"" + (*images / "Nested Game (Track 1).bin").string() + "\" \"" +
                               cue.string() + "\" \"" +
                               (*images / "Nested Game (Track 2).bin").string() + "\"";
  const auto dropped =
      test::runProgramInConsoleOfItsOwn(OSTRAVALE_RANDOMIZER_EXE, folder.path(), selected);
  if (!dropped) GTEST_SKIP() << test::kNoOwnConsoleOffWindows;
  EXPECT_EQ(dropped->status, 0) << (dropped->err.empty() ? "" : dropped->err.front());
  ASSERT_FALSE(dropped->out.empty());
  EXPECT_EQ(dropped->out.front(), "Game files from " + fullPath(cue) + ", the seed into " +
                                      fullPath(folder.path() / "Seed"));
  EXPECT_EQ(snapshotFolder(folder.path() / "Seed").size(), std::size(kStagingList));

  const auto before = snapshotFolder(folder.path());
  const auto typo =
      test::runProgramInConsoleOfItsOwn(OSTRAVALE_RANDOMIZER_EXE, folder.path(), "nosuch.cue");
  ASSERT_TRUE(typo);
  EXPECT_EQ(typo->status, 2);
  EXPECT_EQ(typo->out, Lines{std::string(kPauseMark)});
  EXPECT_EQ(typo->err,
            Lines{"ostravale-randomizer: no such file: " + fullPath(folder.path() / "nosuch.cue") +
                  " (give the disc image: a .cue, .bin, .img or .iso file)"});
  EXPECT_EQ(snapshotFolder(folder.path()), before);
}

TEST(EndToEndTest, VersionAndUnknownArgumentsLeaveTheFoldersAlone) {
  TempFolder folder;
  writeSampleFolder(folder.path());
  const auto before = snapshotFolder(folder.path());
  const ProgramRun version = runExecutable(folder.path(), "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, Lines{"ostravale-randomizer " + std::string(kVersion)});
  const ProgramRun unknown = runExecutable(folder.path(), "--bogus");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_TRUE(unknown.out.empty() || unknown.out == Lines{std::string(kPauseMark)});
  ASSERT_FALSE(unknown.err.empty());
  EXPECT_NE(unknown.err.front().find("ostravale --help"), std::string::npos);
  EXPECT_EQ(snapshotFolder(folder.path()), before);
}

#ifndef _WIN32
// A file size limit set by the shell: each write past it fails and the run says so, where the
// signal of the limit would end the process without a line.
TEST(EndToEndTest, FileSizeLimitIsAWriteErrorNotTheEndOfTheRun) {
  TempFolder folder;
  writeSampleFolder(folder.path());
  const std::string command = "cd '" + folder.path().string() + "' && ulimit -f 16 && '" +
                              std::filesystem::absolute(OSTRAVALE_RANDOMIZER_EXE).string() +
                              "' </dev/null >out.txt 2>err.txt";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw)) << "ended by a signal";
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  const std::vector<std::uint8_t> out = test::readFile(folder.path() / "out.txt");
  const std::string text(out.begin(), out.end());
  EXPECT_NE(text.find("WRITE ERROR Seed\\"), std::string::npos) << text;
  EXPECT_EQ(text.find(kClosingLine), std::string::npos) << text;
}

// A player who is not root, and a Seed folder that can be written but not listed: the run says
// why in one line per file and changes nothing, rather than writing without its lock.
TEST(EndToEndTest, AnotherUsersRunInAFolderItCannotOpenChangesNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run the tool as another user";
  if (std::system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "no setpriv";
  TempFolder folder;
  writeSampleFolder(folder.path());
  std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
  const std::string nobody = "65534";
  const std::string own = "chown -R " + nobody + ":" + nobody + " '" + folder.path().string() +
                          "' && chmod 0300 '" + (folder.path() / "Seed").string() + "'";
  ASSERT_EQ(std::system(own.c_str()), 0);
  const std::string command = "cd '" + folder.path().string() + "' && setpriv --reuid=" + nobody +
                              " --regid=" + nobody + " --clear-groups '" +
                              std::filesystem::absolute(OSTRAVALE_RANDOMIZER_EXE).string() +
                              "' </dev/null >out.txt 2>err.txt";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  const std::vector<std::uint8_t> err = test::readFile(folder.path() / "err.txt");
  // The folder refused every file alike: one line says so.
  EXPECT_EQ(std::string(err.begin(), err.end()),
            fullPath(folder.path() / "Seed") +
                ": cannot open the folder: Permission denied: put that right, then run again.\n");
  std::filesystem::permissions(folder.path() / "Seed", std::filesystem::perms::owner_all);
  EXPECT_TRUE(snapshotFolder(folder.path() / "Seed").empty());
}
#endif

}  // namespace
}  // namespace ostravale
