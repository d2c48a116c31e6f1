#include "companion/cli.h"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <ostream>
#include <string>

#include "companion/command_folders.h"
#include "companion/extract.h"
#include "companion/find_seed.h"
#include "companion/generate.h"
#include "companion/spoiler.h"
#include "companion/time_text.h"
#include "companion/verify.h"
#include "core/exit_status.h"
#include "core/version.h"
#include "platform/platform.h"

namespace ostravale {

namespace {

constexpr std::uint64_t kLargestSeedValue = 0xFFFFFFFFu;

// Digits only, leading zeros dropped: the options' own parsing would take 0x1F as hex and 010 as
// octal.
const CLI::Validator kDecimal(
    [](std::string& text) {
      if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return "not a decimal number: " + text;
      text.erase(0, std::min(text.find_first_not_of('0'), text.size() - 1));
      return std::string();
    },
    "DECIMAL");

// --clean and --seed, the same for every subcommand that takes them. The folders are chosen and
// checked once the command line is parsed (chooseFolder), so that a missing one is named in full.
void addCleanOption(CLI::App& command, std::string& clean) {
  command.add_option("--clean", clean,
                     "Folder of the 78 game files, or the disc image (.cue, .bin, .img or .iso) "
                     "(default: Clean in the working folder, in any letter case)");
}
void addSeedOption(CLI::App& command, std::string& seed) {
  command.add_option(
      "--seed", seed,
      "Folder of the seed (default: Seed in the working folder, in any letter case)");
}

// The folders the player named, by option.
struct NamedFolders {
  std::string clean;
  std::string seed;
  std::string out;
};

const CLI::Validator kTimeText(
    [](std::string& text) { return parseTime(text) ? std::string() : "not a time: " + text; },
    "TIME");

// What a double-click on ostravale shows before its window closes: it is used from a prompt.
constexpr std::string_view kDoubleClickText =
    "ostravale is a command-line program: a double-click only shows this text.\n"
    "\n"
    "To use it, open a command prompt in this folder: click File Explorer's address\n"
    "bar, type cmd and press Enter. Then type one of these and press Enter\n"
    "(in PowerShell or Windows Terminal, type .\\ostravale for ostravale):\n"
    "  ostravale generate --seed-value 12345   make the seed of a seed value in Seed\n"
    "                                          (it replaces the seed there)\n"
    "  ostravale spoiler                       who joins where, what lies where\n"
    "  ostravale verify                        check the seed in Seed\n"
    "  ostravale find-seed                     find the seed value of the seed in Seed\n"
    "  ostravale extract game.cue              copy the 78 game files of a disc image\n"
    "                                          into Clean\n"
    "  ostravale --help                        every command and option\n"
    "\n"
    "To make a seed from the clock, double-click ostravale-randomizer instead.\n"
    "PLAYERS-GUIDE.txt beside this program tells more.\n";

std::string oneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

namespace {

int runSubcommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                  const CommandLineSetting& setting) {
  if (argc <= 1 && setting.consoleOfItsOwn) {
    out << kDoubleClickText << std::flush;
    setting.waitForKey();
    return kExitBadUsage;
  }
  CLI::App app{
      "Companion of ostravale-randomizer: make a seed from a seed value, read its spoiler log, "
      "check a Seed folder, find the seed value of a Seed folder, copy the game files out of a "
      "disc image.",
      "ostravale"};
  app.require_subcommand(1);
  app.set_version_flag("--version", "ostravale " + std::string(kVersion),
                       "Print the version and exit");

  NamedFolders named;
  GenerateOptions generate;
  std::uint64_t seedValue = 0;
  std::string spoilerFile;
  auto* generateCommand = app.add_subcommand(
      "generate",
      "Make one seed into a folder, exactly as the classic tool does for that seed value");
  generateCommand
      ->add_option("--seed-value", seedValue,
                   "Seed value, 0 to 4294967295 in decimal (default: the clock's)")
      ->transform(kDecimal)
      ->check(CLI::Range(std::uint64_t{0}, kLargestSeedValue));
  addCleanOption(*generateCommand, named.clean);
  generateCommand->add_option(
      "--out", named.out,
      "Folder for the seed, made if absent; the seed in it is replaced (default: Seed in the "
      "working folder, in any letter case)");
  generateCommand->add_option("--spoiler", spoilerFile,
                              "Also write the spoiler log there (JSON for a .json name)");

  SpoilerOptions spoiler;
  auto* spoilerCommand = app.add_subcommand(
      "spoiler", "Tell who joins where, what lies where and the code pairs of a seed");
  addCleanOption(*spoilerCommand, named.clean);
  addSeedOption(*spoilerCommand, named.seed);
  spoilerCommand->add_flag("--json", spoiler.json, "JSON instead of text");

  VerifyOptions verify;
  std::uint64_t verifySeedValue = 0;
  std::string verifyAround;
  auto* verifyCommand = app.add_subcommand(
      "verify",
      "Check that a Seed folder is a whole seed of the Clean folder: every rule, then the seed "
      "made again from its seed value, searched among every seed value");
  addCleanOption(*verifyCommand, named.clean);
  addSeedOption(*verifyCommand, named.seed);
  auto* verifySeedValueOption =
      verifyCommand
          ->add_option("--seed-value", verifySeedValue,
                       "Seed value tried first, 0 to 4294967295 in decimal (default: that of the "
                       "newest modification time of the Seed files)")
          ->transform(kDecimal)
          ->check(CLI::Range(std::uint64_t{0}, kLargestSeedValue));
  verifyCommand
      ->add_option("--around", verifyAround,
                   "Time whose seed value is tried first: seconds since 1970, "
                   "YYYY-MM-DDTHH:MM:SSZ (UTC) or YYYY-MM-DD HH:MM:SS (local time)")
      ->check(kTimeText)
      ->excludes(verifySeedValueOption);

  ExtractOptions extract;
  std::string image;
  auto* extractCommand = app.add_subcommand(
      "extract", "Copy the 78 game files out of a disc image, byte for byte, into a folder");
  extractCommand
      ->add_option("IMAGE", image, "The disc image: a .cue sheet, a raw .bin or .img, or an .iso")
      ->required();
  extractCommand->add_option(
      "--out", named.out,
      "Folder for the game files, made if absent; its game files are replaced (default: Clean "
      "in the working folder, in any letter case)");

  FindSeedOptions findSeed;
  std::string around;
  bool allSeedValues = false;
  auto* findCommand =
      app.add_subcommand("find-seed", "Find the seed value that made a Seed folder");
  addCleanOption(*findCommand, named.clean);
  addSeedOption(*findCommand, named.seed);
  findCommand
      ->add_option(
          "--around", around,
          "Centre of the search: seconds since 1970, YYYY-MM-DDTHH:MM:SSZ (UTC) or "
          "YYYY-MM-DD HH:MM:SS (local time); the window must stay within the years 0000 to 9999 "
          "(default: newest modification time of the Seed files)")
      ->check(kTimeText);
  auto* windowOption =
      findCommand
          ->add_option("--window", findSeed.window,
                       "Number of seconds searched around the centre, 1 to 4294967296, in "
                       "decimal (default: 4294967296, every seed value)")
          ->transform(kDecimal)
          ->check(CLI::Range(std::uint64_t{1}, kSeedValueCount));
  findCommand
      ->add_flag("--all", allSeedValues,
                 "Search every seed value, from the centre outwards, as without --window")
      ->excludes(windowOption);
  findCommand
      ->add_option("--threads", findSeed.threads,
                   "Threads to search with, 1 to 1024, in decimal (default: one per processor "
                   "this process may run on, at most 1024)")
      ->transform(kDecimal)
      ->check(CLI::Range(1u, kMostSearchThreads));

  const auto usageError = [&](std::string_view message) {
    std::string command = "ostravale";
    for (const CLI::App* sub : app.get_subcommands()) command += " " + sub->get_name();
    err << command << ": " << message << " (see '" << command << " --help')\n";
    return kExitBadUsage;
  };

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return kExitSuccess;
  } catch (const CLI::CallForVersion&) {
    out << "ostravale " << kVersion << "\n";
    return kExitSuccess;
  } catch (const CLI::ParseError& error) {
    std::string message = oneLine(error.what());
    if (app.get_subcommands().empty()) {
      const std::string first = argc > 1 ? argv[1] : "";
      message =
          first.empty() || first.front() == '-'
              ? "a subcommand is required: generate, spoiler, verify, find-seed or extract"
              : "no subcommand " + first + ": use generate, spoiler, verify, find-seed or extract";
    }
    return usageError(message);
  }

  // The folders of the subcommand, each named in full on err when it cannot be used.
  const CLI::App* command = app.get_subcommands().front();
  const std::string line = "ostravale " + command->get_name() + ": ";
  const auto choose = [&](const FolderRole& role, const std::string& value, bool mustExist,
                          std::filesystem::path& folder) {
    std::optional<std::filesystem::path> given;
    if (command->count(std::string(role.option)) > 0) given = value;
    const FolderChoice choice = chooseFolder(role, given, setting.workingFolder, mustExist);
    if (choice.problem) {
      err << line << *choice.problem << " (see 'ostravale " << command->get_name() << " --help')\n";
    }
    folder = choice.folder;
    return !choice.problem;
  };

  if (generateCommand->parsed()) {
    if (!choose(kCleanRole, named.clean, true, generate.clean) ||
        !choose(kOutRole, named.out, false, generate.out))
      return kExitBadUsage;
    if (generateCommand->count("--seed-value") > 0)
      generate.seedValue = static_cast<std::uint32_t>(seedValue);
    if (!spoilerFile.empty()) generate.spoiler = setting.workingFolder / spoilerFile;
    return runGenerate(generate, out, err);
  }
  if (spoilerCommand->parsed()) {
    // Without a Clean folder the spoiler is told, only not verified.
    if (!choose(kCleanRole, named.clean, spoilerCommand->count("--clean") > 0, spoiler.clean) ||
        !choose(kSeedRole, named.seed, true, spoiler.seed))
      return kExitBadUsage;
    return runSpoiler(spoiler, out, err);
  }
  if (extractCommand->parsed()) {
    if (!choose(kExtractRole, named.out, false, extract.out)) return kExitBadUsage;
    extract.image = setting.workingFolder / image;
    extract.outNamed = extractCommand->count("--out") > 0;
    return runExtract(extract, out, err);
  }
  if (verifyCommand->parsed()) {
    if (!choose(kCleanRole, named.clean, true, verify.clean) ||
        !choose(kSeedRole, named.seed, true, verify.seed))
      return kExitBadUsage;
    if (verifyCommand->count("--seed-value") > 0)
      verify.seedValue = static_cast<std::uint32_t>(verifySeedValue);
    if (!verifyAround.empty()) verify.around = parseTime(verifyAround);
    verify.showProgress = setting.errorIsTerminal;
    return runVerify(verify, out, err);
  }
  if (allSeedValues) findSeed.window = kSeedValueCount;
  if (!around.empty()) {
    findSeed.around = parseTime(around);
    if (const auto problem = aroundProblem(*findSeed.around, findSeed.window))
      return usageError(*problem);
  }
  if (!choose(kCleanRole, named.clean, true, findSeed.clean) ||
      !choose(kSeedRole, named.seed, true, findSeed.seed))
    return kExitBadUsage;
  findSeed.showProgress = setting.errorIsTerminal;
  std::stop_source interrupted;
  const InterruptWatch watch(interrupted);
  findSeed.stop = interrupted.get_token();
  return runFindSeed(findSeed, out, err);
}

}  // namespace

int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                   const CommandLineSetting& setting) {
  // Whatever a subcommand could not have (memory, above all) ends it with one line, never with
  // the runtime's abort.
  try {
    return runSubcommand(argc, argv, out, err, setting);
  } catch (const std::bad_alloc&) {
    err << "ostravale: out of memory\n";
  } catch (const std::exception& error) {
    err << "ostravale: " << error.what() << "\n";
  }
  return kExitFailure;
}

}  // namespace ostravale
