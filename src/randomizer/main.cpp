#include <filesystem>

#include "platform/platform.h"
#include "seed/run_seed.h"

// The classic tool: no arguments, the clock's seed, Clean and Seed in the working folder.
int main() {
  ostravale::StandardConsole console;
  return ostravale::runSeedInFolder(std::filesystem::current_path(), console,
                                    ostravale::clockSeedValue());
}
