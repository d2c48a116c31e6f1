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
    {1, "Seed\\X1OP103.BIN", {6259}, fromEarly(0), kWriteId},
    {1, "Seed\\X1OP103.BIN", {7791}, fromEarly(1), kWriteId},
    {1, "Seed\\X1OP103.BIN", {7787}, fromEarly(2), kWriteId},
    {2, "Seed\\X1BTL102.BIN", {7157, 7789, 9355, 9547, 7671, 8797, 8877}, fromEarly(3), kWriteId},
    {3, "Seed\\X1BAlSA.BIN", {4277}, fromEarly(4), kWriteId},
    {4, "Seed\\X1BTL106.BIN", {435, 479, 957, 1217, 1237}, fromEarly(5), kWriteId},
    {5, "Seed\\X1BTL107.BIN", {3733}, fromEarly(6), kWriteId},
    {6, "Seed\\X1BOCHI.BIN", {2041, 2047}, fromEarly(6), kWriteId},
    {7, "Seed\\X1OBAJIN.BIN", {1697}, fromEarly(6), kWriteIdTimes4},
    {8, "Seed\\X1BTL114.BIN", {7249}, kFromDrawnEarly, kWriteIdTimes4},
    {8, "Seed\\X1BTL114.BIN", {7265}, kFromDrawnEarly, kWriteId},
    {8, "Seed\\X1BTL114.BIN", {7303}, kFromDrawnEarly, kWriteId},
    {9, "Seed\\X1TWN08B.BIN", {7389}, fromEarly(7), kWriteId},
    {10, "Seed\\X1BTL110.BIN", {1907}, fromEarly(8), kWriteId},
    {11, "Seed\\X1BTL111.BIN", {2587}, fromEarly(9), kWriteId},
    {12, "Seed\\X1STRI.BIN", {2311}, fromEarly(10), kWriteId},
    {13, "Seed\\X1BOCHIM.BIN", {203}, fromLate(0), kWriteId},
    {14, "Seed\\X1BAKA.BIN", {1563, 2089, 2263}, fromLate(1), kWriteId},
    {15, "Seed\\X1A_RM01.BIN", {251}, fromLate(2), kWriteId},
    {16, "Seed\\X1BTL117.BIN", {5229}, fromLate(3), kWriteId},
    {17, "Seed\\X1RINO.BIN", {4731}, fromLate(4), kWriteId},
    {18, "Seed\\X1BTL122.BIN", {1649}, fromLate(5), kWriteId},
    {18, "Seed\\X1BTL122.BIN", {2182}, kFromConstant, writeByte(0)},
    {18, "Seed\\X1BTL122.BIN", {2183}, kFromConstant, writeByte(9)},
    {19, "Seed\\X1SHIEF5.BIN", {451}, fromLate(5), kWriteId},
    {20, "Seed\\X1BTL125.BIN", {957}, fromLate(6), kWriteId},
    {20, "Seed\\X1BTL125.BIN", {977}, fromLate(6), kWriteId},
    {20, "Seed\\X1BTL125.BIN", {2204}, kFromConstant, writeByte(228)},
    {20, "Seed\\X1BTL125.BIN", {2205}, fromLate(6), kWriteId},
    {21, "Seed\\X1MARO2.BIN", {3303}, fromLate(7), kWriteId},
};
// clang-format on
static_assert(std::size(kRecruitSubstitutions) == 30);

}  // namespace ostravale
