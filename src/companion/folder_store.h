#pragma once

#include <filesystem>

#include "platform/platform.h"

namespace ostravale {

// The tool's paths "Clean\NAME.BIN" and "Seed\NAME.BIN" on two folders chosen by the player,
// with every promise of the disk store: Clean is only ever read, and nothing is written over
// what it reaches.
DiskFileStore folderStore(const std::filesystem::path& clean, const std::filesystem::path& seed);

}  // namespace ostravale
