#pragma once

#include <filesystem>
#include <iosfwd>
#include <string_view>

#include "platform/platform.h"

namespace ostravale {

// The tool's paths "Clean\NAME.BIN" and "Seed\NAME.BIN" on two folders chosen by the player,
// with every promise of the disk store: Clean is only ever read, and nothing is written over
// what it reaches.
DiskFileStore folderStore(const std::filesystem::path& clean, const std::filesystem::path& seed);

// True for an existing folder; otherwise false after a line on err naming it as the folder of
// role ("Clean", "Seed").
bool isFolder(const std::filesystem::path& folder, std::string_view role, std::ostream& err);

}  // namespace ostravale
