#pragma once

#include <filesystem>

#include "platform/disk_store.h"

namespace ostravale {

// The tool's paths "Clean\NAME.BIN" and "Seed\NAME.BIN" on the player's choice: Clean a folder
// or a disc image, Seed a folder. Every promise of the disk store holds: Clean is only ever read,
// and nothing is written over what it reaches. An image that cannot be read makes every read of
// Clean fail with the line that says why.
DiskFileStore folderStore(const std::filesystem::path& clean, const std::filesystem::path& seed);

}  // namespace ostravale
