#include "driver/run.h"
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

void giveBuildTimeItem(Run& run, std::size_t index) {
  TreasureSlot& slot = run.treasure[index];
  for (const BuildTimeItem& row : kBuildTimeItems) {
    if (static_cast<std::size_t>(row.slot) != index) continue;
    const std::int32_t r = randomInRange(run.random, kBuildTimeDrawLo, kBuildTimeDrawHi);
    giveItem(run.random, slot, r < kBuildTimeLowBelow ? row.lowDraw : fixedItem(row.highDrawItem));
  }
  for (const BuildTimePick& row : kBuildTimePicks) {
    if (static_cast<std::size_t>(row.slot) == index) pickItem(run.random, slot, row.pool);
  }
}

}  // namespace

void buildTreasureTable(Run& run) {
  for (std::size_t index = 0; index < kTreasureSlotCount; ++index) {
    const SlotPlan& plan = kSlotPlans[index];
    defineSlot(run.treasure[index], plan.category, plan.fileName, plannedOffset(plan, run.roster));
    giveBuildTimeItem(run, index);
    if (index == kLastCoinFlipSlot) {
      for (std::int32_t flip = kFirstCoinFlipSlot; flip <= kLastCoinFlipSlot; ++flip) {
        markCoinFlip(run.treasure[static_cast<std::size_t>(flip)]);
      }
    }
  }
}

}  // namespace ostravale
