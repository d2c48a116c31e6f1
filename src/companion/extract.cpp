#include "companion/extract.h"

#include <ostream>
#include <string>

#include "companion/command_folders.h"
#include "core/exit_status.h"
#include "core/staging_list.h"
#include "core/tool_paths.h"
#include "platform/image_files.h"

namespace ostravale {

int runExtract(const ExtractOptions& options, std::ostream& out, std::ostream& err) {
  DiscImageSource::Opened opened = DiscImageSource::open(options.image);
  if (!opened.source) {
    err << kExtractLine << fullPath(options.image) << ": " << opened.problem << "\n";
    return kExitFailure;
  }
  // Unasked, the files go into a folder of their own, never among the image's.
  const auto imageFolder = fileIdentityOf(std::filesystem::absolute(options.image).parent_path());
  if (!options.outNamed && imageFolder && fileIdentityOf(options.out) == imageFolder) {
    err << kExtractLine << "the folder " << fullPath(options.out)
        << " holds the image itself: give --out the folder the game files go into\n";
    return kExitBadUsage;
  }
  DiskFileStore store(std::move(opened.source), options.out);
  const DiskFileStore::MadeFolders made = store.makeOutputFolder();
  if (made.problem) {
    err << kExtractLine << "cannot use the folder " << fullPath(options.out) << ": "
        << made.problem->reason << ": give --out another folder\n";
    return kExitBadUsage;
  }
  int failed = 0;
  for (std::string_view name : kStagingList) {
    // Named as the disc names its files, in capitals.
    const std::string file = foldPath(name) + ".BIN";
    const ReadResult read = store.read("Clean\\" + file);
    if (read.status != ReadStatus::Ok) {
      err << kExtractLine << file << ": " << read.reason << "\n";
      ++failed;
      continue;
    }
    const WriteResult written = store.write("Seed\\" + file, read.bytes);
    const ReadResult back =
        written.status == WriteStatus::Ok ? store.read("Seed\\" + file) : ReadResult{};
    if (written.status != WriteStatus::Ok || back.bytes != read.bytes) {
      err << kExtractLine << fullPath(options.out / file) << ": "
          << (written.status != WriteStatus::Ok ? "cannot replace: " + written.reason
                                                : std::string("not what was written"))
          << "\n";
      ++failed;
    }
  }
  store.release();
  if (failed > 0) {
    err << kExtractLine << failed << " of the 78 game files are not in " << fullPath(options.out)
        << ": make the image again from the disc, or copy those files from it\n";
    return kExitFailure;
  }
  out << "78 game files of " << fullPath(options.image) << " in " << fullPath(options.out) << "\n";
  return kExitSuccess;
}

}  // namespace ostravale
