#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace ostravale {

// One byte of a file of Seed, by the path the tool names the file with. Compare paths with
// foldPath: staging may spell the file otherwise (x033 is X033.BIN on disk).
struct FileOffset {
  std::string path;
  std::int32_t offset;
  auto operator<=>(const FileOffset&) const = default;
};

}  // namespace ostravale
