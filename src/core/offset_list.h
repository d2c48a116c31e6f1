#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>

namespace ostravale {

// One to Capacity byte offsets in the order a table row lists them, written in the row as a
// braced list such as {0x222F, 0x223B}.
template <std::size_t Capacity>
class OffsetList {
 public:
  template <std::convertible_to<std::int32_t>... Offsets>
  constexpr OffsetList(Offsets... offsets)
      : values_{static_cast<std::int32_t>(offsets)...}, count_(sizeof...(Offsets)) {
    static_assert(sizeof...(Offsets) >= 1 && sizeof...(Offsets) <= Capacity);
  }

  constexpr const std::int32_t* begin() const { return values_.data(); }
  constexpr const std::int32_t* end() const { return values_.data() + count_; }
  constexpr std::size_t size() const { return count_; }
  constexpr std::int32_t operator[](std::size_t index) const { return values_[index]; }

 private:
  std::array<std::int32_t, Capacity> values_;
  std::size_t count_;
};

}  // namespace ostravale
