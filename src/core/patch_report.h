#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ostravale {

// What went wrong with the files of Seed during one run. Staging reports its own failures at once;
// the patch steps only collect theirs here, and the driver names each such file once at the end.
class PatchReport {
 public:
  // Staging could not make this copy: no patch step may write it (it may be a file of Clean).
  void blockFile(std::string_view path);
  bool isBlocked(std::string_view path) const;

  void readFailed(std::string_view path);
  void writeFailed(std::string_view path);
  void writesSkipped(std::string_view path, std::int64_t count);
  // The file read back after the write is not what the run wrote.
  void changedAfterWrite(std::string_view path);

  bool hasProblems() const { return !order_.empty(); }

  // A file shorter than the places the phases write in it, and how many writes were skipped.
  struct ShortFile {
    std::string path;
    std::int64_t skippedWrites = 0;
  };
  // Every such file, in the order the files first went wrong.
  std::vector<ShortFile> shortFiles() const;

  // One line per file, in the order the files first went wrong.
  std::vector<std::string> lines() const;

 private:
  struct Problem {
    std::string path;
    bool readFailed = false;
    bool writeFailed = false;
    bool changed = false;
    std::int64_t skippedWrites = 0;
  };
  Problem& problemFor(std::string_view path);

  std::set<std::string> blocked_;
  std::map<std::string, std::size_t> index_;
  std::vector<Problem> order_;
};

}  // namespace ostravale
