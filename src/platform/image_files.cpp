/*
 * Finds and opens the files of a disc image and presents the image as a source of game files. The
 * opened image reads through a DiskImageFiles object, which records the identity of the files it
 * opens; DiscImageSource copies those identities into its reach, at opening and again after a
 * read. openGameFileSource chooses between an image and a folder by what the path leads to.
 */
#include "platform/image_files.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
#include <string>
#include <system_error>

#include "core/tool_paths.h"
#include "platform/disk_store.h"

namespace ostravale {

namespace {

// Also true for a drive letter without a separator, such as "C:x.bin".
bool isWholePath(std::string_view name) {
  return !name.empty() &&
         (name.front() == '/' || name.front() == '\\' || (name.size() > 1 && name[1] == ':'));
}

}  // namespace

std::string noSuchImageLine(const std::filesystem::path& path) {
  return "no such file: " + fullPath(path) +
         " (give the disc image: a .cue, .bin, .img or .iso file)";
}

DiskImageFiles::DiskImageFiles(std::filesystem::path first) : first_(std::move(first)) {}

OpenedImageFile DiskImageFiles::openFirst() { return open(first_); }

OpenedImageFile DiskImageFiles::openBeside(std::string_view name) {
  std::string relative(name);
  if (isWholePath(name)) {
    // The colon is in the set so that "C:x.bin" yields "x.bin"; a whole path contains at least one
    // of the three characters, so the search finds one.
    const auto separator = name.find_last_of("\\/:");
    relative = std::string(name.substr(separator + 1));
  }
  std::replace(relative.begin(), relative.end(), '\\', '/');
  const std::filesystem::path folder = first_.parent_path();
  std::filesystem::path exact;
  try {
    // The name's bytes are taken as UTF-8; a conversion that throws becomes a problem text instead
    // of leaving this function.
    exact = folder / std::filesystem::path(std::u8string(relative.begin(), relative.end()));
  } catch (const std::exception&) {
    return {nullptr, "a name that is no valid text"};
  }
  std::error_code ec;
  if (std::filesystem::exists(exact, ec)) return open(exact);
  // A sheet made on a system that ignores letter case may spell its files otherwise.
  const std::filesystem::path matched = resolveToolPath(folder, relative);
  // With no match either, the exact path is opened so that the problem returned is about the name
  // as given.
  return open(std::filesystem::exists(matched, ec) ? matched : exact);
}

DiscImageSource::Opened DiscImageSource::open(const std::filesystem::path& image) {
  // The constructor is private, which std::make_unique could not call.
  std::unique_ptr<DiscImageSource> source(new DiscImageSource());
  source->location_ = fullPath(image);
  source->files_ = std::make_unique<DiskImageFiles>(image);
  // The image is given a reference to the files object, so both are kept in the source; moving the
  // source's pointer later leaves the object where it is.
  OpenedDiscImage opened = openDiscImage(*source->files_);
  if (!opened.image) return {nullptr, opened.problem};
  source->image_ = std::move(opened.image);
  for (const DiskImageFiles::OpenedFile& file : source->files_->opened()) {
    source->reach_.files.push_back(file.identity);
  }
  return {std::move(source), {}};
}

ReadResult DiscImageSource::read(std::string_view path) {
  ReadResult result = image_->read(path);
  // A file of the image opened for this read is known from now on too.
  for (const DiskImageFiles::OpenedFile& file : files_->opened()) {
    // Identities already known are skipped, so repeated reads do not make the list grow.
    if (std::find(reach_.files.begin(), reach_.files.end(), file.identity) == reach_.files.end()) {
      reach_.files.push_back(file.identity);
    }
  }
  return result;
}

bool isImageFile(const std::filesystem::path& path) {
  // An error while looking counts as no file. Links are followed, so a link to an image is an
  // image.
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

OpenedSource openGameFileSource(const std::filesystem::path& folderOrImage) {
  // A path that leads to nothing takes this branch too and becomes a SourceFolder.
  if (!isImageFile(folderOrImage)) return {std::make_unique<SourceFolder>(folderOrImage), {}};
  DiscImageSource::Opened opened = DiscImageSource::open(folderOrImage);
  if (!opened.source) return {nullptr, opened.problem};
  return {std::move(opened.source), {}};
}

}  // namespace ostravale
