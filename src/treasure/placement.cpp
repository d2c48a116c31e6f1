/*
 * Fills the table in three passes: special picks, key items, then a pool-mix pick for each slot.
 * The passes share the table and the random source, and the first item a slot gets stays. The last
 * pass leaves no slot free, so key items must come before it.
 */
#include "treasure/placement_tables.h"
#include "treasure/treasure_phases.h"

namespace ostravale {

// The category must be 1 to 3, as it indexes the rows from 1. For category 1, r = 34 is below 35
// and gives Pool5; r = 35 gives Pool6.
ItemCategory poolMix(std::uint32_t slotCategory, std::int32_t r) {
  const PoolMixRow& row = kPoolMix[slotCategory - 1];
  for (std::size_t column = 0; column < std::size(kPoolMixBounds); ++column) {
    if (r < kPoolMixBounds[column]) return row.pools[column];
  }
  return row.pools.back();
}

// Needs a free slot among 0 to 152, or the loop never ends. Ten special picks and 17 key items
// take 27 at most.
void placeKeyItem(RandomSource& random, TreasureTable& table, std::int32_t item) {
  TreasureSlot* slot = nullptr;
  do {
    slot = &table[static_cast<std::size_t>(randomBucket(random, kKeyItemSlotDivisor))];
  } while (slot->assigned);
  assignItem(*slot, item);
}

void placeTreasures(SeedRun& run, TreasureTable& table) {
  for (const SpecialPick& pick : kSpecialPicks) {
    for (std::int32_t n = 0; n < pick.count; ++n) {
      // The slot is drawn before the pick's own draws; a slot already taken just wastes them.
      const auto index = static_cast<std::size_t>(randomInRange(run.random, pick.lo, pick.hi));
      pickItem(run.random, table[index], pick.pool);
    }
  }
  for (std::int32_t item : kKeyItems) placeKeyItem(run.random, table, item);
  // Taken slots draw as well, which keeps the sequence in step.
  for (TreasureSlot& slot : table) {
    const std::int32_t r = randomInRange(run.random, kPoolMixDrawLo, kPoolMixDrawHi);
    pickItem(run.random, slot, poolMix(slot.category, r));
  }
}

}  // namespace ostravale
