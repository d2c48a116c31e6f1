/*
 * Builds the treasure table in slot index order, so the random draws follow that order too. Each
 * slot is defined from its plan and the roster before it may receive an item. Reordering the loop
 * would give the same random sequence to different slots.
 */
#include "treasure/slot_plans.h"
#include "treasure/treasure_phases.h"

namespace ostravale {

namespace {

void giveItem(RandomSource& random, TreasureSlot& slot, ItemSource source) {
  if (source.pool) {
    pickItem(random, slot, *source.pool);
  } else {
    assignItem(slot, source.item);
  }
}

// A slot in neither table makes no draw at all. For a row of the first table, r picks the outcome,
// and only a pool outcome draws again.
void giveBuildTimeItem(RandomSource& random, TreasureSlot& slot, std::size_t index) {
  for (const BuildTimeItem& row : kBuildTimeItems) {
    if (static_cast<std::size_t>(row.slot) != index) continue;
    const std::int32_t r = randomInRange(random, kBuildTimeDrawLo, kBuildTimeDrawHi);
    giveItem(random, slot, r < kBuildTimeLowBelow ? row.lowDraw : fixedItem(row.highDrawItem));
  }
  for (const BuildTimePick& row : kBuildTimePicks) {
    if (static_cast<std::size_t>(row.slot) == index) pickItem(random, slot, row.pool);
  }
}

}  // namespace

TreasureTable buildTreasureTable(SeedRun& run, const RosterOrders& roster) {
  TreasureTable table;
  for (std::size_t index = 0; index < kTreasureSlotCount; ++index) {
    const SlotPlan& plan = kSlotPlans[index];
    defineSlot(table[index], plan.category, plan.fileName, plannedOffset(plan, roster));
    giveBuildTimeItem(run.random, table[index], index);
    // Waits for the last slot of the range, when all of them are defined.
    if (index == kLastCoinFlipSlot) {
      for (std::int32_t flip = kFirstCoinFlipSlot; flip <= kLastCoinFlipSlot; ++flip) {
        markCoinFlip(table[static_cast<std::size_t>(flip)]);
      }
    }
  }
  return table;
}

}  // namespace ostravale
