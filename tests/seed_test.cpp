// Whole seeds, made in temp folders and in memory, checked for what every seed must hold whatever
// its draws: the same seed value gives the same files, Clean stays as it was, and the places
// that the tables name carry values that agree with each other.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/file_image.h"
#include "core/memory_file_store.h"
#include "core/staging_list.h"
#include "core/tool_paths.h"
#include "fixed/fixed_patches.h"
#include "fixed/marker_stamps.h"
#include "recruit/join_profiles.h"
#include "recruit/recruit_table.h"
#include "seed/run_seed.h"
#include "seed/write_places.h"
#include "tests/join_position_bytes.h"
#include "tests/sample_clean.h"
#include "tests/test_support.h"
#include "treasure/slot_plans.h"

namespace ostravale {
namespace {

using test::RecordingConsole;
using test::snapshotFolder;
using test::TempFolder;
using Bytes = std::vector<std::uint8_t>;

// A finished seed and the clean files it was made from, both by base name of the staging list.
class SeedFiles {
 public:
  // The accessors use the find result without comparing it with end, so both maps must hold each
  // name that is looked up, spelled as in kStagingList.
  SeedFiles(std::map<std::string, Bytes, std::less<>> clean,
            std::map<std::string, Bytes, std::less<>> seed)
      : clean_(std::move(clean)), seed_(std::move(seed)) {}

  std::uint8_t at(std::string_view name, std::int32_t offset) const {
    return seed(name).at(static_cast<std::size_t>(offset));
  }
  std::uint8_t cleanAt(std::string_view name, std::int32_t offset) const {
    return clean_.find(canonical(name))->second.at(static_cast<std::size_t>(offset));
  }
  const Bytes& seed(std::string_view name) const { return seed_.find(canonical(name))->second; }
  const Bytes& clean(std::string_view name) const { return clean_.find(canonical(name))->second; }

 private:
  // The staging list's spelling of a name that the tables may spell in other letter case.
  static std::string canonical(std::string_view name) {
    // Both sides are folded, so the caller's letter case does not matter; the listed spelling is
    // returned because the maps compare their keys exactly.
    for (std::string_view listed : kStagingList) {
      if (foldPath(listed) == foldPath(name)) return std::string(listed);
    }
    ADD_FAILURE() << "not a staged file: " << name;
    return std::string(name);
  }

  std::map<std::string, Bytes, std::less<>> clean_;
  std::map<std::string, Bytes, std::less<>> seed_;
};

// Ids count from 1 and each record in X033 takes 32 bytes: id 1 starts at 7586, id 2 at 7618 and
// id 19 at 8162.
std::int32_t recordOffsetOfId(std::int32_t id) { return 7586 + 32 * (id - 1); }

// Reads the id at each join position and keeps the order of the positions within early and late,
// so that early[6] below means position 6. The later checks build on these two lists.
void expectRecruitFacts(const SeedFiles& files) {
  std::vector<std::int32_t> early, late;
  for (std::size_t k = 0; k < test::kJoinPositionBytes.size(); ++k) {
    const test::NamedByte& place = test::kJoinPositionBytes[k];
    (k < test::kEarlyPositions ? early : late).push_back(files.at(place.name, place.offset));
  }
  // The sets ignore order: ids may change places within a group but may not cross over, so 14 has
  // to turn up among the early positions and 11 among the late ones.
  EXPECT_EQ(std::set<std::int32_t>(early.begin(), early.end()),
            (std::set<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14}));
  EXPECT_EQ(std::set<std::int32_t>(late.begin(), late.end()),
            (std::set<std::int32_t>{11, 12, 13, 15, 16, 17, 18, 19}));

  const std::int32_t scene = files.at("X1BTL114", 7265);
  EXPECT_EQ(files.at("X1BTL114", 7303), scene);
  EXPECT_EQ(files.at("X1BTL114", 7249), 4 * scene);
  // The range is early[4] to early[9]; early.begin() + 10 is both its open end and what find
  // returns when the id is not among those six.
  EXPECT_NE(std::find(early.begin() + 4, early.begin() + 10, scene), early.begin() + 10)
      << "X1BTL114 names " << scene;
  // early[6] decides three bytes: id 8 there needs 32 in X1OBAJIN and 8 at both places in X1BOCHI.
  EXPECT_EQ(files.at("X1OBAJIN", 1697), 4 * early[6]);
  EXPECT_EQ(files.at("X1BOCHI", 2041), early[6]);
  EXPECT_EQ(files.at("X1BOCHI", 2047), early[6]);
  EXPECT_EQ(files.at("X1SHIEF5", 451), late[5]);
  EXPECT_EQ(files.at("X1BTL122", 2182), 0);
  EXPECT_EQ(files.at("X1BTL122", 2183), 9);
  EXPECT_EQ(files.at("X1BTL125", 2204), 228);

  // Each character's record carries the values of the position that now names it.
  auto expectProfile = [&](std::int32_t id, const JoinProfile& profile) {
    const std::int32_t record = recordOffsetOfId(id);
    EXPECT_EQ(files.at("X033", record), profile.headValue) << "id " << id;
    for (std::int32_t byte : {17, 21, 25, 29})
      EXPECT_EQ(files.at("X033", record + byte), profile.quadValue) << "id " << id;
  };
  // kJoinProfiles runs on from the early positions into the late ones, so late[0] takes entry
  // early.size(), which is entry 11 when there are 11 early positions.
  for (std::size_t k = 0; k < early.size(); ++k) expectProfile(early[k], kJoinProfiles[k]);
  for (std::size_t k = 0; k < late.size(); ++k)
    expectProfile(late[k], kJoinProfiles[early.size() + k]);
  for (std::int32_t id = 1; id <= 19; ++id) {
    const std::int32_t byte5 = recordOffsetOfId(id) + 5;
    // The first condition wins: if id 10 sits at early[8], 239 is expected and not 0. The ids that
    // meet neither condition keep their clean byte.
    const std::uint8_t expected = id == early[8] ? 239
                                  : id == 10     ? 0
                                                 : files.cleanAt("X033", byte5);
    EXPECT_EQ(files.at("X033", byte5), expected) << "byte 5 of id " << id;
  }
}

void expectCodePairFacts(const SeedFiles& files) {
  for (std::int32_t entry = 0; entry < 20; ++entry) {
    // Twenty pairs of bytes lie back to back, primary first: entry 0 at 29828 and 29829, entry 19
    // at 29866 and 29867.
    const std::int32_t primary = files.at("X013", 29828 + 2 * entry);
    const std::int32_t secondary = files.at("X013", 29829 + 2 * entry);
    EXPECT_TRUE(primary >= 1 && primary <= 11 && primary != 6)
        << "entry " << entry << " primary " << primary;
    EXPECT_TRUE(secondary <= 12 && secondary != 6)
        << "entry " << entry << " secondary " << secondary;
    EXPECT_NE(secondary, primary) << "entry " << entry;
  }
}

void expectFixedFacts(const SeedFiles& files) {
  for (const FixedPatch& patch : kFixedPatches) {
    // Cuts five characters from the front and four from the back: Seed\X033.BIN has 13 characters,
    // so the four from index 5 are kept, giving X033.
    const std::string name(patch.path.substr(5, patch.path.size() - 9));
    for (std::int32_t k = 0; k < patch.count; ++k)
      EXPECT_EQ(files.at(name, patch.firstOffset + k), patch.value) << name;
  }
  for (const MarkerStamp& stamp : kMarkerStamps) {
    // The marker id is stored high byte first: 0x0123 gives 0x01, then 0x23. Bytes 2 and 3 must
    // still be the clean ones, so a stamp that overwrote all seven would fail.
    const std::array<std::uint8_t, 7> expected = {static_cast<std::uint8_t>(stamp.markerId >> 8),
                                                  static_cast<std::uint8_t>(stamp.markerId & 0xFF),
                                                  files.cleanAt(stamp.fileName, stamp.offset + 2),
                                                  files.cleanAt(stamp.fileName, stamp.offset + 3),
                                                  1,
                                                  0,
                                                  0};
    for (std::int32_t k = 0; k < 7; ++k)
      EXPECT_EQ(files.at(stamp.fileName, stamp.offset + k), expected[static_cast<std::size_t>(k)])
          << stamp.fileName << " +" << k;
  }
}

void expectTreasureFacts(const SeedFiles& files) {
  for (std::size_t slot = 0; slot < kSlotPlans.size(); ++slot) {
    const SlotPlan& plan = kSlotPlans[slot];
    if (plan.position) continue;
    const std::uint8_t item = files.at(plan.fileName, plan.offset);
    EXPECT_NE(item, kUnassignedItem) << "slot " << slot;
    // In slots 159 to 209 the byte two after the item is a flag. Flag 1 goes with any assigned
    // item, flag 0 only with item 0: item 5 with flag 0 fails.
    if (slot >= 159 && slot <= 209) {
      const std::uint8_t flag = files.at(plan.fileName, plan.offset + 2);
      EXPECT_TRUE(flag == 1 || (flag == 0 && item == 0)) << "coin flip of slot " << slot;
    }
  }
  for (std::int32_t id = 1; id <= 19; ++id)
    EXPECT_NE(files.at("X033", recordOffsetOfId(id) + 7), kUnassignedItem);

  // These places must agree in pairs, whatever item was drawn; 0x2AD7 is 10967, so the two in
  // X1TOUE00 lie 192 bytes apart.
  EXPECT_EQ(files.at("X1BTL112", 13839), files.at("X1YAKATA", 0x240F));
  EXPECT_EQ(files.at("X1TOUE00", 10775), files.at("X1TOUE00", 0x2AD7));
  for (std::int32_t j = 0; j < 6; ++j)
    EXPECT_EQ(files.at("X1MAROIN", 14755 + 12 * j), files.at("X1MAROIN", 15307 + 12 * j));
  EXPECT_EQ(files.at("X1RINJIN", 2205), files.at("X1RINJIN", 2203));
  EXPECT_EQ(files.at("X1RINJIN", 1825), 0);
}

void expectUnlistedBytesUnchanged(const SeedFiles& files) {
  const WritePlaces places = possibleWritePlaces();
  for (std::string_view name : kStagingList) {
    const Bytes& clean = files.clean(name);
    const Bytes& seed = files.seed(name);
    // The sizes must match before the loop below, which uses the offsets of seed to index clean.
    ASSERT_EQ(seed.size(), clean.size()) << name;
    const auto listed = places.find(foldPath(seedPath(name)));
    ASSERT_NE(listed, places.end()) << name << " is staged but never patched";
    for (std::size_t offset = 0; offset < seed.size(); ++offset) {
      // The check goes one way: a byte that differs must be listed, but a listed byte may equal
      // the clean one, since a patch can write the value that was there.
      if (seed[offset] != clean[offset]) {
        EXPECT_TRUE(listed->second.contains(static_cast<std::int32_t>(offset)))
            << name << " byte " << offset;
      }
    }
  }
}

void expectSeedFacts(const SeedFiles& files) {
  expectRecruitFacts(files);
  expectCodePairFacts(files);
  expectFixedFacts(files);
  expectTreasureFacts(files);
  expectUnlistedBytesUnchanged(files);
}

std::map<std::string, Bytes, std::less<>> byStagedName(const std::map<std::string, Bytes>& snapshot,
                                                       bool cleanFolder) {
  std::map<std::string, Bytes, std::less<>> files;
  for (std::string_view name : kStagingList) {
    const std::string relative = cleanFolder ? sampleFileName(name) : std::string(name) + ".BIN";
    const auto it = snapshot.find(relative);
    if (it != snapshot.end()) files.emplace(std::string(name), it->second);
  }
  return files;
}

TEST(SeedOnDiskTest, SameSeedValueTwiceGivesSameFilesAndCleanStays) {
  for (std::uint32_t seedValue : {1u, 0x5F3A9C21u, 0xFFFFFFFFu}) {
    TempFolder folder;
    writeSampleFolder(folder.path());
    const auto cleanBefore = snapshotFolder(folder.path() / "Clean");
    RecordingConsole console;
    ASSERT_EQ(runSeedInFolder(folder.path(), console, seedValue), 0) << console.transcript.back();
    const auto firstSeed = snapshotFolder(folder.path() / "Seed");
    ASSERT_EQ(firstSeed.size(), 78u);
    // The second run starts with the Seed folder already filled, so this also shows that files
    // left by an earlier run do not change the result.
    ASSERT_EQ(runSeedInFolder(folder.path(), console, seedValue), 0);
    EXPECT_EQ(snapshotFolder(folder.path() / "Seed"), firstSeed) << "seed value " << seedValue;
    EXPECT_EQ(snapshotFolder(folder.path() / "Clean"), cleanBefore);
    expectSeedFacts(SeedFiles(byStagedName(cleanBefore, true), byStagedName(firstSeed, false)));
  }
}

// A seed made in memory, for runs of many seed values.
std::map<std::string, Bytes, std::less<>> seedInMemory(std::uint32_t seedValue) {
  MemoryFileStore store;
  for (const auto& [name, bytes] : sampleCleanFiles())
    store.write("Clean\\" + name + ".BIN", bytes);
  RecordingConsole console;
  EXPECT_EQ(runSeed(store, console, seedValue), 0);
  std::map<std::string, Bytes, std::less<>> seed;
  for (std::string_view name : kStagingList) {
    // The store ends with this function, so the bytes are copied out of it, by range because
    // FileBytes is another type than Bytes.
    const FileBytes& bytes = *store.find(seedPath(name));
    seed.emplace(std::string(name), Bytes(bytes.begin(), bytes.end()));
  }
  return seed;
}

TEST(SeedInMemoryTest, EverySeedHoldsTheFactsAndNoTwoAreAlike) {
  const auto clean = sampleCleanFiles();
  std::set<std::map<std::string, Bytes, std::less<>>> seen;
  for (std::uint32_t seedValue = 0; seedValue < 120; ++seedValue) {
    // Unsigned arithmetic wraps at 2^32 and the factor is odd, so the 120 values all differ: 0
    // gives 0, 1 gives 2654435761, 2 gives 1013904226.
    auto seed = seedInMemory(seedValue * 2654435761u);
    SCOPED_TRACE("seed value " + std::to_string(seedValue * 2654435761u));
    expectSeedFacts(SeedFiles(clean, seed));
    // insert reports false when an equal seed is already in the set. The move has to come last, as
    // the facts above are checked on a copy of seed.
    EXPECT_TRUE(seen.insert(std::move(seed)).second);
  }
}

TEST(SeedInMemoryTest, MemoryAndDiskGiveTheSameSeed) {
  TempFolder folder;
  writeSampleFolder(folder.path());
  RecordingConsole console;
  ASSERT_EQ(runSeedInFolder(folder.path(), console, 424242), 0);
  const auto onDisk = byStagedName(snapshotFolder(folder.path() / "Seed"), false);
  // A staged file missing on disk has no key in onDisk, so it makes the maps unequal too.
  EXPECT_TRUE(onDisk == seedInMemory(424242));
}

}  // namespace
}  // namespace ostravale
