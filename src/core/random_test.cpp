/*
 * Checks how raw generator values turn into numbers in a range, bucket numbers and shuffles.
 * LcgRandom is held against known output and against its own jump functions, while the mapping and
 * shuffle tests feed chosen raw values through ScriptedRandom and read back how many were
 * consumed. That count matters like the result itself, because one draw too many or too few shifts
 * every later draw from the same generator. Several loops run through the whole raw range, so no
 * bucket edge falls between samples.
 */
#include "core/random.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/test_support.h"

namespace ostravale {
namespace {

using test::ScriptedRandom;

TEST(LcgRandomTest, FirstValuesAfterSeedOneMatchTheClassicRuntime) {
  LcgRandom generator;
  generator.srand(1);
  const std::array<std::int32_t, 5> expected = {41, 18467, 6334, 26500, 19169};
  for (std::int32_t value : expected) EXPECT_EQ(generator.rand(), value);
}

TEST(LcgRandomTest, ReseedingRepeatsTheSequenceAndValuesStayInRange) {
  LcgRandom first(123456789u);
  // Starting from another seed makes the match below depend on srand replacing the earlier state.
  LcgRandom second(0);
  second.srand(123456789u);
  for (int i = 0; i < 10000; ++i) {
    const std::int32_t value = first.rand();
    ASSERT_EQ(value, second.rand());
    ASSERT_GE(value, 0);
    ASSERT_LE(value, kRawMax);
  }
}

struct RangeCase {
  std::int32_t lo, hi, raw, expected;
  friend void PrintTo(const RangeCase& c, std::ostream* out) {
    *out << c.lo << " to " << c.hi << ", raw " << c.raw;
  }
};

class RandomInRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RandomInRangeTest, MapsRawValueAndConsumesOne) {
  const RangeCase c = GetParam();
  ScriptedRandom random{c.raw};
  EXPECT_EQ(randomInRange(random, c.lo, c.hi), c.expected);
  EXPECT_EQ(random.consumed(), 1u);
}

// The expected values follow lo + raw / (32767 / n + 1) in integer division, with n = hi - lo + 1.
// For 1 to 100 the divisor is 328, so 32471 gives 1 + 98 = 99 and 32472 gives 1 + 99 = 100.
// Because the divisor is rounded up, the top value can be out of reach: for 0 to 194 it is 169,
// and 32767 / 169 is 193.
INSTANTIATE_TEST_SUITE_P(
    Bounds, RandomInRangeTest,
    ::testing::Values(
        RangeCase{5, 5, 0, 5}, RangeCase{5, 5, 32767, 5}, RangeCase{1, 100, 32472, 100},
        RangeCase{1, 100, 32767, 100}, RangeCase{1, 100, 32471, 99}, RangeCase{1, 100, 0, 1},
        RangeCase{0, 10, 29790, 10}, RangeCase{0, 10, 32767, 10}, RangeCase{0, 10, 29789, 9},
        RangeCase{0, 7, 0, 0}, RangeCase{0, 7, 4095, 0}, RangeCase{0, 7, 4096, 1},
        RangeCase{0, 7, 28672, 7}, RangeCase{0, 7, 32767, 7}, RangeCase{1, 10, 32767, 10},
        RangeCase{1, 10, 29492, 9}, RangeCase{1, 11, 32767, 11}, RangeCase{0, 100, 32767, 100},
        RangeCase{0, 59, 32767, 59}, RangeCase{60, 152, 32767, 152}, RangeCase{60, 152, 0, 60},
        RangeCase{4, 9, 32767, 9}, RangeCase{4, 9, 5461, 4}, RangeCase{4, 9, 5462, 5},
        RangeCase{0, 194, 32767, 193}));

struct BucketCase {
  std::int32_t divisor, raw, expected;
  friend void PrintTo(const BucketCase& c, std::ostream* out) {
    *out << "divisor " << c.divisor << ", raw " << c.raw;
  }
};

class RandomBucketTest : public ::testing::TestWithParam<BucketCase> {};

TEST_P(RandomBucketTest, DividesRawValueAndConsumesOne) {
  const BucketCase c = GetParam();
  ScriptedRandom random{c.raw};
  EXPECT_EQ(randomBucket(random, c.divisor), c.expected);
  EXPECT_EQ(random.consumed(), 1u);
}

// Each divisor is 32767 / n + 1 for n buckets, so the largest raw value lands in bucket n - 1: 215
// belongs to 153 buckets, and 32767 / 215 = 152.
INSTANTIATE_TEST_SUITE_P(Bounds, RandomBucketTest,
                         ::testing::Values(BucketCase{215, 32767, 152}, BucketCase{215, 0, 0},
                                           BucketCase{215, 214, 0}, BucketCase{215, 215, 1},
                                           BucketCase{325, 32767, 100}, BucketCase{373, 32767, 87},
                                           BucketCase{1366, 32767, 23}, BucketCase{1490, 32767, 21},
                                           BucketCase{2521, 32767, 12}, BucketCase{2731, 32767, 11},
                                           BucketCase{3641, 32767, 8}, BucketCase{4096, 32767, 7},
                                           BucketCase{4682, 32767, 6}, BucketCase{6554, 32767, 4},
                                           BucketCase{10923, 32767, 2}));

TEST(RandomBucketTest, AgreesWithRandomInRangeForEveryDivisorInUse) {
  // The bucket counts behind the divisors of the table above, in the same order: 32767 / 101 + 1 =
  // 325, 32767 / 88 + 1 = 373. A divisor added there is compared with randomInRange only if its
  // count is added here.
  const std::array<std::int32_t, 12> bucketCounts = {153, 101, 88, 24, 22, 13, 12, 9, 8, 7, 5, 3};
  for (std::int32_t n : bucketCounts) {
    for (std::int32_t raw = 0; raw <= kRawMax; ++raw) {
      ScriptedRandom byBucket{raw};
      ScriptedRandom byRange{raw};
      ASSERT_EQ(randomBucket(byBucket, kRawMax / n + 1), randomInRange(byRange, 0, n - 1))
          << "n " << n << " raw " << raw;
    }
  }
}

struct SwapShuffleCase {
  std::vector<std::int32_t> raws;
  std::vector<std::int32_t> expected;
  friend void PrintTo(const SwapShuffleCase& c, std::ostream* out) {
    *out << "raws " << ::testing::PrintToString(c.raws);
  }
};

class SwapShuffleTest : public ::testing::TestWithParam<SwapShuffleCase> {};

// Each position in turn is exchanged with a drawn one, which may lie before it, at it or after it.
// Draws 0, 0, 0 leave abc, then give bac, then cab; draws 2, 2, 0 give cba, cab and bac. An
// exchange of an element with itself still uses up a draw.
TEST_P(SwapShuffleTest, ExchangesWithPartnerFromWholeArray) {
  const SwapShuffleCase& c = GetParam();
  ScriptedRandom random(c.raws);
  std::vector<std::int32_t> values = {'a', 'b', 'c'};
  swapShuffle(random, values);
  EXPECT_EQ(values, c.expected);
  EXPECT_EQ(random.consumed(), 3u);
}

// For n = 3 a draw of j maps to raw value j * 10923.
INSTANTIATE_TEST_SUITE_P(Examples, SwapShuffleTest,
                         ::testing::Values(SwapShuffleCase{{0, 0, 0}, {'c', 'a', 'b'}},
                                           SwapShuffleCase{{0, 10923, 21846}, {'a', 'b', 'c'}},
                                           SwapShuffleCase{{21846, 21846, 0}, {'b', 'a', 'c'}}));

// The fixed-size shuffle gives the draws of the general one: every raw value at every step.
template <std::size_t N>
void expectFixedSizeShuffleAsGeneral() {
  for (std::int32_t raw = 0; raw <= kRawMax; ++raw) {
    // Step i is shifted by 7919 * i and wraps after kRawMax, so over the outer loop each step
    // meets every raw value while the steps of one pass differ: 30000 is followed by 5151 and
    // 13070.
    std::vector<std::int32_t> raws;
    for (std::size_t i = 0; i < N; ++i)
      raws.push_back((raw + 7919 * static_cast<std::int32_t>(i)) % (kRawMax + 1));
    ScriptedRandom general(raws);
    ScriptedRandom fixed(raws);
    std::vector<std::int32_t> expected(N);
    std::array<std::int32_t, N> values{};
    for (std::size_t i = 0; i < N; ++i) expected[i] = values[i] = static_cast<std::int32_t>(i);
    swapShuffle(general, expected);
    swapShuffle(fixed, values);
    ASSERT_EQ(std::vector<std::int32_t>(values.begin(), values.end()), expected)
        << N << " values, first raw " << raw;
    ASSERT_EQ(fixed.consumed(), N);
  }
}

TEST(SwapShuffleTest, FixedSizeMakesTheDrawsOfTheGeneralOne) {
  expectFixedSizeShuffleAsGeneral<3>();
  expectFixedSizeShuffleAsGeneral<8>();
  expectFixedSizeShuffleAsGeneral<11>();
}

// The ranges that the code pairs and the roster draw from, one value and several at a time.
TEST(RawsGivingTest, HoldsExactlyTheRawValuesThatGiveTheValues) {
  struct Case {
    std::int32_t lo, hi, first, last;
  };
  const Case cases[] = {{1, 10, 1, 1},     {1, 10, 4, 5},   {1, 10, 10, 10}, {1, 100, 1, 39},
                        {1, 100, 40, 100}, {1, 11, 11, 11}, {0, 10, 3, 3},   {0, 7, 0, 7}};
  for (const Case& c : cases) {
    // The check runs both ways: raw values inside the range must give a wanted value, and those
    // outside must not. For 4 to 5 out of 1 to 10 the divisor is 3277, so the range is 9831 to
    // 16384; 16385 already gives 6.
    const RawRange range = rawsGiving(c.lo, c.hi, c.first, c.last);
    for (std::int32_t raw = 0; raw <= kRawMax; ++raw) {
      ScriptedRandom random{raw};
      const std::int32_t value = randomInRange(random, c.lo, c.hi);
      ASSERT_EQ(raw >= range.lo && raw <= range.hi, value >= c.first && value <= c.last)
          << c.lo << ".." << c.hi << " giving " << c.first << ".." << c.last << ", raw " << raw;
    }
  }
}

TEST(LcgJumpTest, JumpsOverTheDrawsAndBackAgain) {
  for (const std::uint32_t seed : {0u, 1u, 0x80000000u, 0xFFFFFFFFu, 1766361600u}) {
    for (const std::uint32_t draws : {0u, 1u, 2u, 19u, 80u}) {
      LcgRandom stepped(seed);
      for (std::uint32_t i = 0; i < draws; ++i) stepped.rand();
      // The jump maps one state to another, so its result can seed a generator that goes on where
      // the stepped one stands. A jump over 0 draws has to return the seed unchanged.
      LcgRandom jumped(lcgJump(draws)(seed));
      for (int i = 0; i < 4; ++i) EXPECT_EQ(jumped.rand(), stepped.rand()) << seed << " " << draws;
      // The round trip compares all 32 bits of the state, which the draws above cannot show, as
      // none exceeds kRawMax.
      EXPECT_EQ(lcgJumpBack(draws)(lcgJump(draws)(seed)), seed) << seed << " " << draws;
    }
  }
}

}  // namespace
}  // namespace ostravale
