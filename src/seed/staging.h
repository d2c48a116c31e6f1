#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/file_store.h"
#include "core/run.h"

namespace ostravale {

// What staging left in Seed on disk.
enum class Staged {
  Emptied,      // every file of Seed that could be replaced is an empty one now
  OldFileKept,  // a file of Seed could not be replaced: it still holds an older seed's bytes
  NoGameFiles,  // Clean holds none of the game files: nothing was replaced
};

// A game file that staging could not take, and the kind of trouble it met.
struct StagedFailure {
  std::string_view name;  // as the staging list spells it
  FailureKind kind = FailureKind::System;
  bool missing = false;  // it could not be opened at all: a MISSING FILE line and a wait
};

// What staging did, for each tool to tell the player in words of its own.
struct StagingOutcome {
  Staged staged = Staged::Emptied;
  std::vector<StagedFailure> unread;      // files of Clean that could not be read whole
  std::vector<StagedFailure> unreplaced;  // files of Seed that could not be replaced one by one
  // With NoGameFiles: why the source could not be read at all, or none when it was read and
  // holds none of the game files.
  std::optional<Failure> source;
  // The Seed folder's own trouble, which every file met alike (it is missing, say): no line of
  // standard error names it, since one line of the tool says it best.
  std::optional<Failure> output;

  bool filesMissing() const;
};

// Reads the 78 game files of Clean from disk, each once, and puts them into the seed in memory
// (run.files, under "Seed\NAME.BIN"), with one console line per file. Each file of Seed on disk
// is replaced by an empty one, so that no file of an older seed survives a run that stops early;
// a file that cannot be replaced is a "COPY ERROR" and is left out of the seed. Each file that
// fails has a line of its own on standard error, by its full path (a file of a disc image by the
// image and its place on the disc). When Clean holds none of the files (no such folder, or the
// wrong one), the one line "NO GAME FILES" says where they go, and Seed is left as it was; the
// tool then says why and waits. The only phase that sets run.stagingError.
StagingOutcome stageGameFiles(FileStore& disk, SeedRun& run);

}  // namespace ostravale
