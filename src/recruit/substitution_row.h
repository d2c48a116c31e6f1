#pragma once

#include <cstdint>
#include <string_view>

#include "core/offset_list.h"
#include "recruit/roster.h"

namespace ostravale {

enum class SourceKind : std::uint8_t {
  Position,
  DrawnEarly,
  Constant,
};

// Where the byte of a substitution comes from: the character at a join position, the character
// at the early position drawn while the file is open, or nothing (a constant byte).
struct SubstitutionSource {
  SourceKind kind;
  RosterPosition position;
};

constexpr SubstitutionSource fromEarly(std::int32_t index) {
  return {SourceKind::Position, earlyPosition(index)};
}
constexpr SubstitutionSource fromLate(std::int32_t index) {
  return {SourceKind::Position, latePosition(index)};
}
// The position of these two is not read.
inline constexpr SubstitutionSource kFromDrawnEarly = {SourceKind::DrawnEarly, earlyPosition(0)};
inline constexpr SubstitutionSource kFromConstant = {SourceKind::Constant, earlyPosition(0)};

// The early positions the one draw of the substitution chooses from.
inline constexpr std::int32_t kDrawnEarlyFirst = 4;
inline constexpr std::int32_t kDrawnEarlyLast = 9;

enum class ValueKind : std::uint8_t {
  Id,
  IdTimes4,
  Byte,
};

// What is written: the character's id, the id shifted left by two bits, or a constant byte.
struct WrittenValue {
  ValueKind kind;
  std::int32_t constant;
};

inline constexpr WrittenValue kWriteId = {ValueKind::Id, 0};
inline constexpr WrittenValue kWriteIdTimes4 = {ValueKind::IdTimes4, 0};
constexpr WrittenValue writeByte(std::int32_t value) { return {ValueKind::Byte, value}; }

// One row of the substitution table: a file of Seed (numbered in the order the files are
// patched), up to seven offsets written with the same value, where that value comes from and how
// it is encoded.
struct RecruitSubstitution {
  std::int32_t fileNumber;
  std::string_view file;  // base name
  OffsetList<7> offsets;
  SubstitutionSource source;
  WrittenValue value;
};

}  // namespace ostravale
