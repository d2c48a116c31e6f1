#include "companion/generate.h"

#include <optional>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>

#include "companion/command_folders.h"
#include "companion/fingerprint.h"
#include "companion/folder_store.h"
#include "companion/game_files.h"
#include "companion/spoiler.h"
#include "core/exit_status.h"
#include "core/file_image.h"
#include "core/memory_file_store.h"
#include "core/random.h"
#include "core/staging_list.h"
#include "core/tool_paths.h"
#include "platform/platform.h"
#include "seed/run_seed.h"

namespace ostravale {

namespace {

// Keeps the terminal for the seed value and fingerprint: the 78 name lines and the closing line
// are left out, every other line of the run goes to err, where each failing file also has a
// line of its own naming it in full and the reason.
class GenerateConsole final : public Console {
 public:
  GenerateConsole(std::ostream& err, const GenerateOptions& options)
      : err_(err), clean_(fullPath(options.clean)), seed_(fullPath(options.out)) {}

  void printLine(std::string_view line) override {
    if (line.starts_with("MISSING FILE ")) filesWereMissing = true;
    if (line != kClosingLine && !isStagedName(line))
      err_ << kGenerateLine << inFull(line) << "\n" << std::flush;
  }
  void printProblem(std::string_view line) override {
    err_ << kGenerateLine << inFull(line) << "\n" << std::flush;
  }
  void pauseForKey() override {}

  bool filesWereMissing = false;

 private:
  static bool isStagedName(std::string_view line) {
    for (std::string_view name : kStagingList) {
      if (line == name) return true;
    }
    return false;
  }

  // The run names files by tool paths ("Seed/X019.BIN: ...", "READ ERROR Seed\\X013.BIN"); the
  // player named the folders, so each path is shown in full.
  std::string inFull(std::string_view line) const {
    const std::string separator = systemPath("/");
    std::string shown;
    for (std::size_t at = 0; at < line.size();) {
      bool replaced = false;
      for (const auto& [folder, full] : {std::pair{std::string_view("Clean"), &clean_},
                                         std::pair{std::string_view("Seed"), &seed_}}) {
        const std::string_view rest = line.substr(at);
        const bool wordStart = at == 0 || line[at - 1] == ' ';
        if (wordStart && rest.starts_with(folder) && rest.size() > folder.size() &&
            (rest[folder.size()] == '\\' || rest[folder.size()] == '/')) {
          shown += *full + separator;
          at += folder.size() + 1;
          replaced = true;
          break;
        }
      }
      if (!replaced) shown += line[at++];
    }
    return shown;
  }

  std::ostream& err_;
  std::string clean_;
  std::string seed_;
};

// The spoiler of the seed made, written as the seed's files are: replaced, never through a link.
int writeSpoilerLog(const GenerateOptions& options, std::uint32_t seedValue, const MadeSeed& made,
                    DiskFileStore& folders, std::ostream& err) {
  MemoryFileStore seedAndClean = made.files;
  for (std::string_view name : kStagingList) {
    const ReadResult clean = folders.read(gameFilePath("Clean", name));
    if (clean.status == ReadStatus::Ok)
      seedAndClean.write(gameFilePath("Clean", name), clean.bytes);
  }
  const auto format = foldPath(options.spoiler->extension().string()) == ".JSON"
                          ? SpoilerFormat::Json
                          : SpoilerFormat::Text;
  std::ostringstream text;
  // Its proof begins at the seed value it was made with.
  SpoilerSource source{kGenerateLine, options.clean, options.out};
  source.centre = seedValue;
  const int status = writeSpoiler(seedAndClean, format, text, err, source);
  const std::string bytes = withSystemLineEnds(text.str());
  const WriteResult written = folders.writeExactly(
      *options.spoiler,
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (written.status != WriteStatus::Ok) {
    err << kGenerateLine << "cannot write the spoiler log " << fullPath(*options.spoiler) << ": "
        << written.reason << ": give --spoiler another file, or run ostravale spoiler later\n";
    return kExitFailure;
  }
  return status;
}

// The player's words for a refusal of the store.
std::string refusalText(std::string_view what, const std::filesystem::path& path,
                        const Failure& refusal) {
  std::string text = std::string(what) + " " + fullPath(path);
  if (refusal.kind == FailureKind::InSourceFolder) return text + " lies in the Clean folder";
  if (refusal.kind == FailureKind::SeedFile) return text + " is a file of the seed";
  return "cannot use " + text + ": " + refusal.reason;
}

}  // namespace

int runGenerate(const GenerateOptions& options, std::ostream& out, std::ostream& err) {
  DiskFileStore store = folderStore(options.clean, options.out);
  const DiskFileStore::MadeFolders made = store.makeOutputFolder();
  if (made.problem) {
    err << kGenerateLine
        << (made.problem->kind == FailureKind::InSourceFolder
                ? refusalText("the output folder", options.out, *made.problem) + " " +
                      fullPath(options.clean) + ": give --out a folder outside it"
                : "cannot make the folder " + fullPath(options.out) + ": " + made.problem->reason +
                      ": give --out another folder")
        << "\n";
    return kExitBadUsage;
  }
  if (options.spoiler) {
    if (const auto refusal = store.refusalOfExactly(*options.spoiler)) {
      err << kGenerateLine << refusalText("the spoiler log", *options.spoiler, *refusal)
          << ": give --spoiler another file\n";
      // Bad usage touches nothing: the folders just made go again.
      for (auto it = made.made.rbegin(); it != made.made.rend(); ++it) {
        std::error_code ec;
        std::filesystem::remove(*it, ec);
      }
      return kExitBadUsage;
    }
  }

  const std::uint32_t seedValue = options.seedValue.value_or(clockSeedValue());
  out << "seed value " << seedValue << "\n" << std::flush;
  GenerateConsole console(err, options);
  LcgRandom generator(seedValue);
  // The run has read its files back: the seed in memory is the seed in the folder.
  MadeSeed seed = makeSeed(store, console, generator);
  if (seed.status != kExitSuccess) {
    err << kGenerateLine << "the seed in " << fullPath(options.out)
        << (console.filesWereMissing
                ? " is incomplete: copy the missing files from the disc into " +
                      fullPath(options.clean) + ", then run again"
                : " is not to be used: put right what the lines above say, then run again")
        << "\n";
    return kExitFailure;
  }
  out << "fingerprint " << fingerprint(GameFiles::read(seed.files, "Seed")) << "\n" << std::flush;
  if (!options.spoiler) return kExitSuccess;
  return writeSpoilerLog(options, seedValue, seed, store, err);
}

}  // namespace ostravale
