#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <span>
#include <string_view>

#include "core/console.h"

namespace ostravale {

// How the classic tool runs where the player starts it.
struct ClassicSetting {
  std::filesystem::path folder;              // holds Clean and Seed
  std::function<std::uint32_t()> clockSeed;  // the seed value of a run
  bool waitBeforeUsageError = false;         // a window that closes with the tool: let it be read
};

// The classic tool: without arguments one seed from the clock in the folder. "--help", "-h" and
// "/?" tell what it does, "--version" its version, each on out with status 0; any other argument
// is one line on err and status 2. Only a run without arguments touches a file.
int runClassicTool(std::span<const std::string_view> arguments, const ClassicSetting& setting,
                   Console& console, std::ostream& out, std::ostream& err);

}  // namespace ostravale
