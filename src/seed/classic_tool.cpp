#include "seed/classic_tool.h"

#include <exception>
#include <new>
#include <ostream>

#include "core/version.h"
#include "seed/run_seed.h"

namespace ostravale {

namespace {

constexpr std::string_view kHelp =
    "ostravale-randomizer: makes one randomized seed of the game files of Ostravale (RT-50417)\n"
    "\n"
    "Usage: run it without arguments in a folder that holds two folders:\n"
    "  Clean  the 78 game files copied from the disc (X013.BIN to X1Z_AS.BIN)\n"
    "  Seed   where the patched copies are written; its old files are replaced\n"
    "Each file copied prints its name. When the run ends with the line\n"
    "  Copy all files from Seed into Patcher/RT-50417 of the Ostravale Translation Project\n"
    "the seed is complete; any other line means it is not to be used.\n"
    "Every run makes a new seed from the clock. The files in Clean are only read.\n"
    "\n"
    "  --help, -h, /?  this text\n"
    "  --version       the version\n"
    "\n"
    "Seed values, spoiler logs and checks of a Seed folder: ostravale --help\n";

}  // namespace

int runClassicTool(std::span<const std::string_view> arguments, const ClassicSetting& setting,
                   Console& console, std::ostream& out, std::ostream& err) {
  if (arguments.empty()) {
    // A run that cannot have what it needs (memory, above all) says so in one line, never with
    // the runtime's abort.
    try {
      return runSeedInFolder(setting.folder, console, setting.clockSeed());
    } catch (const std::bad_alloc&) {
      err << "ostravale-randomizer: out of memory\n"
          << std::flush;
    } catch (const std::exception& error) {
      err << "ostravale-randomizer: " << error.what() << "\n"
          << std::flush;
    }
    return 1;
  }
  const std::string_view first = arguments.front();
  if (arguments.size() == 1 && (first == "--help" || first == "-h" || first == "/?")) {
    out << kHelp << std::flush;
    return 0;
  }
  if (arguments.size() == 1 && first == "--version") {
    out << "ostravale-randomizer " << kVersion << "\n"
        << std::flush;
    return 0;
  }
  err << "ostravale-randomizer takes no arguments (--help for its use); for seed values, spoilers "
         "and checks see ostravale --help\n"
      << std::flush;
  if (setting.waitBeforeUsageError) console.pauseForKey();
  return 2;
}

}  // namespace ostravale
