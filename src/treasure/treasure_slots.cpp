/*
 * Sets a slot's place in its file and gives it one item, with the assigned flag as guard.
 */
#include "treasure/treasure_slots.h"

namespace ostravale {

void defineSlot(TreasureSlot& slot, std::uint32_t category, std::string_view fileName,
                std::int32_t offset) {
  slot.category = category;
  slot.fileName = fileName;
  slot.offset = offset;
  slot.assigned = false;
}

void assignItem(TreasureSlot& slot, std::int32_t item) {
  if (slot.assigned) return;
  slot.item = item;
  slot.assigned = true;
}

void markCoinFlip(TreasureSlot& slot) { slot.coinFlip = true; }

void pickItem(RandomSource& random, TreasureSlot& slot, ItemCategory category) {
  // The draw is an argument, so it is made before assignItem can turn the item away.
  assignItem(slot, drawItem(random, category));
}

}  // namespace ostravale
