#pragma once

#include <cstdint>
#include <span>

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
  explicit LcgRandom(std::uint32_t seed = 1) : state_(seed) {}
  void srand(std::uint32_t seed) { state_ = seed; }
  std::int32_t rand() override {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<std::int32_t>((state_ >> 16) & 0x7FFFu);
  }

 private:
  std::uint32_t state_;
};

// lo + r / (32767 / n + 1) for one raw value r, n = hi - lo + 1.
std::int32_t randomInRange(RandomSource& random, std::int32_t lo, std::int32_t hi);

// r / divisor for one raw value r.
std::int32_t randomBucket(RandomSource& random, std::int32_t divisor);

// For every position i in turn, exchanges a[i] with a[randomInRange(0, n - 1)]: the partner comes
// from the whole array, so the game's orders come out as they always have. Consumes n raw values.
void swapShuffle(RandomSource& random, std::span<std::int32_t> values);

}  // namespace ostravale
