/*
 * Turns a slot's plan into a byte offset, adding a recruit record's start for roster slots.
 */
#include "treasure/slot_plans.h"

#include "recruit/recruit_table.h"

namespace ostravale {

std::int32_t plannedOffset(const SlotPlan& plan, const RosterOrders& roster) {
  if (!plan.position) return plan.offset;
  return kRecruitTable[recruitIndexAt(roster, *plan.position)].offset + plan.offset;
}

}  // namespace ostravale
