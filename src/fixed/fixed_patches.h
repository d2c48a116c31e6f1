#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

namespace ostravale {

// count bytes from firstOffset upward, all set to value.
struct FixedPatch {
  std::string_view path;
  std::int32_t firstOffset;
  std::int32_t count;
  std::int32_t value;
};

// The bytes every seed sets alike, applied in this order. X022 and X023 are named with a
// lower-case ".bin"; they are the files staged as X022.BIN and X023.BIN.
// clang-format off
inline constexpr FixedPatch kFixedPatches[] = {
    // file, first offset, count, value    // #, bytes covered
    {"Seed\\X1BTL102.BIN", 20250, 12, 255},  // 1, 20250 to 20261
    {"Seed\\X1BTL106.BIN", 17974, 12, 255},  // 2, 17974 to 17985
    {"Seed\\X1BTL107.BIN", 13310, 12, 255},  // 3, 13310 to 13321
    {"Seed\\X1BTL111.BIN", 14154, 12, 255},  // 4, 14154 to 14165
    {"Seed\\X1BTL111.BIN", 14102, 12, 255},  // 5, 14102 to 14113
    {"Seed\\X1BTL111.BIN", 983, 1, 0},       // 6
    {"Seed\\X1BTL123.BIN", 18442, 12, 255},  // 7, 18442 to 18453
    {"Seed\\X1BTL123.BIN", 1129, 1, 0},      // 8
    {"Seed\\X1Z_AS.BIN", 408, 1, 0},         // 9
    {"Seed\\X1Z_AS.BIN", 409, 1, 9},         // 10
    {"Seed\\X1BTL125.BIN", 982, 1, 0},       // 11
    {"Seed\\X1BTL125.BIN", 983, 1, 9},       // 12
    {"Seed\\X1STRI.BIN", 1728, 1, 0},        // 13
    {"Seed\\X1STRI.BIN", 1729, 1, 0},        // 14
    {"Seed\\X022.bin", 1082, 1, 225},        // 15
    {"Seed\\X022.bin", 1083, 1, 1},          // 16
    {"Seed\\X023.bin", 7879, 1, 1},          // 17
};
// clang-format on
static_assert(std::size(kFixedPatches) == 17);

}  // namespace ostravale
