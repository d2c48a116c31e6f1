#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "core/file_store.h"
#include "platform/platform.h"

namespace ostravale {

// The tool's paths "Clean\NAME.BIN" and "Seed\NAME.BIN" on two folders chosen by the player.
// Files of the Clean folder are only ever read: a write to a Clean path is refused.
class FolderFileStore : public FileStore {
 public:
  FolderFileStore(std::filesystem::path clean, std::filesystem::path seed);

  ReadResult read(std::string_view path) override;
  WriteResult write(std::string_view path, std::span<const std::uint8_t> bytes) override;

 private:
  enum class Folder { Clean, Seed };
  struct Route {
    Folder folder;
    std::string_view rest;
  };
  static std::optional<Route> route(std::string_view path);
  DiskFileStore& storeOf(Folder folder) { return folder == Folder::Clean ? clean_ : seed_; }

  DiskFileStore clean_;
  DiskFileStore seed_;
  bool seedInClean_;  // the Seed folder is the Clean folder or lies in it: never written
};

}  // namespace ostravale
