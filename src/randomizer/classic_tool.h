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
  // The folder that holds the program: a disc image dropped on its icon starts it elsewhere, and
  // the seed then goes into the Seed folder beside the program.
  std::filesystem::path programFolder{};
};

// The classic tool: without arguments one seed from the clock in the folder. One argument that
// names a disc image (as a file dropped on the program's icon arrives), or a folder holding the
// game files or one disc image, makes the same seed from those files, into the folder's Seed,
// or where the folder has none, into the Seed beside the program; a first line says where both
// are. A cue sheet given with the .bin files beside it is the cue sheet. "--help", "-h" and "/?"
// tell what it does, "--version" its version, each on out with status 0; a path that is none of
// these, or any other argument, is one line on err naming it, and status 2. Only a run touches a
// file. A Seed folder that took no file, or a source without game files, is one line on the
// console's standard error that names the folders really looked in and asks for what is
// missing. In a console of its own a run with status 1 ends with a line on what to do next and a
// key wait, and a refused argument with a key wait; elsewhere the lines and the status are the
// run's alone.
int runClassicTool(std::span<const std::string_view> arguments, const ClassicSetting& setting,
                   Console& console, std::ostream& out, std::ostream& err);

}  // namespace ostravale
