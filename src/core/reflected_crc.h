#pragma once

#include <array>
#include <cstdint>

namespace ostravale {

// The lookup table of a 32-bit CRC whose bits run least significant first, as zip's CRC-32 and
// the error check of CD sectors do: for each byte value, its remainder by the polynomial given
// with its bits reflected.
constexpr std::array<std::uint32_t, 256> reflectedCrcTable(std::uint32_t reflectedPolynomial) {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t value = i;
    for (int bit = 0; bit < 8; ++bit)
      value = (value >> 1) ^ ((value & 1) != 0 ? reflectedPolynomial : 0);
    table[i] = value;
  }
  return table;
}

}  // namespace ostravale
