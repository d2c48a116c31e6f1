#include "companion/folder_store.h"

#include <memory>
#include <ostream>
#include <system_error>

namespace ostravale {

DiskFileStore folderStore(const std::filesystem::path& clean, const std::filesystem::path& seed) {
  return DiskFileStore(std::make_unique<SourceFolder>(clean), seed);
}

bool isFolder(const std::filesystem::path& folder, std::string_view role, std::ostream& err) {
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) return true;
  err << "no " << role << " folder at " << folder.string() << "\n";
  return false;
}

}  // namespace ostravale
