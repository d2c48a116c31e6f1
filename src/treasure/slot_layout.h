#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "recruit/roster.h"
#include "treasure/item_pool.h"
#include "treasure/treasure_table.h"

namespace ostravale {

// Slots first to last, of one category in one file; their item offsets as hexadecimal text such
// as "0x222F, 0x223B", in slot order (not file order).
struct SlotRow {
  std::int32_t first;
  std::int32_t last;
  std::uint32_t category;
  std::string_view fileName;
  std::string_view offsets;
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

namespace slot_text {

inline constexpr std::size_t kMaxRowOffsets = 32;

struct RowOffsets {
  std::array<std::int32_t, kMaxRowOffsets> values{};
  std::size_t count = 0;
  bool wellFormed = true;
};

consteval std::int32_t hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "0x1, 0x2F": each offset upper-case hexadecimal after 0x, separated by a comma and a space.
consteval RowOffsets parseOffsets(std::string_view text) {
  RowOffsets result;
  std::size_t at = 0;
  while (true) {
    if (text.substr(at, 2) != "0x" || result.count == kMaxRowOffsets) {
      result.wellFormed = false;
      return result;
    }
    at += 2;
    std::int32_t value = 0;
    const std::size_t digitsFrom = at;
    while (at < text.size() && hexDigit(text[at]) >= 0) value = value * 16 + hexDigit(text[at++]);
    if (at == digitsFrom) {
      result.wellFormed = false;
      return result;
    }
    result.values[result.count++] = value;
    if (at == text.size()) return result;
    if (text.substr(at, 2) != ", ") {
      result.wellFormed = false;
      return result;
    }
    at += 2;
  }
}

constexpr std::size_t slotCount(std::int32_t first, std::int32_t last) {
  return last < first ? 0 : static_cast<std::size_t>(last - first + 1);
}

}  // namespace slot_text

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
      const slot_text::RowOffsets offsets = slot_text::parseOffsets(row.offsets);
      const std::size_t slots = slot_text::slotCount(row.first, row.last);
      if (!offsets.wellFormed || slots == 0 || offsets.count != slots) return false;
      next = row.last + 1;
    } else if (roster < rosterRows.size() && rosterRows[roster].first == next) {
      const RecruitSlotRow& row = rosterRows[roster++];
      if (slot_text::slotCount(row.first, row.last) == 0) return false;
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
    next += slot_text::slotCount(row.first, row.last);
  }
  return early == kEarlyPositionCount && late == kLatePositionCount;
}

consteval std::array<SlotPlan, kTreasureSlotCount> planSlots(
    std::span<const SlotRow> rows, std::span<const RecruitSlotRow> rosterRows,
    std::string_view rosterFile, std::int32_t recordByte) {
  std::array<SlotPlan, kTreasureSlotCount> plans{};
  for (const SlotRow& row : rows) {
    const slot_text::RowOffsets offsets = slot_text::parseOffsets(row.offsets);
    for (std::size_t k = 0; k < offsets.count; ++k) {
      plans[static_cast<std::size_t>(row.first) + k] = {row.category, row.fileName,
                                                        offsets.values[k], std::nullopt};
    }
  }
  for (const RecruitSlotRow& row : rosterRows) {
    for (std::size_t k = 0; k < slot_text::slotCount(row.first, row.last); ++k) {
      const RosterPosition position = {row.firstPosition.group,
                                       row.firstPosition.index + static_cast<std::int32_t>(k)};
      plans[static_cast<std::size_t>(row.first) + k] = {row.category, rosterFile, recordByte,
                                                        position};
    }
  }
  return plans;
}

}  // namespace ostravale
