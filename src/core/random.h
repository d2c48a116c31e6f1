#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace ostravale {

// Largest raw value of the generator; every draw formula of the tool relies on it.
inline constexpr std::int32_t kRawMax = 32767;

// A source of raw values 0 to kRawMax. The run uses LcgRandom; tests script the values.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual std::int32_t rand() = 0;
};

// The classic C runtime generator with RAND_MAX 32767, built in so that one seed value gives the
// same Seed files on every platform.
class LcgRandom final : public RandomSource {
 public:
  static constexpr std::uint32_t kMultiplier = 214013u;
  static constexpr std::uint32_t kIncrement = 2531011u;
  // Each raw value is bits 16 to 30 of the state after its step.
  static constexpr std::int32_t rawOf(std::uint32_t state) {
    return static_cast<std::int32_t>((state >> 16) & 0x7FFFu);
  }

  explicit LcgRandom(std::uint32_t seed = 1) : state_(seed) {}
  void srand(std::uint32_t seed) { state_ = seed; }
  std::int32_t rand() override {
    state_ = state_ * kMultiplier + kIncrement;
    return rawOf(state_);
  }

 private:
  std::uint32_t state_;
};

// The divisor that spreads the raw values over count results, each below the top one taking this
// many raw values.
constexpr std::int32_t rangeDivisor(std::int32_t count) { return kRawMax / count + 1; }

// The raw values lo to hi, both included.
struct RawRange {
  std::int32_t lo;
  std::int32_t hi;
  friend constexpr bool operator==(RawRange, RawRange) = default;
};

// The raw values for which randomInRange(lo, hi) gives first to last.
constexpr RawRange rawsGiving(std::int32_t lo, std::int32_t hi, std::int32_t first,
                              std::int32_t last) {
  const std::int32_t divisor = rangeDivisor(hi - lo + 1);
  const std::int32_t top = (last - lo + 1) * divisor - 1;
  return {(first - lo) * divisor, top < kRawMax ? top : kRawMax};
}

// LcgRandom's state after some draws is an affine function of its state before them.
struct LcgJump {
  std::uint32_t multiplier = 1;
  std::uint32_t increment = 0;
  constexpr std::uint32_t operator()(std::uint32_t state) const {
    return multiplier * state + increment;
  }
};

// The jump over draws draws of LcgRandom.
constexpr LcgJump lcgJump(std::uint32_t draws) {
  LcgJump jump;
  for (std::uint32_t i = 0; i < draws; ++i) {
    jump = {jump.multiplier * LcgRandom::kMultiplier,
            jump.increment * LcgRandom::kMultiplier + LcgRandom::kIncrement};
  }
  return jump;
}

// The jump that undoes lcgJump(draws): the multiplier is odd, so each draw has an inverse.
constexpr LcgJump lcgJumpBack(std::uint32_t draws) {
  const LcgJump forward = lcgJump(draws);
  std::uint32_t inverse = forward.multiplier;  // right in its lowest 3 bits; each step doubles that
  for (int i = 0; i < 5; ++i) inverse *= 2 - forward.multiplier * inverse;
  return {inverse, 0u - inverse * forward.increment};
}

// lo + r / (32767 / n + 1) for one raw value r, n = hi - lo + 1.
std::int32_t randomInRange(RandomSource& random, std::int32_t lo, std::int32_t hi);

// r / divisor for one raw value r.
std::int32_t randomBucket(RandomSource& random, std::int32_t divisor);

// For every position i in turn, exchanges a[i] with a[randomInRange(0, n - 1)]: the partner comes
// from the whole array, so the game's orders come out as they always have. Consumes n raw values.
void swapShuffle(RandomSource& random, std::span<std::int32_t> values);

// The same draws for an array whose size is fixed when the tool is built: the divisor is a
// constant, which spares each draw its two divisions.
template <std::size_t N>
void swapShuffle(RandomSource& random, std::array<std::int32_t, N>& values) {
  constexpr std::int32_t divisor = rangeDivisor(static_cast<std::int32_t>(N));
  for (std::size_t i = 0; i < N; ++i) {
    const auto partner = static_cast<std::size_t>(random.rand() / divisor);
    std::swap(values[i], values[partner]);
  }
}

}  // namespace ostravale
