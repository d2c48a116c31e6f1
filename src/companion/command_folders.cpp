/*
 * Settles which folder or disc image a subcommand works on, and words the lines about a Clean that
 * cannot be used. chooseFolder goes by the path alone and hands back a problem as text instead of
 * printing it. tellCleanTrouble comes later, once the game files have been read, and picks among
 * the line builders above it. Those builders return text without a line end, so the caller decides
 * what follows.
 */
#include "companion/command_folders.h"

#include <algorithm>
#include <ostream>
#include <system_error>
#include <vector>

#include "core/tool_paths.h"
#include "platform/image_files.h"
#include "seed/game_file_folders.h"

namespace ostravale {

std::optional<std::string> oneFolderProblem(const std::filesystem::path& clean,
                                            const std::filesystem::path& seed) {
  const auto identity = fileIdentityOf(clean);
  // A path without an identity is no match: without the first test, two paths that both lack one
  // would compare equal and be reported as one folder.
  if (!identity || identity != fileIdentityOf(seed)) return std::nullopt;
  return "the Clean folder " + fullPath(clean) + " is the Seed folder " + fullPath(seed) +
         ": give --clean the folder of the 78 game files of the disc, and --seed the folder of the "
         "seed";
}

std::string unreadableFileLine(const std::filesystem::path& clean, const GameFile& file) {
  if (isImageFailure(file.kind)) return fullPath(clean) + ": " + file.reason;
  return fullPath(clean / (std::string(file.name) + ".BIN")) + ": cannot read: " + file.reason;
}

std::string noGameFilesIn(const std::filesystem::path& clean) {
  // Settled first because the advice differs: only a folder is searched further down for the game
  // files.
  const bool image = isImageFile(clean);
  const std::string none =
      "none of the 78 game files is " + std::string(image ? "on " : "in ") + fullPath(clean);
  if (image) return none + ": give --clean the image of the game's disc";
  if (const auto below = gameFilesBelow(clean)) {
    return none + ": the game files are in " + fullPath(*below) + ": give that folder to --clean";
  }
  return none +
         ": copy them from the disc directly into it, or give --clean the folder that holds "
         "them";
}

std::string cleanCannotGive(const std::filesystem::path& clean) {
  if (isImageFile(clean)) {
    return "the disc image " + fullPath(clean) +
           " cannot give the game files named above: make it again from the disc, then run again";
  }
  return "the Clean folder " + fullPath(clean) +
         " cannot give the game files named above: copy them from the disc into it, then run "
         "again";
}

bool tellCleanTrouble(std::string_view lineStart, const std::filesystem::path& clean,
                      const GameFiles& files, std::ostream& err) {
  const CleanTrouble trouble = cleanTroubleOf(files);
  if (trouble == CleanTrouble::None) return false;
  if (trouble == CleanTrouble::NoGameFiles) {
    err << lineStart << noGameFilesIn(clean);
    return true;
  }
  // Each of these lines is complete with its line end; only the closing one after the loop stays
  // open.
  for (const GameFile& file : files.all()) {
    if (!file.readable()) err << lineStart << unreadableFileLine(clean, file) << "\n";
  }
  err << lineStart << cleanCannotGive(clean);
  return true;
}

}  // namespace ostravale

namespace ostravale {

FolderChoice chooseFolder(const FolderRole& role, const std::optional<std::filesystem::path>& given,
                          const std::filesystem::path& working, bool mustExist) {
  std::error_code ec;
  if (given) {
    // An absolute path replaces working altogether: with working /games, "Mine" gives /games/Mine,
    // while /disc stays /disc.
    const std::filesystem::path folder = working / *given;
    // Comes before mustExist is looked at, so an image that cannot be opened is a problem either
    // way. The image is opened here just to judge it; the caller gets the path, not the open
    // source.
    if (role.imageToo && isImageFile(folder)) {
      const DiscImageSource::Opened image = DiscImageSource::open(folder);
      if (image.source) return {folder, std::nullopt};
      return {folder, fullPath(folder) + " (" + std::string(role.option) + "): " + image.problem};
    }
    // Without mustExist the disk is not asked, so a folder still to be made passes. The error code
    // form yields false instead of throwing, so a path that cannot be examined is told as no
    // folder.
    if (!mustExist || std::filesystem::is_directory(folder, ec)) return {folder, std::nullopt};
    return {folder, std::string(role.imageToo ? "no folder or disc image" : "no folder") + " at " +
                        fullPath(folder) + " (" + std::string(role.option) + "): give " +
                        std::string(role.option) + " the folder that holds " +
                        std::string(role.holds)};
  }
  std::vector<std::string> names;
  const std::string wanted = foldPath(role.name);
  // A working folder that cannot be listed sets ec and ends the loop without an exception; names
  // found so far still count.
  for (std::filesystem::directory_iterator entry(working, ec), end; !ec && entry != end;
       entry.increment(ec)) {
    const std::string name = entry->path().filename().string();
    // Kept apart from ec, so that one entry whose type cannot be read is skipped without ending
    // the walk.
    std::error_code typeError;
    if (foldPath(name) == wanted && entry->is_directory(typeError)) names.push_back(name);
  }
  // A directory is listed in no fixed order; sorting makes the problem name the same two folders
  // on each run.
  std::sort(names.begin(), names.end());
  if (names.size() > 1) {
    return {working / role.name, "two folders named " + std::string(role.name) + " in " +
                                     fullPath(working) + ", " + names[0] + " and " + names[1] +
                                     ": rename or remove one, or name one with " +
                                     std::string(role.option)};
  }
  // The spelling found on disk is kept: on a file system that tells case apart, "CLEAN" must not
  // be opened as "Clean".
  const std::filesystem::path folder =
      working / (names.empty() ? std::string(role.name) : names[0]);
  if (!mustExist || !names.empty()) return {folder, std::nullopt};
  // The one return that sets missing: a path given by option that does not exist is a problem too,
  // but leaves it false.
  return {folder,
          "no " + std::string(role.name) + " folder at " + fullPath(folder) + ": " +
              std::string(role.whatToDo) + ", or name the folder with " + std::string(role.option),
          true};
}

}  // namespace ostravale
