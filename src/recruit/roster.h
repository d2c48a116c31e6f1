#pragma once

#include <array>
#include <cstdint>

namespace ostravale {

// Which recruit (an index into the recruit table) holds each early and late join position.
struct RosterOrders {
  std::array<std::int32_t, 11> earlyOrder = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  std::array<std::int32_t, 8> lateOrder = {11, 12, 13, 14, 15, 16, 17, 18};
};

}  // namespace ostravale
