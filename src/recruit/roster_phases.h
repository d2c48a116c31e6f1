#pragma once

#include <cstddef>

#include "core/run.h"
#include "recruit/roster.h"

namespace ostravale {

// The draws of the roster shuffle, one for each join position.
inline constexpr std::size_t kRosterDraws = kEarlyPositionCount + kLatePositionCount;

// Shuffles the early join order, then the late one: kRosterDraws draws, the first after staging.
RosterOrders shuffleRoster(SeedRun& run);

// Gives every character record of x033 the values of the join position its character now holds.
void applyJoinProfiles(SeedRun& run, const RosterOrders& roster);

}  // namespace ostravale
