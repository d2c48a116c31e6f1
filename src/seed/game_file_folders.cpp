/*
 * Looks through a player's folder for game files and disc images, judging entries by name and by
 * whether they are folders. The searches share entriesOf, whose sorted listing keeps the first
 * match from depending on the order in which the file system lists its entries, and which ends
 * quietly on a listing error instead of throwing.
 */
#include "seed/game_file_folders.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "core/tool_paths.h"

namespace ostravale {

namespace {

// The entries of folder, by name; none where it cannot be listed.
std::vector<std::filesystem::directory_entry> entriesOf(const std::filesystem::path& folder) {
  std::vector<std::filesystem::directory_entry> entries;
  std::error_code ec;
  // Advancing with increment(ec) instead of ++ keeps a failure in mid-listing from throwing; the
  // loop then ends with the entries found so far.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    entries.push_back(*it);
  }
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  return entries;
}

bool isFolder(const std::filesystem::directory_entry& entry) {
  std::error_code ec;
  return entry.is_directory(ec);
}

std::string foldedExtension(const std::filesystem::path& path) {
  return foldPath(path.extension().string());
}

}  // namespace

bool holdsGameFiles(const std::filesystem::path& folder) {
  const auto entries = entriesOf(folder);
  return std::any_of(entries.begin(), entries.end(), [](const auto& entry) {
    return !isFolder(entry) && isGameFileName(entry.path().filename().string());
  });
}

// Goes level by level, so a near folder beats a deeper one: with game files in disc/Z and in rip,
// the first round finds none directly in disc and returns rip before disc/Z is looked at. The
// folder passed in is not tested itself.
std::optional<std::filesystem::path> gameFilesBelow(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> level{folder};
  for (int depth = 1; depth <= 2; ++depth) {
    std::vector<std::filesystem::path> below;
    for (const std::filesystem::path& above : level) {
      for (const auto& entry : entriesOf(above)) {
        if (!isFolder(entry)) continue;
        if (holdsGameFiles(entry.path())) return entry.path();
        below.push_back(entry.path());
      }
    }
    level = std::move(below);
  }
  return std::nullopt;
}

bool isCueSheetName(const std::filesystem::path& path) { return foldedExtension(path) == ".CUE"; }

std::vector<std::filesystem::path> discImagesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> sheets;
  std::vector<std::filesystem::path> images;
  for (const auto& entry : entriesOf(folder)) {
    if (isFolder(entry)) continue;
    const std::string extension = foldedExtension(entry.path());
    if (extension == ".CUE") sheets.push_back(entry.path());
    if (extension == ".ISO" || extension == ".IMG" || extension == ".BIN") {
      // A game file of the disc ends in .BIN too, and is no image.
      if (!isGameFileName(entry.path().filename().string())) images.push_back(entry.path());
    }
  }
  // A cue sheet names the image file it belongs with, so listing both would offer one disc twice.
  return sheets.empty() ? images : sheets;
}

}  // namespace ostravale
