#include "seed/staging.h"

#include <string>
#include <vector>

#include "core/staging_list.h"

namespace ostravale {

std::string cleanPath(std::string_view baseName) { return gameFilePath("Clean", baseName); }

namespace {

void reportMissing(SeedRun& run, std::string_view name) {
  run.console.printLine("MISSING FILE " + std::string(name) + ".BIN MISSING FILE");
  run.console.printLine(
      "Copy " + std::string(name) +
      ".BIN from Ostravale RT-50417(USA) CD to the Clean Folder then restart the .exe ");
  run.stagingError = true;
  run.console.pauseForKey();
}

void reportCopyError(SeedRun& run, std::string_view output) {
  run.console.printLine("COPY ERROR");
  run.stagingError = true;
  run.report.blockFile(output);
}

void stageFile(FileStore& disk, SeedRun& run, std::string_view name, ReadResult source) {
  const std::string input = cleanPath(name);
  const std::string output = seedPath(name);
  if (source.status != ReadStatus::Ok) {
    run.console.printProblem(systemPath(input) + ": cannot read: " + source.reason);
  }
  if (source.status == ReadStatus::CannotOpen) reportMissing(run, name);
  const WriteResult emptied = disk.write(output, {});
  if (emptied.status != WriteStatus::Ok) {
    run.console.printProblem(systemPath(output) + ": cannot replace: " + emptied.reason);
  }
  const bool inputOpen =
      source.status == ReadStatus::Ok || source.status == ReadStatus::Incomplete;
  if (!inputOpen || emptied.status == WriteStatus::CannotOpen) {
    reportCopyError(run, output);
    return;
  }
  run.console.printLine(name);
  if (source.status != ReadStatus::Ok || emptied.status != WriteStatus::Ok) {
    reportCopyError(run, output);
    return;
  }
  run.files.write(output, source.bytes);
}

}  // namespace

void stageGameFiles(FileStore& disk, SeedRun& run) {
  // All of Clean is read before the first Seed file is replaced: a file of Seed that a file of
  // Clean reaches through a link is then known to the store, and refused.
  std::vector<ReadResult> sources;
  sources.reserve(std::size(kStagingList));
  for (std::string_view name : kStagingList) sources.push_back(disk.read(cleanPath(name)));
  for (std::size_t i = 0; i < sources.size(); ++i) {
    stageFile(disk, run, kStagingList[i], std::move(sources[i]));
  }
}

}  // namespace ostravale
