#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace ostravale {

inline constexpr std::int32_t kUnassignedItem = 225;

// One treasure location: an item byte in a game file of Seed and the category that supplies it.
struct TreasureSlot {
  std::uint32_t category = 0;
  std::string_view fileName;
  std::int32_t offset = 0;
  bool assigned = false;
  std::int32_t item = kUnassignedItem;
  bool coinFlip = false;
};

inline constexpr std::size_t kTreasureSlotCount = 267;

using TreasureTable = std::array<TreasureSlot, kTreasureSlotCount>;

}  // namespace ostravale
