#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace ostravale::test {

// A byte of a staged file, by base name.
struct NamedByte {
  std::string_view name;
  std::int32_t offset;
};

// For each join position, early 0 to 10 then late 0 to 7, one scenario byte that names its
// character by id. Written out apart from the tool's own tables, so that tests check those.
// clang-format off
inline constexpr std::array<NamedByte, 19> kJoinPositionBytes = {{
    {"X1OP103", 6259},  // early 0
    {"X1OP103", 7791},  // early 1
    {"X1OP103", 7787},  // early 2
    {"X1BTL102", 7157},  // early 3
    {"X1BAlSA", 4277},  // early 4
    {"X1BTL106", 435},  // early 5
    {"X1BTL107", 3733},  // early 6
    {"X1TWN08B", 7389},  // early 7
    {"X1BTL110", 1907},  // early 8
    {"X1BTL111", 2587},  // early 9
    {"X1STRI", 2311},  // early 10
    {"X1BOCHIM", 203},  // late 0
    {"X1BAKA", 1563},  // late 1
    {"X1A_RM01", 251},  // late 2
    {"X1BTL117", 5229},  // late 3
    {"X1RINO", 4731},  // late 4
    {"X1BTL122", 1649},  // late 5
    {"X1BTL125", 957},  // late 6
    {"X1MARO2", 3303},  // late 7
}};
// clang-format on
inline constexpr std::size_t kEarlyPositions = 11;

}  // namespace ostravale::test
