/*
 * Turns raw random values into item ids. Most pools map one bucket straight to an item, while
 * pools 9 and 10 have their own functions because an entry or a sub-pool can call for a second
 * draw. The order and number of draws are part of the result, since later draws continue the same
 * sequence.
 */
#include "treasure/item_pool.h"

#include <iterator>

#include "treasure/item_pools.h"

namespace ostravale {

namespace {

// The index stays in range only because the divisor fits the item count: 32767 / 1490 = 21, the
// last of pool 1's 22 items.
std::int32_t drawFrom(RandomSource& random, BucketPool pool) {
  return pool.items[static_cast<std::size_t>(randomBucket(random, pool.divisor))];
}

std::int32_t drawSplit(RandomSource& random, SplitDraw split) {
  return randomBucket(random, kSplitDivisor) <= split.lastLow ? split.lowItem : split.highItem;
}

std::int32_t drawPool9(RandomSource& random) {
  const auto bucket = static_cast<std::size_t>(randomBucket(random, kPool9Divisor));
  // Buckets 0 and 1 draw again. Bucket 2 is the first plain item, hence the subtraction below.
  if (bucket < std::size(kPool9Splits)) return drawSplit(random, kPool9Splits[bucket]);
  return kPool9Items[bucket - std::size(kPool9Splits)];
}

std::int32_t drawPool10(RandomSource& random) {
  const std::int32_t subPool = randomBucket(random, kPool10Divisor);
  // Both bounds are inclusive: raw 1624 gives 4 and stays here, while 1625 gives 5 and goes on.
  if (subPool <= kPool10SplitLastC) return drawSplit(random, kPool10Split);
  if (subPool <= kPool10MiddleLastC) return drawFrom(random, kPool10Middle);
  return drawFrom(random, kPool10Upper);
}

}  // namespace

std::int32_t drawItem(RandomSource& random, ItemCategory category) {
  if (category == ItemCategory::Pool9) return drawPool9(random);
  if (category == ItemCategory::Pool10) return drawPool10(random);
  for (const SingleDrawPool& row : kSingleDrawPools) {
    if (row.category == category) return drawFrom(random, row.pool);
  }
  // Only a cast makes another value: it names no pool, so nothing is drawn.
  return kUnassignedItem;
}

}  // namespace ostravale
