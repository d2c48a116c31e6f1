/*
 * Turns raw generator values into draws. Each draw takes exactly one raw value, so the order of
 * calls decides the results.
 */
#include "core/random.h"

#include <utility>

namespace ostravale {

std::int32_t randomInRange(RandomSource& random, std::int32_t lo, std::int32_t hi) {
  const std::int32_t raw = random.rand();
  // For 1 to 100 the divisor is 32767 / 100 + 1 = 328; raw 32472 gives 1 + 99 = 100.
  return lo + raw / rangeDivisor(hi - lo + 1);
}

std::int32_t randomBucket(RandomSource& random, std::int32_t divisor) {
  return random.rand() / divisor;
}

void swapShuffle(RandomSource& random, std::span<std::int32_t> values) {
  const auto last = static_cast<std::int32_t>(values.size()) - 1;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto partner = static_cast<std::size_t>(randomInRange(random, 0, last));
    std::swap(values[i], values[partner]);
  }
}

}  // namespace ostravale
