/*
 * Checks the rule checker behind verifySeed by damaging sample folders held in memory and
 * comparing the printed problem lines with the lines each damage must cause. The tests build a
 * store with a Clean and a Seed folder, change bytes or whole files in it, and only then let
 * problemLines read both folders afresh. Most single-byte damages sit in one table that feeds a
 * parameterised test; each entry works out its own expected text from the undamaged seed. Damage
 * to whole files, a file from another seed and long runs of changed bytes have tests of their own.
 */
#include "companion/seed_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "companion/companion_test_support.h"
#include "companion/seed_roster.h"
#include "core/staging_list.h"
#include "core/tool_paths.h"
#include "recruit/recruit_table.h"
#include "tests/sample_clean.h"
#include "tests/test_support.h"
#include "treasure/placement_tables.h"
#include "treasure/slot_plans.h"
#include "treasure/slot_table.h"

namespace ostravale {
namespace {

using test::pokeStoredByte;

// Table entries read ids and items back from the seed this value makes, so their expected lines
// follow it if it changes.
constexpr std::uint32_t kSeedValue = 1766361600;

// Keeps the order of verifySeed, staging list order and then offset, so tests may compare whole
// vectors. Nothing is cached: a call sees the store as it is at that moment.
std::vector<std::string> problemLines(MemoryFileStore& store) {
  std::vector<std::string> lines;
  for (const Problem& problem :
       verifySeed(GameFiles::read(store, "Clean"), GameFiles::read(store, "Seed"))) {
    lines.push_back(problemLine(problem));
  }
  return lines;
}

// Checks neither the path nor the offset: the file must be in the store and longer than offset.
std::uint8_t byteOf(MemoryFileStore& store, std::string_view path, std::int32_t offset) {
  return (*store.find(path))[static_cast<std::size_t>(offset)];
}

TEST(VerifyTest, SeedsOfManySeedValuesAreSound) {
  // The list takes in both ends of the 32-bit range, 0 and 4294967295.
  for (std::uint32_t seedValue : {0u, 1u, 2u, 77u, 1234567u, 1766361600u, 4294967295u}) {
    MemoryFileStore store = sampleSeedStore(seedValue);
    EXPECT_EQ(problemLines(store), std::vector<std::string>{}) << "seed value " << seedValue;
  }
}

// A file emptied in Clean and in Seed alike: the classic run says SHORT FILE, and verify may not
// call the seed sound. Every file of the list holds a place the tool writes.
TEST(VerifyTest, FileAsShortInCleanAsInSeedIsNotTheDiscs) {
  // Made once and copied for each name, so that one emptied file never carries over to the next
  // round.
  const MemoryFileStore seeded = sampleSeedStore(kSeedValue);
  for (std::string_view name : kStagingList) {
    SCOPED_TRACE(name);
    MemoryFileStore store = seeded;
    store.write(gameFilePath("Clean", name), {});  // any spelling reaches the sample's file
    store.write(seedPath(name), {});
    // A file that names the roster may bring more lines about what it no longer tells.
    const std::vector<std::string> lines = problemLines(store);
    // The number of places differs from file to file, so only the text before and after it is
    // compared.
    const std::string prefix = std::string(name) + ".BIN: 0 bytes, shorter than the ";
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& line) {
                              return line.starts_with(prefix) &&
                                     line.ends_with(" the tool writes: not the disc's file");
                            }),
              1);
  }
  // One file checked to the letter, with its number of places and with no second line beside it.
  MemoryFileStore store = seeded;
  store.write("Clean\\X1MARY.BIN", {});
  store.write("Seed\\X1MARY.BIN", {});
  EXPECT_EQ(problemLines(store),
            std::vector<std::string>{"X1MARY.BIN: 0 bytes, shorter than the 4 places the tool "
                                     "writes: not the disc's file"});
}

TEST(VerifyTest, CleanFilesAsSeedBreakEveryRule) {
  MemoryFileStore store = sampleCleanStore();
  // "Clean" and its separator are six characters, so substr(6) leaves the bare file name.
  for (const auto& path : store.paths()) store.write("Seed\\" + path.substr(6), *store.find(path));
  EXPECT_GT(problemLines(store).size(), 100u);
}

// The id of the recruit the seed put at an early position, read back from its files.
std::int32_t earlyId(MemoryFileStore& store, std::int32_t position) {
  // Needs a seed whose roster can still be read, as orders is used unchecked: call it before doing
  // damage. earlyOrder holds indexes into kRecruitTable, not ids, hence the second lookup.
  const RosterReading roster = readRoster(GameFiles::read(store, "Seed"));
  return kRecruitTable[static_cast<std::size_t>(
                           roster.orders->earlyOrder[static_cast<std::size_t>(position)])]
      .id;
}

// Another id of the early group than the one given.
std::int32_t otherEarlyId(std::int32_t id) { return id == 1 ? 2 : 1; }

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
struct Corruption {
  std::string name;
  // Damages the seed and returns the lines verify must print for it, joined by "\n".
  std::function<std::string(MemoryFileStore&)> apply;
  // Lets GoogleTest print a failing parameter by its name.
  friend std::ostream& operator<<(std::ostream& out, const Corruption& c) { return out << c.name; }
};

std::string setByte(MemoryFileStore& store, std::string_view path, std::int32_t offset,
                    std::uint8_t value, const std::string& expected) {
  // The value must differ from the byte already there, or verify has nothing to report and the
  // returned line is wrong. Offsets print in decimal whatever base the caller wrote: 0x2E80 + 4
  // shows as 11908.
  pokeStoredByte(store, path, offset, value);
  return displayName(path) + " " + std::to_string(offset) + ": expected " + expected + ", found " +
         std::to_string(value);
}

enum class CoinFlipOutcome { Kept, Emptied };

// Turns the flag byte of the first coin-flip slot with that outcome in the seed to the other one.
std::string flipCoinFlipFlag(MemoryFileStore& store, CoinFlipOutcome outcome) {
  for (std::int32_t slot = kFirstCoinFlipSlot; slot <= kLastCoinFlipSlot; ++slot) {
    const SlotPlan& plan = kSlotPlans[static_cast<std::size_t>(slot)];
    const std::string path = seedPath(plan.fileName);
    // The slot's first byte tells the outcome: 0 means emptied. The flag is a separate byte,
    // kCoinFlipFlagByte further on, and is the only one changed. A kept slot expects flag 1 and
    // gets 0; an emptied one expects 0 and gets 1.
    const bool emptied = byteOf(store, path, plan.offset) == 0;
    if (emptied != (outcome == CoinFlipOutcome::Emptied)) continue;
    const std::string number = std::to_string(slot);
    return setByte(store, path, plan.offset + kCoinFlipFlagByte, emptied ? 1 : 0,
                   emptied ? "0 (slot " + number + " emptied)" : "1 (slot " + number + " kept)");
  }
  // Records the failure and goes on, as a fatal assertion cannot be used in a function that
  // returns a string.
  ADD_FAILURE() << "no coin flip of that outcome in the seed";
  return {};
}

const Corruption kCorruptions[] = {
    {"ByteOutsideThePlacesTheToolWrites",
     [](MemoryFileStore& s) {
       // Flipping every bit gives a different byte whatever the sample holds: 0 becomes 255.
       const std::uint8_t clean = byteOf(s, "Clean\\X1Z_AS.BIN", 100);
       return setByte(s, "Seed\\X1Z_AS.BIN", 100, clean ^ 0xFF,
                      std::to_string(clean) + " (as in Clean)");
     }},
    {"FixedPatch",
     [](MemoryFileStore& s) {
       return setByte(s, "Seed\\X1BTL102.BIN", 20261, 7, "255 (fixed patch)");
     }},
    {"MarkerStamp",
     [](MemoryFileStore& s) {
       return setByte(s, "Seed\\X1ASCASL.BIN", 0x2E80 + 4, 2, "1 (marker stamp 2047)");
     }},
    {"CodePairPrimarySix",
     [](MemoryFileStore& s) {
       // Pairs take two bytes each, primary first, so the primary of pair 3 is at 29828 + 6 =
       // 29834.
       return setByte(s, "Seed\\X013.BIN", 29828 + 2 * 3, 6,
                      "a primary code 1-5 or 7-11 (code pair 3)");
     }},
    {"CodePairSecondaryEqualsPrimary",
     [](MemoryFileStore& s) {
       // A primary code is also a valid secondary code, so only the rule that the two differ is
       // broken.
       const std::uint8_t primary = byteOf(s, "Seed\\X013.BIN", 29828);
       return setByte(s, "Seed\\X013.BIN", 29829, primary,
                      "0 or a code 1-5 or 7-12 other than the primary " + std::to_string(primary) +
                          " (code pair 0)");
     }},
    {"OneOfSevenWritesOfEarly3",
     [](MemoryFileStore& s) {
       const std::int32_t id = earlyId(s, 3);
       return setByte(s, "Seed\\X1BTL102.BIN", 9355, static_cast<std::uint8_t>(otherEarlyId(id)),
                      std::to_string(id) + " (id " + std::to_string(id) + " of early 3)");
     }},
    {"X1OBAJINNotFourTimesEarly6",
     [](MemoryFileStore& s) {
       // With id 7 the line expects 28 and finds 4, since otherEarlyId(7) is 1.
       const std::int32_t id = earlyId(s, 6);
       return setByte(s, "Seed\\X1OBAJIN.BIN", 1697,
                      static_cast<std::uint8_t>(4 * otherEarlyId(id)),
                      std::to_string(4 * id) + " (4 x id " + std::to_string(id) + " of early 6)");
     }},
    {"X1BOCHIDisagreesWithX1BTL107",
     [](MemoryFileStore& s) {
       const std::int32_t id = earlyId(s, 6);
       return setByte(s, "Seed\\X1BOCHI.BIN", 2047, static_cast<std::uint8_t>(otherEarlyId(id)),
                      std::to_string(id) + " (id " + std::to_string(id) + " of early 6)");
     }},
    {"X1BTL122DisagreesWithX1SHIEF5",
     [](MemoryFileStore& s) {
       // The untouched file supplies the expected id; choosing between 11 and 12 makes sure the
       // written one differs.
       const std::uint8_t id = byteOf(s, "Seed\\X1SHIEF5.BIN", 451);
       return setByte(s, "Seed\\X1BTL122.BIN", 1649, id == 11 ? 12 : 11,
                      std::to_string(id) + " (id " + std::to_string(id) + " of late 5)");
     }},
    {"X1BTL114SceneNotFourTimesItsCharacter",
     [](MemoryFileStore& s) {
       // 4 x id + 1 is no multiple of four, so it fits no character. The plain id at 7265 stays
       // and gives the expected value.
       const std::uint8_t id = byteOf(s, "Seed\\X1BTL114.BIN", 7265);
       return setByte(s, "Seed\\X1BTL114.BIN", 7249, static_cast<std::uint8_t>(4 * id + 1),
                      std::to_string(4 * id) + " (4 x id " + std::to_string(id) +
                          " of the X1BTL114 scene, an early position 4 to 9)");
     }},
    {"X1BTL114SceneNamesAnEarlyPositionOutside4To9",
     [](MemoryFileStore& s) {
       const RosterOrders orders = *readRoster(GameFiles::read(s, "Seed")).orders;
       auto idAt = [&](std::size_t k) {
         return kRecruitTable[static_cast<std::size_t>(orders.earlyOrder[k])].id;
       };
       const std::int32_t outside = idAt(0);
       std::string ids;
       for (std::size_t k = 4; k <= 9; ++k) {
         if (k > 4) ids += ' ';
         ids += std::to_string(idAt(k));
       }
       // All three scene bytes change together and still agree with each other, so what is left to
       // report is that early 0 lies outside 4 to 9. Each byte gets its line, in rising offset.
       pokeStoredByte(s, "Seed\\X1BTL114.BIN", 7249, static_cast<std::uint8_t>(4 * outside));
       pokeStoredByte(s, "Seed\\X1BTL114.BIN", 7265, static_cast<std::uint8_t>(outside));
       const std::string expected = "an id of early 4 to 9 (" + ids + ") for the X1BTL114 scene";
       return "X1BTL114.BIN 7249: expected 4 x " + expected + ", found " +
              std::to_string(4 * outside) + "\nX1BTL114.BIN 7265: expected " + expected +
              ", found " + std::to_string(outside) + "\n" +
              setByte(s, "Seed\\X1BTL114.BIN", 7303, static_cast<std::uint8_t>(outside), expected);
     }},
    {"JoinProfileOfX033",
     [](MemoryFileStore& s) {
       const std::int32_t id = earlyId(s, 5);
       // Records are 32 bytes and ids start at 1: id 5 has its record at 7586 + 128 = 7714, and
       // the changed byte at 7735.
       const std::int32_t record = 7586 + 32 * (id - 1);
       return setByte(s, "Seed\\X033.BIN", record + 21, 61,
                      "60 (join profile of early 5 for character " + std::to_string(id) + ")");
     }},
    {"ImpossibleItem",
     [](MemoryFileStore& s) {
       return setByte(s, "Seed\\X1S_RM02.BIN", 0x222F, 250, "an item for slot 0, category 1");
     }},
    // Which slots the coin flips kept or emptied is the seed's to say: the first of each.
    {"FlagOfAKeptCoinFlip",
     [](MemoryFileStore& s) { return flipCoinFlipFlag(s, CoinFlipOutcome::Kept); }},
    {"FlagOfAnEmptiedCoinFlip",
     [](MemoryFileStore& s) { return flipCoinFlipFlag(s, CoinFlipOutcome::Emptied); }},
    {"MirrorOfSlot39",
     [](MemoryFileStore& s) {
       // The slot itself is left alone, so its item is what the mirror is expected to hold.
       const std::uint8_t item = byteOf(s, "Seed\\X1YAKATA.BIN", 0x240F);
       return setByte(s, "Seed\\X1BTL112.BIN", 13839, static_cast<std::uint8_t>(item + 1),
                      std::to_string(item) + " (item of slot 39)");
     }},
    {"ClearedMirrorByte",
     [](MemoryFileStore& s) { return setByte(s, "Seed\\X1RINJIN.BIN", 1825, 5, "0 (cleared)"); }},
};

class VerifyCorruptionTest : public ::testing::TestWithParam<Corruption> {};

TEST_P(VerifyCorruptionTest, NamesTheOneWrongByte) {
  MemoryFileStore store = sampleSeedStore(kSeedValue);
  // apply must run before problemLines: it reads the intact seed for its expected text and then
  // does the damage.
  std::string expected = GetParam().apply(store);
  std::string lines;
  for (const std::string& line : problemLines(store)) lines += (lines.empty() ? "" : "\n") + line;
  // Comparing the joined text also fails on an extra line, so a damage may not set off a second
  // rule unnoticed.
  EXPECT_EQ(lines, expected);
}

INSTANTIATE_TEST_SUITE_P(Bytes, VerifyCorruptionTest, ::testing::ValuesIn(kCorruptions),
                         [](const auto& info) { return info.param.name; });

TEST(VerifyTest, MissingShortAndUnreadableCleanFilesAreNamedOnce) {
  MemoryFileStore store = sampleSeedStore(kSeedValue);
  // Both sizes are taken while the files are whole, as the expected lines quote them.
  const std::size_t x019Size = store.find("Seed\\X019.BIN")->size();
  const std::size_t x1btl114Size = store.find("Seed\\X1BTL114.BIN")->size();
  store.write("Seed\\X019.BIN", std::vector<std::uint8_t>(100));
  // Files go missing by copying all the others to a new store; folded paths make the comparison
  // independent of case and separator.
  MemoryFileStore withoutFiles;
  for (const std::string& path : store.paths()) {
    const std::string folded = foldPath(path);
    if (folded != "SEED/X1BTL114.BIN" && folded != "CLEAN/X1Z_AS.BIN")
      withoutFiles.write(path, *store.find(path));
  }
  EXPECT_EQ(
      problemLines(withoutFiles),
      (std::vector<std::string>{
          "X019.BIN: expected " + std::to_string(x019Size) + " bytes, found 100 bytes",
          "X1BTL114.BIN: expected a file of " + std::to_string(x1btl114Size) +
              " bytes, found none: no such file",
          "X1Z_AS.BIN: expected a readable file in the Clean folder, found none: no such file",
      }));
}

TEST(VerifyTest, StaleCharacterFileOfAnotherSeedShowsInItsProfiles) {
  MemoryFileStore store = sampleSeedStore(kSeedValue);
  MemoryFileStore other = sampleSeedStore(kSeedValue + 1);
  // Were the two files equal, the swap would damage nothing and the test would prove nothing.
  ASSERT_NE(*store.find("Seed\\X033.BIN"), *other.find("Seed\\X033.BIN"));
  store.write("Seed\\X033.BIN", *other.find("Seed\\X033.BIN"));
  const std::vector<std::string> lines = problemLines(store);
  ASSERT_FALSE(lines.empty());
  // rfind from position 0 tests for a prefix. The space after the name demands a line with an
  // offset, as a whole file's line has a colon there.
  for (const std::string& line : lines) EXPECT_EQ(line.rfind("X033.BIN ", 0), 0u) << line;
}

TEST(VerifyTest, StrayBytesBeyondTheListedOnesAreCounted) {
  MemoryFileStore store = sampleSeedStore(kSeedValue);
  auto bytes = *store.find("Seed\\X1Z_AS.BIN");
  for (std::size_t at = 0; at < 20; ++at) bytes[at] ^= 0xFF;
  store.write("Seed\\X1Z_AS.BIN", bytes);
  const std::vector<std::string> lines = problemLines(store);
  // Eight of the twenty changed bytes get lines of their own and one line counts the other 12,
  // which makes nine. The count has no offset, so it sorts ahead of byte 0.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0],
            "X1Z_AS.BIN: expected no byte changed outside the places the tool writes, found 12 "
            "more changed bytes");
  EXPECT_EQ(lines[1].rfind("X1Z_AS.BIN 0: expected ", 0), 0u);
}

}  // namespace
}  // namespace ostravale
