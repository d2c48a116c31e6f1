#include "seed/run_seed.h"

#include "platform/disk_store.h"

namespace ostravale {

// Apart from the run, which knows only file stores: a build without the platform unit (the web
// page's) has the run and no disk.
int runSeedInFolder(const std::filesystem::path& folder, Console& console,
                    std::uint32_t seedValue) {
  DiskFileStore store(folder);
  return runSeed(store, console, seedValue);
}

}  // namespace ostravale
