#include "companion/folder_store.h"

namespace ostravale {

FolderFileStore::FolderFileStore(std::filesystem::path clean, std::filesystem::path seed)
    : clean_(clean), seed_(seed) {
  seedInClean_ = liesWithin(seed, clean);
}

std::optional<FolderFileStore::Route> FolderFileStore::route(std::string_view path) {
  const std::size_t separator = path.find_first_of("\\/");
  if (separator == std::string_view::npos) return std::nullopt;
  const std::string first = foldPath(path.substr(0, separator));
  const std::string_view rest = path.substr(separator + 1);
  if (first == "CLEAN") return Route{Folder::Clean, rest};
  if (first == "SEED") return Route{Folder::Seed, rest};
  return std::nullopt;
}

ReadResult FolderFileStore::read(std::string_view path) {
  const auto where = route(path);
  if (!where) return {ReadStatus::CannotOpen, {}, "not a path of Clean or Seed"};
  return storeOf(where->folder).read(where->rest);
}

WriteResult FolderFileStore::write(std::string_view path, std::span<const std::uint8_t> bytes) {
  const auto where = route(path);
  if (!where || where->folder == Folder::Clean || seedInClean_) {
    return {WriteStatus::CannotOpen, "the Clean folder is only read"};
  }
  return seed_.write(where->rest, bytes);
}

}  // namespace ostravale
