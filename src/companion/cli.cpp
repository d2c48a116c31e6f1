/*
 * Parses the ostravale command line, runs the one subcommand it names and turns the outcome into
 * an exit status. Control passes from runCommandLine, the outer catch for exceptions, to
 * runSubcommand, which builds the parser and one object per subcommand. The constructors bind
 * options to members, so parsing fills the objects in place and run then reads them. FolderChooser
 * settles the folders before the work starts, and bad usage ends with one line on the error stream
 * that points to the help. The subcommand objects must therefore stay where they are from
 * construction until run has returned.
 */
#include "companion/cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <ostream>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "companion/command_folders.h"
#include "companion/extract.h"
#include "companion/find_seed.h"
#include "companion/generate.h"
#include "companion/seed_search.h"
#include "companion/spoiler.h"
#include "companion/time_text.h"
#include "companion/verify.h"
#include "core/exit_status.h"
#include "core/version.h"
#include "platform/process.h"

namespace ostravale {

namespace {

// The top of the 32-bit range. The options store a 64-bit number, and this bound is what makes the
// later cast to std::uint32_t lossless.
constexpr std::uint64_t kLargestSeedValue = 0xFFFFFFFFu;

// Digits only, leading zeros dropped: the options' own parsing would take 0x1F as hex and 010 as
// octal.
const CLI::Validator kDecimal(
    [](std::string& text) {
      // Empty text has to be turned away here, because the erase below computes size() - 1. An
      // empty result means success to the parser, any other text is the error.
      if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return "not a decimal number: " + text;
      // Stops before the last digit, so that a zero survives: "010" loses one character and
      // becomes "10", while "000" has no other digit, loses two and becomes "0".
      text.erase(0, std::min(text.find_first_not_of('0'), text.size() - 1));
      return std::string();
    },
    "DECIMAL");

// A decimal count (as kDecimal leaves it) from lowest to highest, said in the player's words.
CLI::Validator decimalRange(std::uint64_t lowest, std::uint64_t highest) {
  // The bounds are captured by value, as the validator is stored in the option and runs long after
  // this function has returned.
  return CLI::Validator(
      [lowest, highest](std::string& text) {
        // A number too large for 64 bits makes from_chars report an error, so it gets the same
        // range message as one that is merely too high. With the range 1 to 1024, "0" gives "0 is
        // not from 1 to 1024".
        std::uint64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc() && end == text.data() + text.size() && value >= lowest &&
            value <= highest)
          return std::string();
        return text + " is not from " + std::to_string(lowest) + " to " + std::to_string(highest);
      },
      "");
}

// --clean and --seed, the same for every subcommand that takes them. The folders are chosen and
// checked once the command line is parsed (chooseFolder), so that a missing one is named in full.
void addCleanOption(CLI::App& command, std::string& clean) {
  // The option keeps a reference to clean, which must outlive the parse. The DIR text appears in
  // the help and also in the line that valueCountLine writes for a missing value.
  command
      .add_option("--clean", clean,
                  "Folder of the 78 game files, or the disc image (.cue, .bin, .img or .iso) "
                  "(default: Clean in the working folder, in any letter case)")
      ->option_text("DIR");
}
void addSeedOption(CLI::App& command, std::string& seed) {
  command
      .add_option("--seed", seed,
                  "Folder of the seed (default: Seed in the working folder, in any letter case)")
      ->option_text("DIR");
}

// The folders the player named, by option.
struct NamedFolders {
  // These strings stay empty when their option is absent, but FolderChooser goes by the option's
  // count instead, so an empty value that was typed still counts as given.
  std::string clean;
  std::string seed;
  // Shared by generate, where it names the folder for the seed, and extract, where it names the
  // folder for the game files; each passes its own role to the chooser.
  std::string out;
};

// Checks without changing the text. The commands call parseTime again in run and may rely on it
// giving a value, as text that fails here never gets that far.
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
    "  ostravale find-seed                     the seed value of the seed in Seed\n"
    "  ostravale extract game.cue              copy the game files of a disc image\n"
    "                                          into Clean\n"
    "  ostravale --help                        every command and option\n"
    "\n"
    "To make a seed from the clock, double-click ostravale-randomizer instead.\n"
    "PLAYERS-GUIDE.txt beside this program tells more.\n";

// Line breaks turn into blanks before the end is trimmed, so a trailing newline vanishes too.
// usageError adds its help hint after the message and needs it to be a single line.
std::string oneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// How many letters must change to make one word the other.
std::size_t editDistance(std::string_view a, std::string_view b) {
  // Keeps one row of the usual distance table: after pass i, row[j] is the cost of turning the
  // first i letters of a into the first j letters of b. "verfy" to "verify" costs 1, the inserted
  // i.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // Holds the previous pass's value for j - 1, which row no longer has once that cell is
    // overwritten.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      // The cheapest of dropping a letter of a, adding a letter of b, and going on from the
      // diagonal, which is free when the two letters match.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The real name a mistyped one most likely meant: of those it begins, those that begin it and
// those a few letters away, the one fewest letters away ("--seedvalue" is --seed-value, not
// --seed); none when nothing is near.
std::optional<std::string> nearestName(std::string_view typed,
                                       const std::vector<std::string>& names) {
  // Two letters are forgiven in a short word and a third of the length in a longer one: 11
  // characters, as in "--seedvalue", allow 3.
  const std::size_t near = std::max<std::size_t>(2, typed.size() / 3);
  std::optional<std::string> nearest;
  std::size_t best = 0;
  for (const std::string& name : names) {
    const std::size_t d = editDistance(typed, name);
    // A name that begins the typed word, or is begun by it, counts however far away it is.
    // "--seedvalue" is thus related to both "--seed" (distance 5) and "--seed-value" (distance 1),
    // and the distance decides.
    const bool related = d <= near || name.starts_with(typed) || typed.starts_with(name);
    // The strict comparison keeps the earlier name on a tie, so the order of names matters.
    if (related && (!nearest || d < best)) {
      best = d;
      nearest = name;
    }
  }
  return nearest;
}

// Gives an empty string when nothing is near. runSubcommand tests for that to choose another
// message, so the text must stay empty in that case.
std::string nearestHint(std::string_view typed, const std::vector<std::string>& names) {
  const auto nearest = nearestName(typed, names);
  return nearest ? ": did you mean " + *nearest + "?" : "";
}

// Written out by hand for the messages, so it has to change together with the subcommands that
// runSubcommand constructs.
constexpr std::string_view kSubcommandNames = "generate, spoiler, verify, find-seed or extract";

// The line for what a command could not take, named as typed, first first: an option it does
// not have with the nearest it has, or a word it does not take.
std::string unexpectedLine(const CLI::App& command) {
  const std::vector<std::string> extras = command.remaining();
  if (extras.empty()) return "unexpected arguments";
  const std::string& first = extras.front();
  if (!first.starts_with('-')) return "unexpected argument " + first;
  // Cuts off a value joined with an equals sign, so that "--sed=Other" is compared as "--sed" and
  // its value does not add to the distance.
  const std::string typed = first.substr(0, first.find('='));
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    // The parser stores long names without their dashes, and they are put back to compare like
    // with like. A positional such as IMAGE has no long name and is never suggested.
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
  }
  return "unknown option " + typed + nearestHint(typed, names);
}

// The line for an option given without its value, or given twice, in words instead of the
// parser's types ("--around: 1 required TEXT:TIME missing"): the message begins with its name.
std::string valueCountLine(const CLI::App& command, const std::string& message) {
  // Takes the text before the first colon as the option's name. If the command has no such option,
  // the parser's own message is passed on unchanged.
  const std::string name = message.substr(0, message.find(':'));
  const CLI::Option* option = command.get_option_no_throw(name);
  if (option == nullptr) return message;
  // For "--around: 1 required TEXT:TIME missing" this gives "--around needs its value, as in
  // --around TIME". Any other mismatch of a known option is reported as a repetition.
  if (message.find(" missing") != std::string::npos)
    return name + " needs its value, as in " + name + " " + option->get_option_text();
  return name + " is given more than once: give it once";
}

}  // namespace

namespace {

// The line of bad usage: the command as typed, the message, and where help is.
int usageError(const CLI::App& app, std::ostream& err, std::string_view message) {
  // Expects the top-level parser, whose parsed subcommands complete the name: a mistake after
  // verify is reported as "ostravale verify", one before any subcommand as plain "ostravale".
  std::string command = "ostravale";
  for (const CLI::App* sub : app.get_subcommands()) command += " " + sub->get_name();
  err << command << ": " << message << " (see '" << command << " --help')\n";
  return kExitBadUsage;
}

// The folders of the parsed subcommand, each named in full on err when it cannot be used.
class FolderChooser {
 public:
  // Keeps references only, so the command, the setting and the stream must outlive the chooser.
  // runSubcommand makes one as a temporary that lasts for a single run call.
  FolderChooser(const CLI::App& command, const CommandLineSetting& setting, std::ostream& err)
      : command_(command), setting_(setting), err_(err) {}

  // Returns whether the folder can be used and writes its line to err when it cannot. role.option
  // must be declared by this command, since the parser throws when asked for the count of an
  // option it does not know.
  bool operator()(const FolderRole& role, const std::string& value, bool mustExist,
                  std::filesystem::path& folder) const {
    std::optional<std::filesystem::path> given;
    // Left empty when the option was not typed, which is how chooseFolder learns to look for the
    // default in the working folder.
    if (command_.count(std::string(role.option)) > 0) given = value;
    const FolderChoice choice = chooseFolder(role, given, setting_.workingFolder, mustExist);
    if (choice.problem) {
      err_ << "ostravale " << command_.get_name() << ": " << *choice.problem << " (see 'ostravale "
           << command_.get_name() << " --help')\n";
    }
    // Set even when there is a problem, so callers must not use folder after a false result.
    folder = choice.folder;
    return !choice.problem;
  }

  bool named(std::string_view option) const { return command_.count(std::string(option)) > 0; }

  // Clean and Seed, which the command both reads: when neither is named nor in the working
  // folder, the command was started in another folder than the player's, and one line says so.
  bool cleanAndSeed(const NamedFolders& given, std::filesystem::path& clean,
                    std::filesystem::path& seed) const {
    // A folder the player named never counts as missing here; if it cannot be used, the calls
    // below say so in their own words.
    const auto missing = [this](const FolderRole& role) {
      return !named(role.option) &&
             chooseFolder(role, std::nullopt, setting_.workingFolder, true).missing;
    };
    // Both must be missing for the combined line. When one alone is, the checks below report that
    // folder.
    if (missing(kCleanRole) && missing(kSeedRole)) {
      err_ << "ostravale " << command_.get_name() << ": no Clean folder and no Seed folder in "
           << fullPath(setting_.workingFolder)
           << ": run it in the folder that holds them, or name them with --clean and --seed (see "
              "'ostravale "
           << command_.get_name() << " --help')\n";
      return false;
    }
    // The order matters: each step stops the chain, so a single problem is reported, and apart
    // comes last because it needs both paths filled in.
    return (*this)(kCleanRole, given.clean, true, clean) &&
           (*this)(kSeedRole, given.seed, true, seed) && apart(clean, seed);
  }

  // False, with the line that says so, when the folders chosen as Clean and Seed are one.
  bool apart(const std::filesystem::path& clean, const std::filesystem::path& seed) const {
    const auto problem = oneFolderProblem(clean, seed);
    if (problem) {
      err_ << "ostravale " << command_.get_name() << ": " << *problem << " (see 'ostravale "
           << command_.get_name() << " --help')\n";
    }
    return !problem;
  }

 private:
  const CLI::App& command_;
  const CommandLineSetting& setting_;
  std::ostream& err_;
};

// One subcommand: its options, declared on the command line, and its run once they are read.
class Subcommand {
 public:
  // The objects live on the stack in runSubcommand and are used there through base pointers.
  virtual ~Subcommand() = default;
  // Called after a successful parse, and returns the exit status of the program. It may change the
  // option members, so it is meant for one call per object.
  virtual int run(const FolderChooser& choose, const CommandLineSetting& setting, std::ostream& out,
                  std::ostream& err) = 0;
  // Set by each constructor and owned by the parser, so it must not be deleted here. It is also
  // how runSubcommand tells which subcommand was parsed.
  CLI::App* command = nullptr;

 protected:
  NamedFolders named_;
};

class GenerateCommand final : public Subcommand {
 public:
  explicit GenerateCommand(CLI::App& app) {
    command = app.add_subcommand(
        "generate",
        "Make one seed into a folder, exactly as the classic tool does for that seed value");
    // The transform runs before the check, so the range sees plain digits without leading zeros.
    command
        ->add_option("--seed-value", seedValue_,
                     "Seed value, 0 to 4294967295 in decimal (default: the clock's)")
        ->option_text("N")
        ->transform(kDecimal)
        ->check(decimalRange(0, kLargestSeedValue));
    addCleanOption(*command, named_.clean);
    command
        ->add_option(
            "--out", named_.out,
            "Folder for the seed, made if absent; the seed in it is replaced (default: Seed in "
            "the working folder, in any letter case)")
        ->option_text("DIR");
    command
        ->add_option("--spoiler", spoilerFile_,
                     "Also write the spoiler log there (JSON for a .json name)")
        ->option_text("FILE");
  }

  int run(const FolderChooser& choose, const CommandLineSetting& setting, std::ostream& out,
          std::ostream& err) override {
    GenerateOptions generate;
    // Clean must exist because it is read, while the output folder may be absent as it is made on
    // demand.
    if (!choose(kCleanRole, named_.clean, true, generate.clean) ||
        !choose(kOutRole, named_.out, false, generate.out))
      return kExitBadUsage;
    // Asks whether the option was typed instead of looking at the number, because 0 is a valid
    // seed value and also the member's initial one.
    if (choose.named("--seed-value")) generate.seedValue = static_cast<std::uint32_t>(seedValue_);
    // Joining with the working folder leaves an absolute path as typed and anchors a relative one.
    if (!spoilerFile_.empty()) generate.spoiler = setting.workingFolder / spoilerFile_;
    return runGenerate(generate, out, err);
  }

 private:
  std::uint64_t seedValue_ = 0;
  std::string spoilerFile_;
};

class SpoilerCommand final : public Subcommand {
 public:
  explicit SpoilerCommand(CLI::App& app) {
    command = app.add_subcommand(
        "spoiler", "Tell who joins where, what lies where and the code pairs of a seed");
    addCleanOption(*command, named_.clean);
    addSeedOption(*command, named_.seed);
    // Bound straight to the options that run hands on, so no copying is needed there.
    command->add_flag("--json", spoiler_.json, "JSON instead of text");
  }

  int run(const FolderChooser& choose, const CommandLineSetting&, std::ostream& out,
          std::ostream& err) override {
    // Without a Clean folder the spoiler is told, only not verified.
    if (!choose(kCleanRole, named_.clean, choose.named("--clean"), spoiler_.clean) ||
        !choose(kSeedRole, named_.seed, true, spoiler_.seed) ||
        !choose.apart(spoiler_.clean, spoiler_.seed))
      return kExitBadUsage;
    return runSpoiler(spoiler_, out, err);
  }

 private:
  SpoilerOptions spoiler_;
};

class VerifyCommand final : public Subcommand {
 public:
  explicit VerifyCommand(CLI::App& app) {
    command = app.add_subcommand(
        "verify",
        "Check that a Seed folder is a whole seed of the Clean folder: every rule, then the seed "
        "made again from its seed value, searched among every seed value");
    addCleanOption(*command, named_.clean);
    addSeedOption(*command, named_.seed);
    // Kept so that --around can exclude it below. The parser applies an exclusion both ways, so
    // declaring it once is enough.
    auto* seedValueOption =
        command
            ->add_option("--seed-value", seedValue_,
                         "Seed value tried first, 0 to 4294967295 in decimal, not with --around "
                         "(default: that of the newest modification time of the Seed files)")
            ->option_text("N")
            ->transform(kDecimal)
            ->check(decimalRange(0, kLargestSeedValue));
    command
        ->add_option("--around", around_,
                     "Time whose seed value is tried first: seconds since 1970, "
                     "YYYY-MM-DDTHH:MM:SSZ (UTC) or YYYY-MM-DD HH:MM:SS (local time); not with "
                     "--seed-value")
        ->option_text("TIME")
        ->check(kTimeText)
        ->excludes(seedValueOption);
  }

  int run(const FolderChooser& choose, const CommandLineSetting& setting, std::ostream& out,
          std::ostream& err) override {
    VerifyOptions verify;
    if (!choose.cleanAndSeed(named_, verify.clean, verify.seed)) return kExitBadUsage;
    // Without either option both fields stay unset, and the starting point is left to runVerify.
    // The exclusion above means at most one of them is set.
    if (choose.named("--seed-value")) verify.seedValue = static_cast<std::uint32_t>(seedValue_);
    if (!around_.empty()) verify.around = parseTime(around_);
    verify.showProgress = setting.errorIsTerminal;
    return runVerify(verify, out, err);
  }

 private:
  std::uint64_t seedValue_ = 0;
  std::string around_;
};

class ExtractCommand final : public Subcommand {
 public:
  explicit ExtractCommand(CLI::App& app) {
    command = app.add_subcommand(
        "extract", "Copy the 78 game files out of a disc image, byte for byte, into a folder");
    // No dashes in the name make this a positional argument. Being required, it stops the parse
    // when absent, so run can count on an image having been given.
    command
        ->add_option("IMAGE", image_,
                     "The disc image: a .cue sheet, a raw .bin or .img, or an .iso")
        ->option_text(" ")
        ->required();
    command
        ->add_option(
            "--out", named_.out,
            "Folder for the game files, made if absent; its game files are replaced (default: "
            "Clean in the working folder, in any letter case)")
        ->option_text("DIR");
  }

  int run(const FolderChooser& choose, const CommandLineSetting& setting, std::ostream& out,
          std::ostream& err) override {
    ExtractOptions extract;
    if (!choose(kExtractRole, named_.out, false, extract.out)) return kExitBadUsage;
    extract.image = setting.workingFolder / image_;
    // Passed along because the chosen path alone does not tell whether the player named the folder
    // or the default was taken.
    extract.outNamed = choose.named("--out");
    return runExtract(extract, out, err);
  }

 private:
  std::string image_;
};

class FindSeedCommand final : public Subcommand {
 public:
  // Keeps the top-level parser as well as its own command, because run may still find bad usage
  // and usageError builds the command name from the top.
  explicit FindSeedCommand(CLI::App& app) : app_(app) {
    command = app.add_subcommand("find-seed", "Find the seed value that made a Seed folder");
    addCleanOption(*command, named_.clean);
    addSeedOption(*command, named_.seed);
    command
        ->add_option(
            "--around", around_,
            "Centre of the search: seconds since 1970, YYYY-MM-DDTHH:MM:SSZ (UTC) or "
            "YYYY-MM-DD HH:MM:SS (local time); the window must stay within the years 0000 to "
            "9999 (default: newest modification time of the Seed files)")
        ->option_text("TIME")
        ->check(kTimeText);
    // Written directly into findSeed_.window, which keeps its initial value when the option is not
    // given. The pointer is needed for the exclusion by --all.
    auto* windowOption =
        command
            ->add_option("--window", findSeed_.window,
                         "Number of seconds searched around the centre, 1 to 4294967296, in "
                         "decimal, not with --all (default: 4294967296, every seed value)")
            ->option_text("SECONDS")
            ->transform(kDecimal)
            ->check(decimalRange(1, kSeedValueCount));
    command
        ->add_flag("--all", allSeedValues_,
                   "Search every seed value, from the centre outwards, as without --window; not "
                   "with --window")
        ->option_text(" ")
        ->excludes(windowOption);
    command
        ->add_option("--threads", findSeed_.threads,
                     "Threads to search with, 1 to 1024, in decimal (default: one per processor "
                     "this process may run on, at most 1024)")
        ->option_text("N")
        ->transform(kDecimal)
        ->check(decimalRange(1, kMostSearchThreads));
  }

  int run(const FolderChooser& choose, const CommandLineSetting& setting, std::ostream& out,
          std::ostream& err) override {
    // Has to come before the check of --around, which depends on how wide the window is.
    if (allSeedValues_) findSeed_.window = kSeedValueCount;
    if (!around_.empty()) {
      findSeed_.around = parseTime(around_);
      // The parser can check each option only by itself; whether the window fits around this
      // centre shows once both are known. It is reported before any folder is looked for.
      if (const auto problem = aroundProblem(*findSeed_.around, findSeed_.window))
        return usageError(app_, err, *problem);
    }
    if (!choose.cleanAndSeed(named_, findSeed_.clean, findSeed_.seed)) return kExitBadUsage;
    findSeed_.showProgress = setting.errorIsTerminal;
    // An interrupt reaches the search in two steps: the watch is given this source, and a stop
    // requested on it runs the callback, which calls requestStop on the handle taken from
    // findSeed_. The locals are destroyed in reverse order, so the watch ends before the callback
    // and the source it depends on.
    std::stop_source interrupted;
    const std::stop_callback stopSearch(interrupted.get_token(),
                                        [stop = findSeed_.stop] { stop.requestStop(); });
    const InterruptWatch watch(interrupted);
    return runFindSeed(findSeed_, out, err);
  }

 private:
  const CLI::App& app_;
  FindSeedOptions findSeed_;
  std::string around_;
  bool allSeedValues_ = false;
};

int runSubcommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                  const CommandLineSetting& setting) {
  // Both conditions are needed: without arguments but in a console shared with a prompt, the parse
  // goes on and ends with the line that a subcommand is required.
  if (argc <= 1 && setting.consoleOfItsOwn) {
    // Flushed before the wait, or the text could still sit in the buffer while the program waits
    // for a key.
    out << kDoubleClickText << std::flush;
    setting.waitForKey();
    return kExitBadUsage;
  }
  CLI::App app{
      "Companion of ostravale-randomizer: make a seed from a seed value, read its spoiler log, "
      "check a Seed folder, find the seed value of a Seed folder, copy the game files out of a "
      "disc image.",
      "ostravale"};
  // Exactly one subcommand must be given, which the loop after the parse relies on.
  app.require_subcommand(1);
  app.set_version_flag("-v,-V,--version", "ostravale " + std::string(kVersion),
                       "Print the version and exit");
  // Constructing a command registers it with app. They are declared after app and so destroyed
  // before it, which keeps the reference in FindSeedCommand valid.
  GenerateCommand generate(app);
  SpoilerCommand spoiler(app);
  VerifyCommand verify(app);
  ExtractCommand extract(app);
  FindSeedCommand findSeed(app);
  // Serves both the name suggestions and the choice of what to run, so a new subcommand has to be
  // listed here to be started at all.
  Subcommand* const subcommands[] = {&generate, &spoiler, &verify, &extract, &findSeed};

  try {
    // Help and version requests also arrive as exceptions derived from ParseError, so their
    // handlers must stand before the general one.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // The parser passes this on to a subcommand that was already recognised, so "ostravale verify
    // --help" prints the help of verify.
    out << app.help();
    return kExitSuccess;
  } catch (const CLI::CallForVersion&) {
    out << "ostravale " << kVersion << "\n";
    return kExitSuccess;
  } catch (const CLI::ParseError& error) {
    std::string message = oneLine(error.what());
    // No subcommand was recognised, so the first argument is judged on its own and the parser's
    // message is replaced.
    if (app.get_subcommands().empty()) {
      const std::string first = argc > 1 ? argv[1] : "";
      std::vector<std::string> names;
      for (const Subcommand* subcommand : subcommands)
        names.push_back(subcommand->command->get_name());
      // True without arguments and also for an empty first argument; it guards the call of front()
      // below.
      if (first.empty()) {
        message = "a subcommand is required: " + std::string(kSubcommandNames);
      } else if (first.front() == '-') {
        // An option of its own mistyped, or one of a subcommand's given before the subcommand.
        const std::string typed = first.substr(0, first.find('='));
        // "--versoin" is 2 letters from "--version" and gets that hint. "--seed" is 3 from
        // "--help", beyond the 2 allowed for its length, so the player is told that options come
        // after the subcommand.
        const std::string hint = nearestHint(typed, {"--help", "--version"});
        message = "unknown option " + typed +
                  (hint.empty() ? ": options come after the subcommand (" +
                                      std::string(kSubcommandNames) + ")"
                                : hint);
      } else {
        // "verfy" gives "no subcommand verfy: did you mean verify?" followed by the list of names;
        // a word near none of them gets the list alone.
        message = "no subcommand " + first + nearestHint(first, names) + " (use " +
                  std::string(kSubcommandNames) + ")";
      }
    } else if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
      const CLI::App& command = *app.get_subcommands().front();
      // Words left over at the top level were typed before the subcommand, and they are reported
      // ahead of those the subcommand itself could not take.
      const std::vector<std::string> before = app.remaining();
      message = before.empty() ? unexpectedLine(command)
                               : before.front() + " is given before " + command.get_name() +
                                     ": put it after the subcommand";
    } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
      // Errors of other kinds, such as a value refused by a validator, keep the parser's text as
      // oneLine left it.
      message = valueCountLine(*app.get_subcommands().front(), message);
    }
    return usageError(app, err, message);
  }
  for (Subcommand* subcommand : subcommands) {
    if (subcommand->command->parsed()) {
      // The chooser gets the command that was parsed, so its counts and messages concern that one.
      return subcommand->run(FolderChooser(*subcommand->command, setting, err), setting, out, err);
    }
  }
  return usageError(app, err, "a subcommand is required");
}

}  // namespace

// The entry point. Exceptions that the parser's handlers do not take, from building the options as
// well as from running, end in a line on err and kExitFailure, which keeps them apart from bad
// usage.
int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                   const CommandLineSetting& setting) {
  // Whatever a subcommand could not have (memory, above all) ends it with one line, never with
  // the runtime's abort.
  try {
    return runSubcommand(argc, argv, out, err, setting);
  } catch (const std::bad_alloc&) {
    // Caught before std::exception, its base class, which would otherwise take it and print the
    // runtime's wording.
    err << "ostravale: out of memory\n";
  } catch (const std::exception& error) {
    err << "ostravale: " << error.what() << "\n";
  }
  return kExitFailure;
}

}  // namespace ostravale
