#include "companion/generate.h"

#include <optional>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <system_error>

#include "companion/fingerprint.h"
#include "companion/folder_store.h"
#include "companion/game_files.h"
#include "companion/spoiler.h"
#include "core/file_image.h"
#include "core/memory_file_store.h"
#include "core/random.h"
#include "core/staging_list.h"
#include "platform/platform.h"
#include "seed/run_seed.h"

namespace ostravale {

namespace {

// Keeps the terminal for the seed value and fingerprint: the 78 name lines and the closing line
// are left out, every other line of the run goes to err, where each failing file also has a
// line of its own naming it and the reason.
class GenerateConsole final : public Console {
 public:
  explicit GenerateConsole(std::ostream& err) : err_(err) {}

  void printLine(std::string_view line) override {
    if (line != kClosingLine && !isStagedName(line)) err_ << line << "\n" << std::flush;
  }
  void printProblem(std::string_view line) override { err_ << line << "\n" << std::flush; }
  void pauseForKey() override {}

 private:
  static bool isStagedName(std::string_view line) {
    for (std::string_view name : kStagingList) {
      if (line == name) return true;
    }
    return false;
  }

  std::ostream& err_;
};

// The spoiler of the seed made, written as the seed's files are: replaced, never through a link.
int writeSpoilerLog(const GenerateOptions& options, const MadeSeed& made, DiskFileStore& folders,
                    std::ostream& err) {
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
  const int status = writeSpoiler(seedAndClean, format, text, err);
  const std::string bytes = text.str();
  const WriteResult written = folders.writeExactly(
      *options.spoiler,
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (written.status != WriteStatus::Ok) {
    err << "cannot write the spoiler log " << options.spoiler->string() << ": " << written.reason
        << "\n";
    return 1;
  }
  return status;
}

// The player's words for a refusal of the store.
std::string refusalText(std::string_view what, const std::filesystem::path& path,
                        std::string_view reason) {
  std::string text = std::string(what) + " " + path.string();
  if (reason == kSourceFolderRefusal) return text + " lies in the Clean folder";
  if (reason == kSeedFileRefusal) return text + " is a file of the seed";
  return "cannot use " + text + ": " + std::string(reason);
}

}  // namespace

int runGenerate(const GenerateOptions& options, std::ostream& out, std::ostream& err) {
  if (!isFolder(options.clean, "Clean", err)) return 2;
  DiskFileStore store = folderStore(options.clean, options.out);
  const DiskFileStore::MadeFolders made = store.makeOutputFolder();
  if (made.problem) {
    err << (*made.problem == kSourceFolderRefusal
                ? refusalText("the output folder", options.out, *made.problem)
                : "cannot make the folder " + options.out.string() + ": " + *made.problem)
        << "\n";
    return 2;
  }
  if (options.spoiler) {
    if (const auto refusal = store.refusalOfExactly(*options.spoiler)) {
      err << refusalText("the spoiler log", *options.spoiler, *refusal) << "\n";
      // Bad usage touches nothing: the folders just made go again.
      for (auto it = made.made.rbegin(); it != made.made.rend(); ++it) {
        std::error_code ec;
        std::filesystem::remove(*it, ec);
      }
      return 2;
    }
  }

  const std::uint32_t seedValue = options.seedValue.value_or(clockSeedValue());
  out << "seed value " << seedValue << "\n" << std::flush;
  GenerateConsole console(err);
  LcgRandom generator(seedValue);
  // The run has read its files back: the seed in memory is the seed in the folder.
  MadeSeed seed = makeSeed(store, console, generator);
  if (seed.status != 0) return 1;
  out << "fingerprint " << fingerprint(GameFiles::read(seed.files, "Seed")) << "\n" << std::flush;
  if (!options.spoiler) return 0;
  return writeSpoilerLog(options, seed, store, err);
}

}  // namespace ostravale
