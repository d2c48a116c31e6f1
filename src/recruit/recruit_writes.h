#pragma once

#include <compare>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ostravale {

// A byte of a file of Seed. The path is spelled as the tool names the file; compare paths with
// foldPath, since staging may spell the file otherwise (x033 is X033 on disk).
struct FileOffset {
  std::string_view path;
  std::int32_t offset;
  auto operator<=>(const FileOffset&) const = default;
};

// Every byte that the roster and substitution phases may write in any seed: in x033 bytes 0, 5,
// 17, 21, 25 and 29 of all 19 character records, and every offset of the substitution table.
// Sorted, without repeats.
std::vector<FileOffset> recruitWriteOffsets();

}  // namespace ostravale
