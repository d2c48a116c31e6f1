#pragma once

#include <cstdint>

#include "core/run.h"
#include "recruit/roster.h"
#include "recruit/substitution_row.h"

namespace ostravale {

// Writes the shuffled characters into the 21 scenario files that bring them into the party. Makes
// one draw, while X1BTL114 is open: the early position (4 to 9) whose character that file names.
void substituteRecruits(SeedRun& run, const RosterOrders& roster);

// The byte a row writes when the recruit (an index into the recruit table) is the one it names:
// the row's constant, the recruit's id, or 4 times the id.
std::int32_t substitutionValue(const RecruitSubstitution& row, std::int32_t recruit);

}  // namespace ostravale
