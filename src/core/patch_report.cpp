/*
 * Gathers the troubles of a run into one record per file, whatever letter case names it. Each
 * reporting method marks the record that problemFor finds or creates, and lines and shortFiles
 * walk the records in order of first trouble.
 */
#include "core/patch_report.h"

#include "core/tool_paths.h"

namespace ostravale {

void PatchReport::blockFile(std::string_view path) { blocked_.insert(foldPath(path)); }

bool PatchReport::isBlocked(std::string_view path) const {
  // Most runs block nothing: no folded copy of each path the phases load.
  return !blocked_.empty() && blocked_.contains(foldPath(path));
}

PatchReport::Problem& PatchReport::problemFor(std::string_view path) {
  // The size before the push is the new record's index: the third file gets 2. A known file keeps
  // its index, and its first spelling.
  auto [it, inserted] = index_.try_emplace(foldPath(path), order_.size());
  if (inserted) order_.push_back(Problem{std::string(path)});
  return order_[it->second];
}

void PatchReport::readFailed(std::string_view path) { problemFor(path).readFailed = true; }

void PatchReport::writeFailed(std::string_view path) { problemFor(path).writeFailed = true; }

void PatchReport::changedAfterWrite(std::string_view path) { problemFor(path).changed = true; }

void PatchReport::writesSkipped(std::string_view path, std::int64_t count) {
  problemFor(path).skippedWrites += count;
}

std::vector<PatchReport::ShortFile> PatchReport::shortFiles() const {
  std::vector<ShortFile> files;
  for (const Problem& problem : order_) {
    // Lists a file even if its write failed too, where lines() gives only the write error.
    if (problem.skippedWrites > 0) files.push_back({problem.path, problem.skippedWrites});
  }
  return files;
}

std::vector<std::string> PatchReport::lines() const {
  std::vector<std::string> lines;
  for (const Problem& problem : order_) {
    // One line per file, so the first matching case hides the later ones.
    if (problem.readFailed) {
      lines.push_back("READ ERROR " + problem.path);
    } else if (problem.writeFailed) {
      lines.push_back("WRITE ERROR " + problem.path);
    } else if (problem.changed) {
      lines.push_back("CHANGED FILE " + problem.path + ": not the bytes this run wrote");
    } else {
      lines.push_back("SHORT FILE " + problem.path + ": " + std::to_string(problem.skippedWrites) +
                      " writes past its end skipped");
    }
  }
  return lines;
}

}  // namespace ostravale
