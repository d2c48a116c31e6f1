#include "recruit/roster_scan.h"

#include <algorithm>
#include <array>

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

constexpr unsigned recruitAt(PackedEarlyOrder order, std::size_t position) {
  return static_cast<unsigned>((order >> (4 * position)) & kRecruitBits);
}

// Exchanges the recruits at the positions whose bits begin at here and there.
constexpr PackedEarlyOrder swapped(PackedEarlyOrder order, unsigned here, unsigned there) {
  const PackedEarlyOrder difference = ((order >> here) ^ (order >> there)) & kRecruitBits;
  return order ^ (difference << here) ^ (difference << there);
}

// True when order holds each early recruit once and nothing above them.
constexpr bool isEarlyOrder(PackedEarlyOrder order) {
  if (order >> (4 * kEarly) != 0) return false;
  unsigned seen = 0;
  for (std::size_t k = 0; k < kEarly; ++k) seen |= 1u << recruitAt(order, k);
  return seen == (1u << kEarly) - 1;
}

// The partner that a draw leaving the generator in state gives a position of the early order.
constexpr unsigned partnerOf(std::uint32_t state) {
  return static_cast<unsigned>(LcgRandom::rawOf(state) / kEarlyDivisor);
}

// The early half of shuffleRoster, draw for draw.
PackedEarlyOrder portableEarlyOrder(std::uint32_t seedValue) {
  std::uint32_t state = seedValue;
  PackedEarlyOrder order = kInitialOrder;
  for (unsigned i = 0; i < kEarly; ++i) {
    state = state * LcgRandom::kMultiplier + LcgRandom::kIncrement;
    order = swapped(order, 4 * i, 4 * partnerOf(state));
  }
  return order;
}

// A candidate is judged by its first five draws before its whole shuffle is worked out: by a
// table of 16-bit entries, one for each way the first four partners can fall, numbered
// p0 * 11^3 + p1 * 11^2 + p2 * 11 + p3, whose bit 15 - p4 is set when the draws after a fifth
// partner p4 can still make the order wanted. The entry of prefix n lies at n + 1, so that the
// 32 bits from entry n on hold it in their upper half.
constexpr unsigned kPrefixDraws = 5;
constexpr std::uint32_t kPrefixEntries = kEarly * kEarly * kEarly * kEarly;
constexpr unsigned kEntryBits = 16;
static_assert(kEarly <= kEntryBits, "an entry has a bit for each fifth partner");

constexpr std::uint32_t fifthPartnerBit(unsigned partner) {
  return std::uint32_t{1} << (kEntryBits - 1 - partner);
}

// The state after draw k + 1 of seed value s is jump(s): the state of s + 1 lies the jump's
// multiplier further on, at every draw.
constexpr std::array<LcgJump, kPrefixDraws> prefixSteps() {
  std::array<LcgJump, kPrefixDraws> steps{};
  for (unsigned k = 0; k < kPrefixDraws; ++k) steps[k] = lcgJump(k + 1);
  return steps;
}
constexpr std::array<LcgJump, kPrefixDraws> kPrefixSteps = prefixSteps();

// The seed values from first + from to first + count - 1, one at a time.
void portableFind(std::uint32_t first, std::uint32_t from, std::uint32_t count,
                  PackedEarlyOrder wanted, std::span<const std::uint16_t> entries,
                  std::vector<std::uint32_t>& found) {
  std::array<std::uint32_t, kPrefixDraws> state{};
  for (unsigned k = 0; k < kPrefixDraws; ++k) state[k] = kPrefixSteps[k](first + from);
  for (std::uint32_t done = from; done < count; ++done) {
    std::uint32_t prefix = 0;
    for (unsigned k = 0; k + 1 < kPrefixDraws; ++k) prefix = prefix * kEarly + partnerOf(state[k]);
    const bool possible =
        (entries[prefix + 1] & fifthPartnerBit(partnerOf(state[kPrefixDraws - 1]))) != 0;
    for (unsigned k = 0; k < kPrefixDraws; ++k) state[k] += kPrefixSteps[k].multiplier;
    if (possible && portableEarlyOrder(first + done) == wanted) found.push_back(first + done);
  }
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

// The prefix test works on eight seed values a register, one a 32-bit lane. A raw value below
// 2^15 times 22 over 2^16 is the partner: the upper half of a 16-bit product.
constexpr unsigned kLanes = 8;
constexpr std::uint16_t kPrefixPartnerFactor = 22;
constexpr bool factorGivesEveryPartner() {
  for (std::uint32_t raw = 0; raw <= static_cast<std::uint32_t>(kRawMax); ++raw) {
    if ((raw * kPrefixPartnerFactor) >> 16 != raw / kEarlyDivisor) return false;
  }
  return true;
}
static_assert(factorGivesEveryPartner(), "the partner of every raw value is exact");

// Two partners side by side in each lane, one in the upper 16 bits and one in the lower, weighted
// by a 16-bit multiply-add: the lane's part of the prefix number.
constexpr std::int32_t pairWeights(std::uint32_t upper, std::uint32_t lower) {
  return static_cast<std::int32_t>(upper << 16 | lower);
}

// For each set of lanes, a bit each, the lanes in rising order, a byte each: what moves the seed
// values of those lanes to the front of a register.
constexpr std::array<std::uint64_t, 256> laneLists() {
  std::array<std::uint64_t, 256> lists{};
  for (unsigned lanes = 0; lanes < lists.size(); ++lanes) {
    unsigned listed = 0;
    for (unsigned lane = 0; lane < kLanes; ++lane) {
      if ((lanes >> lane & 1) != 0) lists[lanes] |= std::uint64_t{lane} << (8 * listed++);
    }
  }
  return lists;
}
constexpr std::array<std::uint64_t, 256> kLaneLists = laneLists();

// The seed values of survivors, count of them, whose early order is wanted, appended to found.
// survivors has room for kBlock - 1 more than count.
__attribute__((target("avx2"), noinline)) void avx2KeepWanted(std::uint32_t* survivors,
                                                              std::size_t count,
                                                              PackedEarlyOrder wanted,
                                                              std::vector<std::uint32_t>& found) {
  std::fill(survivors + count, survivors + count + kBlock - 1, 0);
  const __m256i target = _mm256_set1_epi64x(static_cast<long long>(wanted));
  for (std::size_t i = 0; i < count; i += kBlock) {
    __m256i doubled[kRegisters];
    for (unsigned r = 0; r < kRegisters; ++r) {
      const __m256i seedValues = _mm256_cvtepu32_epi64(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(survivors + i + 4 * r)));
      doubled[r] = _mm256_add_epi64(seedValues, seedValues);
    }
    const Block block = avx2Shuffle(doubled);
    std::uint32_t lanes = 0;
    for (unsigned r = 0; r < kRegisters; ++r) {
      lanes |= static_cast<std::uint32_t>(_mm256_movemask_pd(
                   _mm256_castsi256_pd(_mm256_cmpeq_epi64(block.order[r], target))))
               << (4 * r);
    }
    if (count - i < kBlock) lanes &= (1u << (count - i)) - 1;
    for (; lanes != 0; lanes &= lanes - 1)
      found.push_back(survivors[i + static_cast<unsigned>(__builtin_ctz(lanes))]);
  }
}

__attribute__((target("avx2,popcnt"))) std::uint32_t avx2FindEarlyOrder(
    std::uint32_t first, std::uint32_t count, PackedEarlyOrder wanted,
    std::span<const std::uint16_t> entries, std::vector<std::uint32_t>& found) {
  __m256i state[kPrefixDraws];
  __m256i step[kPrefixDraws];
  for (unsigned k = 0; k < kPrefixDraws; ++k) {
    const LcgJump& draw = kPrefixSteps[k];
    std::uint32_t lanes[kLanes];
    for (unsigned l = 0; l < kLanes; ++l) lanes[l] = draw(first + l);
    state[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes));
    step[k] = _mm256_set1_epi32(static_cast<int>(kLanes * draw.multiplier));
  }
  const __m256i rawBits = _mm256_set1_epi32(0x7FFF7FFF);
  const __m256i partnerFactor = _mm256_set1_epi16(static_cast<short>(kPrefixPartnerFactor));
  const __m256i weights01 =
      _mm256_set1_epi32(pairWeights(kEarly * kEarly * kEarly, kEarly * kEarly));
  const __m256i weights23 = _mm256_set1_epi32(pairWeights(kEarly, 1));
  const __m256i laneStep = _mm256_set1_epi32(kLanes);
  const auto* words = reinterpret_cast<const int*>(entries.data());

  // The seed values whose prefix may make the order, gathered for a batch of registers, then
  // shuffled in full. The loop over a batch calls nothing, so that its registers stay its own.
  constexpr std::uint32_t kBatch = 1024;
  std::uint32_t survivors[kBatch * kLanes + kBlock];
  std::uint32_t done = 0;
  while (count - done >= kLanes) {
    const std::uint32_t registers = std::min(kBatch, (count - done) / kLanes);
    __m256i seedValues = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(first + done)),
                                          _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    std::size_t kept = 0;
    for (std::uint32_t b = 0; b < registers; ++b) {
      // The raw values of draws 0 and 1 side by side in each lane, and of draws 2 and 3.
      const __m256i raws01 = _mm256_and_si256(
          _mm256_blend_epi16(state[0], _mm256_srli_epi32(state[1], 16), 0x55), rawBits);
      const __m256i raws23 = _mm256_and_si256(
          _mm256_blend_epi16(state[2], _mm256_srli_epi32(state[3], 16), 0x55), rawBits);
      const __m256i prefix =
          _mm256_add_epi32(_mm256_madd_epi16(_mm256_mulhi_epu16(raws01, partnerFactor), weights01),
                           _mm256_madd_epi16(_mm256_mulhi_epu16(raws23, partnerFactor), weights23));
      const __m256i fifth = _mm256_mulhi_epu16(
          _mm256_and_si256(_mm256_srli_epi32(state[4], 16), rawBits), partnerFactor);
      // The entry in the upper half, its bit of the fifth partner moved up to the lane's sign.
      const __m256i entry = _mm256_i32gather_epi32(words, prefix, 2);
      const auto lanes = static_cast<unsigned>(
          _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_sllv_epi32(entry, fifth))));
      const __m256i order = _mm256_cvtepu8_epi32(
          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kLaneLists[lanes])));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(survivors + kept),
                          _mm256_permutevar8x32_epi32(seedValues, order));
      kept += static_cast<unsigned>(__builtin_popcount(lanes));
      seedValues = _mm256_add_epi32(seedValues, laneStep);
#pragma GCC unroll 5
      for (unsigned k = 0; k < kPrefixDraws; ++k) state[k] = _mm256_add_epi32(state[k], step[k]);
    }
    avx2KeepWanted(survivors, kept, wanted, found);
    done += kLanes * registers;
  }
  return done;
}

#endif

// How the recruits of an order must move to make the order wanted: position i must end with the
// recruit now at source[i], and the recruit now at position p must go to destination[p].
struct Rearrangement {
  std::array<std::uint8_t, kEarly> source{};
  std::array<std::uint8_t, kEarly> destination{};

  Rearrangement(PackedEarlyOrder order, PackedEarlyOrder wanted) {
    std::array<std::uint8_t, kEarly> positionOf{};
    for (std::size_t k = 0; k < kEarly; ++k)
      positionOf[recruitAt(order, k)] = static_cast<std::uint8_t>(k);
    for (std::size_t i = 0; i < kEarly; ++i) {
      source[i] = positionOf[recruitAt(wanted, i)];
      destination[source[i]] = static_cast<std::uint8_t>(i);
    }
  }

  // The same after the recruits at positions p and q of the order are exchanged.
  void exchange(std::size_t p, std::size_t q) {
    std::swap(source[destination[p]], source[destination[q]]);
    std::swap(destination[p], destination[q]);
  }

  // True when the positions from drawn on, each exchanging its recruit with a partner of its
  // choosing in turn, can make the rearrangement. An exchange of a position p still to draw with x
  // joins the cycles of source through p and x, or splits the one they share in two, p on one side
  // and x on the other. So the draws can make exactly the rearrangements in which no cycle holds
  // two positions already drawn: a join keeps that (the cycle of p holds none, by the same rule for
  // the draws after p), and the draw of p with the drawn position of its cycle (itself when there
  // is none) gives the rearrangement of the draws after p.
  bool laterDrawsMake(std::size_t drawn) const {
    for (std::size_t start = 0; start < drawn && start < kEarly; ++start) {
      for (std::size_t at = source[start]; at != start; at = source[at]) {
        if (at < drawn) return false;
      }
    }
    return true;
  }
};

// Marks in entries the prefixes that begin with the drawn partners numbered prefix and after
// which the later draws can still make the rearrangement, which those partners have left.
void markPossiblePrefixes(const Rearrangement& rearrangement, unsigned drawn, std::uint32_t prefix,
                          std::span<std::uint16_t> entries) {
  for (unsigned partner = 0; partner < kEarly; ++partner) {
    Rearrangement next = rearrangement;
    next.exchange(drawn, partner);
    if (!next.laterDrawsMake(drawn + 1)) continue;
    if (drawn + 1 < kPrefixDraws) {
      markPossiblePrefixes(next, drawn + 1, prefix * kEarly + partner, entries);
    } else {
      entries[prefix + 1] |= static_cast<std::uint16_t>(fifthPartnerBit(partner));
    }
  }
}

}  // namespace

bool kernelRuns(ScanKernel kernel) {
  if (kernel == ScanKernel::Portable) return true;
#if OSTRAVALE_AVX2_KERNEL
  // The runtime's check includes the system's saving of the AVX registers. Every processor with
  // AVX2 counts bits with popcnt too.
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#else
  return false;
#endif
}

ScanKernel fastestScanKernel() {
  return kernelRuns(ScanKernel::Avx2) ? ScanKernel::Avx2 : ScanKernel::Portable;
}

void shuffleEarlyOrders([[maybe_unused]] ScanKernel kernel, std::uint32_t first,
                        std::span<PackedEarlyOrder> orders) {
  std::size_t done = 0;
#if OSTRAVALE_AVX2_KERNEL
  if (kernel == ScanKernel::Avx2 && kernelRuns(kernel)) done = avx2EarlyOrders(first, orders);
#endif
  for (; done < orders.size(); ++done)
    orders[done] = portableEarlyOrder(first + static_cast<std::uint32_t>(done));
}

bool laterDrawsCanMake(PackedEarlyOrder order, std::size_t drawn, PackedEarlyOrder wanted) {
  return isEarlyOrder(order) && isEarlyOrder(wanted) &&
         Rearrangement(order, wanted).laterDrawsMake(drawn);
}

EarlyOrderScan::EarlyOrderScan(ScanKernel kernel, PackedEarlyOrder wanted)
    : kernel_(kernel), wanted_(wanted), possiblePrefixes_(kPrefixEntries + 1) {
  if (isEarlyOrder(wanted))
    markPossiblePrefixes(Rearrangement(kInitialOrder, wanted), 0, 0, possiblePrefixes_);
}

void EarlyOrderScan::find(std::uint32_t first, std::uint32_t count,
                          std::vector<std::uint32_t>& found) const {
  std::uint32_t done = 0;
#if OSTRAVALE_AVX2_KERNEL
  if (kernel_ == ScanKernel::Avx2 && kernelRuns(kernel_))
    done = avx2FindEarlyOrder(first, count, wanted_, possiblePrefixes_, found);
#endif
  portableFind(first, done, count, wanted_, possiblePrefixes_, found);
}

}  // namespace ostravale
