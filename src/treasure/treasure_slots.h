#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/random.h"
#include "treasure/item_pool.h"

namespace ostravale {

// One treasure location: an item byte in a game file of Seed and the category that supplies it.
struct TreasureSlot {
  std::uint32_t category = 0;
  std::string_view fileName;
  std::int32_t offset = 0;
  bool assigned = false;
  std::int32_t item = kUnassignedItem;
  bool coinFlip = false;
};

inline constexpr std::size_t kTreasureSlotCount = 267;

// The slots of one run by index, as the slot table lists them: built once, then filled by the
// placement.
using TreasureSlots = std::array<TreasureSlot, kTreasureSlotCount>;

// Points the slot at its item byte and frees it; its item and coin flip mark stay.
void defineSlot(TreasureSlot& slot, std::uint32_t category, std::string_view fileName,
                std::int32_t offset);

// Gives the slot its item unless it has one already: a slot's first item is final.
void assignItem(TreasureSlot& slot, std::int32_t item);

// The write-out keeps or clears this slot's item by a draw.
void markCoinFlip(TreasureSlot& slot);

// Draws from the pool even when the slot has its item, so that the draws of the run never
// depend on which slots are taken, then gives the item as assignItem does.
void pickItem(RandomSource& random, TreasureSlot& slot, ItemCategory category);

}  // namespace ostravale
