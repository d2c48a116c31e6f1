#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace ostravale {

// What a player's folder holds, as the tools' hints need it: names only, nothing is opened, and
// a folder that cannot be listed holds nothing.

// Whether folder holds, directly, at least one of the 78 game files, whatever its letter case.
bool holdsGameFiles(const std::filesystem::path& folder);

// A folder one or two levels below folder that holds game files, the nearest first and then by
// name: where a player copied the disc's folder rather than its files. None when there is none.
std::optional<std::filesystem::path> gameFilesBelow(const std::filesystem::path& folder);

// The disc images in folder that a player means: its cue sheets, or where it has none, its
// .iso, .img and .bin files; by name.
std::vector<std::filesystem::path> discImagesIn(const std::filesystem::path& folder);

// Whether path ends in ".cue", whatever its letter case.
bool isCueSheetName(const std::filesystem::path& path);

}  // namespace ostravale
