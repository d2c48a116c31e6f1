#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

#include "recruit/recruit_table.h"
#include "treasure/item_pool.h"
#include "treasure/slot_layout.h"

namespace ostravale {

// The treasure slots by index. The index is a slot's identity: placement draws slots by index
// range and the mirror copies name slots by index, so the order binds as much as the contents.
// clang-format off
inline constexpr SlotRow kSlotRows[] = {
    // slots, category, file, item offsets in slot order
    // 0-59: drawn by the special picks of pool 5 and by the key items
    {0, 2, 1, "X1S_RM02", {0x222F, 0x223B, 0x2247}},
    {3, 4, 1, "X1S_RM01", {0x21CB, 0x21D7}},
    {5, 5, 1, "X1S_SHOP", {0x1ADB}},
    {6, 6, 1, "X1SARA06", {0x1303}},
    {7, 8, 1, "X1BALSA", {0x30BB, 0x30C7}},
    {9, 9, 1, "X1BAL_2", {0x1EAF}},
    {10, 10, 1, "X1BTL104", {0x2033}},
    {11, 12, 1, "X1BTL105", {0x2FEF, 0x2FFB}},
    {13, 14, 1, "X1BAL_3", {0x48B7, 0x48C3}},
    {15, 15, 1, "X1RAIL1", {0x3203}},
    {16, 17, 1, "X1EKI", {0x2AB7, 0x2AC3}},
    {18, 19, 1, "X1HEYA2", {0x1DA3, 0x1DAF}},
    {20, 21, 1, "X1BTL107", {0x2BC3, 0x2BCF}},
    {22, 24, 1, "X1BTL108", {0x3D5B, 0x3D67, 0x3D73}},
    {25, 25, 1, "X1GDI6", {0x1FCB}},
    {26, 26, 1, "X1GDI4", {0x336B}},
    {27, 27, 1, "X1BTL110", {0x31C7}},
    {28, 28, 1, "X1S_RM01", {0x2207}},
    {29, 30, 1, "X1S_RM02", {0x226B, 0x2283}},
    {31, 31, 1, "X1S_RM03", {0x1BF7}},
    {32, 32, 1, "X1BAL_5", {0x171F}},
    {33, 33, 1, "X1BAL_6", {0x194F}},
    {34, 34, 1, "X1HEYA1", {0x2107}},
    {35, 37, 1, "X019", {0x1CC7, 0x1D13, 0x1DAB}},
    {38, 38, 2, "X1YAKA4", {0x1827}},
    {39, 39, 2, "X1YAKATA", {0x240F}},
    {40, 40, 2, "X1YAKA2", {0x1617}},
    {41, 42, 2, "X1OBA_IN", {0x27BF, 0x27CB}},
    {43, 43, 2, "X1BTL113", {0x3417}},
    {44, 44, 2, "X1BAKA", {0x3557}},
    {45, 46, 2, "X1BAKAIN", {0x244B, 0x2457}},
    {47, 51, 2, "X1BTL114", {0x466F, 0x463F, 0x464B, 0x4657, 0x4663}},
    {52, 53, 2, "X1BTL115", {0x34EF, 0x34FB}},
    {54, 54, 2, "X1BAKAIN", {0x4E7}},
    {55, 55, 2, "X1OBA_IN", {0x2843}},
    {56, 59, 2, "X019", {0x1983, 0x1DF7, 0x1937, 0x1E43}},
    // 60-152: drawn by the special picks of pools 7, 8 and 9 and by the key items
    {60, 61, 3, "X1JOUSAI", {0x2D0B, 0x2D17}},
    {62, 62, 3, "X1ASCASL", {0x2EC3}},
    {63, 64, 3, "X1A_RM01", {0x2263, 0x226F}},
    {65, 66, 3, "X1A_RM02", {0x2013, 0x201F}},
    {67, 67, 3, "X1STRI", {0x20DF}},
    {68, 70, 3, "X1STRIIN", {0x2183, 0x218F, 0x219B}},
    {71, 74, 3, "X1BTL117", {0x2B87, 0x2B93, 0x2B9F, 0x2BAB}},
    {75, 77, 3, "X1BTL118", {0x2DAF, 0x2DBB, 0x2DC7}},
    {78, 79, 3, "X1RINO", {0x2FDF, 0x2FD3}},
    {80, 87, 3, "X1RINOIN", {0x566F, 0x5693, 0x549B, 0x54A7, 0x54E3, 0x54D7, 0x569F, 0x56AB}},
    {88, 90, 3, "X1FURIN4", {0x22BF, 0x22CB, 0x22D7}},
    {91, 92, 3, "X1BTL121", {0x2443, 0x244F}},
    {93, 94, 3, "X1OBU", {0x19E3, 0x19D7}},
    {95, 96, 3, "X1OBROOM", {0x1E8F, 0x1E9B}},
    {97, 101, 3, "X1BTL122", {0x39B3, 0x39BF, 0x39CB, 0x39D7, 0x39E3}},
    {102, 102, 3, "X1TOUE00", {0x2AD7}},
    {103, 105, 3, "X1BTL123", {0x3EBB, 0x3EC7, 0x3ED3}},
    {106, 108, 3, "X1BAKA2", {0x285F, 0x286B, 0x2877}},
    {109, 109, 3, "X1BTL124", {0x27A3}},
    {110, 112, 3, "X1MARY", {0x2EDB, 0x2EE7, 0x2EF3}},
    {113, 115, 3, "X1MY_RM", {0x526F, 0x527B, 0x5287}},
    {116, 121, 3, "X1MAROIN", {0x3BCB, 0x3BD7, 0x3BE3, 0x3BEF, 0x3BFB, 0x3C07}},
    {122, 122, 3, "X1MARO2", {0x28CB}},
    {123, 124, 3, "X1BTL127", {0x288B, 0x2897}},
    {125, 125, 3, "X1BTL130", {0x12D3}},
    {126, 128, 3, "X1BTL132", {0x12D7, 0x12E3, 0x12EF}},
    {129, 130, 3, "X1BTL133", {0x12FF, 0x130B}},
    {131, 135, 3, "X1ASCASL", {0x2E87, 0x2E93, 0x2E9F, 0x2EAB, 0x2EB7}},
    {136, 137, 3, "X1A_RM01", {0x229F, 0x22AB}},
    {138, 138, 3, "X1STRIIN", {0x21D7}},
    {139, 139, 3, "X1FURIN4", {0x2337}},
    {140, 140, 3, "X1OBROOM", {0x1EBF}},
    {141, 141, 3, "X1MY_RM", {0x52AB}},
    {142, 142, 3, "X1MARO2", {0x28E3}},
    {143, 152, 3, "X019", {0x272B, 0x423, 0x200B, 0x20A3, 0x97B, 0x1F27, 0x20EF, 0x22B7, 0x2303, 0x1135}},
    // 153-266: never drawn at random
    {153, 153, 1, "X1BAL_2", {0x1EBB}},
    {154, 154, 1, "X1HEYA1", {0x2053}},
    {155, 155, 2, "X1BAKA", {0x3563}},
    {156, 156, 3, "X1STRIIN", {0x21A7}},
    {157, 157, 3, "X1OBROOM", {0x1E83}},
    {158, 158, 3, "X1MARY", {0x2EFF}},
    {159, 162, 1, "X1BTL102", {0x4F89, 0x4FBD, 0x4FF1, 0x5025}},
    {163, 166, 1, "X1BTL104", {0x25F9, 0x262D, 0x2661, 0x2695}},
    {167, 172, 1, "X1BTL106", {0x449D, 0x44D1, 0x4505, 0x5963, 0x5997, 0x59CB}},
    {173, 179, 1, "X1BTL109", {0x42DD, 0x4311, 0x4345, 0x4379, 0x43AD, 0x43E1, 0x4415}},
    {180, 182, 2, "X1BTL112", {0x3E6D, 0x3EA1, 0x3ED5}},
    {183, 186, 2, "X1BTL114", {0x649F, 0x64D3, 0x6507, 0x653B}},
    {187, 191, 3, "X1BTL117", {0x4943, 0x4977, 0x49AB, 0x49DF, 0x4A13}},
    {192, 193, 3, "X1BTL122", {0x5887, 0x58BB}},
    {194, 198, 3, "X1BTL125", {0x2F21, 0x2F55, 0x2F89, 0x2FBD, 0x2FF1}},
    {199, 209, 3, "X1BTL127", {0x4433, 0x4467, 0x449B, 0x44CF, 0x4503, 0x4537, 0x456B, 0x459F, 0x45D3, 0x4607, 0x463B}},
    {210, 217, 1, "X023", {0x5733, 0x57EB, 0x57F3, 0x5743, 0x5803, 0x580B, 0x5753, 0x581B}},
    {218, 222, 2, "X023", {0x5763, 0x582B, 0x5833, 0x5773, 0x5843}},
    {223, 244, 3, "X023", {0x5783, 0x5853, 0x5793, 0x5863, 0x586B, 0x57A3, 0x587B, 0x5883, 0x57B3, 0x5893, 0x589B, 0x58A3, 0x58AB, 0x57C3, 0x58BB, 0x58C3, 0x57D3, 0x58D3, 0x58DB, 0x58E3, 0x58EB, 0x58F3}},
    {245, 245, 1, "X1S_RM23", {0xB3}},
    {246, 246, 3, "X1SHIEF4", {0x377}},
    {266, 266, 3, "X1RINJIN", {0x89B}},
};
// clang-format on
static_assert(std::size(kSlotRows) == 93);

// Slots 247-265: byte 7 of the x033 record of the recruit at each join position.
inline constexpr std::string_view kRecruitSlotFile = "x033";
inline constexpr std::int32_t kRecruitSlotRecordByte = kCharacterItemByte;
// clang-format off
inline constexpr RecruitSlotRow kRecruitSlotRows[] = {
    // slots, category, first position
    {247, 255, 1, earlyPosition(0)},  // early 0-8
    {256, 256, 2, earlyPosition(9)},
    {257, 257, 3, earlyPosition(10)},
    {258, 259, 2, latePosition(0)},  // late 0-1
    {260, 265, 3, latePosition(2)},  // late 2-7
};
// clang-format on
static_assert(std::size(kRecruitSlotRows) == 5);

// Build-time items: each slot draws r = randomInRange(1, 100) as soon as it is defined.
inline constexpr std::int32_t kBuildTimeDrawLo = 1;
inline constexpr std::int32_t kBuildTimeDrawHi = 100;
inline constexpr std::int32_t kBuildTimeLowBelow = 20;
// clang-format off
inline constexpr BuildTimeItem kBuildTimeItems[] = {
    // slot, file, r below 20, r of 20 or more
    {153, "X1BAL_2", pickFrom(ItemCategory::Pool8), 233},
    {154, "X1HEYA1", pickFrom(ItemCategory::Pool8), 234},
    {155, "X1BAKA", fixedItem(60), 235},
    {156, "X1STRIIN", pickFrom(ItemCategory::Pool9), 236},
    {157, "X1OBROOM", pickFrom(ItemCategory::Pool9), 237},
    {158, "X1MARY", pickFrom(ItemCategory::Pool9), 238},
};
// clang-format on
static_assert(std::size(kBuildTimeItems) == 6);

// Build-time picks, made as soon as the slot is defined, whatever the slot's own category.
// clang-format off
inline constexpr BuildTimePick kBuildTimePicks[] = {
    // slot, file, pool
    {245, "X1S_RM23", ItemCategory::Pool5},
    {246, "X1SHIEF4", ItemCategory::Pool9},
};
// clang-format on
static_assert(std::size(kBuildTimePicks) == 2);

// Slots whose item the write-out keeps or clears by a draw; marked once all of them are defined.
inline constexpr std::int32_t kFirstCoinFlipSlot = 159;
inline constexpr std::int32_t kLastCoinFlipSlot = 209;

}  // namespace ostravale
