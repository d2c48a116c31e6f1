/*
 * Runs stageGameFiles against in-memory stores and checks the console lines, the problem lines,
 * the seed in memory and the emptied files on disk. The fixture fills a disk with sample Clean
 * files and an older seed, and stage() runs the phase once and hands back the transcript. One test
 * covers the run without faults. The parameterized one makes a single path fail per case, always
 * for X019, and checks that only that file is lost.
 */
#include "seed/staging.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/memory_file_store.h"
#include "core/staging_list.h"
#include "core/tool_paths.h"
#include "tests/sample_clean.h"
#include "tests/test_support.h"

namespace ostravale {
namespace {

using test::RecordingConsole;
using test::ScriptedRandom;

// Memory files, with chosen paths failing the way a disk can.
class FaultyStore : public MemoryFileStore {
 public:
  // The fault sets hold folded paths and each lookup folds its argument, so a fault must be
  // inserted through foldPath to match.
  ReadResult read(std::string_view path) override {
    ReadResult result = MemoryFileStore::read(path);
    if (shortReads.contains(foldPath(path))) {
      // Half of the bytes still come back with the Incomplete status, so a caller that looked only
      // at the bytes would take a truncated file into the seed.
      result.status = ReadStatus::Incomplete;
      result.bytes.resize(result.bytes.size() / 2);
      result.kind = FailureKind::System;
      result.reason = "Input/output error";
    }
    if (ambiguousReads.contains(foldPath(path))) {
      return {ReadStatus::Ambiguous,
              {},
              FailureKind::TwoEntries,
              "two entries for one name in Clean: X019.BIN and x019.bin"};
    }
    return result;
  }
  WriteResult write(std::string_view path, std::span<const std::uint8_t> bytes) override {
    // Refused before the base class is reached, so the older seed's five bytes stay in the store.
    if (unopenableWrites.contains(foldPath(path))) {
      return {WriteStatus::CannotOpen, FailureKind::Refused, "Permission denied"};
    }
    // The base write has already taken effect when a short write is reported; only the returned
    // status tells the caller of the failure.
    const WriteResult result = MemoryFileStore::write(path, bytes);
    if (shortWrites.contains(foldPath(path)))
      return {WriteStatus::Incomplete, FailureKind::System, "No space left"};
    return result;
  }
  std::set<std::string> shortReads, ambiguousReads, shortWrites, unopenableWrites;
};

class StagingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& [name, bytes] : sampleCleanFiles()) {
      disk.write("Clean\\" + sampleFileName(name), bytes);
      // Five nonzero bytes, so that a file emptied by staging can be told from one it never
      // touched.
      disk.write(seedPath(name), std::vector<std::uint8_t>(5, 1));  // an older seed
    }
  }
  std::vector<std::string> stage() {
    outcome = stageGameFiles(disk, run);
    staged = outcome.staged;
    return console.transcript;
  }

  StagingOutcome outcome;
  Staged staged = Staged::NoGameFiles;

  FaultyStore disk;
  MemoryFileStore seed;
  RecordingConsole console;
  ScriptedRandom noDraws{};
  // Declared after the seed, console and random source because members are initialized in
  // declaration order and the run is built from these three.
  SeedRun run{seed, console, noDraws};
};

TEST_F(StagingTest, PutsEveryFileIntoTheSeedAndEmptiesTheOldOnes) {
  const std::vector<std::string> transcript = stage();
  EXPECT_EQ(transcript, std::vector<std::string>(std::begin(kStagingList), std::end(kStagingList)));
  EXPECT_FALSE(run.stagingError);
  EXPECT_TRUE(console.problems.empty());
  for (const auto& [name, bytes] : sampleCleanFiles()) {
    ASSERT_NE(seed.find(seedPath(name)), nullptr) << name;
    EXPECT_EQ(*seed.find(seedPath(name)), bytes) << name;
    EXPECT_TRUE(disk.find(seedPath(name))->empty()) << name;
  }
  // Staging must consume no random values, since a draw here would shift every later one.
  EXPECT_EQ(noDraws.consumed(), 0u);
}

struct CopyFault {
  std::string_view what;
  // A pointer to member, so each case names which fault set of the fixture's disk receives its
  // path.
  std::set<std::string> FaultyStore::*paths;
  std::string_view path;
  // The console lines that stand in place of the single X019 line: the name and then COPY ERROR,
  // or COPY ERROR alone.
  std::vector<std::string> lines;
  std::string problem;
  Staged staged;  // whether the old copy in Seed is still there
  friend void PrintTo(const CopyFault& c, std::ostream* out) { *out << c.what; }
};

class CheckedCopyTest : public StagingTest, public ::testing::WithParamInterface<CopyFault> {};

TEST_P(CheckedCopyTest, FailedCopyIsReportedNamedAndLeftOutOfTheSeed) {
  const CopyFault& fault = GetParam();
  (disk.*fault.paths).insert(foldPath(fault.path));
  // The fault is armed only after SetUp has written both folders, so the older seed's file exists
  // in the write cases too.
  const std::vector<std::string> transcript = stage();
  std::vector<std::string> expected = {"X013"};
  expected.insert(expected.end(), fault.lines.begin(), fault.lines.end());
  expected.emplace_back("X022");
  EXPECT_EQ(std::vector<std::string>(transcript.begin(), transcript.begin() + expected.size()),
            expected);
  // The fault's lines replace one line of the list: two lines make the transcript one longer than
  // the list, and one line leaves its length unchanged.
  EXPECT_EQ(transcript.size(), std::size(kStagingList) + fault.lines.size() - 1);
  EXPECT_EQ(console.problems, std::vector<std::string>{fault.problem});
  EXPECT_TRUE(run.stagingError);
  // Asked in lower case on purpose: a blocked path has to be found whatever its spelling.
  EXPECT_TRUE(run.report.isBlocked("Seed\\x019.bin"));
  EXPECT_EQ(seed.find("Seed\\X019.BIN"), nullptr);
  // X022 comes right after X019 in the transcript, so this shows that the failure does not spread
  // to the next file.
  EXPECT_FALSE(run.report.isBlocked("Seed\\X022.BIN"));
  EXPECT_EQ(staged, fault.staged);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Faults, CheckedCopyTest,
    ::testing::Values(
        CopyFault{"ReadStopsEarly",
                  &FaultyStore::shortReads,
                  "Clean\\X019.BIN",
                  {"X019", "COPY ERROR"},
                  test::native("Clean/X019.BIN") + ": cannot read: Input/output error",
                  Staged::Emptied},
        // Two spellings of one name in Clean: neither is taken, and the file is not called missing.
        CopyFault{"TwoSpellingsInClean",
                  &FaultyStore::ambiguousReads,
                  "Clean\\X019.BIN",
                  {"COPY ERROR"},
                  test::native("Clean/X019.BIN") + ": cannot read: two entries for one name in Clean: X019.BIN and "
                                                   "x019.bin",
                  Staged::Emptied},
        CopyFault{"EmptyingStopsEarly",
                  &FaultyStore::shortWrites,
                  "Seed\\X019.BIN",
                  {"X019", "COPY ERROR"},
                  test::native("Seed/X019.BIN") + ": cannot replace: No space left",
                  Staged::OldFileKept},
        CopyFault{"OutputCannotBeReplaced",
                  &FaultyStore::unopenableWrites,
                  "Seed\\X019.BIN",
                  {"COPY ERROR"},
                  test::native("Seed/X019.BIN") + ": cannot replace: Permission denied",
                  Staged::OldFileKept}),
    [](const auto& info) { return std::string(info.param.what); });
// clang-format on

}  // namespace
}  // namespace ostravale
