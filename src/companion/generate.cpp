#include "companion/generate.h"

#include <fstream>
#include <ostream>
#include <string>
#include <system_error>

#include "companion/fingerprint.h"
#include "companion/folder_store.h"
#include "companion/game_files.h"
#include "companion/spoiler.h"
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

}  // namespace

int runGenerate(const GenerateOptions& options, std::ostream& out, std::ostream& err) {
  if (!isFolder(options.clean, "Clean", err)) return 2;
  std::error_code ec;
  std::filesystem::create_directories(options.out, ec);
  if (ec || !std::filesystem::is_directory(options.out)) {
    err << "cannot make the folder " << options.out.string() << ": "
        << (ec ? ec.message() : "a file of that name is in the way") << "\n";
    return 2;
  }
  if (std::filesystem::equivalent(options.clean, options.out, ec)) {
    err << "the output folder " << options.out.string() << " is the Clean folder\n";
    return 2;
  }

  const std::uint32_t seedValue = options.seedValue.value_or(clockSeedValue());
  out << "seed value " << seedValue << "\n" << std::flush;
  FolderFileStore store(options.clean, options.out);
  GenerateConsole console(err);
  if (runSeed(store, console, seedValue) != 0) return 1;
  out << "fingerprint " << fingerprint(GameFiles::read(store, "Seed")) << "\n" << std::flush;

  if (!options.spoiler) return 0;
  std::ofstream spoiler(*options.spoiler, std::ios::binary | std::ios::trunc);
  if (!spoiler) {
    err << "cannot write the spoiler log " << options.spoiler->string() << "\n";
    return 1;
  }
  const auto format = foldPath(options.spoiler->extension().string()) == ".JSON"
                          ? SpoilerFormat::Json
                          : SpoilerFormat::Text;
  const int status = writeSpoiler(store, format, spoiler, err);
  spoiler.close();
  if (!spoiler) {
    err << "cannot write the spoiler log " << options.spoiler->string() << "\n";
    return 1;
  }
  return status;
}

}  // namespace ostravale
