#include "randomizer/classic_tool.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <system_error>
#include <utility>

#include "core/exit_status.h"
#include "core/random.h"
#include "core/tool_paths.h"
#include "core/version.h"
#include "platform/disk_store.h"
#include "platform/image_files.h"
#include "platform/process.h"
#include "seed/game_file_folders.h"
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
    "the game files are then read from the image instead of Clean. A .cue dropped with its\n"
    ".bin files is taken alone; a folder named is taken when it holds the game files or one\n"
    "disc image. The seed goes into the Seed folder of the working folder, or where that has\n"
    "none, into the Seed folder beside the program.\n"
    "\n"
    "  --help, -h, /?  this text\n"
    "  --version       the version\n"
    "\n"
    "Seed values, spoiler logs and checks of a Seed folder: ostravale --help\n";

constexpr std::string_view kLineStart = "ostravale-randomizer: ";

bool holdsFolder(const std::filesystem::path& folder, std::string_view name) {
  std::error_code ec;
  return std::filesystem::is_directory(resolveToolPath(folder, name), ec);
}

bool isQuestion(std::string_view argument) {
  return argument == "--help" || argument == "-h" || argument == "/?";
}

// Words of the command line that are no path: options, and what cannot name a file.
bool isOptionLike(std::string_view argument) {
  return argument.empty() || argument.starts_with('-') || argument == "/?";
}

// Where one run reads and writes, for the lines that tell the player what to do.
struct RunPlace {
  // The folder that holds Seed, and without a source given Clean too: the one looked in.
  std::filesystem::path folder;
  // The folder or disc image given in place of Clean, or none for Clean in folder.
  std::optional<std::filesystem::path> given;
  bool givenIsImage = false;
};

// The full path of the Seed folder the run looked for when it is not there, or nothing.
std::optional<std::string> missingSeed(const RunPlace& place, const StagingOutcome& staging) {
  const bool missing = staging.output ? staging.output->kind == FailureKind::NoFolder
                                      : !holdsFolder(place.folder, "Seed");
  if (!missing) return std::nullopt;
  return fullPath(resolveToolPath(place.folder, "Seed"));
}

// The one line for a run that found no game files: what the folder lacks, and Seed with it.
std::string noGameFilesLine(const RunPlace& place, const StagingOutcome& staging) {
  const auto seed = missingSeed(place, staging);
  const std::string makeSeed = seed ? ", make a folder named Seed beside it" : "";
  const std::string seedToo = seed ? ", and no Seed folder at " + *seed : "";
  if (place.given) {
    const std::string given = fullPath(*place.given);
    return "None of the 78 game files is " + std::string(place.givenIsImage ? "on " : "in ") +
           given + seedToo + ": give the disc RT-50417 (USA) or its files" + makeSeed +
           ", then run again.";
  }
  const std::string clean = fullPath(resolveToolPath(place.folder, "Clean"));
  if (staging.source && staging.source->kind == FailureKind::NoFolder) {
    if (seed) {
      return "No Clean folder and no Seed folder in " + fullPath(place.folder) +
             ": make two folders named Clean and Seed there, copy the 78 game files from the "
             "disc into Clean, then run again.";
    }
    return "No Clean folder at " + clean +
           ": make a folder named Clean there, copy the 78 game files from the disc into it, then "
           "run again.";
  }
  if (staging.source) return clean + ": " + staging.source->reason + seedToo + ".";
  if (const auto below = gameFilesBelow(clean)) {
    return "None of the 78 game files is directly in " + clean + seedToo + ": they are in " +
           fullPath(*below) + ": move them into " + clean + makeSeed + ", then run again.";
  }
  return "None of the 78 game files is in " + clean + seedToo +
         ": copy them from the disc into it" + makeSeed + ", then run again.";
}

// The one line for a Seed folder that took no file: every file met its trouble alike.
std::string seedFolderLine(const RunPlace& place, const Failure& output) {
  const std::string seed = fullPath(resolveToolPath(place.folder, "Seed"));
  switch (output.kind) {
    case FailureKind::NoFolder:
      return "No Seed folder at " + seed + ": make a folder named Seed there, then run again.";
    case FailureKind::AnotherRun:
      return seed + ": " + output.reason + ": let it end, then run again.";
    default:
      return seed + ": " + output.reason + ": put that right, then run again.";
  }
}

// What a player does after a run that ended with status 1, where the window closes with the
// tool and the line above may have scrolled away.
std::string nextStepAfterFailure(const RunPlace& place, const MadeSeed& made) {
  if (made.staging.filesMissing()) {
    if (place.givenIsImage) {
      return "The seed is incomplete: the disc image " + fullPath(*place.given) +
             " lacks the files that MISSING FILE lines name: make it again from the disc, then "
             "run this program again.";
    }
    const std::filesystem::path clean =
        place.given ? *place.given : resolveToolPath(place.folder, "Clean");
    return "The seed is incomplete: copy each file that a MISSING FILE line names from the disc "
           "into " +
           fullPath(clean) + ", then run this program again.";
  }
  return "The seed is not to be used: the lines above name each file that failed and why; put "
         "that right, then run this program again.";
}

// A run that cannot have what it needs (memory, above all) says so in one line, never with the
// runtime's abort: called in the handler of what was thrown.
void sayWhatStoppedTheRun(std::ostream& err) {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    err << kLineStart << "out of memory\n" << std::flush;
  } catch (const std::exception& error) {
    err << kLineStart << error.what() << "\n" << std::flush;
  }
}

// One seed into store, then what to do next: for a folder that took nothing, or had no game
// files, one line always; where the window would close on any other failure, a line too.
int runOneSeed(FileStore& store, const RunPlace& place, const ClassicSetting& setting,
               Console& console, std::ostream& err) {
  MadeSeed made;
  try {
    LcgRandom generator(setting.clockSeed());
    made = makeSeed(store, console, generator);
  } catch (const std::exception&) {
    sayWhatStoppedTheRun(err);
    return kExitFailure;
  }
  if (made.staging.staged == Staged::NoGameFiles) {
    // The run changed nothing: the player reads why before the window can close.
    console.printProblem(noGameFilesLine(place, made.staging));
    console.pauseForKey();
    return made.status;
  }
  if (made.status != kExitFailure) return made.status;
  if (made.staging.output) {
    console.printProblem(seedFolderLine(place, *made.staging.output));
  } else if (setting.consoleOfItsOwn) {
    console.printProblem(nextStepAfterFailure(place, made));
  }
  if (setting.consoleOfItsOwn) console.pauseForKey();
  return made.status;
}

// A refusal of the command line: one line, and where the window would close, a wait.
int refuse(const std::string& line, const ClassicSetting& setting, Console& console,
           std::ostream& err) {
  err << kLineStart << line << "\n" << std::flush;
  if (setting.consoleOfItsOwn) console.pauseForKey();
  return kExitBadUsage;
}

// The folder a seed from a source given goes into: the working folder's Seed, or where it has
// none, the Seed beside the program.
std::filesystem::path seedHome(const ClassicSetting& setting) {
  const bool here = holdsFolder(setting.folder, "Seed") || setting.programFolder.empty();
  return here ? setting.folder : setting.programFolder;
}

// A seed from the game files of a disc image, or of a folder given in place of Clean.
int runFromSource(const std::filesystem::path& given, bool image, const ClassicSetting& setting,
                  Console& console, std::ostream& err) {
  std::unique_ptr<GameFileSource> source;
  if (image) {
    DiscImageSource::Opened opened = DiscImageSource::open(given);
    if (!opened.source)
      return refuse(fullPath(given) + ": " + opened.problem, setting, console, err);
    source = std::move(opened.source);
  } else {
    source = std::make_unique<SourceFolder>(given);
  }
  const RunPlace place{seedHome(setting), given, image};
  const std::filesystem::path seed = resolveToolPath(place.folder, "Seed");
  console.printLine("Game files from " + fullPath(given) + ", the seed into " + fullPath(seed));
  DiskFileStore store(std::move(source), seed);
  return runOneSeed(store, place, setting, console, err);
}

// A folder given: the game files in it, or the one disc image in it.
int runFromFolder(const std::filesystem::path& folder, const ClassicSetting& setting,
                  Console& console, std::ostream& err) {
  const std::string full = fullPath(folder);
  const auto seedIdentity = fileIdentityOf(resolveToolPath(seedHome(setting), "Seed"));
  if (seedIdentity && fileIdentityOf(folder) == seedIdentity) {
    return refuse(full +
                      " is the Seed folder, which the seed is written into: give the Clean "
                      "folder or the disc image",
                  setting, console, err);
  }
  if (holdsGameFiles(folder)) return runFromSource(folder, false, setting, console, err);
  const std::vector<std::filesystem::path> images = discImagesIn(folder);
  if (images.size() == 1) return runFromSource(images.front(), true, setting, console, err);
  if (images.size() > 1) {
    return refuse(full + " holds " + std::to_string(images.size()) + " disc images (" +
                      images[0].filename().string() + ", " + images[1].filename().string() +
                      (images.size() > 2 ? ", ..." : "") + "): give the one to use",
                  setting, console, err);
  }
  if (const auto below = gameFilesBelow(folder)) {
    return refuse(full + " holds none of the game files: they are in " + fullPath(*below) +
                      ": give that folder",
                  setting, console, err);
  }
  return refuse(full +
                    " is a folder without game files or a disc image: give the disc image "
                    "file itself (.cue, .bin, .img or .iso)",
                setting, console, err);
}

// One path given, as a file dropped on the program's icon or typed after its name.
int runFromPath(const std::filesystem::path& path, const ClassicSetting& setting, Console& console,
                std::ostream& err) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status)) {
    return refuse(noSuchImageLine(path), setting, console, err);
  }
  if (std::filesystem::is_directory(status)) return runFromFolder(path, setting, console, err);
  return runFromSource(path, true, setting, console, err);
}

// Several files dropped at once: a cue sheet and the files beside it that it names, as a
// player selecting both drops them, is the cue sheet; anything else is refused.
int runFromSeveral(const std::vector<std::filesystem::path>& paths, const ClassicSetting& setting,
                   Console& console, std::ostream& err) {
  const auto sheets = std::count_if(paths.begin(), paths.end(), isCueSheetName);
  const auto sheet = std::find_if(paths.begin(), paths.end(), isCueSheetName);
  const auto folderOf = [](const std::filesystem::path& path) {
    return fileIdentityOf(std::filesystem::absolute(path).parent_path());
  };
  const bool beside =
      sheets == 1 && isImageFile(*sheet) &&
      std::all_of(paths.begin(), paths.end(), [&](const std::filesystem::path& path) {
        const std::string extension = foldPath(path.extension().string());
        return &path == &*sheet || ((extension == ".BIN" || extension == ".IMG") &&
                                    isImageFile(path) && folderOf(path) == folderOf(*sheet));
      });
  if (beside) return runFromSource(*sheet, true, setting, console, err);
  std::string names;
  for (const std::filesystem::path& path : paths) {
    names += names.empty() ? "" : ", ";
    names += path.filename().string();
  }
  return refuse(std::to_string(paths.size()) + " files given (" + names +
                    "): give one disc image, or its .cue sheet alone",
                setting, console, err);
}

int runArguments(std::span<const std::string_view> arguments, const ClassicSetting& setting,
                 Console& console, std::ostream& out, std::ostream& err) {
  if (arguments.empty()) {
    DiskFileStore store(setting.folder);
    return runOneSeed(store, RunPlace{setting.folder, std::nullopt, false}, setting, console, err);
  }
  if (std::none_of(arguments.begin(), arguments.end(), isOptionLike)) {
    std::vector<std::filesystem::path> paths;
    for (std::string_view argument : arguments)
      paths.push_back(setting.folder / std::filesystem::path(argument));
    if (paths.size() == 1) return runFromPath(paths.front(), setting, console, err);
    return runFromSeveral(paths, setting, console, err);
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
  return refuse("unexpected argument \"" + std::string(refused) +
                    "\": it takes a disc image, or no argument at all (--help for its use); for "
                    "seed values, spoilers and checks see ostravale --help",
                setting, console, err);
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
  return kExitFailure;
}

}  // namespace ostravale
