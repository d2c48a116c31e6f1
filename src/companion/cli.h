#pragma once

#include <iosfwd>

namespace ostravale {

// The ostravale command line: parses argv, runs the subcommand with out and err for its output and
// returns the exit status (2 for bad usage, with one line on err).
int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                   bool errorIsTerminal = false);

}  // namespace ostravale
