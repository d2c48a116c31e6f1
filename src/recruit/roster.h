#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ostravale {

// Which recruit (an index into the recruit table) holds each early and late join position.
struct RosterOrders {
  std::array<std::int32_t, 11> earlyOrder = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  std::array<std::int32_t, 8> lateOrder = {11, 12, 13, 14, 15, 16, 17, 18};
};

enum class RosterGroup : std::uint8_t {
  Early,
  Late,
};

// One join position: a point of the story at which a character comes into the party.
struct RosterPosition {
  RosterGroup group;
  std::int32_t index;
  friend constexpr bool operator==(RosterPosition, RosterPosition) = default;
};

constexpr RosterPosition earlyPosition(std::int32_t index) { return {RosterGroup::Early, index}; }
constexpr RosterPosition latePosition(std::int32_t index) { return {RosterGroup::Late, index}; }

inline constexpr std::size_t kEarlyPositionCount =
    std::tuple_size_v<decltype(RosterOrders::earlyOrder)>;
inline constexpr std::size_t kLatePositionCount =
    std::tuple_size_v<decltype(RosterOrders::lateOrder)>;

// Every join position: early 0 to 10, then late 0 to 7.
constexpr std::array<RosterPosition, kEarlyPositionCount + kLatePositionCount> allJoinPositions() {
  std::array<RosterPosition, kEarlyPositionCount + kLatePositionCount> positions{};
  for (std::size_t k = 0; k < kEarlyPositionCount + kLatePositionCount; ++k) {
    const bool early = k < kEarlyPositionCount;
    positions[k] = {early ? RosterGroup::Early : RosterGroup::Late,
                    static_cast<std::int32_t>(early ? k : k - kEarlyPositionCount)};
  }
  return positions;
}

// The recruit table index of the character that holds the position.
constexpr std::int32_t recruitIndexAt(const RosterOrders& roster, RosterPosition position) {
  const auto index = static_cast<std::size_t>(position.index);
  return position.group == RosterGroup::Early ? roster.earlyOrder[index] : roster.lateOrder[index];
}

}  // namespace ostravale
