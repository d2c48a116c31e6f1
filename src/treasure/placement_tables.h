#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

#include "treasure/item_pool.h"

namespace ostravale {

// A pick from a pool into a slot drawn with randomInRange(lo, hi), made count times.
struct SpecialPick {
  ItemCategory pool;
  std::int32_t lo;
  std::int32_t hi;
  std::int32_t count;
};

// clang-format off
inline constexpr SpecialPick kSpecialPicks[] = {
    // pool, slot index drawn from lo to hi, count
    {ItemCategory::Pool5, 0, 59, 2},
    {ItemCategory::Pool8, 60, 152, 1},
    {ItemCategory::Pool9, 60, 152, 2},
    {ItemCategory::Pool7, 60, 152, 5},
};
// clang-format on
static_assert(std::size(kSpecialPicks) == 4);

// Key items go to free slots drawn with randomBucket(215), 0 to 152. Item 96 is not one of them.
inline constexpr std::int32_t kKeyItemSlotDivisor = 215;
// clang-format off
inline constexpr std::int32_t kKeyItems[] = {93, 93, 94, 94, 95, 95, 97, 97, 98, 98, 99, 99, 100, 100, 100, 101, 101};
// clang-format on
static_assert(std::size(kKeyItems) == 17);

// Pool mix: r = randomInRange(0, 100) selects the first column whose bound r is below, or the
// last column when it is below none.
inline constexpr std::int32_t kPoolMixDrawLo = 0;
inline constexpr std::int32_t kPoolMixDrawHi = 100;
inline constexpr std::int32_t kPoolMixBounds[] = {20, 25, 35, 40, 45};

struct PoolMixRow {
  std::uint32_t slotCategory;
  std::array<ItemCategory, std::size(kPoolMixBounds) + 1> pools;
};

// clang-format off
inline constexpr PoolMixRow kPoolMix[] = {
    // slot category, r 0-19, r 20-24, r 25-34, r 35-39, r 40-44, r 45-100
    {1, {ItemCategory::Pool1, ItemCategory::Pool5, ItemCategory::Pool5, ItemCategory::Pool6, ItemCategory::Pool10, ItemCategory::Pool10}},
    {2, {ItemCategory::Pool2, ItemCategory::Pool5, ItemCategory::Pool5, ItemCategory::Pool6, ItemCategory::Pool6, ItemCategory::Pool10}},
    {3, {ItemCategory::Pool3, ItemCategory::Pool9, ItemCategory::Pool7, ItemCategory::Pool7, ItemCategory::Pool8, ItemCategory::Pool10}},
};
// clang-format on
static_assert(std::size(kPoolMix) == 3 && kPoolMix[0].slotCategory == 1 &&
              kPoolMix[1].slotCategory == 2 && kPoolMix[2].slotCategory == 3);

// Coin flip of a marked slot: r = randomInRange(1, 100) up to 34 keeps the item and sets the byte
// two after it to 1; above 34 both bytes become 0.
inline constexpr std::int32_t kCoinFlipDrawLo = 1;
inline constexpr std::int32_t kCoinFlipDrawHi = 100;
inline constexpr std::int32_t kCoinFlipKeepUpTo = 34;
inline constexpr std::int32_t kCoinFlipFlagByte = 2;
inline constexpr std::int32_t kCoinFlipKeptFlag = 1;

// Bytes offset + stride * j, j from 0 to count - 1, take the item of slot sourceSlot + j, or 0
// where there is no source slot.
struct MirrorWrite {
  std::string_view fileName;
  std::int32_t offset;
  std::int32_t count;
  std::int32_t stride;
  std::optional<std::int32_t> sourceSlot;
};

// The byte that write j of the row goes to.
constexpr std::int32_t mirrorOffset(const MirrorWrite& write, std::int32_t j) {
  return write.offset + write.stride * j;
}

// The slot whose item write j of the row copies; none for a row that writes 0.
constexpr std::optional<std::size_t> mirrorSourceSlot(const MirrorWrite& write, std::int32_t j) {
  if (!write.sourceSlot) return std::nullopt;
  return static_cast<std::size_t>(*write.sourceSlot + j);
}

// clang-format off
inline constexpr MirrorWrite kMirrorWrites[] = {
    // file, offset, count, stride, item of slot
    {"X1BTL112", 13839, 1, 0, 39},
    {"X1TOUE00", 10775, 1, 0, 102},
    {"X1MAROIN", 14755, 6, 12, 116},
    {"X1RINJIN", 2205, 1, 0, 266},
    {"X1RINJIN", 1825, 1, 0, std::nullopt},
};
// clang-format on
static_assert(std::size(kMirrorWrites) == 5);

}  // namespace ostravale
