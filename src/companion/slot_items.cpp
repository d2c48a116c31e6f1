#include "companion/slot_items.h"

#include <iterator>

#include "treasure/item_pools.h"
#include "treasure/placement_tables.h"
#include "treasure/slot_plans.h"
#include "treasure/slot_table.h"

namespace ostravale {

namespace {

void addItems(std::set<std::int32_t>& items, std::span<const std::int32_t> pool) {
  items.insert(pool.begin(), pool.end());
}

void addSplit(std::set<std::int32_t>& items, SplitDraw split) {
  items.insert(split.lowItem);
  items.insert(split.highItem);
}

// Key items land in slots 0 to randomBucket(215)'s largest result.
constexpr std::int32_t kLastRandomSlot = kRawMax / kKeyItemSlotDivisor;

}  // namespace

std::set<std::int32_t> poolItems(ItemCategory pool) {
  std::set<std::int32_t> items;
  for (const SingleDrawPool& row : kSingleDrawPools) {
    if (row.category == pool) addItems(items, row.pool.items);
  }
  if (pool == ItemCategory::Pool9) {
    for (const SplitDraw& split : kPool9Splits) addSplit(items, split);
    addItems(items, kPool9Items);
  }
  if (pool == ItemCategory::Pool10) {
    addSplit(items, kPool10Split);
    addItems(items, kPool10Middle.items);
    addItems(items, kPool10Upper.items);
  }
  return items;
}

std::set<std::int32_t> possibleItems(std::size_t slot) {
  const auto index = static_cast<std::int32_t>(slot);
  std::set<std::int32_t> items;
  for (const BuildTimeItem& row : kBuildTimeItems) {
    if (row.slot != index) continue;
    if (row.lowDraw.pool) {
      items = poolItems(*row.lowDraw.pool);
    } else {
      items.insert(row.lowDraw.item);
    }
    items.insert(row.highDrawItem);
    return items;
  }
  for (const BuildTimePick& row : kBuildTimePicks) {
    if (row.slot == index) return poolItems(row.pool);
  }
  for (const PoolMixRow& row : kPoolMix) {
    if (row.slotCategory != kSlotPlans[slot].category) continue;
    for (ItemCategory pool : row.pools) items.merge(poolItems(pool));
  }
  if (index <= kLastRandomSlot) {
    for (const SpecialPick& pick : kSpecialPicks) {
      if (pick.lo <= index && index <= pick.hi) items.merge(poolItems(pick.pool));
    }
    items.insert(std::begin(kKeyItems), std::end(kKeyItems));
  }
  return items;
}

}  // namespace ostravale
