#pragma once

#include <array>
#include <cstdint>

#include "recruit/roster.h"
#include "treasure/slot_layout.h"
#include "treasure/slot_table.h"

namespace ostravale {

static_assert(coversEverySlotInOrder(kSlotRows, kRecruitSlotRows));
static_assert(coversEveryJoinPosition(kRecruitSlotRows));

// Every slot's category, file and offset, by slot index.
inline constexpr std::array<SlotPlan, kTreasureSlotCount> kSlotPlans =
    planSlots(kSlotRows, kRecruitSlotRows, kRecruitSlotFile, kRecruitSlotRecordByte);

consteval bool buildTimeRowsNameTheirSlots() {
  for (const BuildTimeItem& row : kBuildTimeItems) {
    if (kSlotPlans[static_cast<std::size_t>(row.slot)].fileName != row.fileName) return false;
  }
  for (const BuildTimePick& row : kBuildTimePicks) {
    if (kSlotPlans[static_cast<std::size_t>(row.slot)].fileName != row.fileName) return false;
  }
  return true;
}
static_assert(buildTimeRowsNameTheirSlots());

// The offset of the slot's item byte; a slot that follows the roster takes it from the record of
// the recruit that now holds its join position.
std::int32_t plannedOffset(const SlotPlan& plan, const RosterOrders& roster);

}  // namespace ostravale
