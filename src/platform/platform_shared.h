#pragma once

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/tool_paths.h"

// What the per-system files of the platform unit share.
namespace ostravale::platform_shared {

inline bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && foldPath(a) == foldPath(b);
}

// The new file that a write renames over file: hidden, and unique to this process and write.
std::string temporaryName(std::string_view file, unsigned long process, unsigned number);

// Whether name is a new file of temporaryName's pattern for file, of any process and number:
// what a run killed during a write left behind.
bool isLeftoverBeside(std::string_view name, std::string_view file);

std::string systemReason(int error);

inline constexpr std::string_view kAnotherRun = "another run is writing into its folder";
inline constexpr std::string_view kOnlyRead = "the Clean folder is only read";

// DiskFileStore::locationOf on the full paths of the two folders: "Clean\X013.BIN" and
// "Seed\X013.BIN" below them, with the system's separator.
std::string toolPathLocation(std::string_view path, const std::string& clean,
                             const std::string& seed, char separator);

// The folder an output needs, as far as it exists: the nearest folder that exists, and the
// folders below it that are missing, the innermost first.
struct FoldersToMake {
  std::filesystem::path existing;
  std::vector<std::filesystem::path> missing;
};
FoldersToMake foldersToMake(const std::filesystem::path& output);

// Makes the missing folders, the outermost first, once the nearest existing one was judged.
DiskFileStore::MadeFolders makeFolders(const FoldersToMake& folders,
                                       const std::filesystem::path& output);

}  // namespace ostravale::platform_shared
