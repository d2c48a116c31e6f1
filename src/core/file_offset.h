#pragma once

#include <cstdint>
#include <string>
#include <tuple>

namespace ostravale {

// One byte of a file of Seed, by the path the tool names the file with. Compare paths with
// foldPath: staging may spell the file otherwise (x033 is X033.BIN on disk).
struct FileOffset {
  std::string path;
  std::int32_t offset;
  bool operator==(const FileOffset&) const = default;
  // Spelled out rather than a defaulted <=>: a standard library without <=> for std::string (the
  // WebAssembly build's) would leave that one deleted.
  bool operator<(const FileOffset& other) const {
    return std::tie(path, offset) < std::tie(other.path, other.offset);
  }
};

}  // namespace ostravale
