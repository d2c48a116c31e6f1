#include "codepairs/code_pairs.h"

#include "core/random.h"

namespace ostravale {
namespace {

// The game has no code 6: drawn values from 6 up move one higher.
constexpr std::int32_t skipSix(std::int32_t drawn) { return drawn < 6 ? drawn : drawn + 1; }

// A 1-to-100 draw below this gives the entry a secondary code.
constexpr std::int32_t kSecondaryBelow = 40;
constexpr std::int32_t kNoSecondary = 0;
// Takes the place of a secondary code equal to the primary one; never a primary code.
constexpr std::int32_t kClashCode = 12;

struct CodePair {
  std::int32_t primary;
  std::int32_t secondary;
};

CodePair drawCodePair(RandomSource& random) {
  // 4 and 5 get one second chance only, which makes them rarer without ruling them out.
  std::int32_t first = randomInRange(random, 1, 10);
  if (first == 4 || first == 5) first = randomInRange(random, 1, 10);
  const std::int32_t primary = skipSix(first);
  std::int32_t secondary = kNoSecondary;
  if (randomInRange(random, 1, 100) < kSecondaryBelow)
    secondary = skipSix(randomInRange(random, 1, 11));
  if (secondary == primary) secondary = kClashCode;
  return {primary, secondary};
}

}  // namespace

void randomizeCodePairs(SeedRun& run) {
  run.image.loadImage(kCodePairFilePath);
  for (std::int32_t i = 0; i < kCodePairCount; ++i) {
    const CodePair pair = drawCodePair(run.random);
    run.image.pokeByte(kCodePairTableOffset + 2 * i, pair.primary);
    run.image.pokeByte(kCodePairTableOffset + 2 * i + 1, pair.secondary);
  }
  run.image.saveImage(kCodePairFilePath);
}

std::vector<FileOffset> codePairWriteOffsets() {
  std::vector<FileOffset> offsets;
  for (std::int32_t offset = kCodePairTableOffset;
       offset < kCodePairTableOffset + 2 * kCodePairCount; ++offset) {
    offsets.push_back({std::string(kCodePairFilePath), offset});
  }
  return offsets;
}

}  // namespace ostravale
