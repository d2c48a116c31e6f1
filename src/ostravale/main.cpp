#include <iostream>

#include "companion/cli.h"
#include "platform/process.h"

// The companion of the classic tool: generate, spoiler, verify and find-seed.
int main(int argc, char** argv) {
  ostravale::prepareProcess();
  ostravale::StandardConsole console;
  const ostravale::CommandLineSetting setting{ostravale::standardErrorIsTerminal(),
                                              ostravale::consoleClosesWithProgram(),
                                              [&console] { console.pauseForKey(); }};
  return ostravale::runCommandLine(argc, argv, std::cout, std::cerr, setting);
}
