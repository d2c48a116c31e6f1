/*
 * Tests writeSpoiler on stores held in memory. One group makes a seed and compares the JSON with
 * the run's own tables and with the bytes it wrote; the others check fixed lines of the text form,
 * and the status and messages when files are missing, emptied or taken from another seed. Where
 * the proof is expected to find the seed, the search is started at the value the seed was made
 * with.
 */
#include "companion/spoiler.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "companion/command_folders.h"
#include "companion/companion_test_support.h"
#include "companion/fingerprint.h"
#include "core/tool_paths.h"
#include "recruit/recruit_table.h"
#include "seed/run_seed.h"
#include "seed/staging.h"
#include "tests/sample_clean.h"
#include "tests/test_support.h"
#include "treasure/slot_table.h"

namespace ostravale {
namespace {

using Json = nlohmann::json;

// One classic run in memory, kept whole so that its own tables can be compared with the spoiler.
struct KeptRun {
  // The files must be staged before the patch phases run, and the store afterwards holds both
  // folders, so one store serves the run and the spoiler read from it.
  explicit KeptRun(std::uint32_t seedValue)
      : store(sampleCleanStore()), generator(seedValue), run(store, console, generator) {
    stageGameFiles(store, run);  // the seed in memory beside its Clean files
    outcome = runPatchPhases(run);
  }
  // The path must name a file in the store and the offset must lie within it, as neither is
  // checked.
  std::uint8_t byteAt(std::string_view path, std::int32_t offset) const {
    return (*store.find(path))[static_cast<std::size_t>(offset)];
  }
  // Members are constructed in the order they are declared, and run is built from the three before
  // it, so it has to stay below them.
  MemoryFileStore store;
  test::RecordingConsole console;
  LcgRandom generator;
  SeedRun run;
  PatchOutcome outcome;
};

// A spoiler whose proof begins at the seed value.
SpoilerSource searchedFrom(std::uint32_t centre) {
  // centreGiven keeps its default of false, which is why the lower of the two seed values is
  // expected first.
  SpoilerSource source;
  source.centre = centre;
  return source;
}

// A function that returns a value cannot use ASSERT, so a failed write is only recorded here;
// parsing the empty output then throws, which also ends the test.
Json spoilerJson(MemoryFileStore& store, std::uint32_t seedValue) {
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(writeSpoiler(store, SpoilerFormat::Json, out, err, searchedFrom(seedValue)), 0)
      << err.str();
  return Json::parse(out.str());
}

// Looks the character up in the run's own orders, so the expected id does not pass through the
// code that reads the spoiler.
std::int32_t idAt(const RosterOrders& roster, RosterGroup group, std::size_t position) {
  const std::int32_t recruit =
      group == RosterGroup::Early ? roster.earlyOrder[position] : roster.lateOrder[position];
  return kRecruitTable[static_cast<std::size_t>(recruit)].id;
}

class SpoilerAgreesWithRunTest : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(SpoilerAgreesWithRunTest, JsonNamesTheRunsRosterSlotsAndCodePairs) {
  KeptRun kept(GetParam());
  const Json json = spoilerJson(kept.store, GetParam());

  EXPECT_EQ(json["format"], 1);
  EXPECT_EQ(json["fingerprint"], fingerprint(GameFiles::read(kept.store, "Seed")));
  // 0 and not null, since the Clean files are in the store and the proof can run.
  EXPECT_EQ(json["problems"], 0);
  // Searched from its own seed value, yet from no value the player gave: below 2^31 first.
  EXPECT_EQ(json["seedValues"], (Json{GetParam() & 0x7FFFFFFFu, GetParam() | 0x80000000u}));

  ASSERT_EQ(json["recruits"].size(), 19u);
  // Each entry is looked up by its own group and position, so this loop proves who joins where,
  // but not the story order.
  for (const Json& recruit : json["recruits"]) {
    const RosterGroup group = recruit["group"] == "early" ? RosterGroup::Early : RosterGroup::Late;
    EXPECT_EQ(recruit["character"], idAt(kept.outcome.roster, group, recruit["position"]))
        << recruit;
    ASSERT_FALSE(recruit["places"].empty());
  }
  EXPECT_EQ(json["recruits"][0]["places"][0], (Json{{"file", "X1OP103"}, {"offset", 6259}}));
  const std::int32_t scene = json["scene"]["character"];
  // The scene's character is checked twice: against the byte in its file, and against the early
  // position that the spoiler says it comes from.
  EXPECT_EQ(scene, kept.byteAt("Seed\\X1BTL114.BIN", 7265));
  EXPECT_EQ(scene, idAt(kept.outcome.roster, RosterGroup::Early, json["scene"]["position"]));

  // A wrong size stops the test here, before the loop indexes the list.
  ASSERT_EQ(json["treasure"].size(), kTreasureSlotCount);
  for (std::size_t i = 0; i < kTreasureSlotCount; ++i) {
    const Json& slot = json["treasure"][i];
    const TreasureSlot& own = kept.outcome.treasure[i];
    EXPECT_EQ(slot["slot"], i);
    // The two names may be spelled differently for the same file, so their staging indexes are
    // compared instead.
    EXPECT_EQ(stagingIndexOf(slot["file"].get<std::string>()), stagingIndexOf(own.fileName))
        << slot;
    EXPECT_EQ(slot["offset"], own.offset) << slot;
    EXPECT_EQ(slot["category"], own.category) << slot;
    if (slot["coinFlip"] == "emptied") {
      EXPECT_EQ(slot["item"], 0) << slot;
    } else {
      EXPECT_EQ(slot["item"], own.item) << slot;
    }
    // coinFlip must be null exactly for those slots that have no coin flip in the run.
    EXPECT_EQ(slot["coinFlip"].is_null(), !own.coinFlip) << slot;
  }

  for (const Json& key : json["keyItems"]) {
    // The expected list is built from the run's items in slot order, without the emptied slots.
    // Comparing whole vectors therefore checks the order as well as the contents.
    std::vector<std::size_t> holding;
    for (std::size_t i = 0; i < kTreasureSlotCount; ++i) {
      if (kept.outcome.treasure[i].item == key["item"] &&
          json["treasure"][i]["coinFlip"] != "emptied")
        holding.push_back(i);
    }
    EXPECT_EQ(key["slots"].get<std::vector<std::size_t>>(), holding) << key;
  }

  ASSERT_EQ(json["codePairs"].size(), 20u);
  // Two bytes a pair from 29828 on: pair 19, the last, is at 29866 and 29867.
  for (std::int32_t i = 0; i < 20; ++i) {
    EXPECT_EQ(json["codePairs"][i]["primary"], kept.byteAt("Seed\\X013.BIN", 29828 + 2 * i));
    EXPECT_EQ(json["codePairs"][i]["secondary"], kept.byteAt("Seed\\X013.BIN", 29829 + 2 * i));
  }
}

// The last value lies above 2^31, so its expected pair is 1852516352 and then 4000000000; for the
// other two the seed's own value comes first.
INSTANTIATE_TEST_SUITE_P(SeedValues, SpoilerAgreesWithRunTest,
                         ::testing::Values(1u, 1766361600u, 4000000000u));

TEST(SpoilerTest, TextPutsTheSceneInStoryOrderAndListsEverySlot) {
  MemoryFileStore store = sampleSeedStore(3);
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(writeSpoiler(store, SpoilerFormat::Text, out, err, searchedFrom(3)), 0) << err.str();
  const std::string text = out.str();
  // The line break and two spaces tie each match to the start of a row, and the space after the
  // number keeps a longer number from matching.
  const auto early6 = text.find("\n  early 6 ");
  const auto scene = text.find("\n  scene ");
  const auto early7 = text.find("\n  early 7 ");
  EXPECT_LT(early6, scene);
  EXPECT_LT(scene, early7);
  // The second value is 3 + 2^31 = 2147483651.
  EXPECT_NE(text.find(", verified sound: the seed of seed value 3 (also 2147483651: the same "
                      "seed)\n"),
            std::string::npos);
  EXPECT_NE(text.find("X1BTL107 3733, X1BOCHI 2041 2047, X1OBAJIN 1697\n"), std::string::npos)
      << text;
  // This pins the column widths too: the category 3 is padded to ten characters, so nine spaces
  // follow it.
  EXPECT_NE(text.find("\n  266   X1RINJIN  0x89B   3         "), std::string::npos) << text;
}

// The code pairs of another seed obey every rule: only the seed made again tells them apart.
TEST(SpoilerTest, FileOfAnotherSeedIsNotVerifiedSound) {
  MemoryFileStore store = sampleSeedStore(200);
  store.write("Seed\\X013.BIN", *sampleSeedStore(100).find("Seed\\X013.BIN"));
  std::ostringstream out;
  std::ostringstream err;
  // The status is still 0: a problem found by the proof is reported in the first line and does not
  // make the command fail.
  ASSERT_EQ(writeSpoiler(store, SpoilerFormat::Text, out, err, searchedFrom(200)), 0) << err.str();
  EXPECT_EQ(out.str().substr(0, out.str().find('\n')),
            "fingerprint " + fingerprint(GameFiles::read(store, "Seed")) +
                ", 1 problem (ostravale verify lists them)");
}

TEST(SpoilerTest, WithoutCleanItSaysNothingWasVerified) {
  MemoryFileStore full = sampleSeedStore(3);
  MemoryFileStore seedOnly;
  for (const std::string& path : full.paths()) {
    // Folding gives one spelling of case and separator, so the prefix "SEED/" also finds paths
    // written as "Seed\...".
    if (foldPath(path).starts_with("SEED/")) seedOnly.write(path, *full.find(path));
  }
  EXPECT_TRUE(spoilerJson(seedOnly, 3)["problems"].is_null());
}

struct IncompleteCase {
  std::string name;
  std::string removed;                 // the files whose folded paths start with it are left out
  std::optional<std::string> emptied;  // a file of Seed written with no bytes
  int status;
  // Status 1: the start of the line on err after "ostravale spoiler: " and the Seed folder.
  // Status 0: how the first line on out ends, {C} standing for the Clean folder.
  std::string text;
  // GoogleTest finds this by argument lookup and shows a failing case by its name instead of by
  // its bytes.
  friend void PrintTo(const IncompleteCase& c, std::ostream* out) { *out << c.name; }
};

class SpoilerIncompleteTest : public ::testing::TestWithParam<IncompleteCase> {};

// A seed with a file missing or cut gives no spoiler and no fingerprint, and says which file; a
// Clean folder with a file missing still lets the spoiler be told, and says which file kept it
// from being verified.
TEST_P(SpoilerIncompleteTest, NamesTheFileAndGivesNoFingerprintOfAnIncompleteSeed) {
  const IncompleteCase& c = GetParam();
  const MemoryFileStore full = sampleSeedStore(3);
  MemoryFileStore store;
  for (const std::string& held : full.paths()) {
    // A prefix of "-" matches none of the paths, so that case keeps every file and changes only
    // the one it empties.
    if (!foldPath(held).starts_with(c.removed)) store.write(held, *full.find(held));
  }
  // Written after the copy, so that the empty file replaces the full one.
  if (c.emptied) store.write(*c.emptied, {});
  // These paths differ from the store's own folder names, so a message that shows them must have
  // taken them from source.
  const SpoilerSource source{"ostravale spoiler: ", "/games/Clean", "/games/Seed"};
  const std::string seed = fullPath(source.seed);
  const std::string clean = fullPath(source.clean);
  // A failure must give the same status and messages in both formats, and must leave out empty in
  // both.
  for (const SpoilerFormat format : {SpoilerFormat::Text, SpoilerFormat::Json}) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(writeSpoiler(store, format, out, err, source), c.status);
    if (c.status != 0) {
      EXPECT_EQ(out.str(), "");
      EXPECT_TRUE(err.str().starts_with("ostravale spoiler: " + seed + c.text)) << err.str();
      // The leading line break proves that the closing sentence follows at least one line about a
      // file.
      EXPECT_TRUE(err.str().ends_with(
          "\nostravale spoiler: the seed in " + seed +
          " is incomplete, so it has no spoiler and no fingerprint: make it again (ostravale "
          "generate, or ostravale-randomizer)\n"))
          << err.str();
    } else if (format == SpoilerFormat::Text) {
      EXPECT_EQ(err.str(), "");
      const std::string first = out.str().substr(0, out.str().find('\n'));
      EXPECT_TRUE(first.starts_with("fingerprint ")) << first;
      std::string end = c.text;
      // The text of each case with status 0 must contain {C}; without it the find gives npos and
      // replace throws.
      end.replace(end.find("{C}"), 3, clean);
      EXPECT_TRUE(first.ends_with(end)) << first;
    } else {
      // The JSON form carries no reason, only the null.
      EXPECT_TRUE(Json::parse(out.str())["problems"].is_null());
    }
  }
}

// The separator as the platform writes it, so the expected lines match the full paths in the
// messages.
const std::string kSeparator = test::native("/");

// X019 is emptied in two cases because the check differs: with Clean files its size is held
// against the Clean file, and without them against the places the tool writes.
INSTANTIATE_TEST_SUITE_P(
    Files, SpoilerIncompleteTest,
    ::testing::Values(IncompleteCase{"SeedFileMissing", "SEED/X1OBU.BIN", std::nullopt, 1,
                                     kSeparator + "X1OBU.BIN: expected a file of "},
                      IncompleteCase{"SeedFileEmptyWithClean", "-", "Seed\\X019.BIN", 1,
                                     kSeparator + "X019.BIN: expected "},
                      IncompleteCase{"SeedFileEmptyWithoutClean", "CLEAN/", "Seed\\X019.BIN", 1,
                                     kSeparator + "X019.BIN: 0 bytes, shorter than the "},
                      IncompleteCase{"CleanFileMissing", "CLEAN/X1MARY.BIN", std::nullopt, 0,
                                     ", not verified ({C}" + kSeparator +
                                         "X1MARY.BIN: cannot read: no such file)"},
                      IncompleteCase{
                          "NoCleanFiles", "CLEAN/", std::nullopt, 0,
                          ", not verified (none of the 78 game files is in {C}: copy them from the "
                          "disc directly into it, or give --clean the folder that holds them)"}),
    [](const auto& info) { return info.param.name; });

TEST(SpoilerTest, CleanFilesAsSeedHaveNoRosterToTell) {
  MemoryFileStore store = sampleCleanStore();
  // Dropping the six characters of "Clean" and its separator leaves the bare file name. The copies
  // have the same size as their Clean files, so they pass the check for an incomplete seed and
  // fail only when the roster is read.
  for (const std::string& path : store.paths())
    store.write("Seed\\" + path.substr(6), *store.find(path));
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(writeSpoiler(store, SpoilerFormat::Text, out, err, searchedFrom(0)), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find("no whole roster"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace ostravale
