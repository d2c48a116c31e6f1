/*
 * Supplies the parts of the file stores that make no native system calls of their own, and the
 * console's line output. A listing keeps two maps of one folder in step, by exact name and by
 * folded name, so a lookup ignores letter case and can report a clash. A replacing write takes its
 * new file's name from here, and a later run recognises leftovers by the same pattern. Reads pull
 * bytes through a callback, which keeps the size limit and buffer growth in one place.
 */
#include "platform/disk_store.h"
#include "platform/process.h"

#include <cstdio>
#include <ctime>
#include <system_error>

#include "core/staging_list.h"
#include "core/tool_paths.h"
#include "platform/platform_shared.h"

namespace ostravale {

namespace platform_shared {

// For "x033.BIN", process 41 and number 2 this gives ".x033.BIN.new-41-2". isLeftoverBeside parses
// this shape, so the two must change together.
std::string temporaryName(std::string_view file, unsigned long process, unsigned number) {
  std::string name = ".";
  name += file;
  name += ".new-";
  name += std::to_string(process);
  name += '-';
  name += std::to_string(number);
  return name;
}

bool isLeftoverBeside(std::string_view name, std::string_view file) {
  constexpr std::string_view marker = ".new-";
  // The strict bound keeps each substr below in range and leaves at least one character after the
  // marker: for an 8-character file the name needs 15 or more.
  if (name.size() <= 1 + file.size() + marker.size() || name.front() != '.') return false;
  if (!sameFoldedPath(name.substr(1, file.size()), file)) return false;
  std::string_view numbers = name.substr(1 + file.size());
  if (!numbers.starts_with(marker)) return false;
  numbers.remove_prefix(marker.size());
  const auto isNumber = [](std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // Splitting at the first dash sends any further dash into the second part, where isNumber
  // rejects it: "12-3" passes, "12-3-4" and "-3" do not.
  const auto dash = numbers.find('-');
  return dash != std::string_view::npos && isNumber(numbers.substr(0, dash)) &&
         isNumber(numbers.substr(dash + 1));
}

std::vector<std::string> Listing::leftoversBeside(std::string_view file) const {
  // Such files are hidden: the entries from "." on that begin with it are all that can match.
  std::vector<std::string> leftovers;
  for (auto it = entries_.lower_bound("."); it != entries_.end() && it->first.starts_with('.');
       ++it) {
    if (isLeftoverBeside(it->first, file)) leftovers.push_back(it->first);
  }
  return leftovers;
}

void Listing::add(std::string name, std::uint32_t type) {
  // A name already listed keeps its first type, and the folded map is left alone too, so both maps
  // hold the same names.
  if (entries_.emplace(name, type).second) folded_.emplace(std::pair{foldPath(name), name}, type);
}

void Listing::remove(const std::string& name) {
  if (entries_.erase(name) != 0) folded_.erase({foldPath(name), name});
}

Listing::Found Listing::find(std::string_view name, const std::string& location) const {
  const std::string folded = foldPath(name);
  // The empty second key sorts before every real name, so this lands on the first spelling in byte
  // order: X1BALSA.BIN before X1BAlSA.BIN.
  auto match = folded_.lower_bound({folded, std::string()});
  // Without a match the given spelling comes back with no type, and a write then creates the file
  // under that name.
  if (match == folded_.end() || match->first.first != folded) return {std::string(name), {}, {}};
  Found found{match->first.second, match->second, {}};
  if (++match != folded_.end() && match->first.first == folded) {
    found.twoEntries =
        Failure{FailureKind::TwoEntries, "two entries for one name in " + location + ": " +
                                             found.name + " and " + match->first.second};
  }
  return found;
}

bool reachesName(const SourceReach& reach, const FileIdentity& folder, std::string_view name) {
  // Compares folder and name, not the file's identity, so a link's target counts even before it
  // exists.
  return std::any_of(reach.names.begin(), reach.names.end(), [&](const SourceReach::Name& reached) {
    return reached.folder == folder && sameFoldedPath(reached.name, name);
  });
}

std::string keptLeftoversNotice(const std::vector<std::string>& kept) {
  std::string notice = "kept ";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) notice += i + 1 == kept.size() ? " and " : ", ";
    notice += kept[i];
  }
  return notice + ", which a stopped run seems to have left: a file the seed is made from links " +
         "to it, or it cannot be checked";
}

std::string systemReason(int error) { return std::generic_category().message(error); }

WriteResult onlyReadRefusal() {
  return {WriteStatus::CannotOpen, FailureKind::Refused, std::string(kOnlyRead)};
}

ReadResult folderProblemRead(const Failure& problem) {
  return {ReadStatus::CannotOpen, {}, problem.kind, problem.reason};
}

ReadResult twoEntriesRead(const Failure& twoEntries) {
  return {ReadStatus::Ambiguous, {}, twoEntries.kind, twoEntries.reason};
}

void noteReachedFile(SourceReach& reach, const FileIdentity& file) {
  if (!contains(reach.files, file)) reach.files.push_back(file);
}

std::string tooLarge() {
  return "larger than any game file of the disc (more than " +
         std::to_string(kLargestGameFile >> 20) + " MiB)";
}

ReadResult readToTheEnd(std::uint64_t sizeSeen,
                        const std::function<ReadSome(std::span<std::uint8_t>)>& readSome) {
  // Starts out as the too-large refusal, which both size checks return as it stands; the other
  // exits replace it.
  ReadResult result{ReadStatus::CannotOpen, {}, FailureKind::TooLarge, tooLarge()};
  if (sizeSeen > kLargestGameFile) return result;
  FileBytes& bytes = result.bytes;
  // The spare byte lets an unchanged file end without growing the buffer: 1000 bytes seen make
  // 1001, and the last read asks for one byte and gets 0. It also keeps the span non-empty for an
  // empty file, since a count of 0 means the end.
  bytes.resize(static_cast<std::size_t>(sizeSeen) + 1);
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      // The buffer is capped at one byte over the limit, so filling it proves the file too large,
      // even if it grew after its size was taken.
      if (bytes.size() > kLargestGameFile) {
        bytes.clear();
        return result;
      }
      bytes.resize(std::min<std::size_t>(bytes.size() * 2, kLargestGameFile + 1));
    }
    const ReadSome some = readSome(std::span(bytes).subspan(filled));
    if (some.error) {
      result = {ReadStatus::Incomplete, std::move(bytes), FailureKind::System, *some.error};
      break;
    }
    if (some.got == 0) {
      result.status = ReadStatus::Ok;
      result.kind = FailureKind::None;
      result.reason.clear();
      break;
    }
    filled += some.got;
  }
  // Cuts off the unfilled tail; after an error the bytes read so far remain.
  result.bytes.resize(filled);
  return result;
}

std::string toolPathLocation(std::string_view path, const std::string& clean,
                             const std::string& seed, char separator) {
  const std::vector<std::string_view> parts = splitComponents(path);
  if (parts.empty()) return std::string(path);
  const std::string folder = foldPath(parts[0]);
  if (folder != "CLEAN" && folder != "SEED") return std::string(path);
  std::string location = folder == "CLEAN" ? clean : seed;
  for (std::size_t i = 1; i < parts.size(); ++i) (location += separator) += parts[i];
  return location;
}

FoldersToMake foldersToMake(const std::filesystem::path& output) {
  FoldersToMake folders{output, {}};
  std::error_code ec;
  // The link itself is examined, so a dangling link counts as existing. With only "a" present,
  // "a/b/c" yields missing {a/b/c, a/b}, deepest first, which makeOutputFolders walks backwards.
  while (!std::filesystem::exists(std::filesystem::symlink_status(folders.existing, ec))) {
    folders.missing.push_back(folders.existing);
    const std::filesystem::path above = folders.existing.parent_path();
    // A relative path runs out of parents and falls back to the working folder; a root is its own
    // parent and would otherwise loop forever.
    if (above.empty() || above == folders.existing) {
      folders.existing = ".";
      break;
    }
    folders.existing = above;
  }
  return folders;
}

}  // namespace platform_shared

std::uint32_t clockSeedValue() {
  const auto now = static_cast<std::int64_t>(std::time(nullptr));
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now) & 0xFFFFFFFFu);
}

WriteResult GameFileSource::write(std::string_view, std::span<const std::uint8_t>) {
  return platform_shared::onlyReadRefusal();
}

void StandardConsole::printLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void StandardConsole::printProblem(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace ostravale
