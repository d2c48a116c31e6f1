#pragma once

#include <cstddef>
#include <cstdint>
#include <set>

#include "treasure/item_pool.h"

namespace ostravale {

// Every item id a draw from the pool can give.
std::set<std::int32_t> poolItems(ItemCategory pool);

// Every item id that a seed can leave in the slot: a build-time slot keeps its build-time item;
// any other takes a pick from the pool mix of its category, and a slot of 0 to 152 may also get
// a special pick of its index range or a key item.
std::set<std::int32_t> possibleItems(std::size_t slot);

}  // namespace ostravale
