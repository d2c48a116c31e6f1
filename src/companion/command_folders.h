#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "companion/game_files.h"
#include "core/tool_paths.h"

namespace ostravale {

// How every line a subcommand writes on standard error begins, so that a line read in a log or
// in a window says which program wrote it.
inline constexpr std::string_view kGenerateLine = "ostravale generate: ";
inline constexpr std::string_view kSpoilerLine = "ostravale spoiler: ";
inline constexpr std::string_view kVerifyLine = "ostravale verify: ";
inline constexpr std::string_view kFindSeedLine = "ostravale find-seed: ";
inline constexpr std::string_view kExtractLine = "ostravale extract: ";

// One of the folders a subcommand works on, and the option that names it.
struct FolderRole {
  std::string_view name;      // "Clean" or "Seed": the entry of the working folder taken by default
  std::string_view option;    // "--clean", "--seed", "--out"
  std::string_view whatToDo;  // when the default folder is missing: how the player makes it
  std::string_view holds;     // "the 78 game files of the disc", "the seed"
  bool imageToo = false;      // a disc image may stand in for the folder
};

inline constexpr FolderRole kCleanRole{
    "Clean", "--clean",
    "make a folder named Clean there and copy the 78 game files of the disc into it",
    "the 78 game files of the disc, or the disc image", true};
inline constexpr FolderRole kSeedRole{
    "Seed", "--seed",
    "make a seed there first (ostravale generate, or ostravale-randomizer without arguments)",
    "the seed"};
inline constexpr FolderRole kOutRole{"Seed", "--out", "", "the seed"};
inline constexpr FolderRole kExtractRole{"Clean", "--out", "", "the game files"};

struct FolderChoice {
  std::filesystem::path folder;
  std::optional<std::string> problem;  // why the folder cannot be used: one line, what to do
  bool missing = false;                // not named, and not in the working folder
};

// The folder of role: the path given with its option (relative to working), else the entry of
// working whose name is role.name whatever its letter case, as the classic tool finds Clean and
// Seed, else working / role.name. Two such entries are a problem that names both. A folder that
// does not exist is a problem when mustExist is set. Where the role takes an image too, a path
// given that names a file is taken as one: it must be a disc image that can be read.
FolderChoice chooseFolder(const FolderRole& role, const std::optional<std::filesystem::path>& given,
                          const std::filesystem::path& working, bool mustExist);

// When clean and seed are one folder (compared by identity, so through a link or another spelling
// too), the line that says so: a seed judged against itself would be blamed for Clean's mix-up.
std::optional<std::string> oneFolderProblem(const std::filesystem::path& clean,
                                            const std::filesystem::path& seed);

// A game file of clean (a folder or a disc image) that cannot be read, as the player reads of it:
// a file of a folder by its full path ("/games/Clean/X019.BIN: cannot read: ..."), a file of a
// disc image by the image and its place on the disc, which the reason gives ("/games/bad.cue:
// /DATA/X1/X1MARY.BIN, sector 804: ..."), never as a file of a Clean folder.
std::string unreadableFileLine(const std::filesystem::path& clean, const GameFile& file);

// For clean that holds none of the game files: "none of the 78 game files is in ...", and what to
// do: where they lie one or two folders down (the disc's folder given, not the one that holds
// them), that folder to give instead, else copy them in; for a disc image, give the game's.
std::string noGameFilesIn(const std::filesystem::path& clean);

// Whose trouble the game files named above are, when clean cannot give them, and what to do:
// "the Clean folder ... cannot give ...: copy them from the disc into it, then run again", or for
// a disc image, make it again.
std::string cleanCannotGive(const std::filesystem::path& clean);

// When files (read from clean) lacks a game file: writes Clean's trouble on err, each line begun
// with lineStart, and leaves the last line open for what became of the seed ("; ... was not
// judged\n"). One line (noGameFilesIn) when clean holds none of the files, else one per file it
// cannot give and cleanCannotGive. False, and nothing written, when every file is there.
bool tellCleanTrouble(std::string_view lineStart, const std::filesystem::path& clean,
                      const GameFiles& files, std::ostream& err);

}  // namespace ostravale
