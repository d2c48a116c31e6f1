#include "companion/folder_store.h"

#include <ostream>
#include <system_error>

namespace ostravale {

FolderFileStore::FolderFileStore(std::filesystem::path clean, std::filesystem::path seed)
    : cleanRoot_(std::move(clean)),
      seedRoot_(std::move(seed)),
      clean_(cleanRoot_),
      seed_(seedRoot_) {}

std::optional<FolderFileStore::Route> FolderFileStore::route(std::string_view path) {
  const std::size_t separator = path.find_first_of("\\/");
  if (separator == std::string_view::npos) return std::nullopt;
  const std::string first = foldPath(path.substr(0, separator));
  const std::string_view rest = path.substr(separator + 1);
  if (first == "CLEAN") return Route{Folder::Clean, rest};
  if (first == "SEED") return Route{Folder::Seed, rest};
  return std::nullopt;
}

const std::filesystem::path& FolderFileStore::rootOf(Folder folder) const {
  return folder == Folder::Clean ? cleanRoot_ : seedRoot_;
}

ReadResult FolderFileStore::read(std::string_view path) {
  const auto where = route(path);
  if (!where) return {};
  return storeOf(where->folder).read(where->rest);
}

WriteStatus FolderFileStore::write(std::string_view path, std::span<const std::uint8_t> bytes) {
  const auto where = route(path);
  if (!where || where->folder == Folder::Clean) return WriteStatus::CannotOpen;
  return seed_.write(where->rest, bytes);
}

bool FolderFileStore::sameFile(std::string_view first, std::string_view second) {
  const auto a = route(first);
  const auto b = route(second);
  if (!a || !b) return false;
  std::error_code ec;
  const bool same = std::filesystem::equivalent(resolveToolPath(rootOf(a->folder), a->rest),
                                                resolveToolPath(rootOf(b->folder), b->rest), ec);
  return !ec && same;
}

bool FolderFileStore::isLinked(std::string_view path) {
  const auto where = route(path);
  return where && storeOf(where->folder).isLinked(where->rest);
}

bool isFolder(const std::filesystem::path& folder, std::string_view role, std::ostream& err) {
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) return true;
  err << "no " << role << " folder at " << folder.string() << "\n";
  return false;
}

}  // namespace ostravale
