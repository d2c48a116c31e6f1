#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Running a tool as the player does, for the benchmarks that time whole processes.
namespace ostravale::bench {

struct ProcessOutcome {
  double seconds = 0;
  int status = -1;  // the exit status, -1 when it did not start or end normally
};

// Runs program (arguments[0]) with the rest of arguments in folder, standard input at its end
// and its output dropped.
ProcessOutcome runProcess(const std::filesystem::path& folder, std::vector<std::string> arguments);

}  // namespace ostravale::bench
