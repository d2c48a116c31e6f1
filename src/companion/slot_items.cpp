/*
 * Gives, for a treasure slot, the set of items that a seed may hold there, and likewise for a
 * pool. The draw tables are first folded into one set per pool, and the slot sets are then put
 * together from those, all at compile time. The two public functions only index the finished
 * arrays.
 */
#include "companion/slot_items.h"

#include <iterator>
#include <span>

#include "treasure/item_pools.h"
#include "treasure/placement_tables.h"
#include "treasure/slot_plans.h"
#include "treasure/slot_table.h"

namespace ostravale {

namespace {

constexpr void addItems(ItemSet& items, std::span<const std::int32_t> pool) {
  for (std::int32_t item : pool) items.insert(item);
}

constexpr void addSplit(ItemSet& items, SplitDraw split) {
  items.insert(split.lowItem);
  items.insert(split.highItem);
}

// Pools 9 and 10 also draw from tables of their own, which are added to whatever the common table
// lists for them.
constexpr ItemSet itemsOfPool(ItemCategory pool) {
  ItemSet items;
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

// One set for each pool, by its number; the numbers that name no pool keep an empty set.
constexpr std::size_t kPoolNumbers = static_cast<std::size_t>(ItemCategory::Pool10) + 1;
constexpr std::array<ItemSet, kPoolNumbers> kPoolItems = [] {
  std::array<ItemSet, kPoolNumbers> sets{};
  for (ItemCategory pool : {ItemCategory::Pool1, ItemCategory::Pool2, ItemCategory::Pool3,
                            ItemCategory::Pool5, ItemCategory::Pool6, ItemCategory::Pool7,
                            ItemCategory::Pool8, ItemCategory::Pool9, ItemCategory::Pool10}) {
    sets[static_cast<std::size_t>(pool)] = itemsOfPool(pool);
  }
  return sets;
}();

constexpr const ItemSet& itemsOf(ItemCategory pool) {
  return kPoolItems[static_cast<std::size_t>(pool)];
}

// Key items land in slots 0 to randomBucket(215)'s largest result.
constexpr std::int32_t kLastRandomSlot = kRawMax / kKeyItemSlotDivisor;

constexpr ItemSet itemsOfSlot(std::size_t slot) {
  const auto index = static_cast<std::int32_t>(slot);
  ItemSet items;
  // A slot listed here gets only its low-draw result, a pool or a single item, and its high-draw
  // item. The return keeps the pool mix and key items out.
  for (const BuildTimeItem& row : kBuildTimeItems) {
    if (row.slot != index) continue;
    if (row.lowDraw.pool) {
      items = itemsOf(*row.lowDraw.pool);
    } else {
      items.insert(row.lowDraw.item);
    }
    items.insert(row.highDrawItem);
    return items;
  }
  // Such a slot takes its whole set from one pool, again without the later steps.
  for (const BuildTimePick& row : kBuildTimePicks) {
    if (row.slot == index) return itemsOf(row.pool);
  }
  for (const PoolMixRow& row : kPoolMix) {
    if (row.slotCategory != kSlotPlans[slot].category) continue;
    for (ItemCategory pool : row.pools) items.insert(itemsOf(pool));
  }
  if (index <= kLastRandomSlot) {
    // Both ends of a range count, and each range that covers the slot adds its pool to what the
    // mix gave.
    for (const SpecialPick& pick : kSpecialPicks) {
      if (pick.lo <= index && index <= pick.hi) items.insert(itemsOf(pick.pool));
    }
    addItems(items, kKeyItems);
  }
  return items;
}

// Worked out while the tool is built, so that verify only looks a slot's item up.
constexpr std::array<ItemSet, kTreasureSlotCount> kSlotItems = [] {
  std::array<ItemSet, kTreasureSlotCount> sets{};
  for (std::size_t slot = 0; slot < kTreasureSlotCount; ++slot) sets[slot] = itemsOfSlot(slot);
  return sets;
}();

}  // namespace

const ItemSet& poolItems(ItemCategory pool) { return itemsOf(pool); }

// The slot must be below kTreasureSlotCount, since the index is not checked. The reference stays
// valid for the whole run.
const ItemSet& possibleItems(std::size_t slot) { return kSlotItems[slot]; }

}  // namespace ostravale
