#include "seed/staging.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/staging_list.h"
#include "core/tool_paths.h"

namespace ostravale {

bool StagingOutcome::filesMissing() const {
  return std::any_of(unread.begin(), unread.end(),
                     [](const StagedFailure& file) { return file.missing; });
}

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

// A file of a disc image is named by the image and its place on the disc, which the reason
// holds; a file of a folder by its full path.
std::string unreadFileLine(const FileStore& disk, std::string_view input, const ReadResult& read) {
  if (isImageFailure(read.kind)) return disk.locationOf("Clean") + ": " + read.reason;
  return disk.locationOf(input) + ": cannot read: " + read.reason;
}

// Whether the old copy was replaced by an empty file, or is still there.
bool stageFile(FileStore& disk, SeedRun& run, std::string_view name, ReadResult source,
               StagingOutcome& outcome) {
  const std::string input = cleanPath(name);
  const std::string output = seedPath(name);
  if (source.status != ReadStatus::Ok) {
    run.console.printProblem(unreadFileLine(disk, input, source));
    outcome.unread.push_back({name, source.kind, source.status == ReadStatus::CannotOpen});
  }
  if (source.status == ReadStatus::CannotOpen) reportMissing(run, name);
  const WriteResult emptied = disk.write(output, {});
  if (emptied.status != WriteStatus::Ok) {
    if (isFolderFailure(emptied.kind)) {
      if (!outcome.output) outcome.output = Failure{emptied.kind, emptied.reason};
    } else {
      run.console.printProblem(disk.locationOf(output) + ": cannot replace: " + emptied.reason);
      outcome.unreplaced.push_back({name, emptied.kind, false});
    }
  }
  if (!emptied.notice.empty())
    run.console.printProblem(disk.locationOf(output) + ": " + emptied.notice);
  const bool inputOpen = source.status == ReadStatus::Ok || source.status == ReadStatus::Incomplete;
  // A write that stopped part way left the old file where it was, as a refused one did; only
  // the lines tell the two apart.
  const bool replaced = emptied.status == WriteStatus::Ok;
  if (!inputOpen || emptied.status == WriteStatus::CannotOpen) {
    reportCopyError(run, output);
    return replaced;
  }
  run.console.printLine(name);
  if (source.status != ReadStatus::Ok || emptied.status != WriteStatus::Ok) {
    reportCopyError(run, output);
    return replaced;
  }
  run.files.writeBack(output, std::move(source.bytes));
  return true;
}

// The player started the tool in the wrong folder, or has not filled Clean yet: emptying Seed
// would only lose the last seed, and 78 waits would tell no more than one line.
void reportNoGameFiles(FileStore& disk, SeedRun& run, const ReadResult& first,
                       StagingOutcome& outcome) {
  // A source that cannot be read at all says why with every file; of a folder that can, the
  // first file's reason would only say that this file is missing.
  if (isFolderFailure(first.kind) || first.kind == FailureKind::TwoEntries ||
      first.kind == FailureKind::UnreadableImage) {
    outcome.source = Failure{first.kind, first.reason};
  }
  run.console.printLine("NO GAME FILES in " + disk.locationOf("Clean") +
                        ": put the 78 .BIN files from the Ostravale RT-50417(USA) CD directly in "
                        "that folder (make it if it is missing), then restart the .exe");
  run.stagingError = true;
}

}  // namespace

StagingOutcome stageGameFiles(FileStore& disk, SeedRun& run) {
  StagingOutcome outcome;
  // All of Clean is read before the first Seed file is replaced.
  std::vector<ReadResult> sources;
  sources.reserve(std::size(kStagingList));
  for (std::string_view name : kStagingList) sources.push_back(disk.read(cleanPath(name)));
  if (std::all_of(sources.begin(), sources.end(), [](const ReadResult& source) {
        return source.status == ReadStatus::CannotOpen;
      })) {
    reportNoGameFiles(disk, run, sources.front(), outcome);
    outcome.staged = Staged::NoGameFiles;
    return outcome;
  }
  bool oldFileKept = false;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (!stageFile(disk, run, kStagingList[i], std::move(sources[i]), outcome)) oldFileKept = true;
  }
  outcome.staged = oldFileKept ? Staged::OldFileKept : Staged::Emptied;
  return outcome;
}

}  // namespace ostravale
