#pragma once

#include <iterator>

#include "recruit/substitution_row.h"

namespace ostravale {

// The scenario files that name the characters joining the party, patched one after another in
// this order; inside a file the bytes are written row by row, offsets left to right. X1BAlSA has
// a lower-case l, as staging spells it.
// clang-format off
inline constexpr RecruitSubstitution kRecruitSubstitutions[] = {
    // #, file, offsets, source, value written
    {1, "X1OP103", {6259}, fromEarly(0), kWriteId},
    {1, "X1OP103", {7791}, fromEarly(1), kWriteId},
    {1, "X1OP103", {7787}, fromEarly(2), kWriteId},
    {2, "X1BTL102", {7157, 7789, 9355, 9547, 7671, 8797, 8877}, fromEarly(3), kWriteId},
    {3, "X1BAlSA", {4277}, fromEarly(4), kWriteId},
    {4, "X1BTL106", {435, 479, 957, 1217, 1237}, fromEarly(5), kWriteId},
    {5, "X1BTL107", {3733}, fromEarly(6), kWriteId},
    {6, "X1BOCHI", {2041, 2047}, fromEarly(6), kWriteId},
    {7, "X1OBAJIN", {1697}, fromEarly(6), kWriteIdTimes4},
    {8, "X1BTL114", {7249}, kFromDrawnEarly, kWriteIdTimes4},
    {8, "X1BTL114", {7265}, kFromDrawnEarly, kWriteId},
    {8, "X1BTL114", {7303}, kFromDrawnEarly, kWriteId},
    {9, "X1TWN08B", {7389}, fromEarly(7), kWriteId},
    {10, "X1BTL110", {1907}, fromEarly(8), kWriteId},
    {11, "X1BTL111", {2587}, fromEarly(9), kWriteId},
    {12, "X1STRI", {2311}, fromEarly(10), kWriteId},
    {13, "X1BOCHIM", {203}, fromLate(0), kWriteId},
    {14, "X1BAKA", {1563, 2089, 2263}, fromLate(1), kWriteId},
    {15, "X1A_RM01", {251}, fromLate(2), kWriteId},
    {16, "X1BTL117", {5229}, fromLate(3), kWriteId},
    {17, "X1RINO", {4731}, fromLate(4), kWriteId},
    {18, "X1BTL122", {1649}, fromLate(5), kWriteId},
    {18, "X1BTL122", {2182}, kFromConstant, writeByte(0)},
    {18, "X1BTL122", {2183}, kFromConstant, writeByte(9)},
    {19, "X1SHIEF5", {451}, fromLate(5), kWriteId},
    {20, "X1BTL125", {957}, fromLate(6), kWriteId},
    {20, "X1BTL125", {977}, fromLate(6), kWriteId},
    {20, "X1BTL125", {2204}, kFromConstant, writeByte(228)},
    {20, "X1BTL125", {2205}, fromLate(6), kWriteId},
    {21, "X1MARO2", {3303}, fromLate(7), kWriteId},
};
// clang-format on
static_assert(std::size(kRecruitSubstitutions) == 30);

}  // namespace ostravale
