#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/offset_list.h"
#include "recruit/roster.h"
#include "treasure/item_pool.h"
#include "treasure/treasure_slots.h"

namespace ostravale {

// The most slots one row of the slot table holds: slots 223 to 244 of X023.
inline constexpr std::size_t kMaxSlotsPerRow = 22;

// Slots first to last, of one category in one file; their item offsets in slot order (not file
// order), one per slot.
struct SlotRow {
  std::int32_t first;
  std::int32_t last;
  std::uint32_t category;
  std::string_view fileName;
  OffsetList<kMaxSlotsPerRow> offsets;
};

// Slots first to last follow the recruits at the join positions from firstPosition on, within
// its group: whoever the shuffle puts there, the slot keeps the position's category.
struct RecruitSlotRow {
  std::int32_t first;
  std::int32_t last;
  std::uint32_t category;
  RosterPosition firstPosition;
};

// A pick from a pool, or a fixed item.
struct ItemSource {
  std::optional<ItemCategory> pool;
  std::int32_t item = 0;
};

constexpr ItemSource pickFrom(ItemCategory pool) { return {pool, 0}; }
constexpr ItemSource fixedItem(std::int32_t item) { return {std::nullopt, item}; }

// A slot that gets its item by a draw r at once when it is defined.
struct BuildTimeItem {
  std::int32_t slot;
  std::string_view fileName;
  ItemSource lowDraw;
  std::int32_t highDrawItem;
};

// A slot that gets a pick from a pool at once when it is defined.
struct BuildTimePick {
  std::int32_t slot;
  std::string_view fileName;
  ItemCategory pool;
};

// Where one slot's item byte lies. For a slot that follows the roster, offset is the byte within
// the character record of the recruit at the slot's join position.
struct SlotPlan {
  std::uint32_t category = 0;
  std::string_view fileName;
  std::int32_t offset = 0;
  std::optional<RosterPosition> position;
};

// The number of slots from first to last; none when last lies before first.
constexpr std::size_t slotCount(std::int32_t first, std::int32_t last) {
  return last < first ? 0 : static_cast<std::size_t>(last - first + 1);
}

// The fixed rows and the roster rows together name every slot once, in index order, and every
// fixed row lists exactly one offset per slot.
consteval bool coversEverySlotInOrder(std::span<const SlotRow> rows,
                                      std::span<const RecruitSlotRow> rosterRows) {
  std::int32_t next = 0;
  std::size_t fixed = 0;
  std::size_t roster = 0;
  while (fixed < rows.size() || roster < rosterRows.size()) {
    if (fixed < rows.size() && rows[fixed].first == next) {
      const SlotRow& row = rows[fixed++];
      const std::size_t slots = slotCount(row.first, row.last);
      if (slots == 0 || row.offsets.size() != slots) return false;
      next = row.last + 1;
    } else if (roster < rosterRows.size() && rosterRows[roster].first == next) {
      const RecruitSlotRow& row = rosterRows[roster++];
      if (slotCount(row.first, row.last) == 0) return false;
      next = row.last + 1;
    } else {
      return false;
    }
  }
  return next == static_cast<std::int32_t>(kTreasureSlotCount);
}

// Within each group the roster rows take the join positions 0, 1, ... in turn, all of them.
consteval bool coversEveryJoinPosition(std::span<const RecruitSlotRow> rosterRows) {
  std::size_t early = 0;
  std::size_t late = 0;
  for (const RecruitSlotRow& row : rosterRows) {
    std::size_t& next = row.firstPosition.group == RosterGroup::Early ? early : late;
    if (row.firstPosition.index != static_cast<std::int32_t>(next)) return false;
    next += slotCount(row.first, row.last);
  }
  return early == kEarlyPositionCount && late == kLatePositionCount;
}

consteval std::array<SlotPlan, kTreasureSlotCount> planSlots(
    std::span<const SlotRow> rows, std::span<const RecruitSlotRow> rosterRows,
    std::string_view rosterFile, std::int32_t recordByte) {
  std::array<SlotPlan, kTreasureSlotCount> plans{};
  for (const SlotRow& row : rows) {
    for (std::size_t k = 0; k < row.offsets.size(); ++k) {
      plans[static_cast<std::size_t>(row.first) + k] = {row.category, row.fileName, row.offsets[k],
                                                        std::nullopt};
    }
  }
  for (const RecruitSlotRow& row : rosterRows) {
    for (std::size_t k = 0; k < slotCount(row.first, row.last); ++k) {
      const RosterPosition position = {row.firstPosition.group,
                                       row.firstPosition.index + static_cast<std::int32_t>(k)};
      plans[static_cast<std::size_t>(row.first) + k] = {row.category, rosterFile, recordByte,
                                                        position};
    }
  }
  return plans;
}

}  // namespace ostravale
