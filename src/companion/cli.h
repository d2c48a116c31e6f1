#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>

namespace ostravale {

// Where the command runs, as the platform tells it.
struct CommandLineSetting {
  bool errorIsTerminal = false;  // progress on err may be redrawn in place
  // Started in a console window of its own, as by a double-click, which closes when it ends.
  bool consoleOfItsOwn = false;
  std::function<void()> waitForKey = [] {};
  // Where Clean and Seed are looked for, and what relative paths of the options start from.
  std::filesystem::path workingFolder = ".";
};

// The ostravale command line: parses argv, runs the subcommand with out and err for its output and
// returns the exit status (2 for bad usage, with one line on err). Started without arguments in a
// console of its own, it tells on out how to use a command-line program and waits for a key.
int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                   const CommandLineSetting& setting = {});

}  // namespace ostravale
