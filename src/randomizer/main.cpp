#include <filesystem>
#include <iostream>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "seed/classic_tool.h"

// The classic tool: Clean and Seed in the working folder, a seed value from the clock.
int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  ostravale::StandardConsole console;
  const ostravale::ClassicSetting setting{std::filesystem::current_path(),
                                          ostravale::clockSeedValue,
                                          ostravale::consoleClosesWithProgram()};
  return ostravale::runClassicTool(arguments, setting, console, std::cout, std::cerr);
}
