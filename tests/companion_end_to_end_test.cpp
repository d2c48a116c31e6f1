// Runs the built ostravale command the way a player does, in a folder of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>
#include <vector>

#include "companion/companion_test_support.h"
#include "tests/sample_clean.h"
#include "tests/test_support.h"

namespace ostravale {
namespace {

using test::readFile;
using test::snapshotFolder;
using test::TempFolder;
using test::writeFile;

// The output of a run of the built program, its lines joined with "\n" line ends.
using Outcome = test::CommandOutcome;

// Every line gets its own "\n", the last one too, and an empty list gives an empty string. So
// where a test compares a stream with "", it asks that the program printed no line there at all.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Keeps the status as it is and turns the line lists of the run into two texts, so that a test can
// search or compare a whole stream at once.
Outcome runIn(const std::filesystem::path& folder, const std::filesystem::path& program,
              std::string_view arguments) {
  const test::ProgramRun run = test::runProgram(program, folder, arguments);
  return {run.status, joined(run.out), joined(run.err)};
}

Outcome ostravale(const std::filesystem::path& folder, std::string_view arguments) {
  return runIn(folder, OSTRAVALE_COMPANION_EXE, arguments);
}

// "seed value N ...\nfingerprint F\n" -> N and F.
std::pair<std::string, std::string> valueAndFingerprint(const std::string& out) {
  // N starts at 11, the length of "seed value ", and ends at the first space or line end after it,
  // whichever comes first. npos is the largest value, so min drops a search that found nothing. In
  // "seed value 123456 (also ..." the space is at 17, which gives the 6 characters "123456".
  const auto valueEnd = std::min(out.find('\n'), out.find(' ', 11));
  const auto printAt = out.find("fingerprint ");
  // Without an end of the value or without a fingerprint the pair is two empty strings. Otherwise
  // the fingerprint is the 8 characters after "fingerprint ", which is 12 long.
  if (valueEnd == std::string::npos || printAt == std::string::npos) return {};
  return {out.substr(11, valueEnd - 11), out.substr(printAt + 12, 8)};
}

// Double-clicked, the command-line program says how to use it before its window closes.
TEST(CompanionEndToEndTest, DoubleClickedItTellsHowToUseItAndWaits) {
  TempFolder folder;
  const auto run = test::runProgramInConsoleOfItsOwn(OSTRAVALE_COMPANION_EXE, folder.path(), "");
  // The result is empty where a program cannot get a console of its own; the test must leave here,
  // before run is dereferenced.
  if (!run) GTEST_SKIP() << test::kNoOwnConsoleOffWindows;
  EXPECT_EQ(run->status, 2);
  ASSERT_GE(run->out.size(), 2u);
  EXPECT_EQ(run->out.front(),
            "ostravale is a command-line program: a double-click only shows this text.");
  EXPECT_EQ(run->out.back(), test::kPauseMark);
  EXPECT_EQ(run->err, std::vector<std::string>{});

  // The same call without a console of its own: still status 2, but now the usage error on
  // standard error and nothing on standard output.
  const Outcome prompt = ostravale(folder.path(), "");
  EXPECT_EQ(prompt.status, 2);
  EXPECT_EQ(prompt.out, "");
  EXPECT_NE(prompt.err.find("a subcommand is required"), std::string::npos) << prompt.err;
  // Neither of the two runs may leave a file behind.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(CompanionEndToEndTest, GenerateThenVerifyAndSpoilerAgree) {
  TempFolder folder;
  // With false the sample folder gets Clean but no Seed folder, so generate has to make Seed
  // itself.
  writeSampleFolder(folder.path(), false);
  const auto cleanBefore = snapshotFolder(folder.path() / "Clean");

  const Outcome generated = ostravale(folder.path(), "generate --seed-value 123456");
  ASSERT_EQ(generated.status, 0) << generated.err;
  // print is carried through the rest of the test: verify and spoiler must both arrive at the
  // fingerprint that generate printed.
  const auto [value, print] = valueAndFingerprint(generated.out);
  EXPECT_EQ(value, "123456");

  const Outcome verified = ostravale(folder.path(), "verify --seed-value 123456");
  EXPECT_EQ(verified.status, 0) << verified.out;
  // The two values differ by 2^31: 123456 + 2147483648 = 2147607104. Both lead to the same seed,
  // so verify names both, the smaller first.
  const std::string sound =
      "sound: the seed of seed value 123456 (also 2147607104: the same "
      "seed), fingerprint " +
      print + "\n";
  EXPECT_EQ(verified.out, sound);
  // From the files' time, which is now, verify reaches one of the two first; nothing says which
  // generate was given, and the one below 2^31 is named first.
  const Outcome fromTheFiles = ostravale(folder.path(), "verify");
  EXPECT_EQ(fromTheFiles.out, sound);

  const Outcome spoiler = ostravale(folder.path(), "spoiler --json");
  ASSERT_EQ(spoiler.status, 0) << spoiler.err;
  const auto json = nlohmann::json::parse(spoiler.out);
  EXPECT_EQ(json["fingerprint"], print);
  EXPECT_EQ(json["problems"], 0);
  EXPECT_EQ(json["seedValues"], (nlohmann::json{123456, 2147607104u}));
  const auto x1btl114 = readFile(folder.path() / "Seed" / "X1BTL114.BIN");
  // Compares the spoiler with the byte that really stands in the generated file, not with a number
  // fixed here, so the two cannot drift apart unnoticed.
  EXPECT_EQ(json["scene"]["character"], x1btl114[7265]);
  // Taken after all the commands, so this covers generate, both verify runs and spoiler: none of
  // them may change Clean.
  EXPECT_EQ(snapshotFolder(folder.path() / "Clean"), cleanBefore);
}

// One way to spoil a finished seed. apply needs a Seed folder that generate has already filled,
// and it builds the expected line from the files it finds there, so no sizes or byte values are
// written down in the table.
struct Damage {
  std::string name;
  // Damages the Seed folder; returns the start of the line verify must print for it.
  std::function<std::string(const std::filesystem::path& folder)> apply;
  // Lets GoogleTest print a parameter by its name instead of dumping its bytes.
  friend std::ostream& operator<<(std::ostream& out, const Damage& damage) {
    return out << damage.name;
  }
};

const Damage kDamages[] = {
    {"FlippedByte",
     [](const std::filesystem::path& folder) {
       auto bytes = readFile(folder / "Seed" / "X1GDI4.BIN");
       // Read before the flip, since the message needs both values. "as in Clean" also means that
       // this byte must be one that generate leaves as it was.
       const int clean = bytes[5];
       // Flipping one bit gives a different value whatever the byte was: 16 becomes 17, and 17
       // becomes 16.
       bytes[5] ^= 0x01;
       writeFile(folder / "Seed" / "X1GDI4.BIN", bytes);
       return "X1GDI4.BIN 5: expected " + std::to_string(clean) + " (as in Clean), found " +
              std::to_string(bytes[5]);
     }},
    {"MissingFile",
     [](const std::filesystem::path& folder) {
       std::filesystem::remove(folder / "Seed" / "X1OBU.BIN");
       // The size has to come from Clean, because the copy in Seed was just removed.
       const auto size = std::filesystem::file_size(folder / "Clean" / "X1OBU.BIN");
       return "X1OBU.BIN: expected a file of " + std::to_string(size) +
              " bytes, found none: " + std::generic_category().message(ENOENT);
     }},
    {"TruncatedFile",
     [](const std::filesystem::path& folder) {
       const auto size = std::filesystem::file_size(folder / "Clean" / "X1MARY.BIN");
       // One byte short is the smallest truncation there is, so verify has to compare exact sizes.
       std::filesystem::resize_file(folder / "Seed" / "X1MARY.BIN", size - 1);
       return "X1MARY.BIN: expected " + std::to_string(size) + " bytes, found " +
              std::to_string(size - 1) + " bytes";
     }},
    {"StaleFileFromAnotherSeed",
     [](const std::filesystem::path& folder) {
       TempFolder other;
       writeSampleFolder(other.path(), false);
       // EXPECT and not ASSERT: a failed ASSERT returns without a value, which does not compile in
       // a function that returns a string.
       EXPECT_EQ(ostravale(other.path(), "generate --seed-value 654321").status, 0);
       // Rewritten, not copied: the Windows runtime's copy_file fails on an existing file.
       writeFile(folder / "Seed" / "X033.BIN", readFile(other.path() / "Seed" / "X033.BIN"));
       return std::string("X033.BIN: from another seed (the rest is the seed of seed value ");
     }},
};

class CompanionVerifyDamageTest : public ::testing::TestWithParam<Damage> {};

// The damage comes after generate and before verify, which gets no seed value here and has to work
// it out from the damaged folder itself.
TEST_P(CompanionVerifyDamageTest, FailsWithTheLineOfTheDamage) {
  TempFolder folder;
  writeSampleFolder(folder.path(), false);
  ASSERT_EQ(ostravale(folder.path(), "generate --seed-value 123456").status, 0);
  const std::string line = GetParam().apply(folder.path());
  const Outcome verified = ostravale(folder.path(), "verify");
  EXPECT_EQ(verified.status, 1);
  // rfind with position 0 can match at the very start and nowhere else, so this asks whether the
  // output begins with line. Whatever follows the start of the first line is left open.
  EXPECT_EQ(verified.out.rfind(line, 0), 0u) << verified.out;
  EXPECT_NE(verified.err.find("problem"), std::string::npos) << verified.err;
}

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Seeds, CompanionVerifyDamageTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return info.param.name; });

// The classic run is given no seed value, so the test cannot know it beforehand. It proves the
// value found by feeding it to generate in a second folder and comparing the results.
TEST(CompanionEndToEndTest, FindSeedNamesTheValueOfAClassicRunAndGenerateRemakesIt) {
  TempFolder classic;
  // Unlike generate, the classic program does not make a missing Seed folder, so this sample
  // folder comes with one.
  writeSampleFolder(classic.path());
  ASSERT_EQ(runIn(classic.path(), OSTRAVALE_RANDOMIZER_EXE, "").status, 0);

  const Outcome found = ostravale(classic.path(), "find-seed --window 3600");
  ASSERT_EQ(found.status, 0) << found.err;
  EXPECT_EQ(found.err, "");  // no progress lines when standard error is no terminal
  const auto [value, print] = valueAndFingerprint(found.out);

  TempFolder again;
  writeSampleFolder(again.path(), false);
  const Outcome generated = ostravale(again.path(), "generate --seed-value " + value);
  ASSERT_EQ(generated.status, 0) << generated.err;
  EXPECT_EQ(valueAndFingerprint(generated.out).second, print);
  // The fingerprints already agree; this compares the two Seed folders as a whole.
  EXPECT_EQ(snapshotFolder(again.path() / "Seed"), snapshotFolder(classic.path() / "Seed"));
}

TEST(CompanionEndToEndTest, BadUsageExitsWithStatus2) {
  TempFolder folder;
  // The folder stays empty, so the arguments must be refused before any game file is missed.
  // Status 2 stands for bad usage, while a run that fails over its files ends with 1.
  for (const char* arguments :
       {"", "generate --seed-value x", "verify --seed", "find-seed --window -3"}) {
    const Outcome outcome = ostravale(folder.path(), arguments);
    EXPECT_EQ(outcome.status, 2) << arguments;
    EXPECT_EQ(outcome.out, "") << arguments;
  }
}

// A FIFO has no writer here: a command that opened it for reading would wait for ever.
TEST(CompanionEndToEndTest, FifoWhereAFileIsExpectedIsNamedAndNothingWaits) {
  if (test::kWindows) GTEST_SKIP() << test::kNoFifosOnWindows;
  TempFolder folder;
  writeSampleFolder(folder.path(), false);
  ASSERT_EQ(ostravale(folder.path(), "generate --seed-value 123456").status, 0);
  // A FIFO cannot be made under a name that is taken, so the generated file goes first.
  std::filesystem::remove(folder.path() / "Seed" / "X1OBU.BIN");
  ASSERT_TRUE(test::makeFifo(folder.path() / "Seed" / "X1OBU.BIN"));
  const Outcome verified = ostravale(folder.path(), "verify");
  EXPECT_EQ(verified.status, 1);
  // Two searches, because the size that stands between the two parts is not spelled out here.
  EXPECT_NE(verified.out.find("X1OBU.BIN: expected a file of "), std::string::npos);
  EXPECT_NE(verified.out.find("found none: not a regular file"), std::string::npos);
  // Both commands read the Seed folder too, and each must name the file on standard error instead
  // of opening it.
  for (const char* command : {"spoiler", "find-seed --around 123456 --window 2"}) {
    const Outcome outcome = ostravale(folder.path(), command);
    EXPECT_EQ(outcome.status, 1) << command;
    EXPECT_NE(outcome.err.find("X1OBU.BIN"), std::string::npos) << command << ": " << outcome.err;
  }
  // Now the same on the input side: generate reads Clean, and --out sends its result away from
  // Seed, which still holds the first FIFO.
  std::filesystem::remove(folder.path() / "Clean" / "X1OBU.BIN");
  ASSERT_TRUE(test::makeFifo(folder.path() / "Clean" / "X1OBU.BIN"));
  const Outcome generated = ostravale(folder.path(), "generate --seed-value 5 --out again");
  EXPECT_EQ(generated.status, 1);
  EXPECT_NE(
      generated.err.find(test::native("Clean/X1OBU.BIN") + ": cannot read: not a regular file"),
      std::string::npos)
      << generated.err;
}

}  // namespace
}  // namespace ostravale
