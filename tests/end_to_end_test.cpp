// Runs the built classic executable the way a player does, in a folder of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/run_seed.h"
#include "driver/staging_list.h"
#include "tests/sample_clean.h"
#include "tests/test_support.h"

namespace ostravale {
namespace {

using testing::snapshotFolder;
using testing::TempFolder;

std::vector<std::string> readLines(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

struct Outcome {
  int status;
  std::vector<std::string> out;
  std::string err;
};

Outcome runExecutable(const std::filesystem::path& folder) {
  const std::string command = "cd \"" + folder.string() + "\" && \"" OSTRAVALE_RANDOMIZER_EXE
                              "\" ignored arguments </dev/null >out.txt 2>err.txt";
  const int raw = std::system(command.c_str());
  Outcome outcome{raw, readLines(folder / "out.txt"), {}};
  std::ifstream err(folder / "err.txt");
  outcome.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
  std::filesystem::remove(folder / "out.txt");
  std::filesystem::remove(folder / "err.txt");
  return outcome;
}

TEST(EndToEndTest, ClassicRunPrintsItsLinesAndPromptsOnStandardError) {
  TempFolder folder;
  writeSampleFolder(folder.path());
  const auto cleanBefore = snapshotFolder(folder.path() / "Clean");
  const Outcome outcome = runExecutable(folder.path());
  EXPECT_EQ(outcome.status, 0);
  std::vector<std::string> expected(std::begin(kStagingList), std::end(kStagingList));
  expected.emplace_back(kClosingLine);
  EXPECT_EQ(outcome.out, expected);
  EXPECT_EQ(outcome.err, "Press any key to continue . . . \n");
  EXPECT_EQ(snapshotFolder(folder.path() / "Clean"), cleanBefore);
}

TEST(EndToEndTest, MissingFileWithInputAtEndDoesNotHangAndFails) {
  TempFolder folder;
  writeSampleFolder(folder.path());
  std::filesystem::remove(folder.path() / "Clean" / "X1Z_AS.BIN");
  const Outcome outcome = runExecutable(folder.path());
  EXPECT_NE(outcome.status, 0);
  ASSERT_EQ(outcome.out.size(), 80u);
  EXPECT_EQ(outcome.out[77], "MISSING FILE X1Z_AS.BIN MISSING FILE");
  EXPECT_EQ(outcome.out[79], "COPY ERROR");
  EXPECT_EQ(outcome.err, "Press any key to continue . . . \n");
}

}  // namespace
}  // namespace ostravale
