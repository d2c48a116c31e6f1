/*
 * Turns the command line of the classic tool into one seed run, a help or version text, or a
 * refusal. runClassicTool guards runArguments, which picks the path: no argument reads the
 * setting's folder, a single image file goes to runFromImage, and both kinds of run pass through
 * runOneSeed. There a WatchingConsole stands between the run and the real console and notes
 * telling lines as they pass, because the run hands back nothing but a status. After a failure in
 * a window of its own, those notes and the folders on disk choose the advice.
 */
#include "seed/classic_tool.h"

#include <exception>
#include <new>
#include <ostream>
#include <system_error>

#include "core/exit_status.h"
#include "core/tool_paths.h"
#include "core/version.h"
#include "platform/image_files.h"
#include "platform/platform.h"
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
    "Or drop the disc image (.cue, .bin, .img or .iso) on the program, or name it:\n"
    "  ostravale-randomizer game.cue\n"
    "the game files are then read from the image instead of Clean.\n"
    "\n"
    "  --help, -h, /?  this text\n"
    "  --version       the version\n"
    "\n"
    "Seed values, spoiler logs and checks of a Seed folder: ostravale --help\n";

// Passes every line on and notes whether a file of Clean was missing.
class WatchingConsole final : public Console {
 public:
  explicit WatchingConsole(Console& console) : console_(console) {}

  void printLine(std::string_view line) override {
    // The flags hang on the wording of the run's lines: "MISSING FILE X019.BIN MISSING FILE" sets
    // the first by its prefix. If that wording changed, the line would still print but the flag
    // would stay false and other advice would follow.
    if (line.starts_with("MISSING FILE ")) filesWereMissing = true;
    if (line.starts_with("NO GAME FILES ")) saidWhereTheFilesGo = true;
    console_.printLine(line);
  }
  void printProblem(std::string_view line) override { console_.printProblem(line); }
  void pauseForKey() override { console_.pauseForKey(); }

  bool filesWereMissing = false;
  bool saidWhereTheFilesGo = false;  // and waited for a key: the run needs no next step

 private:
  Console& console_;
};

// The error_code form of is_directory answers false for a folder that is absent or cannot be
// examined, where the other form may throw.
bool holdsFolder(const std::filesystem::path& folder, std::string_view name) {
  std::error_code ec;
  return std::filesystem::is_directory(resolveToolPath(folder, name), ec);
}

bool isQuestion(std::string_view argument) {
  return argument == "--help" || argument == "-h" || argument == "/?";
}

}  // namespace

// The folders are looked at after the run and tested before the flag, since a missing folder has
// to be put right first. With Clean there and Seed gone, the answer is the Seed line even when
// filesWereMissing is true.
std::string nextStepAfterFailure(const std::filesystem::path& folder, bool filesWereMissing) {
  const bool clean = holdsFolder(folder, "Clean");
  const bool seed = holdsFolder(folder, "Seed");
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
  // absolute can fail, for instance when the current folder is gone; the folder is then named as
  // it was given. Normalizing drops dot steps, so /games/./rt reads /games/rt.
  const std::string where = (ec ? folder : absolute.lexically_normal()).string();
  if (!clean && !seed) {
    return "No seed was made: make two folders named Clean and Seed in " + where +
           ", beside this program, copy the 78 game files from the disc into Clean, then run it "
           "again.";
  }
  if (!seed) {
    return "No seed was made: make a folder named Seed in " + where +
           ", beside this program, then run it again.";
  }
  if (!clean) {
    return "No seed was made: make a folder named Clean in " + where +
           ", beside this program, copy the 78 game files from the disc into it, then run it "
           "again.";
  }
  if (filesWereMissing) {
    return "The seed is incomplete: copy each file that a MISSING FILE line names from the disc "
           "into the Clean folder, then run this program again.";
  }
  return "The seed is not to be used: the lines above name each file that failed and why; put "
         "that right, then run this program again.";
}

namespace {

// A run that cannot have what it needs (memory, above all) says so in one line, never with the
// runtime's abort: called in the handler of what was thrown.
void sayWhatStoppedTheRun(std::ostream& err) {
  try {
    // Throws the exception being handled once more so that its type can be told apart here; with
    // none in flight this would end the program.
    throw;
  } catch (const std::bad_alloc&) {
    // bad_alloc derives from std::exception, so its handler must stand first to be reached.
    err << "ostravale-randomizer: out of memory\n" << std::flush;
  } catch (const std::exception& error) {
    err << "ostravale-randomizer: " << error.what() << "\n" << std::flush;
  }
}

// One seed into store, and what to do next where the window would close on a failure.
int runOneSeed(FileStore& store, const std::filesystem::path& folder, const ClassicSetting& setting,
               Console& console, std::ostream& err) {
  WatchingConsole watched(console);
  // Stays a failure if the run throws, so the advice below can follow then too; what watched noted
  // before the throw is kept because it lives outside the try.
  int status = kExitFailure;
  try {
    status = runSeed(store, watched, setting.clockSeed());
  } catch (const std::exception&) {
    sayWhatStoppedTheRun(err);
  }
  // A successful run has already waited at its closing line in finishRun, so a wait for it here
  // would ask for a second key.
  if (status == kExitFailure && setting.consoleOfItsOwn && !watched.saidWhereTheFilesGo) {
    console.printLine(nextStepAfterFailure(folder, watched.filesWereMissing));
    console.pauseForKey();
  }
  return status;
}

// A seed from the game files of a disc image.
int runFromImage(const std::filesystem::path& image, const ClassicSetting& setting,
                 Console& console, std::ostream& err) {
  DiscImageSource::Opened opened = DiscImageSource::open(image);
  if (!opened.source) {
    err << "ostravale-randomizer: " << fullPath(image) << ": " << opened.problem << "\n"
        << std::flush;
    if (setting.consoleOfItsOwn) console.pauseForKey();
    return kExitBadUsage;
  }
  // A Seed folder in setting.folder wins. Without one the seed goes to programFolder, unless that
  // is empty and setting.folder is the one choice left.
  const bool here = holdsFolder(setting.folder, "Seed") || setting.programFolder.empty();
  const std::filesystem::path folder = here ? setting.folder : setting.programFolder;
  const std::filesystem::path seed = resolveToolPath(folder, "Seed");
  console.printLine("Game files from " + fullPath(image) + ", the seed into " + fullPath(seed));
  // The store takes over the opened image, so opened.source must not be used from here on.
  DiskFileStore store(std::move(opened.source), seed);
  return runOneSeed(store, folder, setting, console, err);
}

int runArguments(std::span<const std::string_view> arguments, const ClassicSetting& setting,
                 Console& console, std::ostream& out, std::ostream& err) {
  if (arguments.empty()) {
    DiskFileStore store(setting.folder);
    return runOneSeed(store, setting.folder, setting, console, err);
  }
  if (arguments.size() == 1 && !isQuestion(arguments.front()) && arguments.front() != "--version") {
    // An absolute argument replaces the folder: with folder /games, game.cue becomes
    // /games/game.cue, but /discs/game.cue stays as it is. An argument that is no image falls
    // through to the refusal below.
    const std::filesystem::path image = setting.folder / std::filesystem::path(arguments.front());
    if (isImageFile(image)) return runFromImage(image, setting, console, err);
  }
  const std::string_view first = arguments.front();
  if (arguments.size() == 1 && isQuestion(first)) {
    out << kHelp << std::flush;
    return kExitSuccess;
  }
  if (arguments.size() == 1 && first == "--version") {
    out << "ostravale-randomizer " << kVersion << "\n" << std::flush;
    return kExitSuccess;
  }
  // The first argument that cannot be taken: the one after a lone question, or the first.
  const std::string_view refused =
      arguments.size() > 1 && (isQuestion(first) || first == "--version") ? arguments[1] : first;
  // For "--help extra" this names extra, since --help alone would have been taken; for "extra
  // --help" it names extra too, as the first.
  err << "ostravale-randomizer: unexpected argument \"" << refused
      << "\": it takes no arguments (--help for its use); for seed values, spoilers and checks "
         "see ostravale --help\n"
      << std::flush;
  if (setting.consoleOfItsOwn) console.pauseForKey();
  return kExitBadUsage;
}

}  // namespace

int runClassicTool(std::span<const std::string_view> arguments, const ClassicSetting& setting,
                   Console& console, std::ostream& out, std::ostream& err) {
  // The folders and a disc image are opened here too, before a seed is run.
  try {
    return runArguments(arguments, setting, console, out, err);
  } catch (const std::exception&) {
    sayWhatStoppedTheRun(err);
  }
  // Reached after a throw alone, as runArguments otherwise returns a status of its own.
  return kExitFailure;
}

}  // namespace ostravale
