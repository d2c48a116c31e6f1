/*
 * Checks the early-order kernels against the shuffle that a run itself performs, then against each
 * other over a far wider block of seed values. runsEarlyOrder supplies the reference, one SeedRun
 * a value, while earlyOrders asks a kernel for a whole block; both give packed orders, so plain
 * equality compares them. findEarlyOrder is then held to a list filtered from those orders and,
 * where the values wrap, to the run's shuffle.
 */
#include "recruit/roster_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <vector>

#include "core/memory_file_store.h"
#include "core/run.h"
#include "recruit/roster_phases.h"
#include "tests/test_support.h"

namespace ostravale {
namespace {

constexpr const char* kNoAvx2 = "this processor or build has no AVX2";

// The early order of the run's own roster shuffle.
PackedEarlyOrder runsEarlyOrder(std::uint32_t seedValue) {
  MemoryFileStore store;
  test::RecordingConsole console;
  LcgRandom generator(seedValue);
  SeedRun run(store, console, generator);
  return packEarlyOrder(shuffleRoster(run));
}

std::vector<PackedEarlyOrder> earlyOrders(ScanKernel kernel, std::uint32_t first,
                                          std::size_t count) {
  std::vector<PackedEarlyOrder> orders(count);
  shuffleEarlyOrders(kernel, first, orders);
  return orders;
}

struct SeedValues {
  std::uint32_t first;
  std::uint32_t count;  // odd, so that the AVX2 kernel leaves a tail to the portable one
};

// Around 0, across the end of the values, on either side of the top bit, and a day of 2026.
constexpr SeedValues kRanges[] = {
    {0, 20011},
    {0xFFFFFFFFu - 10000, 20003},
    {0x7FFFFFFFu - 10000, 20005},
    {1766361600u, 30001},
};

TEST(RosterScanTest, EachKernelMakesTheEarlyOrderOfTheRunsShuffle) {
  for (const ScanKernel kernel : {ScanKernel::Portable, ScanKernel::Avx2}) {
    // Asked for a kernel that does not run, shuffleEarlyOrders falls back to the portable one, so
    // without this check the AVX2 pass would test the portable kernel twice.
    if (!kernelRuns(kernel)) {
      std::cout << "AVX2 side left out: " << kNoAvx2 << "\n";
      continue;
    }
    for (const SeedValues& range : kRanges) {
      const std::vector<PackedEarlyOrder> orders = earlyOrders(kernel, range.first, range.count);
      for (std::uint32_t i = 0; i < range.count; ++i) {
        ASSERT_EQ(orders[i], runsEarlyOrder(range.first + i))
            << "seed value " << range.first + i << ", AVX2 " << (kernel == ScanKernel::Avx2);
      }
    }
  }
}

TEST(RosterScanTest, KernelsAgreeOnEveryVerdictOverMillionsOfSeedValues) {
  if (!kernelRuns(ScanKernel::Avx2)) GTEST_SKIP() << kNoAvx2;
  // The block runs from 2^21 below the day's value to 2^21 + 6 above it; the 7 extra values leave
  // 3 after the last full register of four.
  constexpr std::uint32_t kFirst = 1766361600u - (1u << 21);
  constexpr std::uint32_t kCount = (1u << 22) + 7;
  const std::vector<PackedEarlyOrder> portable = earlyOrders(ScanKernel::Portable, kFirst, kCount);
  const std::vector<PackedEarlyOrder> avx2 = earlyOrders(ScanKernel::Avx2, kFirst, kCount);
  const auto differs = std::mismatch(portable.begin(), portable.end(), avx2.begin());
  ASSERT_EQ(differs.first, portable.end())
      << "seed value " << kFirst + (differs.first - portable.begin());

  // The orders of the first, a middle and the last value, and the order every position keeps.
  for (const PackedEarlyOrder wanted :
       {portable.front(), portable[kCount / 2], portable.back(), packEarlyOrder(RosterOrders{})}) {
    std::vector<std::uint32_t> expected;
    for (std::uint32_t i = 0; i < kCount; ++i) {
      if (portable[i] == wanted) expected.push_back(kFirst + i);
    }
    for (const ScanKernel kernel : {ScanKernel::Portable, ScanKernel::Avx2}) {
      std::vector<std::uint32_t> found = {7};  // the kernel appends
      findEarlyOrder(kernel, kFirst, kCount, wanted, found);
      // The leading 7 goes in for the comparison and out again after it, so the second kernel
      // meets the same expected list.
      expected.insert(expected.begin(), 7);
      EXPECT_EQ(found, expected) << "AVX2 " << (kernel == ScanKernel::Avx2);
      expected.erase(expected.begin());
    }
  }
}

TEST(RosterScanTest, FindCountsSeedValuesAcrossTheEndOfTheValues) {
  for (const ScanKernel kernel : {ScanKernel::Portable, fastestScanKernel()}) {
    // The 100 values start at 0xFFFFFFD7: index 40 is 0xFFFFFFFF, index 41 is 0 and index 74 is
    // 33, so the values sought lie on both sides of the wrap.
    const std::uint32_t first = 0xFFFFFFFFu - 40;
    for (const std::uint32_t made : {0xFFFFFFFFu, 0u, 33u}) {
      std::vector<std::uint32_t> found;
      findEarlyOrder(kernel, first, 100, runsEarlyOrder(made), found);
      // Several seed values can make one order, so made has to be among those found rather than be
      // the sole one.
      EXPECT_NE(std::find(found.begin(), found.end(), made), found.end()) << made;
      for (const std::uint32_t value : found)
        EXPECT_EQ(runsEarlyOrder(value), runsEarlyOrder(made));
    }
  }
}

}  // namespace
}  // namespace ostravale
