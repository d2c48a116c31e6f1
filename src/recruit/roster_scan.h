#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "recruit/roster.h"

namespace ostravale {

// An early join order four bits a position: the recruit index of early position k lies in bits
// 4k to 4k + 3.
using PackedEarlyOrder = std::uint64_t;

static_assert(kEarlyPositionCount <= 16, "four bits name an early recruit, 16 of them a word");

constexpr PackedEarlyOrder packEarlyOrder(const RosterOrders& roster) {
  PackedEarlyOrder packed = 0;
  for (std::size_t k = 0; k < kEarlyPositionCount; ++k)
    packed |= static_cast<PackedEarlyOrder>(roster.earlyOrder[k]) << (4 * k);
  return packed;
}

// How the early orders of many seed values are worked out: the portable kernel on every machine,
// the AVX2 one, many seed values a register, on the x86-64 processors that have it. Both give
// the same answer for every seed value.
enum class ScanKernel { Portable, Avx2 };

// True when this build and this processor run the kernel.
bool kernelRuns(ScanKernel kernel);

// AVX2 where it runs, else the portable kernel.
ScanKernel fastestScanKernel();

// The early order that the roster shuffle makes, the first 11 draws of a run, after srand with
// each of the seed values first, first + 1, ... (modulo 2^32): one for each element of orders. A
// kernel that does not run here leaves the work to the portable one.
void shuffleEarlyOrders(ScanKernel kernel, std::uint32_t first, std::span<PackedEarlyOrder> orders);

// True when the early positions from drawn on, exchanged in turn each with a partner of its own
// choosing as the roster shuffle does, can still turn order into wanted. False when either is
// not an order of the 11 early recruits.
bool laterDrawsCanMake(PackedEarlyOrder order, std::size_t drawn, PackedEarlyOrder wanted);

// Finds the seed values whose roster shuffle makes one early order. A candidate is given up at
// its first five draws unless they are among the few that can still lead to the order wanted
// (about one in a hundred); the survivors are shuffled in full. Made once for a search: the
// making costs about as much as trying a hundred thousand candidates.
class EarlyOrderScan {
 public:
  EarlyOrderScan(ScanKernel kernel, PackedEarlyOrder wanted);

  // Appends to found, in that order, every seed value of first, first + 1, ..., count of them
  // (modulo 2^32), whose roster shuffle makes the early order wanted.
  void find(std::uint32_t first, std::uint32_t count, std::vector<std::uint32_t>& found) const;

 private:
  [[maybe_unused]] ScanKernel
      kernel_;  // a build without the AVX2 kernel has the portable one alone
  PackedEarlyOrder wanted_;
  // For each way of drawing the first four partners, the fifth partners after which the later
  // draws can still make the order wanted, a bit each.
  std::vector<std::uint16_t> possiblePrefixes_;
};

}  // namespace ostravale
