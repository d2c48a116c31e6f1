#include "seed/classic_tool.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/version.h"
#include "seed/run_seed.h"
#include "tests/sample_clean.h"
#include "tests/test_support.h"

namespace ostravale {
namespace {

struct ArgumentCase {
  std::string_view name;
  std::vector<std::string_view> arguments;
  int status;
  std::string outStart;  // what standard output starts with
  bool usageError;
  friend void PrintTo(const ArgumentCase& c, std::ostream* out) { *out << c.name; }
};

class ClassicArgumentsTest : public ::testing::TestWithParam<ArgumentCase> {};

// Asking the tool about itself must never make a seed over the player's Seed folder.
TEST_P(ClassicArgumentsTest, AnswersAndTouchesNothing) {
  const ArgumentCase& c = GetParam();
  for (const bool windowCloses : {false, true}) {
    test::TempFolder folder;
    writeSampleFolder(folder.path());
    test::writeFile(folder.path() / "Seed" / "X013.BIN", {1, 2, 3});
    const auto before = test::snapshotFolder(folder.path());
    const ClassicSetting setting{folder.path(),
                                 [] {
                                   ADD_FAILURE() << "a seed was made";
                                   return 0u;
                                 },
                                 windowCloses};
    test::RecordingConsole console;
    std::ostringstream out, err;
    EXPECT_EQ(runClassicTool(c.arguments, setting, console, out, err), c.status);
    EXPECT_TRUE(out.str().starts_with(c.outStart)) << out.str();
    if (c.usageError) {
      EXPECT_EQ(err.str(),
                "ostravale-randomizer takes no arguments (--help for its use); for seed values, "
                "spoilers and checks see ostravale --help\n");
      EXPECT_EQ(console.transcript,
                windowCloses ? std::vector<std::string>{std::string(test::kPauseMark)}
                             : std::vector<std::string>{});
    } else {
      EXPECT_EQ(err.str(), "");
      EXPECT_TRUE(console.transcript.empty());
    }
    EXPECT_EQ(test::snapshotFolder(folder.path()), before);
  }
}

const std::string kVersionLine = "ostravale-randomizer " + std::string(kVersion) + "\n";

INSTANTIATE_TEST_SUITE_P(
    Arguments, ClassicArgumentsTest,
    ::testing::Values(
        ArgumentCase{"Help", {"--help"}, 0, "ostravale-randomizer: makes one randomized seed", false},
        ArgumentCase{"ShortHelp", {"-h"}, 0, "ostravale-randomizer: makes one randomized seed", false},
        ArgumentCase{"WindowsHelp", {"/?"}, 0, "ostravale-randomizer: makes one randomized seed", false},
        ArgumentCase{"Version", {"--version"}, 0, kVersionLine, false},
        ArgumentCase{"Unknown", {"--bogus"}, 2, "", true},
        ArgumentCase{"HelpAndMore", {"--help", "Seed"}, 2, "", true},
        ArgumentCase{"Word", {"ignored"}, 2, "", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClassicToolTest, WithoutArgumentsMakesTheSeedOfTheClock) {
  test::TempFolder folder;
  writeSampleFolder(folder.path());
  const ClassicSetting setting{folder.path(), [] { return 77u; }, false};
  test::RecordingConsole console;
  std::ostringstream out, err;
  EXPECT_EQ(runClassicTool({}, setting, console, out, err), 0);
  EXPECT_EQ(test::snapshotFolder(folder.path() / "Seed").size(), 78u);
  test::TempFolder same;
  writeSampleFolder(same.path());
  test::RecordingConsole again;
  ASSERT_EQ(runSeedInFolder(same.path(), again, 77u), 0);
  EXPECT_EQ(test::snapshotFolder(same.path() / "Seed"), test::snapshotFolder(folder.path() / "Seed"));
}

}  // namespace
}  // namespace ostravale
