#pragma once

#include "core/console.h"
#include "core/file_image.h"
#include "core/file_store.h"
#include "core/patch_report.h"
#include "core/random.h"

namespace ostravale {

// What every phase of one run shares: the seed's files, the console, the one generator, the
// file image and the report of what went wrong. The data that one phase hands to another (the
// roster orders, the treasure table) goes through the run sequence, not through this object.
struct SeedRun {
  SeedRun(FileStore& seedFiles, Console& out, RandomSource& generator)
      : files(seedFiles), console(out), random(generator), image(seedFiles, report) {}

  FileStore& files;
  Console& console;
  RandomSource& random;
  PatchReport report;
  FileImage image;
  bool stagingError = false;
};

}  // namespace ostravale
