#pragma once

#include "core/run.h"
#include "recruit/roster.h"

namespace ostravale {

// Shuffles the early join order, then the late one: 19 draws, the first after staging.
RosterOrders shuffleRoster(SeedRun& run);

// Gives every character record of x033 the values of the join position its character now holds.
void applyJoinProfiles(SeedRun& run, const RosterOrders& roster);

}  // namespace ostravale
