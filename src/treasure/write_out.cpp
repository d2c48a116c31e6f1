/*
 * Puts the items of the finished table into the files of Seed. The write-out and the mirroring
 * both edit through run.image, one load, poke and save cycle at a time. The list of write targets
 * touches no file: it works out from the slot plans and the roster which bytes those two may
 * change.
 */
#include <optional>
#include <span>
#include <string>

#include "treasure/placement_tables.h"
#include "treasure/slot_plans.h"
#include "treasure/treasure_phases.h"

namespace ostravale {

namespace {

// Needs the slot's file loaded and its item poked already, because the keep branch sets only the
// flag byte. The table's item stays even when the file's byte is cleared.
void flipCoin(SeedRun& run, const TreasureSlot& slot) {
  if (randomInRange(run.random, kCoinFlipDrawLo, kCoinFlipDrawHi) <= kCoinFlipKeepUpTo) {
    run.image.pokeByte(slot.offset + kCoinFlipFlagByte, kCoinFlipKeptFlag);
  } else {
    run.image.pokeByte(slot.offset, 0);
    run.image.pokeByte(slot.offset + kCoinFlipFlagByte, 0);
  }
}

// Reads the table, not the file; a step without a source slot gives 0.
std::int32_t mirrorValue(const TreasureTable& table, const MirrorWrite& write, std::int32_t j) {
  const std::optional<std::size_t> source = mirrorSourceSlot(write, j);
  return source ? table[*source].item : 0;
}

}  // namespace

void writeTreasures(SeedRun& run, const TreasureTable& table) {
  for (const TreasureSlot& slot : table) {
    const std::string path = seedPath(slot.fileName);
    run.image.loadImage(path);
    run.image.pokeByte(slot.offset, slot.item);
    if (slot.coinFlip) flipCoin(run, slot);
    run.image.saveImage(path);
  }
}

void mirrorTreasureItems(SeedRun& run, const TreasureTable& table) {
  std::span<const MirrorWrite> rest = kMirrorWrites;
  while (!rest.empty()) {
    // Consecutive rows of one file share one cycle.
    const std::string path = seedPath(rest.front().fileName);
    run.image.loadImage(path);
    std::size_t rows = 0;
    // The front row matches its own name, so rows ends at 1 or more and rest shrinks on each pass.
    for (; rows < rest.size() && rest[rows].fileName == rest.front().fileName; ++rows) {
      for (std::int32_t j = 0; j < rest[rows].count; ++j) {
        run.image.pokeByte(mirrorOffset(rest[rows], j), mirrorValue(table, rest[rows], j));
      }
    }
    run.image.saveImage(path);
    rest = rest.subspan(rows);
  }
}

std::vector<FileOffset> treasureWriteTargets(const RosterOrders& roster) {
  std::vector<FileOffset> targets;
  for (std::size_t index = 0; index < kTreasureSlotCount; ++index) {
    const SlotPlan& plan = kSlotPlans[index];
    const std::int32_t offset = plannedOffset(plan, roster);
    targets.push_back({seedPath(plan.fileName), offset});
    // Both outcomes of the flip write the flag byte, so it is a target whichever way the draw
    // goes.
    if (isCoinFlipSlot(index))
      targets.push_back({seedPath(plan.fileName), offset + kCoinFlipFlagByte});
  }
  for (const MirrorWrite& write : kMirrorWrites) {
    for (std::int32_t j = 0; j < write.count; ++j) {
      targets.push_back({seedPath(write.fileName), mirrorOffset(write, j)});
    }
  }
  return targets;
}

}  // namespace ostravale
