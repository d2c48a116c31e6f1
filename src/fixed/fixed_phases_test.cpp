/*
 * Runs the two fixed write steps, marker stamps and fixed patches, on files in memory and checks
 * which bytes change and how often files are loaded and saved. The fixture stages the same known
 * bytes under each name and hands the steps a store that logs its traffic. Afterwards changes()
 * turns the files into a set of path and offset pairs, and cycles() turns the log into a count per
 * file. The sets are matched with the offsets the steps report, while hand-written cases pin
 * actual values.
 */
#include "fixed/fixed_phases.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/memory_file_store.h"
#include "core/tool_paths.h"
#include "fixed/marker_stamps.h"
#include "tests/test_support.h"

namespace ostravale {
namespace {

using test::RecordingConsole;
using test::ScriptedRandom;
using Bytes = std::vector<std::uint8_t>;
using ByteSet = std::set<std::pair<std::string, std::int32_t>>;

// Every load and save, in order, as "read PATH" or "write PATH" with the path folded.
class RecordingStore : public FileStore {
 public:
  // Logged before the call is passed on, so a read that fails leaves a line too.
  ReadResult read(std::string_view path) override {
    log.push_back("read " + foldPath(path));
    return files.read(path);
  }
  WriteResult write(std::string_view path, std::span<const std::uint8_t> bytes) override {
    log.push_back("write " + foldPath(path));
    return files.write(path, bytes);
  }

  // Staging and checks go to this inner store directly, which keeps them out of the log.
  MemoryFileStore files;
  std::vector<std::string> log;
};

// The files both steps touch, spelled as staging writes them.
constexpr std::string_view kStagedNames[] = {
    "X1S_RM01", "X1S_RM02", "X1S_RM03", "X1BAL_5", "X1BAL_6",  "X1HEYA1",  "X1OBA_IN", "X1A_RM01",
    "X1STRIIN", "X1FURIN4", "X1OBROOM", "X1MY_RM", "X1MARO2",  "X1ASCASL", "X1BTL102", "X1BTL106",
    "X1BTL107", "X1BTL111", "X1BTL123", "X1Z_AS",  "X1BTL125", "X1STRI",   "X022",     "X023"};
// Must stay above the furthest stamp byte, 21156 + 6 = 21162 in X1MY_RM, or stamps would be
// skipped as past the end.
constexpr std::size_t kStagedLength = 24000;

// Staged bytes run through 0x30 to 0x6F, none of them a value the steps write, so that every
// write shows as a change.
Bytes stagedBytes() {
  Bytes bytes(kStagedLength);
  // Offset 20249, for example, holds 0x30 + 25 = 0x49, since 20249 % 64 is 25.
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(0x30 + i % 64);
  return bytes;
}

// Folding lets sets built from different spellings of a path be compared. Offsets listed twice
// collapse into one element, so a set's size also shows whether writes overlap.
ByteSet folded(const std::vector<FileOffset>& offsets) {
  ByteSet set;
  for (const auto& [path, offset] : offsets) set.emplace(foldPath(path), offset);
  return set;
}

// Staged files in a recording store; the steps run with a generator that fails the test on any
// draw.
class FixedStepsTest : public ::testing::Test {
 protected:
  FixedStepsTest() {
    for (std::string_view name : kStagedNames) {
      const std::string path = seedPath(name);
      store.files.write(path, staged);
      stagedPaths.push_back(path);
    }
    store.log.clear();
  }

  // The file must exist: the result of find is dereferenced unchecked, and it is null for a
  // missing path.
  std::uint8_t at(std::string_view path, std::int32_t offset) const {
    return store.files.find(path)->at(static_cast<std::size_t>(offset));
  }

  // Every (folded path, offset) that now differs from the staged bytes.
  ByteSet changes() const {
    ByteSet changed;
    for (const std::string& path : store.files.paths()) {
      const FileBytes& now = *store.files.find(path);
      EXPECT_EQ(now.size(), staged.size()) << path;
      // A file of changed length is already reported above; the smaller size keeps the comparison
      // inside both buffers, since that failure does not stop the loop.
      for (std::size_t i = 0; i < std::min(now.size(), staged.size()); ++i) {
        if (now[i] != staged[i]) changed.emplace(foldPath(path), static_cast<std::int32_t>(i));
      }
    }
    return changed;
  }

  // How often each file was read; fails unless every read is followed by a write of that file.
  std::map<std::string, int> cycles() const {
    std::map<std::string, int> reads;
    EXPECT_EQ(store.log.size() % 2, 0u);
    // The log is taken in pairs, a read and the write after it. Two files loaded before either is
    // saved would break the pairing and fail here.
    for (std::size_t i = 0; i + 1 < store.log.size(); i += 2) {
      const std::string path = store.log[i].substr(std::string_view("read ").size());
      EXPECT_EQ(store.log[i], "read " + path);
      EXPECT_EQ(store.log[i + 1], "write " + path);
      ++reads[path];
    }
    return reads;
  }

  const Bytes staged = stagedBytes();
  std::vector<std::string> stagedPaths;
  RecordingStore store;
  RecordingConsole console;
  ScriptedRandom noDraws{std::vector<std::int32_t>{}};
  // Declared after store, console and noDraws because members are built in declaration order and
  // this one is given all three.
  SeedRun run{store, console, noDraws};
};

// An expected stamp with its id already split by hand: 1952 is 7 * 256 + 160, so high is 0x07 and
// low is 0xA0.
struct StampCase {
  std::string_view path;
  std::int32_t offset;
  std::uint8_t high;
  std::uint8_t low;
};

TEST_F(FixedStepsTest, StampsSetIdAndPatternOnly) {
  applyMarkerStamps(run);
  // clang-format off
  const StampCase cases[] = {
      {"Seed\\X1S_RM01.BIN", 8704, 0x07, 0xA0},
      {"Seed\\X1MY_RM.BIN", 21156, 0x07, 0xAD},
      {"Seed\\X1MARO2.BIN", 10460, 0x07, 0xAE},
      {"Seed\\X1ASCASL.BIN", 11904, 0x07, 0xFF},
      {"Seed\\X1ASCASL.BIN", 11916, 0x06, 0x10},
      {"Seed\\X1ASCASL.BIN", 11952, 0x06, 0x13},
  };
  // clang-format on
  for (const StampCase& c : cases) {
    // Eight bytes from the stamp's start: the kept bytes at +2, +3 and +7 are taken from the
    // staging at the same offsets.
    const Bytes expected = {c.high, c.low, staged[c.offset + 2], staged[c.offset + 3], 1,
                            0,      0,     staged[c.offset + 7]};
    const FileBytes& file = *store.files.find(c.path);
    EXPECT_EQ(Bytes(file.begin() + c.offset, file.begin() + c.offset + 8), expected)
        << c.path << " " << c.offset;
  }
  // Bytes +2, +3 and +7 onwards of every stamp, and all other bytes, keep their staged values.
  const ByteSet written = folded(markerStampWriteOffsets());
  // 20 stamps of 5 bytes each; a smaller set would mean that two stamps share a byte.
  EXPECT_EQ(written.size(), 100u);
  EXPECT_EQ(changes(), written);
  EXPECT_FALSE(run.report.hasProblems());
}

TEST_F(FixedStepsTest, EveryStampIsOneLoadAndSaveOfItsFile) {
  applyMarkerStamps(run);
  const std::map<std::string, int> reads = cycles();
  // The 20 stamps fall on 14 files: 11 files with one stamp, two with 2 and one with 5. At a read
  // and a write per stamp, the log has 40 lines.
  EXPECT_EQ(reads.size(), 14u);
  EXPECT_EQ(reads.at(foldPath("Seed\\X1S_RM02.BIN")), 2);
  EXPECT_EQ(reads.at(foldPath("Seed\\X1A_RM01.BIN")), 2);
  EXPECT_EQ(reads.at(foldPath("Seed\\X1ASCASL.BIN")), 5);
  EXPECT_EQ(store.log.size(), 40u);
}

// Builds the expected file in a separate store with a single load and save, then lets the real
// step do its five. Equal results show that a later cycle keeps what the earlier ones saved.
TEST_F(FixedStepsTest, FiveStampCyclesOnX1ascaslEqualOneCycle) {
  constexpr std::string_view kPath = "Seed\\X1ASCASL.BIN";
  MemoryFileStore oneCycleStore;
  oneCycleStore.write(kPath, staged);
  PatchReport report;
  WholeFileImage image(oneCycleStore, report);
  image.loadImage(kPath);
  for (const MarkerStamp& stamp : kMarkerStamps) {
    // The table holds bare names without folder or extension, so the comparison is with the name
    // and not with kPath.
    if (stamp.fileName != "X1ASCASL") continue;
    image.pokeByte(stamp.offset, stamp.markerId >> 8);
    image.pokeByte(stamp.offset + 1, stamp.markerId & 0xFF);
    image.pokeByte(stamp.offset + 4, 1);
    image.pokeByte(stamp.offset + 5, 0);
    image.pokeByte(stamp.offset + 6, 0);
  }
  image.saveImage(kPath);

  applyMarkerStamps(run);
  EXPECT_EQ(*store.files.find(kPath), *oneCycleStore.find(kPath));
}

TEST_F(FixedStepsTest, MissingStampFileIsSkippedAndLaterStampsStillApplied) {
  // The file left out belongs to the first row of the table, so every other stamp comes after the
  // failure.
  MemoryFileStore withoutFirst;
  for (const std::string& path : stagedPaths) {
    if (path != "Seed\\X1S_RM01.BIN") withoutFirst.write(path, staged);
  }
  // Only the inner store is replaced; run still works through the same recording store.
  store.files = withoutFirst;
  applyMarkerStamps(run);
  EXPECT_EQ(store.files.find("Seed\\X1S_RM01.BIN"), nullptr);
  EXPECT_TRUE(run.report.hasProblems());
  // The last row of the table, id 1555, which is 0x0613: its bytes show that the step went on to
  // the end.
  EXPECT_EQ(at("Seed\\X1ASCASL.BIN", 11952), 0x06);
  EXPECT_EQ(at("Seed\\X1ASCASL.BIN", 11953), 0x13);
}

TEST_F(FixedStepsTest, PatchesSetExactlyTheirBytes) {
  applyFixedPatches(run);
  // Some cases expect a staged value: they sit just outside a patched range, as 20249 and 20262 do
  // around 20250 to 20261, and catch a range that starts early or ends late.
  struct ByteCase {
    std::string_view path;
    std::int32_t offset;
    std::uint8_t value;
  };
  // clang-format off
  const ByteCase cases[] = {
      {"Seed\\X1BTL102.BIN", 20249, staged[20249]},
      {"Seed\\X1BTL102.BIN", 20250, 255},
      {"Seed\\X1BTL102.BIN", 20261, 255},
      {"Seed\\X1BTL102.BIN", 20262, staged[20262]},
      {"Seed\\X1BTL111.BIN", 14102, 255},
      {"Seed\\X1BTL111.BIN", 14165, 255},
      {"Seed\\X1BTL111.BIN", 983, 0},
      {"Seed\\X1Z_AS.BIN", 409, 9},
      {"Seed\\X1BTL125.BIN", 983, 9},
      {"Seed\\X022.BIN", 1082, 225},
      {"Seed\\X022.BIN", 1083, 1},
      {"Seed\\X023.BIN", 7879, 1},
  };
  // clang-format on
  for (const ByteCase& c : cases)
    EXPECT_EQ(at(c.path, c.offset), c.value) << c.path << " " << c.offset;

  const ByteSet written = folded(fixedPatchWriteOffsets());
  // 83 distinct bytes; an overlap between patches would make the set smaller.
  EXPECT_EQ(written.size(), 6u * 12u + 11u);
  EXPECT_EQ(changes(), written);
  // "Seed\X022.bin" and "Seed\X023.bin" rewrite the staged .BIN files and make no others.
  EXPECT_EQ(store.files.paths().size(), std::size(kStagedNames));
  EXPECT_FALSE(run.report.hasProblems());
}

TEST_F(FixedStepsTest, ConsecutiveRowsOfOneFileShareOneLoadAndSave) {
  applyFixedPatches(run);
  const std::map<std::string, int> reads = cycles();
  // 10 files with one read and one write each. Rows of one file that were split up in the table
  // would raise that file's count above 1.
  EXPECT_EQ(store.log.size(), 20u);
  EXPECT_EQ(reads.size(), 10u);
  for (const auto& [path, count] : reads) EXPECT_EQ(count, 1) << path;
}

TEST_F(FixedStepsTest, ShortFileTakesPatchesUpToItsEndAndLaterFilesStillPatched) {
  constexpr std::string_view kPath = "Seed\\X1BTL102.BIN";
  // Cut inside the patched range 20250 to 20261: offsets 20250 to 20254 still exist, the other
  // seven do not.
  store.files.write(kPath, Bytes(staged.begin(), staged.begin() + 20255));
  applyFixedPatches(run);
  const FileBytes& file = *store.files.find(kPath);
  ASSERT_EQ(file.size(), 20255u);
  // One untouched byte and then the five that fit; the size check above shows that the file was
  // not extended to take the rest.
  EXPECT_EQ(Bytes(file.begin() + 20249, file.end()),
            (Bytes{staged[20249], 255, 255, 255, 255, 255}));
  EXPECT_TRUE(run.report.hasProblems());
  // A patch in another file, which shows that the short file did not end the step.
  EXPECT_EQ(at("Seed\\X023.BIN", 7879), 1);
}

}  // namespace
}  // namespace ostravale
