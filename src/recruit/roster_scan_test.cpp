#include "recruit/roster_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "core/memory_file_store.h"
#include "core/run.h"
#include "recruit/roster_phases.h"
#include "tests/test_support.h"

namespace ostravale {
namespace {

constexpr const char* kNoAvx2 = "this processor or build has no AVX2";
constexpr ScanKernel kKernels[] = {ScanKernel::Portable, ScanKernel::Avx2};

using EarlyOrder = std::array<std::int32_t, kEarlyPositionCount>;

PackedEarlyOrder packed(const EarlyOrder& order) {
  RosterOrders roster;
  roster.earlyOrder = order;
  return packEarlyOrder(roster);
}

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

std::vector<std::uint32_t> found(ScanKernel kernel, PackedEarlyOrder wanted, std::uint32_t first,
                                 std::uint32_t count) {
  std::vector<std::uint32_t> values = {7};  // the scan appends
  EarlyOrderScan(kernel, wanted).find(first, count, values);
  values.erase(values.begin());
  return values;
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
  for (const ScanKernel kernel : kKernels) {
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

// Each order wanted gives up other candidates at other draws: the orders of seed values spread
// over the range, the order every position keeps, and one no shuffle makes.
TEST(RosterScanTest, KernelsAgreeOnEveryVerdictOverMillionsOfSeedValues) {
  if (!kernelRuns(ScanKernel::Avx2)) GTEST_SKIP() << kNoAvx2;
  constexpr std::uint32_t kFirst = 1766361600u - (1u << 21);
  constexpr std::uint32_t kCount = (1u << 22) + 7;
  const std::vector<PackedEarlyOrder> portable = earlyOrders(ScanKernel::Portable, kFirst, kCount);
  const std::vector<PackedEarlyOrder> avx2 = earlyOrders(ScanKernel::Avx2, kFirst, kCount);
  const auto differs = std::mismatch(portable.begin(), portable.end(), avx2.begin());
  ASSERT_EQ(differs.first, portable.end())
      << "seed value " << kFirst + (differs.first - portable.begin());

  std::set<PackedEarlyOrder> wanted = {portable.back(), packEarlyOrder(RosterOrders{}),
                                       packed({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9})};
  for (std::uint32_t i = 0; i < kCount; i += kCount / 24) wanted.insert(portable[i]);
  std::map<PackedEarlyOrder, std::vector<std::uint32_t>> expected;
  for (std::uint32_t i = 0; i < kCount; ++i) {
    if (wanted.count(portable[i]) != 0) expected[portable[i]].push_back(kFirst + i);
  }
  for (const PackedEarlyOrder order : wanted) {
    for (const ScanKernel kernel : kKernels) {
      EXPECT_EQ(found(kernel, order, kFirst, kCount), expected[order])
          << std::hex << order << ", AVX2 " << (kernel == ScanKernel::Avx2);
    }
  }
}

TEST(RosterScanTest, FindCountsSeedValuesAcrossTheEndOfTheValues) {
  for (const ScanKernel kernel : {ScanKernel::Portable, fastestScanKernel()}) {
    const std::uint32_t first = 0xFFFFFFFFu - 40;
    for (const std::uint32_t made : {0xFFFFFFFFu, 0u, 33u}) {
      const std::vector<std::uint32_t> values = found(kernel, runsEarlyOrder(made), first, 100);
      EXPECT_NE(std::find(values.begin(), values.end(), made), values.end()) << made;
      for (const std::uint32_t value : values)
        EXPECT_EQ(runsEarlyOrder(value), runsEarlyOrder(made));
    }
  }
}

// Adds to made every order that the draws after drawn make from order, each way of drawing them
// tried.
void addMadeByLaterDraws(EarlyOrder order, std::size_t drawn, std::set<PackedEarlyOrder>& made) {
  if (drawn == order.size()) {
    made.insert(packed(order));
    return;
  }
  for (std::size_t partner = 0; partner < order.size(); ++partner) {
    std::swap(order[drawn], order[partner]);
    addMadeByLaterDraws(order, drawn + 1, made);
    std::swap(order[drawn], order[partner]);
  }
}

TEST(RosterScanTest, LaterDrawsCanMakeWhatSomeWayOfDrawingThemMakes) {
  std::mt19937 random(2026);
  for (std::size_t drawn = 6; drawn <= kEarlyPositionCount; ++drawn) {
    for (int trial = 0; trial < 4; ++trial) {
      EarlyOrder order = RosterOrders{}.earlyOrder;
      std::shuffle(order.begin(), order.end(), random);
      std::set<PackedEarlyOrder> made;
      addMadeByLaterDraws(order, drawn, made);
      // The orders made, and those one exchange away, most of which are not made.
      std::vector<EarlyOrder> tried = {order};
      for (int pick = 0; pick < 300; ++pick) {
        EarlyOrder wanted = order;
        for (std::size_t k = drawn; k < wanted.size(); ++k)
          std::swap(wanted[k], wanted[random() % wanted.size()]);
        tried.push_back(wanted);
        std::swap(wanted[random() % wanted.size()], wanted[random() % wanted.size()]);
        tried.push_back(wanted);
      }
      for (const EarlyOrder& wanted : tried) {
        ASSERT_EQ(laterDrawsCanMake(packed(order), drawn, packed(wanted)),
                  made.count(packed(wanted)) != 0)
            << "drawn " << drawn << ", order " << std::hex << packed(order) << ", wanted "
            << packed(wanted);
      }
    }
  }
  // Eleven draws make every order, and none makes what is not an order of the early recruits.
  const PackedEarlyOrder initial = packEarlyOrder(RosterOrders{});
  EXPECT_TRUE(laterDrawsCanMake(initial, 0, packed({10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0})));
  for (const PackedEarlyOrder notAnOrder :
       {packed({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9}), packed({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11}),
        initial | PackedEarlyOrder{1} << 60}) {
    EXPECT_FALSE(laterDrawsCanMake(initial, 0, notAnOrder)) << std::hex << notAnOrder;
    EXPECT_FALSE(laterDrawsCanMake(notAnOrder, 0, initial)) << std::hex << notAnOrder;
  }
}

}  // namespace
}  // namespace ostravale
