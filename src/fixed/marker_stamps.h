#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

namespace ostravale {

// A marker in front of one treasure entry: the id big-endian at bytes 0 and 1 of the 12-byte
// entry, 01 00 00 at bytes 4 to 6; the entry's item byte follows at offset + 7.
struct MarkerStamp {
  std::string_view fileName;
  std::int32_t offset;
  std::uint16_t markerId;
};

// Stamped in this order, each in a load and save of its own file.
// clang-format off
inline constexpr MarkerStamp kMarkerStamps[] = {
    // file, offset, marker id    // #, treasure slot at offset + 7
    {"X1S_RM01", 0x2200, 1952},  // 1, slot 28
    {"X1S_RM02", 0x2264, 1953},  // 2, slot 29
    {"X1S_RM02", 0x227C, 1954},  // 3, slot 30
    {"X1S_RM03", 0x1BF0, 1955},  // 4, slot 31
    {"X1BAL_5", 0x1718, 1956},   // 5, slot 32
    {"X1BAL_6", 0x1948, 1957},   // 6, slot 33
    {"X1HEYA1", 0x2100, 1958},   // 7, slot 34
    {"X1OBA_IN", 0x283C, 1959},  // 8, slot 55
    {"X1A_RM01", 0x2298, 1960},  // 9, slot 136
    {"X1A_RM01", 0x22A4, 1961},  // 10, slot 137
    {"X1STRIIN", 0x21D0, 1962},  // 11, slot 138
    {"X1FURIN4", 0x2330, 1963},  // 12, slot 139
    {"X1OBROOM", 0x1EB8, 1964},  // 13, slot 140
    {"X1MY_RM", 0x52A4, 1965},   // 14, slot 141
    {"X1MARO2", 0x28DC, 1966},   // 15, slot 142
    {"X1ASCASL", 0x2E80, 2047},  // 16, slot 131: 2047, not the next of 1952 to 1966
    {"X1ASCASL", 0x2E8C, 1552},  // 17, slot 132
    {"X1ASCASL", 0x2E98, 1553},  // 18, slot 133
    {"X1ASCASL", 0x2EA4, 1554},  // 19, slot 134
    {"X1ASCASL", 0x2EB0, 1555},  // 20, slot 135
};
// clang-format on
static_assert(std::size(kMarkerStamps) == 20);

}  // namespace ostravale
