#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostravale {

enum class ReadStatus { Ok, CannotOpen, Incomplete };
enum class WriteStatus { Ok, CannotOpen, Incomplete };

struct ReadResult {
  ReadStatus status = ReadStatus::CannotOpen;
  std::vector<std::uint8_t> bytes;
};

// Every game file is reached through this interface, by the tool's own relative paths such as
// "Seed\x033.BIN": backslash separates folders and letter case does not matter.
class FileStore {
 public:
  virtual ~FileStore() = default;

  // The whole file. A folder, or anything that cannot be opened, is CannotOpen.
  virtual ReadResult read(std::string_view path) = 0;

  // Creates or empties the file, then writes all bytes.
  virtual WriteStatus write(std::string_view path, std::span<const std::uint8_t> bytes) = 0;

  // True when both paths exist and reach one and the same file (a link, or the same name).
  virtual bool sameFile(std::string_view first, std::string_view second) = 0;

  // True when the path exists and may reach its file under other names too (a symbolic link, or
  // a file with several hard links).
  virtual bool isLinked(std::string_view path) = 0;
};

// The path with '/' for '\' and letters upper-cased: equal for every spelling of one file.
std::string foldPath(std::string_view path);

}  // namespace ostravale
