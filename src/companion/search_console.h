#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "companion/seed_search.h"

namespace ostravale {

// "1200000 of 86400000 seed values tried, 14.3 million a second, 5 s left": the progress line of
// a search, with the rate and the time left once some candidate is done.
std::string formatProgress(std::uint64_t tried, std::uint64_t total,
                           std::chrono::steady_clock::duration elapsed);

// The progress line of a search, redrawn in place on err, a terminal, and wiped at the end.
class ProgressLine {
 public:
  explicit ProgressLine(std::ostream& err);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Draws on err; the line must outlive the search.
  SearchProgress drawer();
  void wipe();

 private:
  std::ostream& err_;
  std::chrono::steady_clock::time_point started_;
  std::size_t shown_ = 0;
};

// Says on err, each line beginning with lineStart, why no thread or only some of the wanted ones
// could be started; false when none was.
bool reportThreads(const SearchResult& result, unsigned wanted, std::string_view lineStart,
                   std::ostream& err);

// The settings verify and the spoiler search with: one thread for each processor this process
// may run on.
SearchSettings proofSettings();

// The newest modification time of the Seed files, in seconds since 1970: the centre of a search
// after the classic tool, which writes them in the second of its seed value or just after.
std::optional<std::int64_t> newestModificationTime(const std::filesystem::path& seedFolder);

}  // namespace ostravale
