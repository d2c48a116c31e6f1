#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_store.h"

// What the per-system files of the platform unit share.
namespace ostravale::platform_shared {

std::vector<std::string_view> splitComponents(std::string_view path);

inline bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && foldPath(a) == foldPath(b);
}

// The two folders of the tool's paths, and what follows the folder.
enum class ToolFolder { Clean, Seed };
struct ToolRoute {
  ToolFolder folder;
  std::string_view name;
};
std::optional<ToolRoute> routeToolPath(std::string_view path);

// The last component of a tool path: "X013.BIN" of "Clean\X013.BIN".
std::string_view lastComponent(std::string_view path);

// The new file that a write renames over file: hidden, and unique to this process and write.
std::string temporaryName(std::string_view file, unsigned long process, unsigned number);

// Whether name is a new file of temporaryName's pattern for file, of any process and number:
// what a run killed during a write left behind.
bool isLeftoverBeside(std::string_view name, std::string_view file);

// Whether name is any spelling of a game file's name ("x013.bin"): beside a seed, such a file
// is the seed's own.
bool isGameFileName(std::string_view name);

std::string systemReason(int error);

inline constexpr std::string_view kAnotherRun = "another run is writing into its folder";
inline constexpr std::string_view kOnlyRead = "the Clean folder is only read";

}  // namespace ostravale::platform_shared
