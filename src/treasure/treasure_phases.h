#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/file_offset.h"
#include "core/run.h"
#include "recruit/roster.h"
#include "treasure/item_pool.h"
#include "treasure/slot_table.h"
#include "treasure/treasure_slots.h"

namespace ostravale {

// True for the slots whose item the write-out keeps or clears by a coin flip.
constexpr bool isCoinFlipSlot(std::size_t slot) {
  return slot >= static_cast<std::size_t>(kFirstCoinFlipSlot) &&
         slot <= static_cast<std::size_t>(kLastCoinFlipSlot);
}

// Defines all 267 slots in index order, those of x033 from the shuffled roster, and gives the
// build-time items as their slots are defined. Touches no file.
TreasureSlots buildTreasureSlots(SeedRun& run, const RosterOrders& roster);

// The pool that the pool-mix draw r (0 to 100) selects for a slot of category 1, 2 or 3.
ItemCategory poolMix(std::uint32_t slotCategory, std::int32_t r);

// Puts the item into a free slot among 0 to 152, drawing a new slot until it meets a free one.
void placeKeyItem(RandomSource& random, TreasureSlots& slots, std::int32_t item);

// Special picks, key items, then one pool-mix pick for every slot: afterwards all are assigned.
void placeTreasures(SeedRun& run, TreasureSlots& slots);

// One load, patch, save cycle of its file per slot, in index order, with the coin flips.
void writeTreasures(SeedRun& run, const TreasureSlots& slots);

// Copies the items of a few slots into further places of four files.
void mirrorTreasureItems(SeedRun& run, const TreasureSlots& slots);

// Every byte that the treasure phases may write, given the final roster: item bytes, the flag
// bytes of coin-flip slots and the mirror bytes.
std::vector<FileOffset> treasureWriteOffsets(const RosterOrders& roster);

}  // namespace ostravale
