#pragma once

#include <cstdint>
#include <iterator>

#include "treasure/pool_types.h"

namespace ostravale {

// Pools of one draw: items by bucket.
// clang-format off
inline constexpr std::int32_t kPool1Items[] = {5, 2, 9, 12, 18, 22, 25, 28, 32, 35, 38, 42, 45, 48, 51, 54, 57, 61, 64, 209, 89, 101};
inline constexpr std::int32_t kPool2Items[] = {6, 3, 10, 13, 16, 204, 19, 23, 26, 29, 33, 36, 39, 43, 46, 49, 52, 55, 58, 62, 65, 210, 218, 101};
inline constexpr std::int32_t kPool3Items[] = {
    7, 116, 117, 118, 120, 111, 112, 113, 114, 115,    // 0-9
    122, 123, 124, 126, 127, 128, 129, 232, 197, 198,  // 10-19
    199, 200, 205, 206, 207, 20, 131, 132, 133, 135,   // 20-29
    136, 137, 138, 140, 141, 142, 30, 144, 145, 146,   // 30-39
    149, 150, 151, 152, 153, 154, 155, 40, 157, 158,   // 40-49
    159, 161, 162, 163, 166, 167, 168, 169, 170, 171,  // 50-59
    172, 175, 176, 177, 178, 180, 181, 182, 183, 59,   // 60-69
    184, 185, 186, 188, 189, 190, 191, 192, 193, 194,  // 70-79
    195, 211, 212, 213, 214, 219, 220, 221,            // 80-87
};
inline constexpr std::int32_t kPool5Items[] = {82, 83, 74, 104, 106, 107, 109, 110};
inline constexpr std::int32_t kPool6Items[] = {68, 69, 70, 71, 75};
inline constexpr std::int32_t kPool7Items[] = {68, 69, 70, 71, 75, 72, 73, 76, 108, 77, 78, 79};
inline constexpr std::int32_t kPool8Items[] = {80, 81, 105};
// clang-format on

static_assert(std::size(kPool1Items) == 22 && std::size(kPool2Items) == 24 &&
              std::size(kPool3Items) == 88);
static_assert(std::size(kPool5Items) == 8 && std::size(kPool6Items) == 5 &&
              std::size(kPool7Items) == 12 && std::size(kPool8Items) == 3);

// A pool of one draw: the bucket drawn with the divisor picks the item.
struct SingleDrawPool {
  ItemCategory category;
  BucketPool pool;
};

// clang-format off
inline constexpr SingleDrawPool kSingleDrawPools[] = {
    // category, divisor, items
    {ItemCategory::Pool1, {1490, kPool1Items}},
    {ItemCategory::Pool2, {1366, kPool2Items}},
    {ItemCategory::Pool3, {373, kPool3Items}},
    {ItemCategory::Pool5, {4096, kPool5Items}},
    {ItemCategory::Pool6, {6554, kPool6Items}},
    {ItemCategory::Pool7, {2731, kPool7Items}},
    {ItemCategory::Pool8, {10923, kPool8Items}},
};
// clang-format on
static_assert(std::size(kSingleDrawPools) == 7);

consteval bool singleDrawPoolsCoverTheirBuckets() {
  for (const SingleDrawPool& row : kSingleDrawPools) {
    if (!coversItsBuckets(row.pool)) return false;
  }
  return true;
}
static_assert(singleDrawPoolsCoverTheirBuckets());

// Pool 9: b = randomBucket(2521), 13 buckets; buckets 0 and 1 make a second draw.
inline constexpr std::int32_t kPool9Divisor = 2521;
// clang-format off
inline constexpr SplitDraw kPool9Splits[] = {
    // s up to, item, item above
    {50, 165, 164},  // bucket 0
    {50, 179, 224},  // bucket 1
};
inline constexpr std::int32_t kPool9Items[] = {96, 130, 121, 147, 156, 228, 196, 215, 134, 173, 139};  // buckets 2-12
// clang-format on

static_assert(std::size(kPool9Splits) == 2 && std::size(kPool9Items) == 11);
static_assert(kPool9Divisor == bucketDivisor(std::size(kPool9Splits) + std::size(kPool9Items)));

// Pool 10: a first draw c = randomBucket(325), 0 to 100, picks one of three sub-pools, and the
// sub-pool makes exactly one second draw.
inline constexpr std::int32_t kPool10Divisor = 325;

inline constexpr std::int32_t kPool10SplitLastC = 4;  // c 0-4
inline constexpr SplitDraw kPool10Split = {49, 87, 89};

inline constexpr std::int32_t kPool10MiddleLastC = 14;  // c 5-14
inline constexpr std::int32_t kPool10MiddleItems[] = {93, 94, 95, 97, 98, 99, 100};
inline constexpr BucketPool kPool10Middle = {4682, kPool10MiddleItems};

// clang-format off
inline constexpr std::int32_t kPool10UpperItems[] = {84, 85, 86, 88, 90, 91, 92, 101, 101};  // c 15-100
// clang-format on
inline constexpr BucketPool kPool10Upper = {3641, kPool10UpperItems};

static_assert(std::size(kPool10MiddleItems) == 7 && std::size(kPool10UpperItems) == 9);
static_assert(kPool10Divisor == bucketDivisor(101) && coversItsBuckets(kPool10Middle) &&
              coversItsBuckets(kPool10Upper));

}  // namespace ostravale
