#pragma once

#include <string>
#include <string_view>

#include "core/file_store.h"
#include "core/run.h"

namespace ostravale {

// What staging left in Seed on disk.
enum class Staged {
  Emptied,      // every file of Seed that could be replaced is an empty one now
  OldFileKept,  // a file of Seed could not be replaced: it still holds an older seed's bytes
  NoGameFiles,  // Clean holds none of the game files: nothing was replaced
};

// Reads the 78 game files of Clean from disk, each once, and puts them into the seed in memory
// (run.files, under "Seed\NAME.BIN"), with one console line per file. Each file of Seed on disk
// is replaced by an empty one, so that no file of an older seed survives a run that stops early;
// a file that cannot be replaced is a "COPY ERROR" and is left out of the seed. When Clean holds
// none of the files (no such folder, or the wrong one), one line says where they go and the run
// waits once, and Seed is left as it was. The only phase that sets run.stagingError.
Staged stageGameFiles(FileStore& disk, SeedRun& run);

}  // namespace ostravale
