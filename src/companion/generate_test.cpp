#include "companion/generate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "companion/companion_test_support.h"
#include "companion/fingerprint.h"
#include "companion/folder_store.h"
#include "seed/run_seed.h"
#include "tests/sample_clean.h"
#include "tests/test_support.h"

namespace ostravale {
namespace {

using test::snapshotFolder;
using test::TempFolder;

using Outcome = test::CommandOutcome;

Outcome generate(const GenerateOptions& options) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = runGenerate(options, out, err);
  return {status, out.str(), err.str()};
}

TEST(GenerateTest, MakesTheClassicRunsFilesIntoANewFolderAndPrintsValueAndFingerprint) {
  TempFolder classic;
  writeSampleFolder(classic.path());
  test::RecordingConsole console;
  ASSERT_EQ(runSeedInFolder(classic.path(), console, 987654321u), 0);

  TempFolder folder;
  writeSampleFolder(folder.path(), false);
  const auto cleanBefore = snapshotFolder(folder.path() / "Clean");
  const Outcome outcome =
      generate({987654321u, folder.path() / "Clean", folder.path() / "made" / "here", {}});

  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(snapshotFolder(folder.path() / "made" / "here"),
            snapshotFolder(classic.path() / "Seed"));
  EXPECT_EQ(snapshotFolder(folder.path() / "Clean"), cleanBefore);
  FolderFileStore store(classic.path() / "Clean", classic.path() / "Seed");
  EXPECT_EQ(outcome.out, "seed value 987654321\nfingerprint " +
                             fingerprint(GameFiles::read(store, "Seed")) + "\n");
}

TEST(GenerateTest, WritesTheSpoilerAsJsonOrTextByItsName) {
  TempFolder folder;
  writeSampleFolder(folder.path());
  for (const char* name : {"spoiler.json", "spoiler.txt"}) {
    const auto spoiler = folder.path() / name;
    const Outcome outcome =
        generate({5u, folder.path() / "Clean", folder.path() / "Seed", spoiler});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    std::ifstream in(spoiler);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const bool json = std::string(name).ends_with(".json");
    EXPECT_EQ(nlohmann::json::accept(text), json) << name;
    EXPECT_NE(text.find(json ? "\"codePairs\"" : "Code pairs"), std::string::npos) << name;
  }
}

TEST(GenerateTest, MissingCleanFileFailsWithTheRunsLinesAndNoFingerprint) {
  TempFolder folder;
  writeSampleFolder(folder.path());
  std::filesystem::remove(folder.path() / "Clean" / "X1RINO.BIN");
  const Outcome outcome =
      generate({5u, folder.path() / "Clean", folder.path() / "Seed", folder.path() / "s.txt"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "seed value 5\n");
  EXPECT_EQ(outcome.err.rfind(
                "Clean\\X1RINO.BIN: cannot read: " + std::generic_category().message(ENOENT) +
                    "\nMISSING FILE X1RINO.BIN MISSING FILE\n"
                    "Copy X1RINO.BIN from Ostravale RT-50417(USA) CD to the Clean Folder "
                    "then restart the .exe \n"
                    "COPY ERROR\n",
                0),
            0u)
      << outcome.err;
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "s.txt"));
}

TEST(GenerateTest, CopyErrorFollowsTheLineThatNamesTheFile) {
  TempFolder folder;
  writeSampleFolder(folder.path());
  std::filesystem::create_directories(folder.path() / "Seed" / "X019.BIN");
  const Outcome outcome = generate({5u, folder.path() / "Clean", folder.path() / "Seed", {}});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "Seed\\X019.BIN: cannot replace: a folder\nCOPY ERROR\n");
}

TEST(GenerateTest, OutputInTheWayOfAFileIsBadUsage) {
  TempFolder folder;
  writeSampleFolder(folder.path(), false);
  test::writeFile(folder.path() / "Seed", {1, 2, 3});
  const Outcome outcome = generate({5u, folder.path() / "Clean", folder.path() / "Seed", {}});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.out, "");
  EXPECT_NE(outcome.err.find("cannot make the folder"), std::string::npos) << outcome.err;
}

}  // namespace
}  // namespace ostravale
