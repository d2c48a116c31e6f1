#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "treasure/item_pool.h"

namespace ostravale {

// A set of item ids, each the value of one byte: 0 to 255.
class ItemSet {
 public:
  static constexpr std::int32_t kLargestItem = 255;

  constexpr void insert(std::int32_t item) {
    // Evaluated while the tool is built: an id out of range stops the build.
    if (item < 0 || item > kLargestItem) throw std::out_of_range("an item id is a byte");
    words_[static_cast<std::size_t>(item) / 64] |= std::uint64_t{1} << (item % 64);
  }
  constexpr void insert(const ItemSet& other) {
    for (std::size_t i = 0; i < words_.size(); ++i) words_[i] |= other.words_[i];
  }
  constexpr bool contains(std::int32_t item) const {
    if (item < 0 || item > kLargestItem) return false;
    return (words_[static_cast<std::size_t>(item) / 64] >> (item % 64) & 1) != 0;
  }
  constexpr std::size_t size() const {
    std::size_t count = 0;
    for (std::uint64_t word : words_) count += static_cast<std::size_t>(std::popcount(word));
    return count;
  }
  friend constexpr bool operator==(const ItemSet&, const ItemSet&) = default;

 private:
  std::array<std::uint64_t, 4> words_{};
};

// Every item id a draw from the pool can give.
const ItemSet& poolItems(ItemCategory pool);

// Every item id that a seed can leave in the slot: a build-time slot keeps its build-time item;
// any other takes a pick from the pool mix of its category, and a slot of 0 to 152 may also get
// a special pick of its index range or a key item.
const ItemSet& possibleItems(std::size_t slot);

}  // namespace ostravale
