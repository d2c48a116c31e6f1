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
#include "platform/disk_store.h"
#include "platform/process.h"
#include "seed/run_seed.h"

namespace ostravale {

namespace {

// Keeps the terminal for the seed value and fingerprint: the classic console's lines (the names,
// MISSING FILE, COPY ERROR, ...) are the classic tool's words and are left out; each line on the
// files that failed, which names the file in full and why, goes to err.
class GenerateConsole final : public Console {
 public:
  explicit GenerateConsole(std::ostream& err) : err_(err) {}

  void printLine(std::string_view) override {}
  void printProblem(std::string_view line) override {
    err_ << kGenerateLine << line << "\n" << std::flush;
  }
  void pauseForKey() override {}

 private:
  std::ostream& err_;
};

// The last line of a run that made no whole seed: whose trouble it is, and what to do.
std::string failureLine(const GenerateOptions& options, const MadeSeed& made) {
  const StagingOutcome& staging = made.staging;
  const std::string out = fullPath(options.out);
  const std::string clean = fullPath(options.clean);
  if (staging.staged == Staged::NoGameFiles) {
    if (staging.source) return clean + ": " + staging.source->reason + ": nothing was written";
    return noGameFilesIn(options.clean) + "; nothing was written";
  }
  if (staging.output) {
    return "nothing was written into " + out + ": " + staging.output->reason +
           (staging.output->kind == FailureKind::AnotherRun ? ": let it end, then run again"
                                                            : ": give --out another folder");
  }
  if (!staging.unread.empty() || !made.report.shortFiles().empty()) {
    return cleanCannotGive(options.clean) + "; the seed in " + out +
           " is incomplete, not to be used";
  }
  return "the seed in " + out +
         " is not to be used: put right what the lines above say of its "
         "files, then run again";
}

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
  source.centreGiven = true;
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
  if (!written.notice.empty()) {
    err << kGenerateLine << fullPath(*options.spoiler) << ": " << written.notice << "\n";
  }
  return status;
}

// Where a run ends having written nothing, the output folders it made go again, the deepest
// first: each is empty, and one that is not stays.
void removeMadeFolders(const DiskFileStore::MadeFolders& made) {
  for (auto it = made.made.rbegin(); it != made.made.rend(); ++it) {
    std::error_code ec;
    std::filesystem::remove(*it, ec);
  }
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
      removeMadeFolders(made);
      return kExitBadUsage;
    }
  }

  const std::uint32_t seedValue = options.seedValue.value_or(clockSeedValue());
  out << "seed value " << seedValue << "\n" << std::flush;
  GenerateConsole console(err);
  LcgRandom generator(seedValue);
  // The run has read its files back: the seed in memory is the seed in the folder.
  MadeSeed seed = makeSeed(store, console, generator);
  if (seed.status != kExitSuccess) {
    // Without game files nothing was written, and that leaves no folder made for them either.
    if (seed.staging.staged == Staged::NoGameFiles) {
      store.release();
      removeMadeFolders(made);
    }
    err << kGenerateLine << failureLine(options, seed) << "\n";
    return kExitFailure;
  }
  out << "fingerprint " << fingerprint(GameFiles::read(seed.files, "Seed")) << "\n" << std::flush;
  if (!options.spoiler) return kExitSuccess;
  return writeSpoilerLog(options, seedValue, seed, store, err);
}

}  // namespace ostravale
