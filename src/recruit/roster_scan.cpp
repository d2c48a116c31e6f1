#include "recruit/roster_scan.h"

#include <algorithm>

#include "core/random.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define OSTRAVALE_AVX2_KERNEL 1
#include <immintrin.h>
#else
#define OSTRAVALE_AVX2_KERNEL 0
#endif

namespace ostravale {

namespace {

constexpr unsigned kEarly = kEarlyPositionCount;
constexpr std::int32_t kEarlyDivisor = rangeDivisor(kEarly);
constexpr PackedEarlyOrder kInitialOrder = packEarlyOrder(RosterOrders{});
constexpr PackedEarlyOrder kRecruitBits = 0xF;

// Exchanges the recruits at the positions whose bits begin at here and there.
constexpr PackedEarlyOrder swapped(PackedEarlyOrder order, unsigned here, unsigned there) {
  const PackedEarlyOrder difference = ((order >> here) ^ (order >> there)) & kRecruitBits;
  return order ^ (difference << here) ^ (difference << there);
}

// The early half of shuffleRoster, draw for draw: the partner of position i is raw / divisor.
PackedEarlyOrder portableEarlyOrder(std::uint32_t seedValue) {
  std::uint32_t state = seedValue;
  PackedEarlyOrder order = kInitialOrder;
  for (unsigned i = 0; i < kEarly; ++i) {
    state = state * LcgRandom::kMultiplier + LcgRandom::kIncrement;
    const auto partner = static_cast<unsigned>(LcgRandom::rawOf(state) / kEarlyDivisor);
    order = swapped(order, 4 * i, 4 * partner);
  }
  return order;
}

#if OSTRAVALE_AVX2_KERNEL

// The AVX2 kernel keeps twice the generator's state, modulo 2^32. Bit 31 of the state never
// reaches a raw value (nor, through the carries of a step, any lower bit), so dropping it changes
// no draw: the doubled state steps as the state does, with twice the increment, and bits 17 to 31
// of it are the raw value. The partner raw / divisor is then doubled / (divisor * 2^17): one
// multiplication by a constant and a shift.
constexpr std::uint64_t kDoubledDivisor = std::uint64_t{kEarlyDivisor} << 17;
constexpr int kPartnerShift = 60;
constexpr std::uint64_t kPartnerFactor =
    ((std::uint64_t{1} << kPartnerShift) + kDoubledDivisor - 1) / kDoubledDivisor;
// d * f = 2^60 + e: for every u below 2^32, u * f / 2^60 exceeds u / d by u * e / (d * 2^60), less
// than 1 / d when u * e < 2^60, which keeps the floor of the quotient.
static_assert(kPartnerFactor < (std::uint64_t{1} << 32), "one 32 by 32 bit multiplication");
static_assert(((kPartnerFactor * kDoubledDivisor - (std::uint64_t{1} << kPartnerShift)) << 32) <
                  (std::uint64_t{1} << kPartnerShift),
              "the quotient of every doubled state is exact");

// Four registers of four seed values each are shuffled side by side, so that the steps of one
// fill the waits of the others.
constexpr unsigned kRegisters = 4;
constexpr unsigned kBlock = 4 * kRegisters;

struct alignas(32) Block {
  __m256i order[kRegisters];
};

// The early orders of the kBlock seed values whose doubled states lie in doubled.
__attribute__((target("avx2"), always_inline)) inline Block avx2Shuffle(const __m256i* doubled) {
  const __m256i multiplier = _mm256_set1_epi64x(LcgRandom::kMultiplier);
  const __m256i increment = _mm256_set1_epi64x(2 * std::uint64_t{LcgRandom::kIncrement});
  const __m256i factor = _mm256_set1_epi64x(static_cast<long long>(kPartnerFactor));
  // Four times the partner, 0 to 40: the bits of its position in the order.
  const __m256i partnerBits = _mm256_set1_epi64x(0x3C);
  const __m256i recruitBits = _mm256_set1_epi64x(kRecruitBits);
  __m256i state[kRegisters];
  Block block;
  // Position 0 of the initial order holds recruit 0: the first exchange puts the partner's
  // index there and 0 at the partner's place.
  for (unsigned r = 0; r < kRegisters; ++r) {
    state[r] = _mm256_add_epi64(_mm256_mul_epu32(doubled[r], multiplier), increment);
    const __m256i at = _mm256_and_si256(
        _mm256_srli_epi64(_mm256_mul_epu32(state[r], factor), kPartnerShift - 2), partnerBits);
    const __m256i partner = _mm256_srli_epi64(at, 2);
    block.order[r] = _mm256_xor_si256(_mm256_set1_epi64x(static_cast<long long>(kInitialOrder)),
                                      _mm256_xor_si256(partner, _mm256_sllv_epi64(partner, at)));
  }
#pragma GCC unroll 16
  for (int i = 1; i < static_cast<int>(kEarly); ++i) {
#pragma GCC unroll 4
    for (unsigned r = 0; r < kRegisters; ++r) {
      state[r] = _mm256_add_epi64(_mm256_mul_epu32(state[r], multiplier), increment);
      const __m256i at = _mm256_and_si256(
          _mm256_srli_epi64(_mm256_mul_epu32(state[r], factor), kPartnerShift - 2), partnerBits);
      const __m256i order = block.order[r];
      const __m256i difference = _mm256_and_si256(
          _mm256_xor_si256(_mm256_srli_epi64(order, 4 * i), _mm256_srlv_epi64(order, at)),
          recruitBits);
      block.order[r] = _mm256_xor_si256(order, _mm256_or_si256(_mm256_slli_epi64(difference, 4 * i),
                                                               _mm256_sllv_epi64(difference, at)));
    }
  }
  return block;
}

// The doubled states of first + 0 to first + kBlock - 1, four a register.
__attribute__((target("avx2"), always_inline)) inline void avx2Start(std::uint32_t first,
                                                                     __m256i* doubled) {
  const __m256i base = _mm256_set1_epi64x(2 * static_cast<long long>(first));
  for (unsigned r = 0; r < kRegisters; ++r) {
    const long long lane = 8 * r;
    doubled[r] = _mm256_add_epi64(base, _mm256_setr_epi64x(lane, lane + 2, lane + 4, lane + 6));
  }
}

__attribute__((target("avx2"), always_inline)) inline void avx2Advance(__m256i* doubled) {
  const __m256i step = _mm256_set1_epi64x(2 * kBlock);
  for (unsigned r = 0; r < kRegisters; ++r) doubled[r] = _mm256_add_epi64(doubled[r], step);
}

__attribute__((target("avx2"))) std::uint32_t avx2EarlyOrders(std::uint32_t first,
                                                              std::span<PackedEarlyOrder> orders) {
  __m256i doubled[kRegisters];
  avx2Start(first, doubled);
  std::size_t done = 0;
  for (; done + kBlock <= orders.size(); done += kBlock) {
    const Block block = avx2Shuffle(doubled);
    for (unsigned r = 0; r < kRegisters; ++r) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(orders.data() + done + 4 * r), block.order[r]);
    }
    avx2Advance(doubled);
  }
  return static_cast<std::uint32_t>(done);
}

__attribute__((target("avx2"))) std::uint32_t avx2FindEarlyOrder(
    std::uint32_t first, std::uint32_t count, PackedEarlyOrder wanted,
    std::vector<std::uint32_t>& found) {
  const __m256i target = _mm256_set1_epi64x(static_cast<long long>(wanted));
  __m256i doubled[kRegisters];
  avx2Start(first, doubled);
  // The lanes that matched, a bit each, kept for a batch of blocks: the search loop calls
  // nothing, so that its registers stay its own.
  constexpr std::uint32_t kBatch = 64;
  std::uint16_t matched[kBatch];
  std::uint32_t done = 0;
  while (count - done >= kBlock) {
    const std::uint32_t blocks = std::min(kBatch, (count - done) / kBlock);
    std::uint32_t any = 0;
    for (std::uint32_t b = 0; b < blocks; ++b) {
      const Block block = avx2Shuffle(doubled);
      std::uint32_t lanes = 0;
      for (unsigned r = 0; r < kRegisters; ++r) {
        lanes |= static_cast<std::uint32_t>(_mm256_movemask_pd(
                     _mm256_castsi256_pd(_mm256_cmpeq_epi64(block.order[r], target))))
                 << (4 * r);
      }
      matched[b] = static_cast<std::uint16_t>(lanes);
      any |= lanes;
      avx2Advance(doubled);
    }
    for (std::uint32_t b = 0; any != 0 && b < blocks; ++b) {
      for (unsigned lanes = matched[b]; lanes != 0; lanes &= lanes - 1)
        found.push_back(first + done + kBlock * b + static_cast<unsigned>(__builtin_ctz(lanes)));
    }
    done += kBlock * blocks;
  }
  return done;
}

#endif

}  // namespace

bool kernelRuns(ScanKernel kernel) {
  if (kernel == ScanKernel::Portable) return true;
#if OSTRAVALE_AVX2_KERNEL
  // The runtime's check includes the system's saving of the AVX registers.
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

ScanKernel fastestScanKernel() {
  return kernelRuns(ScanKernel::Avx2) ? ScanKernel::Avx2 : ScanKernel::Portable;
}

void shuffleEarlyOrders(ScanKernel kernel, std::uint32_t first,
                        std::span<PackedEarlyOrder> orders) {
  std::size_t done = 0;
#if OSTRAVALE_AVX2_KERNEL
  if (kernel == ScanKernel::Avx2 && kernelRuns(kernel)) done = avx2EarlyOrders(first, orders);
#endif
  for (; done < orders.size(); ++done)
    orders[done] = portableEarlyOrder(first + static_cast<std::uint32_t>(done));
}

void findEarlyOrder(ScanKernel kernel, std::uint32_t first, std::uint32_t count,
                    PackedEarlyOrder wanted, std::vector<std::uint32_t>& found) {
  std::uint32_t done = 0;
#if OSTRAVALE_AVX2_KERNEL
  if (kernel == ScanKernel::Avx2 && kernelRuns(kernel))
    done = avx2FindEarlyOrder(first, count, wanted, found);
#endif
  for (; done < count; ++done) {
    if (portableEarlyOrder(first + done) == wanted) found.push_back(first + done);
  }
}

}  // namespace ostravale
