#include "companion/extract.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "companion/command_folders.h"
#include "core/exit_status.h"
#include "core/staging_list.h"
#include "core/tool_paths.h"
#include "platform/image_files.h"

namespace ostravale {

namespace {

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// What became of the copies an earlier extract left of the files not written, in parentheses:
// "(the copy already there is from before, ...)", naming the files when not all have one.
std::string keptLine(const std::vector<std::string>& notWritten,
                     const std::vector<std::string>& kept) {
  if (kept.empty()) return "";
  const bool one = kept.size() == 1;
  return std::string(one ? " (the copy " : " (the copies ") +
         (kept == notWritten ? "" : "of " + joined(kept) + " ") + "already there " +
         (one ? "is from before, left as it was" : "are from before, left as they were") +
         " and not checked)";
}

// Why the path given cannot be the image, in the words the classic tool uses for a path
// dropped on it, with what to give instead; none when it is a file, which the image reader judges.
std::optional<std::string> notAnImageFile(const std::filesystem::path& image) {
  std::error_code ec;
  const auto status = std::filesystem::status(image, ec);
  if (!std::filesystem::exists(status)) {
    return noSuchImageLine(image);
  }
  if (std::filesystem::is_directory(status)) {
    return fullPath(image) +
           " is a folder: give the disc image file itself (.cue, .bin, .img or .iso)";
  }
  return std::nullopt;
}

}  // namespace

int runExtract(const ExtractOptions& options, std::ostream& out, std::ostream& err) {
  if (const auto problem = notAnImageFile(options.image)) {
    err << kExtractLine << *problem << "\n";
    return kExitBadUsage;
  }
  DiscImageSource::Opened opened = DiscImageSource::open(options.image);
  if (!opened.source) {
    err << kExtractLine << fullPath(options.image) << ": " << opened.problem << "\n";
    return kExitBadUsage;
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
  int written = 0;
  std::vector<std::string> notWritten;
  std::vector<std::string> keptFromBefore;  // of those, the ones an earlier copy stands for
  for (std::string_view name : kStagingList) {
    // Named as the disc names its files, in capitals.
    const std::string file = foldPath(name) + ".BIN";
    const ReadResult read = store.read("Clean\\" + file);
    if (read.status != ReadStatus::Ok) {
      // The image's trouble, named as the image holds the file.
      err << kExtractLine << fullPath(options.image) << ": " << read.reason << "\n";
      notWritten.push_back(file);
      // Nothing was written over it: a copy already there is what an earlier run left.
      if (store.read("Seed\\" + file).status == ReadStatus::Ok) keptFromBefore.push_back(file);
      continue;
    }
    const WriteResult replaced = store.write("Seed\\" + file, read.bytes);
    if (!replaced.notice.empty()) {
      err << kExtractLine << fullPath(options.out / file) << ": " << replaced.notice << "\n";
    }
    const ReadResult back =
        replaced.status == WriteStatus::Ok ? store.read("Seed\\" + file) : ReadResult{};
    if (replaced.status != WriteStatus::Ok || back.bytes != read.bytes) {
      err << kExtractLine << fullPath(options.out / file) << ": "
          << (replaced.status != WriteStatus::Ok ? "cannot replace: " + replaced.reason
                                                 : std::string("not what was written"))
          << "\n";
      notWritten.push_back(file);
      continue;
    }
    ++written;
  }
  store.release();
  if (!notWritten.empty()) {
    err << kExtractLine << written << " of the 78 game files written into " << fullPath(options.out)
        << "; not " << joined(notWritten) << keptLine(notWritten, keptFromBefore)
        << ": make the image again from the disc, or copy "
        << (notWritten.size() == 1 ? "that file" : "those files") << " from it\n";
    return kExitFailure;
  }
  out << "78 game files of " << fullPath(options.image) << " in " << fullPath(options.out) << "\n";
  return kExitSuccess;
}

}  // namespace ostravale
