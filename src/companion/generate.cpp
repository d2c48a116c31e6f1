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

// A spoiler named like one of the files of the seed in the output folder would replace it.
// The output folder may not exist yet, so the two folders are compared as paths.
bool namesASeedFile(const std::filesystem::path& spoiler, const std::filesystem::path& out) {
  const std::filesystem::path folder =
      spoiler.parent_path().empty() ? std::filesystem::path(".") : spoiler.parent_path();
  if (!liesWithin(folder, out) || !liesWithin(out, folder)) return false;
  return GameFiles::indexOf("Seed\\" + spoiler.filename().string()).has_value() &&
         foldPath(spoiler.extension().string()) == ".BIN";
}

// Why an output path may not be used, or nothing.
std::optional<std::string> outputRefusal(const GenerateOptions& options) {
  if (liesWithin(options.out, options.clean)) {
    return "the output folder " + options.out.string() + " lies in the Clean folder";
  }
  if (!options.spoiler) return std::nullopt;
  if (liesWithin(*options.spoiler, options.clean)) {
    return "the spoiler log " + options.spoiler->string() + " lies in the Clean folder";
  }
  if (namesASeedFile(*options.spoiler, options.out)) {
    return "the spoiler log " + options.spoiler->string() + " is a file of the seed";
  }
  return std::nullopt;
}

// The spoiler of the seed made, written as the seed's files are: replaced, never through a link.
int writeSpoilerLog(const GenerateOptions& options, std::uint32_t seedValue, const MadeSeed& made,
                    FileStore& folders, std::ostream& err) {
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
  const int status = writeSpoiler(seedAndClean, format, seedValue, text, err);
  const std::string bytes = text.str();
  std::filesystem::path folder = options.spoiler->parent_path();
  if (folder.empty()) folder = ".";
  DiskFileStore disk(folder);
  const WriteResult written =
      disk.write(options.spoiler->filename().string(),
                 std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (written.status != WriteStatus::Ok) {
    err << "cannot write the spoiler log " << options.spoiler->string() << ": " << written.reason
        << "\n";
    return 1;
  }
  return status;
}

}  // namespace

int runGenerate(const GenerateOptions& options, std::ostream& out, std::ostream& err) {
  if (!isFolder(options.clean, "Clean", err)) return 2;
  if (const auto refusal = outputRefusal(options)) {
    err << *refusal << "\n";
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(options.out, ec);
  if (ec || !std::filesystem::is_directory(options.out)) {
    err << "cannot make the folder " << options.out.string() << ": "
        << (ec ? ec.message() : "a file of that name is in the way") << "\n";
    return 2;
  }

  const std::uint32_t seedValue = options.seedValue.value_or(clockSeedValue());
  out << "seed value " << seedValue << "\n" << std::flush;
  FolderFileStore store(options.clean, options.out);
  GenerateConsole console(err);
  LcgRandom generator(seedValue);
  // The run has read its files back: the seed in memory is the seed in the folder.
  MadeSeed made = makeSeed(store, console, generator);
  if (made.status != 0) return 1;
  out << "fingerprint " << fingerprint(GameFiles::read(made.files, "Seed")) << "\n" << std::flush;
  if (!options.spoiler) return 0;
  return writeSpoilerLog(options, seedValue, made, store, err);
}

}  // namespace ostravale
