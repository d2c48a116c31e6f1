/*
 * Checks the bytes that the treasure write-out and the mirroring leave in an in-memory Seed
 * folder. The fixture scripts the generator, builds the slots and gives the open ones known items,
 * so that the resulting bytes can be predicted. The last test runs all four phases on a seeded
 * generator instead and holds each changed byte against the list of write targets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/file_store.h"
#include "core/staging_list.h"
#include "treasure/treasure_phases.h"
#include "treasure/treasure_test_support.h"

namespace ostravale {
namespace {

using test::fixedItemsBuildScript;
using test::ScriptedRun;
using test::stageSample;

// A missing file is recorded as a failure and read as 0, so the calling test goes on; an offset
// past the end of the file makes at() throw.
std::uint8_t byteAt(const MemoryFileStore& store, std::string_view fileName, std::int32_t offset) {
  const std::vector<std::uint8_t>* bytes = store.find(seedPath(fileName));
  EXPECT_NE(bytes, nullptr) << fileName;
  if (bytes == nullptr) return 0;
  return bytes->at(static_cast<std::size_t>(offset));
}

// Sorted by folded path, the order in which the store is expected to list its files, so the two
// vectors can be compared directly.
std::vector<std::string> stagedPaths() {
  std::vector<std::string> paths;
  for (std::string_view name : kStagingList) paths.push_back(seedPath(name));
  std::sort(paths.begin(), paths.end(),
            [](const std::string& a, const std::string& b) { return foldPath(a) < foldPath(b); });
  return paths;
}

// Coin flips alternate between r = 34 (raw 11151) and r = 35 (raw 11152); every slot without an
// item of its own gets 1 + index % 250, so that slots in one file mostly differ.
class WriteTreasuresTest : public ::testing::Test {
 protected:
  // The build uses the first eight values, then each of the 51 marked slots takes one for its
  // flip, beginning with a kept item.
  static std::vector<std::int32_t> script() {
    std::vector<std::int32_t> raws = fixedItemsBuildScript();
    for (std::size_t k = 0; k < 51; ++k) raws.push_back(k % 2 == 0 ? 11151 : 11152);
    return raws;
  }
  void SetUp() override {
    stageSample(scripted.store);
    before = scripted.store;
    scripted.build();
    for (std::size_t slot = 0; slot < kTreasureSlotCount; ++slot) {
      // Slots filled by the build keep their items. Index 249 gets 250 and index 250 starts again
      // at 1, so no item given here is 0 and a cleared byte stands out.
      assignItem(scripted.treasure[slot], 1 + static_cast<std::int32_t>(slot % 250));
    }
  }

  ScriptedRun scripted{script()};
  MemoryFileStore before;
};

TEST_F(WriteTreasuresTest, WritesEveryItemAndFlipsOnlyTheMarkedSlots) {
  writeTreasures(scripted.run, scripted.treasure);
  EXPECT_EQ(scripted.random.remaining(), 0u);
  std::size_t flip = 0;
  for (const TreasureSlot& slot : scripted.treasure) {
    const std::uint8_t item = byteAt(scripted.store, slot.fileName, slot.offset);
    const std::uint8_t flag = byteAt(scripted.store, slot.fileName, slot.offset + 2);
    if (!slot.coinFlip) {
      // Unmarked slots never reach flip++, so flip counts the draws in table order: an even count
      // is a kept item, an odd one a cleared item.
      EXPECT_EQ(item, slot.item) << slot.fileName << " " << slot.offset;
    } else if (flip++ % 2 == 0) {
      EXPECT_EQ(item, slot.item) << slot.fileName << " " << slot.offset;
      EXPECT_EQ(flag, 1) << slot.fileName << " " << slot.offset;
    } else {
      EXPECT_EQ(item, 0) << slot.fileName << " " << slot.offset;
      EXPECT_EQ(flag, 0) << slot.fileName << " " << slot.offset;
    }
  }
  EXPECT_EQ(flip, 51u);
  EXPECT_FALSE(scripted.run.report.hasProblems());
}

TEST_F(WriteTreasuresTest, OtherLetterCaseReachesTheStagedFiles) {
  writeTreasures(scripted.run, scripted.treasure);
  // A name stored under a second spelling would show up here as an extra path.
  EXPECT_EQ(scripted.store.paths(), stagedPaths());
  EXPECT_EQ(scripted.store.find("Seed\\X1BAlSA.BIN")->at(0x30BB), scripted.treasure[7].item);
  EXPECT_EQ(scripted.store.find("Seed\\X1BAlSA.BIN")->at(0x30C7), scripted.treasure[8].item);
  // These 19 slots share one file but are written in a cycle each, so a cycle that began from old
  // bytes would lose the items written before it.
  for (std::size_t slot = 247; slot <= 265; ++slot) {
    const TreasureSlot& s = scripted.treasure[slot];
    EXPECT_EQ(scripted.store.find("Seed\\X033.BIN")->at(static_cast<std::size_t>(s.offset)),
              s.item);
  }
}

TEST_F(WriteTreasuresTest, MirrorCopiesTheItemBytesTheWriteOutLeft) {
  writeTreasures(scripted.run, scripted.treasure);
  mirrorTreasureItems(scripted.run, scripted.treasure);
  const MemoryFileStore& store = scripted.store;
  // The mirroring takes its items from the table, so comparing bytes within the files shows that
  // both phases put down the same item.
  EXPECT_EQ(byteAt(store, "X1BTL112", 13839), byteAt(store, "X1YAKATA", 0x240F));
  EXPECT_EQ(byteAt(store, "X1TOUE00", 10775), byteAt(store, "X1TOUE00", 0x2AD7));
  // The two bytes of a pair lie 552 apart (15307 - 14755), and the pairs follow each other every
  // 12 bytes.
  for (std::int32_t j = 0; j < 6; ++j) {
    EXPECT_EQ(byteAt(store, "X1MAROIN", 14755 + 12 * j), byteAt(store, "X1MAROIN", 15307 + 12 * j));
  }
  EXPECT_EQ(byteAt(store, "X1RINJIN", 2205), byteAt(store, "X1RINJIN", 2203));
  EXPECT_EQ(byteAt(store, "X1RINJIN", 1825), 0);
  EXPECT_EQ(byteAt(store, "X1RINJIN", 2205), scripted.treasure[266].item);
}

// The four treasure phases on the sample, as a run makes them after a shuffled roster.
TEST(TreasurePhasesTest, WholeRunsFillEverySlotAndWriteOnlyTheirOwnBytes) {
  for (std::uint32_t seed : {1u, 2u, 77u, 4096u, 123456789u}) {
    MemoryFileStore store;
    test::RecordingConsole console;
    LcgRandom random(seed);
    SeedRun run(store, console, random);
    stageSample(store);
    const MemoryFileStore staged = store;
    RosterOrders roster;
    // The offsets of some slots may depend on the roster, so it is shuffled before the table is
    // built and the same roster goes to treasureWriteTargets below.
    swapShuffle(random, roster.earlyOrder);
    swapShuffle(random, roster.lateOrder);
    TreasureTable treasure = buildTreasureTable(run, roster);
    placeTreasures(run, treasure);
    writeTreasures(run, treasure);
    mirrorTreasureItems(run, treasure);

    for (const TreasureSlot& slot : treasure) {
      EXPECT_TRUE(slot.assigned) << "seed " << seed;
      // Checked apart from the flag, since assignItem would mark a slot as assigned even if it
      // were given this very value.
      EXPECT_NE(slot.item, kUnassignedItem) << "seed " << seed;
    }
    EXPECT_EQ(byteAt(store, "X1BTL112", 13839), byteAt(store, "X1YAKATA", 0x240F))
        << "seed " << seed;
    EXPECT_EQ(byteAt(store, "X1TOUE00", 10775), byteAt(store, "X1TOUE00", 0x2AD7))
        << "seed " << seed;
    for (std::int32_t j = 0; j < 6; ++j) {
      EXPECT_EQ(byteAt(store, "X1MAROIN", 14755 + 12 * j),
                byteAt(store, "X1MAROIN", 15307 + 12 * j));
    }
    EXPECT_EQ(byteAt(store, "X1RINJIN", 2205), byteAt(store, "X1RINJIN", 2203)) << "seed " << seed;

    std::set<std::pair<std::string, std::int32_t>> targets;
    for (const FileOffset& target : treasureWriteTargets(roster)) {
      // Paths are folded here and in the lookup below, so spelling does not matter; the set also
      // merges targets listed twice.
      targets.emplace(foldPath(target.path), target.offset);
    }
    for (const std::string& path : staged.paths()) {
      const std::vector<std::uint8_t>& was = *staged.find(path);
      const std::vector<std::uint8_t>& now = *store.find(path);
      // Fatal, because the loop below indexes both vectors up to the old size.
      ASSERT_EQ(was.size(), now.size()) << path;
      for (std::size_t at = 0; at < was.size(); ++at) {
        // Checked in one direction only: a target may receive the value it already had and so show
        // no change.
        if (was[at] != now[at]) {
          EXPECT_TRUE(targets.contains({foldPath(path), static_cast<std::int32_t>(at)}))
              << "seed " << seed << " " << path << " " << at;
        }
      }
    }
    EXPECT_EQ(store.paths(), staged.paths());
    EXPECT_FALSE(run.report.hasProblems()) << "seed " << seed;
  }
}

}  // namespace
}  // namespace ostravale
