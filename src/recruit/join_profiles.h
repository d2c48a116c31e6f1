#pragma once

#include <cstdint>
#include <iterator>
#include <optional>

#include "recruit/recruit_table.h"
#include "recruit/roster.h"

namespace ostravale {

// One byte of a character record and the value it receives.
struct RecordByte {
  std::int32_t byte;
  std::int32_t value;
};

// The values that belong to a join position, whichever character the shuffle puts there.
struct JoinProfile {
  RosterPosition position;
  std::int32_t headValue;
  std::int32_t quadValue;
  std::optional<RecordByte> furtherWrite = std::nullopt;  // written after the four quad bytes
};

// Written before any profile: byte 5 of character 10's record is cleared whatever position it
// holds, so it keeps 239 only when character 10 holds early position 8.
inline constexpr std::int32_t kCharacter10Byte5 = characterRecordOffset(10) + 5;
inline constexpr std::int32_t kCharacter10Byte5Value = 0;

// In the order they are written: early positions 0 to 10, then late positions 0 to 7.
// clang-format off
inline constexpr JoinProfile kJoinProfiles[] = {
    // position, headValue, quadValue, further write
    {earlyPosition(0), 1, 0},
    {earlyPosition(1), 1, 0},
    {earlyPosition(2), 1, 0},
    {earlyPosition(3), 1, 0},
    {earlyPosition(4), 3, 30},
    {earlyPosition(5), 4, 60},
    {earlyPosition(6), 4, 65},
    {earlyPosition(7), 6, 65},
    {earlyPosition(8), 6, 65, RecordByte{5, 239}},
    {earlyPosition(9), 7, 75},
    {earlyPosition(10), 10, 70},
    {latePosition(0), 1, 80},
    {latePosition(1), 1, 85},
    {latePosition(2), 2, 115},
    {latePosition(3), 3, 100},
    {latePosition(4), 4, 115},
    {latePosition(5), 6, 150},
    {latePosition(6), 9, 170},
    {latePosition(7), 15, 250},
};
// clang-format on
static_assert(std::size(kJoinProfiles) == 19);

}  // namespace ostravale
