#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

namespace ostravale {

// The character file, spelled as the tool has always named it; staging writes it as X033.
inline constexpr std::string_view kCharacterFile = "x033";

// x033 holds one 32-byte record per character, in id order from byte 7586.
inline constexpr std::int32_t kFirstCharacterRecord = 7586;
inline constexpr std::int32_t kCharacterRecordSize = 32;

constexpr std::int32_t characterRecordOffset(std::int32_t id) {
  return kFirstCharacterRecord + kCharacterRecordSize * (id - 1);
}

// The bytes of a record that a seed writes, by their place in it: the head value and, four times,
// the quad value of the join position its character holds; the item of the treasure slot that
// follows that position. Byte 5 is written only for the character at early position 8 and for
// character 10 (see the join profiles).
inline constexpr std::int32_t kHeadValueByte = 0;
inline constexpr std::int32_t kCharacterItemByte = 7;
inline constexpr std::int32_t kQuadValueBytes[] = {17, 21, 25, 29};

// A recruitable character: its id in the game data and where its 32-byte record lies in x033.
// Its group is the join order that holds its index.
struct RecruitEntry {
  std::int32_t id;
  std::int32_t offset;
};

// Indices 0 to 10 form the early group, 11 to 18 the late group. Records lie in x033 in id order,
// yet id 14 joins early, at index 10, ahead of ids 11, 12 and 13.
// clang-format off
inline constexpr RecruitEntry kRecruitTable[] = {
    // id, offset   index
    {1, 7586},   // 0
    {2, 7618},   // 1
    {3, 7650},   // 2
    {4, 7682},   // 3
    {5, 7714},   // 4
    {6, 7746},   // 5
    {7, 7778},   // 6
    {8, 7810},   // 7
    {9, 7842},   // 8
    {10, 7874},  // 9
    {14, 8002},  // 10
    {11, 7906},  // 11
    {12, 7938},  // 12
    {13, 7970},  // 13
    {15, 8034},  // 14
    {16, 8066},  // 15
    {17, 8098},  // 16
    {18, 8130},  // 17
    {19, 8162},  // 18
};
// clang-format on
static_assert(std::size(kRecruitTable) == 19);

constexpr bool recordsLieInIdOrder() {
  for (const RecruitEntry& entry : kRecruitTable) {
    if (entry.offset != characterRecordOffset(entry.id)) return false;
  }
  return true;
}
static_assert(recordsLieInIdOrder());

}  // namespace ostravale
