#pragma once

#include <cstdint>

#include "core/random.h"
#include "treasure/pool_types.h"

namespace ostravale {

// Draws one item id of the category's pool; always makes all the draws the pool calls for.
std::int32_t drawItem(RandomSource& random, ItemCategory category);

}  // namespace ostravale
