#include "companion/cli.h"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>

#include "companion/find_seed.h"
#include "companion/generate.h"
#include "companion/spoiler.h"
#include "companion/time_text.h"
#include "companion/verify.h"
#include "core/version.h"
#include "platform/platform.h"

namespace ostravale {

namespace {

constexpr int kUsageStatus = 2;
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

// --clean and --seed, the same for every subcommand that takes them.
void addCleanOption(CLI::App& command, std::filesystem::path& clean) {
  command.add_option("--clean", clean, "Folder of the 78 game files (default: Clean)")
      ->check(CLI::ExistingDirectory);
}
void addSeedOption(CLI::App& command, std::filesystem::path& seed) {
  command.add_option("--seed", seed, "Folder of the seed (default: Seed)")
      ->check(CLI::ExistingDirectory);
}

const CLI::Validator kTimeText(
    [](std::string& text) { return parseTime(text) ? std::string() : "not a time: " + text; },
    "TIME");

std::string oneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                   bool errorIsTerminal) {
  CLI::App app{
      "Companion of ostravale-randomizer: make a seed from a seed value, read its spoiler log, "
      "check a Seed folder, find the seed value of a Seed folder.",
      "ostravale"};
  app.require_subcommand(1);
  app.set_version_flag("--version", "ostravale " + std::string(kVersion),
                       "Print the version and exit");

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
  addCleanOption(*generateCommand, generate.clean);
  generateCommand->add_option("--out", generate.out,
                              "Folder for the seed, made if absent (default: Seed)");
  generateCommand->add_option("--spoiler", spoilerFile,
                              "Also write the spoiler log there (JSON for a .json name)");

  SpoilerOptions spoiler;
  auto* spoilerCommand = app.add_subcommand(
      "spoiler", "Tell who joins where, what lies where and the code pairs of a seed");
  addCleanOption(*spoilerCommand, spoiler.clean);
  addSeedOption(*spoilerCommand, spoiler.seed);
  spoilerCommand->add_flag("--json", spoiler.json, "JSON instead of text");

  VerifyOptions verify;
  std::uint64_t verifySeedValue = 0;
  std::string verifyAround;
  auto* verifyCommand = app.add_subcommand(
      "verify",
      "Check that a Seed folder is a whole seed of the Clean folder: every rule, then the seed "
      "made again from its seed value, searched among every seed value");
  addCleanOption(*verifyCommand, verify.clean);
  addSeedOption(*verifyCommand, verify.seed);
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

  FindSeedOptions findSeed;
  std::string around;
  bool allSeedValues = false;
  auto* findCommand =
      app.add_subcommand("find-seed", "Find the seed value that made a Seed folder");
  addCleanOption(*findCommand, findSeed.clean);
  addSeedOption(*findCommand, findSeed.seed);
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
    return kUsageStatus;
  };

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return 0;
  } catch (const CLI::CallForVersion&) {
    out << "ostravale " << kVersion << "\n";
    return 0;
  } catch (const CLI::ParseError& error) {
    std::string message = oneLine(error.what());
    if (app.get_subcommands().empty()) {
      const std::string first = argc > 1 ? argv[1] : "";
      message = first.empty() || first.front() == '-'
                    ? "a subcommand is required: generate, spoiler, verify or find-seed"
                    : "no subcommand " + first + ": use generate, spoiler, verify or find-seed";
    }
    return usageError(message);
  }

  if (generateCommand->parsed()) {
    if (generateCommand->count("--seed-value") > 0)
      generate.seedValue = static_cast<std::uint32_t>(seedValue);
    if (!spoilerFile.empty()) generate.spoiler = spoilerFile;
    return runGenerate(generate, out, err);
  }
  if (spoilerCommand->parsed()) return runSpoiler(spoiler, out, err);
  if (verifyCommand->parsed()) {
    if (verifyCommand->count("--seed-value") > 0)
      verify.seedValue = static_cast<std::uint32_t>(verifySeedValue);
    if (!verifyAround.empty()) verify.around = parseTime(verifyAround);
    verify.showProgress = errorIsTerminal;
    return runVerify(verify, out, err);
  }
  if (allSeedValues) findSeed.window = kSeedValueCount;
  if (!around.empty()) {
    findSeed.around = parseTime(around);
    if (const auto problem = aroundProblem(*findSeed.around, findSeed.window))
      return usageError(*problem);
  }
  findSeed.showProgress = errorIsTerminal;
  std::stop_source interrupted;
  const InterruptWatch watch(interrupted);
  findSeed.stop = interrupted.get_token();
  return runFindSeed(findSeed, out, err);
}

}  // namespace ostravale
