#include <filesystem>
#include <iostream>
#include <string_view>
#include <vector>

#include "platform/process.h"
#include "randomizer/classic_tool.h"

// The classic tool: Clean and Seed in the working folder, a seed value from the clock; or a disc
// image named, or dropped on its icon.
int main(int argc, char** argv) {
  ostravale::prepareProcess();
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  ostravale::StandardConsole console;
  // The working folder as ".", so that no path of it needs resolving, however long.
  const ostravale::ClassicSetting setting{std::filesystem::path("."), ostravale::clockSeedValue,
                                          ostravale::consoleClosesWithProgram(),
                                          ostravale::programFolder()};
  return ostravale::runClassicTool(arguments, setting, console, std::cout, std::cerr);
}
