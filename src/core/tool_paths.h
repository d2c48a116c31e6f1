#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostravale {

// The tool names every game file by a relative path of its own, such as "Seed\X013.BIN": a
// folder, Clean or Seed, then the file. Backslash or slash separates the components, and letter
// case does not matter. Tables name a file by its base name as the staging list spells it
// ("X013"); the helpers below make the path from it.

// The path with '/' for '\' and letters upper-cased: equal for every spelling of one file.
std::string foldPath(std::string_view path);

// Whether two paths fold alike, without making either folded path.
bool sameFoldedPath(std::string_view a, std::string_view b);

// A path as the player's messages name it: absolute, without "." and "..", with the system's own
// separators; as given where the working folder cannot be told.
std::string fullPath(const std::filesystem::path& path);

// The path with the system's own separator for '\' and '/' ("Seed/X013.BIN" on Linux,
// "Seed\X013.BIN" on Windows): how a line for the player names a file.
std::string systemPath(std::string_view path);

// folder + "\" + name + ".BIN".
std::string gameFilePath(std::string_view folder, std::string_view baseName);

// "Seed\" + name + ".BIN" and "Clean\" + name + ".BIN".
std::string seedPath(std::string_view baseName);
std::string cleanPath(std::string_view baseName);

// The non-empty components between separators: "Seed", "X013.BIN" of "Seed\\X013.BIN".
std::vector<std::string_view> splitComponents(std::string_view path);

// The last component of a path: "X013.BIN" of "Clean\X013.BIN".
std::string_view lastComponent(std::string_view path);

// The last component without its extension: "x033" of "Seed\x033.BIN".
std::string_view baseNameOf(std::string_view nameOrPath);

// Whether the path lies in the Seed folder, in any spelling.
bool isSeedPath(std::string_view path);

// The two folders of the tool's paths, and what follows the folder.
enum class ToolFolder { Clean, Seed };
struct ToolRoute {
  ToolFolder folder;
  std::string_view name;
};
std::optional<ToolRoute> routeToolPath(std::string_view path);

// The staging list index of a file named by base name or tool path in any spelling ("x033",
// "Seed\X022.bin"); nullopt for a file that is not on the list.
std::optional<std::size_t> stagingIndexOf(std::string_view nameOrPath);

// "X033": the base name as the staging list spells it, whatever spelling it is given in; a file
// that is not on the list keeps its own.
std::string stagedName(std::string_view nameOrPath);

// "X033.BIN": how reports name a file.
std::string displayName(std::string_view nameOrPath);

// Whether name is any spelling of a game file's name with its extension ("x013.bin").
bool isGameFileName(std::string_view name);

}  // namespace ostravale
