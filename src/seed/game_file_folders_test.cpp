/*
 * Checks the folder searches on real temporary folders, adding files step by step and asking again
 * to see which match wins.
 */
#include "seed/game_file_folders.h"

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace ostravale {
namespace {

// One byte is enough, since the searches judge a file by its name and do not read it.
void writeFileIn(const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  test::writeFile(file, {1});
}

TEST(GameFileFoldersTest, FindsTheFilesOneOrTwoFoldersDownTheNearestFirst) {
  test::TempFolder folder;
  const auto root = folder.path();
  EXPECT_FALSE(gameFilesBelow(root));
  writeFileIn(root / "disc" / "extra" / "deeper" / "X013.BIN");
  EXPECT_FALSE(gameFilesBelow(root)) << "three folders down is too deep";
  writeFileIn(root / "disc" / "Z" / "x019.bin");
  EXPECT_EQ(gameFilesBelow(root), root / "disc" / "Z");
  // rip comes after disc by name but lies one level down, so it must win over the match in disc/Z.
  writeFileIn(root / "rip" / "X022.BIN");
  EXPECT_EQ(gameFilesBelow(root), root / "rip");
  EXPECT_FALSE(holdsGameFiles(root));
  EXPECT_TRUE(holdsGameFiles(root / "rip"));
  // A folder named as a game file holds none.
  std::filesystem::create_directories(root / "X1MARY.BIN");
  EXPECT_FALSE(holdsGameFiles(root));
}

TEST(GameFileFoldersTest, DiscImagesAreTheCueSheetsWhereThereAreAny) {
  test::TempFolder folder;
  const auto root = folder.path();
  writeFileIn(root / "game.bin");
  writeFileIn(root / "X013.BIN");
  writeFileIn(root / "notes.txt");
  // X013.BIN drops out as a game file and notes.txt by its extension, which leaves game.bin.
  EXPECT_EQ(discImagesIn(root), std::vector<std::filesystem::path>{root / "game.bin"});
  writeFileIn(root / "Game.CUE");
  EXPECT_EQ(discImagesIn(root), std::vector<std::filesystem::path>{root / "Game.CUE"});
}

}  // namespace
}  // namespace ostravale
