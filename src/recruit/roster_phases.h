#pragma once

#include "driver/run.h"

namespace ostravale {

// Shuffles the early join order, then the late one: 19 draws, the first after staging.
void shuffleRoster(Run& run);

// Gives every character record of x033 the values of the join position its character now holds.
void applyJoinProfiles(Run& run);

}  // namespace ostravale
