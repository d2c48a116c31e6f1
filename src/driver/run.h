#pragma once

#include "driver/console.h"
#include "patch/file_image.h"
#include "patch/file_store.h"
#include "patch/patch_report.h"
#include "patch/random.h"
#include "recruit/roster.h"
#include "treasure/treasure_table.h"

namespace ostravale {

// Everything one run shares between its phases. The driver makes one and hands it to each phase;
// the tables start in their fixed initial state.
struct Run {
  Run(FileStore& files, Console& out, RandomSource& generator)
      : store(files), console(out), random(generator), image(files, report) {}

  FileStore& store;
  Console& console;
  RandomSource& random;
  PatchReport report;
  FileImage image;
  bool stagingError = false;
  RosterOrders roster;
  TreasureTable treasure;
};

}  // namespace ostravale
