#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "core/console.h"

namespace ostravale {

// How the classic tool runs where the player starts it.
struct ClassicSetting {
  std::filesystem::path folder;              // holds Clean and Seed
  std::function<std::uint32_t()> clockSeed;  // the seed value of a run
  // Started in a console window of its own, as by a double-click: the window closes as soon as
  // the tool ends, so a failure is followed by what to do next and a key wait.
  bool consoleOfItsOwn = false;
};

// What a player does after a run in folder that ended with status 1, in one line, judged from
// the folders left and from whether the run printed MISSING FILE lines.
std::string nextStepAfterFailure(const std::filesystem::path& folder, bool filesWereMissing);

// The classic tool: without arguments one seed from the clock in the folder. "--help", "-h" and
// "/?" tell what it does, "--version" its version, each on out with status 0; any other argument
// is one line on err naming it, and status 2. Only a run without arguments touches a file. In a
// console of its own a run with status 1 ends with nextStepAfterFailure and a key wait, and a
// refused argument with a key wait; elsewhere the lines and the status are the run's alone.
int runClassicTool(std::span<const std::string_view> arguments, const ClassicSetting& setting,
                   Console& console, std::ostream& out, std::ostream& err);

}  // namespace ostravale
