/*
 * Checks the path helpers with tables of spellings and the results expected for them. The cases
 * mix both separators, letter case, empty components and names off the staging list, since callers
 * may pass any of these. Results of related helpers are checked on the same row where they have to
 * agree or are meant to differ, such as displayName with stagedName, or isSeedPath with
 * routeToolPath.
 */
#include "core/tool_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostravale {
namespace {

// A folder is named whole and once: no "." or "..", no separator after it, the root kept.
TEST(ToolPathsTest, FullPathNamesAFolderWithoutATrailingSeparator) {
  const std::filesystem::path working = std::filesystem::current_path();
  // All four name the working folder. "Clean/.." needs no Clean folder on disk, because the dots
  // are resolved in the text of the path.
  for (const char* given : {".", "./", "Clean/..", "Clean/../."}) {
    EXPECT_EQ(fullPath(given), working.string()) << given;
  }
  EXPECT_EQ(fullPath(working / "Seed" / "."), (working / "Seed").string());
  const std::filesystem::path root = working.root_path();
  // The root has no file name either, like a path ending in a separator, but it has no relative
  // part, and that is what keeps its separator from being removed.
  EXPECT_EQ(fullPath(root), root.string());
}

TEST(ToolPathsTest, FoldingMakesEverySpellingOfAFileEqual) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Seed\\x033.BIN", "SEED/X033.BIN"},
      {"seed/X033.bin", "SEED/X033.BIN"},
      {"X1BAlSA", "X1BALSA"},
      {"Clean\\X1Z_AS.BIN", "CLEAN/X1Z_AS.BIN"},
      {"", ""},
  };
  for (const auto& [path, folded] : cases) EXPECT_EQ(foldPath(path), folded) << path;
}

TEST(ToolPathsTest, SystemPathUsesTheSystemSeparatorForBoth) {
  const std::string separator(1, static_cast<char>(std::filesystem::path::preferred_separator));
  EXPECT_EQ(systemPath("Seed\\X013.BIN"), "Seed" + separator + "X013.BIN");
  EXPECT_EQ(systemPath("Seed/x013.bin"), "Seed" + separator + "x013.bin");
  EXPECT_EQ(systemPath("/"), separator);
}

TEST(ToolPathsTest, PathsAreMadeFromBaseNamesAsGiven) {
  EXPECT_EQ(seedPath("X1S_RM02"), "Seed\\X1S_RM02.BIN");
  // The letter case is passed through; folding happens when paths are compared, not when they are
  // made.
  EXPECT_EQ(seedPath("x033"), "Seed\\x033.BIN");
  EXPECT_EQ(cleanPath("X013"), "Clean\\X013.BIN");
  EXPECT_EQ(gameFilePath("Folder", "X1BAlSA"), "Folder\\X1BAlSA.BIN");
}

TEST(ToolPathsTest, ComponentsSplitAtEitherSeparatorAndSkipEmptyOnes) {
  using Parts = std::vector<std::string_view>;
  // The views point into string literals, which live as long as the program, so the expected parts
  // stay valid.
  const std::pair<std::string_view, Parts> cases[] = {
      {"Seed\\X013.BIN", Parts{"Seed", "X013.BIN"}},
      {"Seed/X013.BIN", Parts{"Seed", "X013.BIN"}},
      {"\\\\Seed//X013.BIN\\", Parts{"Seed", "X013.BIN"}},
      {"X013.BIN", Parts{"X013.BIN"}},
      {"", Parts{}},
      {"\\/", Parts{}},
  };
  for (const auto& [path, parts] : cases) EXPECT_EQ(splitComponents(path), parts) << path;
}

TEST(ToolPathsTest, LastComponentAndBaseName) {
  struct Case {
    std::string_view path;
    std::string_view last;
    std::string_view base;
  };
  // The row "a.b\X1Z_AS.BIN" has a dot in the folder, which must not count as the start of an
  // extension. A path that ends in a separator has an empty last component and so an empty base
  // name.
  const Case cases[] = {
      {"Clean\\X013.BIN", "X013.BIN", "X013"},
      {"Seed/x033.bin", "x033.bin", "x033"},
      {"X1BAlSA", "X1BAlSA", "X1BAlSA"},
      {"a.b\\X1Z_AS.BIN", "X1Z_AS.BIN", "X1Z_AS"},
      {"Seed\\", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lastComponent(c.path), c.last) << c.path;
    EXPECT_EQ(baseNameOf(c.path), c.base) << c.path;
  }
}

TEST(ToolPathsTest, SeedPathsAndRoutesAreFoundInAnySpelling) {
  struct Case {
    std::string_view path;
    bool inSeed;
    std::optional<ToolFolder> folder;
    std::string_view name;
  };
  // inSeed and folder are separate columns because the two helpers differ: "Seed\Sub\X013.BIN"
  // starts with the Seed folder but has three components, so it gets no route. In rows without a
  // folder the name is not compared.
  const Case cases[] = {
      {"Seed\\X013.BIN", true, ToolFolder::Seed, "X013.BIN"},
      {"sEEd/x013.bin", true, ToolFolder::Seed, "x013.bin"},
      {"Clean\\X1Z_AS.BIN", false, ToolFolder::Clean, "X1Z_AS.BIN"},
      {"CLEAN/X013.BIN", false, ToolFolder::Clean, "X013.BIN"},
      {"Seed\\", false, std::nullopt, ""},
      {"Seeds\\X013.BIN", false, std::nullopt, ""},
      {"Seed\\Sub\\X013.BIN", true, std::nullopt, ""},
      {"X013.BIN", false, std::nullopt, ""},
      // Empty components count for nothing, as the systems read such paths.
      {"Seed\\\\X013.BIN", true, ToolFolder::Seed, "X013.BIN"},
      {"/clean/X013.BIN/", false, ToolFolder::Clean, "X013.BIN"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isSeedPath(c.path), c.inSeed) << c.path;
    const auto route = routeToolPath(c.path);
    // Must be an ASSERT: it ends the test on a mismatch, so that *c.folder below is read only when
    // it holds a value.
    ASSERT_EQ(route.has_value(), c.folder.has_value()) << c.path;
    if (route) {
      EXPECT_EQ(route->folder, *c.folder) << c.path;
      EXPECT_EQ(route->name, c.name) << c.path;
    }
  }
}

TEST(ToolPathsTest, NamesReachTheirListEntryWhateverTheSpelling) {
  struct Case {
    std::string_view name;
    std::optional<std::size_t> index;
    std::string_view display;
  };
  // Indexes count from 0, so the sixteenth entry, X1BAlSA, has 15, and its upper-case spelling is
  // shown with the list's lower-case l. X1BOCHIM and X1BOCHI lead to entries 16 and 17, while the
  // shorter X1BOCH matches neither. A name off the list loses its folder and extension and gets
  // ".BIN": "Seed\other.dat" becomes "other.BIN".
  const Case cases[] = {
      {"X013", 0, "X013.BIN"},
      {"x033", 4, "X033.BIN"},
      {"Seed\\x033.BIN", 4, "X033.BIN"},
      {"Seed\\X022.bin", 2, "X022.BIN"},
      {"X1BALSA", 15, "X1BAlSA.BIN"},
      {"X1BAlSA", 15, "X1BAlSA.BIN"},
      {"Clean/X1Z_AS.BIN", 77, "X1Z_AS.BIN"},
      {"X1BOCHI", 17, "X1BOCHI.BIN"},
      {"X1BOCHIM", 16, "X1BOCHIM.BIN"},
      {"X1BOCH", std::nullopt, "X1BOCH.BIN"},
      {"Seed\\other.dat", std::nullopt, "other.BIN"},
      {"", std::nullopt, ".BIN"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stagingIndexOf(c.name), c.index) << c.name;
    EXPECT_EQ(displayName(c.name), c.display) << c.name;
    EXPECT_EQ(stagedName(c.name) + ".BIN", c.display) << c.name;
  }
}

TEST(ToolPathsTest, GameFileNamesNeedTheirExtension) {
  // The whole name has to match, so a missing extension, text after it or a folder before it each
  // make the answer false.
  const std::pair<std::string_view, bool> cases[] = {
      {"X013.BIN", true},    {"x1balsa.bin", true}, {"X013", false},
      {"X013.BIN;1", false}, {"X1BOCH.BIN", false}, {"Seed\\X013.BIN", false},
  };
  for (const auto& [name, game] : cases) EXPECT_EQ(isGameFileName(name), game) << name;
}

}  // namespace
}  // namespace ostravale
