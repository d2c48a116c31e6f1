#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/random.h"

// The shapes of the item pools' tables, and the category that names a pool: what the tables of
// item_pools.h are made of and what the draws of item_pool.h read.
namespace ostravale {

// Selects one of the nine item pools. Slot categories 1 to 3 share the numbers of pools 1 to 3,
// yet placement draws a slot's item from a mix of pools.
enum class ItemCategory : std::uint32_t {
  Pool1 = 1,
  Pool2 = 2,
  Pool3 = 3,
  Pool5 = 5,
  Pool6 = 6,
  Pool7 = 7,
  Pool8 = 8,
  Pool9 = 9,
  Pool10 = 10,
};

// The item of a treasure slot that has none yet. No pool holds it, so a draw never gives it.
inline constexpr std::int32_t kUnassignedItem = 225;

// Bucket b = randomBucket(divisor) gives items[b].
struct BucketPool {
  std::int32_t divisor;
  std::span<const std::int32_t> items;
};

// An entry that makes a second draw s = randomBucket(kSplitDivisor), 0 to 100: lowItem for s up to
// lastLow, highItem above it.
struct SplitDraw {
  std::int32_t lastLow;
  std::int32_t lowItem;
  std::int32_t highItem;
};

inline constexpr std::int32_t kSplitDivisor = 325;

// The divisor that spreads the raw values over exactly `buckets` buckets, the last one short.
constexpr std::int32_t bucketDivisor(std::size_t buckets) {
  return kRawMax / static_cast<std::int32_t>(buckets) + 1;
}

constexpr bool coversItsBuckets(BucketPool pool) {
  return pool.divisor == bucketDivisor(pool.items.size());
}

}  // namespace ostravale
