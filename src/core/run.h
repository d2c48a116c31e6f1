#pragma once

#include "core/console.h"
#include "core/file_image.h"
#include "core/file_store.h"
#include "core/patch_report.h"
#include "core/random.h"

namespace ostravale {

// What every phase of one run shares: the seed's files, the console, the one generator, the
// file image and the report of what went wrong. The data that one phase hands to another (the
// roster orders, the treasure slots) goes through the run sequence, not through this object.
struct SeedRun {
  SeedRun(FileStore& seedFiles, Console& out, RandomSource& generator)
      : SeedRun(seedFiles, out, generator, nullptr) {}

  // The phases patch through the caller's image instead of whole files of seedFiles: a search
  // runs many candidates without copying a file for each.
  SeedRun(FileStore& seedFiles, Console& out, RandomSource& generator, FileImage& patchImage)
      : SeedRun(seedFiles, out, generator, &patchImage) {}

  SeedRun(const SeedRun&) = delete;
  SeedRun& operator=(const SeedRun&) = delete;

  FileStore& files;
  Console& console;
  RandomSource& random;
  PatchReport report;

 private:
  SeedRun(FileStore& seedFiles, Console& out, RandomSource& generator, FileImage* patchImage)
      : files(seedFiles),
        console(out),
        random(generator),
        wholeFiles_(seedFiles, report),
        image(patchImage != nullptr ? *patchImage : wholeFiles_) {}

  WholeFileImage wholeFiles_;

 public:
  FileImage& image;
  bool stagingError = false;
};

}  // namespace ostravale
