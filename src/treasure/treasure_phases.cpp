/*
 * Builds the treasure slots, fills each with an item and writes the items into the seed's files.
 * The slots are the shared state: the build defines them, placement fills the free ones, and the
 * write-out and mirroring only read them. All draws come from one random stream, so the order of
 * slots and draws decides what a seed yields. The calls must run as build, place, write, mirror,
 * with the roster already shuffled.
 */
#include "treasure/treasure_phases.h"

#include <optional>
#include <span>
#include <string>

#include "core/tool_paths.h"
#include "treasure/placement_tables.h"
#include "treasure/slot_plans.h"

namespace ostravale {

namespace {

// When a pool is set, the source's item number is ignored. A slot that already holds an item keeps
// it on either route.
void giveItem(RandomSource& random, TreasureSlot& slot, ItemSource source) {
  if (source.pool) {
    pickItem(random, slot, *source.pool);
  } else {
    assignItem(slot, source.item);
  }
}

void giveBuildTimeItem(RandomSource& random, TreasureSlot& slot, std::size_t index) {
  for (const BuildTimeItem& row : kBuildTimeItems) {
    // Skipping before the draw matters: only slots 153 to 158 use up an r here.
    if (static_cast<std::size_t>(row.slot) != index) continue;
    const std::int32_t r = randomInRange(random, kBuildTimeDrawLo, kBuildTimeDrawHi);
    giveItem(random, slot, r < kBuildTimeLowBelow ? row.lowDraw : fixedItem(row.highDrawItem));
  }
  for (const BuildTimePick& row : kBuildTimePicks) {
    if (static_cast<std::size_t>(row.slot) == index) pickItem(random, slot, row.pool);
  }
}

// Expects the slot's file to be loaded and its item already poked, so a kept item needs only its
// flag byte.
void flipCoin(SeedRun& run, const TreasureSlot& slot) {
  if (randomInRange(run.random, kCoinFlipDrawLo, kCoinFlipDrawHi) <= kCoinFlipKeepUpTo) {
    run.image.pokeByte(slot.offset + kCoinFlipFlagByte, kCoinFlipKeptFlag);
  } else {
    run.image.pokeByte(slot.offset, 0);
    run.image.pokeByte(slot.offset + kCoinFlipFlagByte, 0);
  }
}

// A mirror place without a source slot is written as 0.
std::int32_t mirrorValue(const TreasureSlots& slots, const MirrorWrite& write, std::int32_t j) {
  const std::optional<std::size_t> source = mirrorSourceSlot(write, j);
  return source ? slots[*source].item : 0;
}

}  // namespace

TreasureSlots buildTreasureSlots(SeedRun& run, const RosterOrders& roster) {
  TreasureSlots slots;
  for (std::size_t index = 0; index < kTreasureSlotCount; ++index) {
    const SlotPlan& plan = kSlotPlans[index];
    defineSlot(slots[index], plan.category, plan.fileName, plannedOffset(plan, roster));
    // Giving inside the loop fixes the draw order: 153 to 158, then 245 and 246.
    giveBuildTimeItem(run.random, slots[index], index);
    if (index == kLastCoinFlipSlot) {
      for (std::int32_t flip = kFirstCoinFlipSlot; flip <= kLastCoinFlipSlot; ++flip) {
        markCoinFlip(slots[static_cast<std::size_t>(flip)]);
      }
    }
  }
  return slots;
}

ItemCategory poolMix(std::uint32_t slotCategory, std::int32_t r) {
  // The category is 1-based, so 0 would index outside the table.
  const PoolMixRow& row = kPoolMix[slotCategory - 1];
  for (std::size_t column = 0; column < std::size(kPoolMixBounds); ++column) {
    // The first bound above r wins: for category 3, r 24 gives Pool9 and 25 gives Pool7.
    if (r < kPoolMixBounds[column]) return row.pools[column];
  }
  return row.pools.back();
}

void placeKeyItem(RandomSource& random, TreasureSlots& slots, std::int32_t item) {
  TreasureSlot* slot = nullptr;
  // Ends only if slots 0 to 152 still hold a free one, so key items must come before the pool-mix
  // pass.
  do {
    slot = &slots[static_cast<std::size_t>(randomBucket(random, kKeyItemSlotDivisor))];
  } while (slot->assigned);
  assignItem(*slot, item);
}

void placeTreasures(SeedRun& run, TreasureSlots& slots) {
  for (const SpecialPick& pick : kSpecialPicks) {
    for (std::int32_t n = 0; n < pick.count; ++n) {
      // The slot is drawn before the pick's own draws; a slot already taken just wastes them.
      const auto index = static_cast<std::size_t>(randomInRange(run.random, pick.lo, pick.hi));
      pickItem(run.random, slots[index], pick.pool);
    }
  }
  for (std::int32_t item : kKeyItems) placeKeyItem(run.random, slots, item);
  for (TreasureSlot& slot : slots) {
    const std::int32_t r = randomInRange(run.random, kPoolMixDrawLo, kPoolMixDrawHi);
    // Taken slots draw too and keep their items.
    pickItem(run.random, slot, poolMix(slot.category, r));
  }
}

void writeTreasures(SeedRun& run, const TreasureSlots& slots) {
  for (const TreasureSlot& slot : slots) {
    const std::string path = seedPath(slot.fileName);
    run.image.loadImage(path);
    run.image.pokeByte(slot.offset, slot.item);
    // The flip comes after the item's poke because it may clear that byte.
    if (slot.coinFlip) flipCoin(run, slot);
    run.image.saveImage(path);
  }
}

void mirrorTreasureItems(SeedRun& run, const TreasureSlots& slots) {
  std::span<const MirrorWrite> rest = kMirrorWrites;
  while (!rest.empty()) {
    // Consecutive rows of one file share one cycle.
    const std::string path = seedPath(rest.front().fileName);
    run.image.loadImage(path);
    // The front row matches itself, so at least one row is consumed and the outer loop ends.
    std::size_t rows = 0;
    for (; rows < rest.size() && rest[rows].fileName == rest.front().fileName; ++rows) {
      for (std::int32_t j = 0; j < rest[rows].count; ++j) {
        run.image.pokeByte(mirrorOffset(rest[rows], j), mirrorValue(slots, rest[rows], j));
      }
    }
    run.image.saveImage(path);
    rest = rest.subspan(rows);
  }
}

std::vector<FileOffset> treasureWriteOffsets(const RosterOrders& roster) {
  std::vector<FileOffset> offsets;
  for (std::size_t index = 0; index < kTreasureSlotCount; ++index) {
    const SlotPlan& plan = kSlotPlans[index];
    const std::int32_t offset = plannedOffset(plan, roster);
    offsets.push_back({seedPath(plan.fileName), offset});
    // A flip can also write the flag byte, so both bytes are listed.
    if (isCoinFlipSlot(index))
      offsets.push_back({seedPath(plan.fileName), offset + kCoinFlipFlagByte});
  }
  for (const MirrorWrite& write : kMirrorWrites) {
    for (std::int32_t j = 0; j < write.count; ++j) {
      offsets.push_back({seedPath(write.fileName), mirrorOffset(write, j)});
    }
  }
  return offsets;
}

}  // namespace ostravale
