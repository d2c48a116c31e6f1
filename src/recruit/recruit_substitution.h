#pragma once

#include "core/run.h"
#include "recruit/roster.h"

namespace ostravale {

// Writes the shuffled characters into the 21 scenario files that bring them into the party. Makes
// one draw, while X1BTL114 is open: the early position (4 to 9) whose character that file names.
void substituteRecruits(SeedRun& run, const RosterOrders& roster);

}  // namespace ostravale
