#pragma once

#include "driver/run.h"

namespace ostravale {

// Writes the shuffled characters into the 21 scenario files that bring them into the party. Makes
// one draw, while X1BTL114 is open: the early position (4 to 9) whose character that file names.
void substituteRecruits(Run& run);

}  // namespace ostravale
