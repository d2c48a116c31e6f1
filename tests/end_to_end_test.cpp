// Runs the built classic executable the way a player does, in a folder of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "core/staging_list.h"
#include "core/version.h"
#include "seed/run_seed.h"
#include "tests/sample_clean.h"
#include "tests/test_support.h"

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
  Lines err = {test::native("Clean/X1Z_AS.BIN") +
               ": cannot read: " + std::generic_category().message(ENOENT)};
  (kPromptOnStandardOutput ? out : err).emplace_back(kPauseMark);
  out.emplace_back("COPY ERROR");
  EXPECT_EQ(run.out, out);
  EXPECT_EQ(run.err, err);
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

}  // namespace
}  // namespace ostravale
