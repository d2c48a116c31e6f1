/*
 * Gives a seed search its console side: the time to centre on, the thread count, and the text
 * shown while it runs or when threads fail to start. The search calls the function from drawer
 * with its counts, formatProgress words them, and the terminal line is redrawn in place. Drawing
 * and wipe share shown_, so wipe should run before other text goes to the same stream.
 */
#include "companion/search_console.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <set>
#include <system_error>

#include "companion/game_files.h"
#include "companion/time_text.h"
#include "core/staging_list.h"
#include "core/tool_paths.h"
#include "platform/process.h"

namespace ostravale {

std::optional<std::int64_t> newestModificationTime(const std::filesystem::path& seedFolder) {
  std::set<std::string> wanted;
  for (std::string_view name : kStagingList) wanted.insert(foldPath(std::string(name) + ".BIN"));
  std::optional<std::int64_t> newest;
  // One listing of the folder, whatever the spelling of each name.
  std::error_code ec;
  // A missing or unreadable folder sets ec instead of throwing, so the result is empty; a listing
  // that fails midway gives the newest time found so far.
  for (std::filesystem::directory_iterator it(seedFolder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::u8string name = it->path().filename().u8string();
    std::error_code timeError;
    if (!wanted.contains(foldPath(std::string(name.begin(), name.end()))) ||
        !it->is_regular_file(timeError))
      continue;
    const auto written = std::filesystem::last_write_time(it->path(), timeError);
    if (timeError) continue;
    // file_clock has its own epoch, so the time goes through system time; floor then drops the
    // fraction of a second.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(
        std::chrono::file_clock::to_sys(written).time_since_epoch());
    if (!newest || seconds.count() > *newest) newest = seconds.count();
  }
  return newest;
}

SearchSettings proofSettings() {
  SearchSettings settings;
  // A processor count of zero still gives one thread.
  settings.threads = std::clamp(usableProcessors(), 1u, kMostSearchThreads);
  return settings;
}

ProgressLine::ProgressLine(std::ostream& err)
    : err_(err), started_(std::chrono::steady_clock::now()) {}

ProgressLine::~ProgressLine() { wipe(); }

SearchProgress ProgressLine::drawer() {
  return [this](std::uint64_t tried, std::uint64_t total) {
    // Redrawn in place; spaces cover what a longer line before left.
    const std::string line =
        formatProgress(tried, total, std::chrono::steady_clock::now() - started_);
    err_ << '\r' << line << std::string(shown_ > line.size() ? shown_ - line.size() : 0, ' ')
         << std::flush;
    // Keeps the longest length drawn: after 70 characters, a line of 62 gets 8 spaces and shown_
    // stays 70.
    shown_ = std::max(shown_, line.size());
  };
}

void ProgressLine::wipe() {
  // Resetting shown_ makes a second call, such as the destructor's after an explicit wipe, write
  // nothing.
  if (shown_ > 0) err_ << '\r' << std::string(shown_, ' ') << '\r' << std::flush;
  shown_ = 0;
}

bool reportThreads(const SearchResult& result, unsigned wanted, std::string_view lineStart,
                   std::ostream& err) {
  if (result.end == SearchEnd::NoThreadStarted) {
    err << lineStart << "cannot start a thread to search with: " << result.threadFailure
        << ": try again when fewer programs run\n";
    return false;
  }
  // A search that had nothing to try starts no thread and misses none.
  if (!result.threadFailure.empty() && result.threadsStarted < wanted) {
    err << lineStart << "only " << result.threadsStarted << " of "
        << counted(wanted, "thread", "threads") << " could be started (" << result.threadFailure
        << "); the search ran on " << (result.threadsStarted == 1 ? "that one" : "those") << "\n";
  }
  return true;
}

std::string formatProgress(std::uint64_t tried, std::uint64_t total,
                           std::chrono::steady_clock::duration elapsed) {
  std::string line =
      std::to_string(tried) + " of " + counted(total, "seed value", "seed values") + " tried";
  const double seconds = std::chrono::duration<double>(elapsed).count();
  // No rate exists yet, and the divisions below would be by zero.
  if (tried == 0 || seconds <= 0) return line;
  const double perSecond = static_cast<double>(tried) / seconds;
  char rate[48];
  if (perSecond >= 1e6) {
    std::snprintf(rate, sizeof rate, "%.1f million", perSecond / 1e6);
  } else {
    std::snprintf(rate, sizeof rate, "%.0f", perSecond);
  }
  // min keeps the unsigned difference from wrapping if tried exceeds total. For 1000 of 86400 in 2
  // s, 85400 / 500 is 170.8, rounded up to 171 s.
  const double left = static_cast<double>(total - std::min(tried, total)) / perSecond;
  line += ", " + std::string(rate) + " a second, " +
          formatDuration(std::chrono::seconds{static_cast<std::int64_t>(std::ceil(left))}) +
          " left";
  return line;
}

}  // namespace ostravale
