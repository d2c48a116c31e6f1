/*
 * Joins both folders into one disk store, handing over ownership of the SourceFolder.
 */
#include "companion/folder_store.h"

#include <memory>

namespace ostravale {

DiskFileStore folderStore(const std::filesystem::path& clean, const std::filesystem::path& seed) {
  return DiskFileStore(std::make_unique<SourceFolder>(clean), seed);
}

}  // namespace ostravale
