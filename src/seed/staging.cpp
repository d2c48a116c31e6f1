#include "seed/staging.h"

#include <string>

#include "core/staging_list.h"

namespace ostravale {

std::string cleanPath(std::string_view baseName) {
  std::string path = "Clean\\";
  path += baseName;
  path += ".BIN";
  return path;
}

namespace {

// A copy must never empty a file of Clean: not its own input (Seed may be Clean through a link),
// nor, for an output that is a link, any other file of Clean.
bool reachesCleanFile(FileStore& store, std::string_view output, std::string_view input) {
  if (store.sameFile(output, input)) return true;
  if (!store.isLinked(output)) return false;
  for (std::string_view name : kStagingList) {
    if (store.sameFile(output, cleanPath(name))) return true;
  }
  return false;
}

void reportMissing(SeedRun& run, std::string_view name) {
  run.console.printLine("MISSING FILE " + std::string(name) + ".BIN MISSING FILE");
  run.console.printLine("Copy " + std::string(name) +
                        ".BIN from Ostravale RT-50417(USA) CD to the Clean Folder then restart the .exe ");
  run.stagingError = true;
  run.console.pauseForKey();
}

void reportCopyError(SeedRun& run, std::string_view output) {
  run.console.printLine("COPY ERROR");
  run.stagingError = true;
  run.report.blockFile(output);
}

void stageFile(SeedRun& run, std::string_view name) {
  const std::string input = cleanPath(name);
  const std::string output = seedPath(name);
  const ReadResult source = run.files.read(input);
  const bool inputOpen = source.status != ReadStatus::CannotOpen;
  if (!inputOpen) reportMissing(run, name);
  if (reachesCleanFile(run.files, output, input)) {
    reportCopyError(run, output);
    return;
  }
  const WriteStatus copy = run.files.write(output, source.bytes);
  if (!inputOpen || copy == WriteStatus::CannotOpen) {
    reportCopyError(run, output);
    return;
  }
  run.console.printLine(name);
  if (source.status != ReadStatus::Ok || copy != WriteStatus::Ok) reportCopyError(run, output);
}

}  // namespace

void stageGameFiles(SeedRun& run) {
  for (std::string_view name : kStagingList) stageFile(run, name);
}

}  // namespace ostravale
