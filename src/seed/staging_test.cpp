#include "seed/staging.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/memory_file_store.h"
#include "core/staging_list.h"
#include "tests/sample_clean.h"
#include "tests/test_support.h"

namespace ostravale {
namespace {

using test::RecordingConsole;
using test::ScriptedRandom;

// Memory files, with chosen paths failing the way a disk can.
class FaultyStore : public MemoryFileStore {
 public:
  ReadResult read(std::string_view path) override {
    ReadResult result = MemoryFileStore::read(path);
    if (shortReads.contains(foldPath(path))) {
      result.status = ReadStatus::Incomplete;
      result.bytes.resize(result.bytes.size() / 2);
    }
    return result;
  }
  WriteStatus write(std::string_view path, std::span<const std::uint8_t> bytes) override {
    if (unopenableWrites.contains(foldPath(path))) return WriteStatus::CannotOpen;
    const WriteStatus status = MemoryFileStore::write(path, bytes);
    return shortWrites.contains(foldPath(path)) ? WriteStatus::Incomplete : status;
  }
  std::set<std::string> shortReads, shortWrites, unopenableWrites;
};

class StagingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& [name, bytes] : sampleCleanFiles()) {
      store.write("Clean\\" + sampleFileName(name), bytes);
    }
  }
  std::vector<std::string> stage() {
    stageGameFiles(run);
    return console.transcript;
  }

  FaultyStore store;
  RecordingConsole console;
  ScriptedRandom noDraws{};
  SeedRun run{store, console, noDraws};
};

TEST_F(StagingTest, CopiesEveryFileUnchangedWithoutDrawing) {
  const std::vector<std::string> transcript = stage();
  EXPECT_EQ(transcript, std::vector<std::string>(std::begin(kStagingList), std::end(kStagingList)));
  EXPECT_FALSE(run.stagingError);
  for (const auto& [name, bytes] : sampleCleanFiles()) {
    ASSERT_NE(store.find(seedPath(name)), nullptr) << name;
    EXPECT_EQ(*store.find(seedPath(name)), bytes) << name;
  }
  EXPECT_EQ(noDraws.consumed(), 0u);
}

struct CopyFault {
  std::string_view what;
  bool shortRead, shortWrite, unopenable;
  std::vector<std::string> lines;
  friend void PrintTo(const CopyFault& c, std::ostream* out) { *out << c.what; }
};

class CheckedCopyTest : public StagingTest, public ::testing::WithParamInterface<CopyFault> {};

TEST_P(CheckedCopyTest, FailedCopyIsReportedAndBlocksPatching) {
  const CopyFault& fault = GetParam();
  if (fault.shortRead) store.shortReads.insert(foldPath("Clean\\X019.BIN"));
  if (fault.shortWrite) store.shortWrites.insert(foldPath("Seed\\X019.BIN"));
  if (fault.unopenable) store.unopenableWrites.insert(foldPath("Seed\\X019.BIN"));
  const std::vector<std::string> transcript = stage();
  std::vector<std::string> expected = {"X013"};
  expected.insert(expected.end(), fault.lines.begin(), fault.lines.end());
  expected.emplace_back("X022");
  EXPECT_EQ(std::vector<std::string>(transcript.begin(), transcript.begin() + expected.size()), expected);
  EXPECT_TRUE(run.stagingError);
  EXPECT_TRUE(run.report.isBlocked("Seed\\x019.bin"));
  EXPECT_FALSE(run.report.isBlocked("Seed\\X022.BIN"));
}

INSTANTIATE_TEST_SUITE_P(Faults, CheckedCopyTest,
                         ::testing::Values(CopyFault{"ReadStopsEarly", true, false, false, {"X019", "COPY ERROR"}},
                                           CopyFault{"WriteStopsEarly", false, true, false, {"X019", "COPY ERROR"}},
                                           CopyFault{"OutputCannotOpen", false, false, true, {"COPY ERROR"}}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace ostravale
