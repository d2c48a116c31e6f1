#include "codepairs/code_pairs.h"

#include "core/random.h"
#include "core/tool_paths.h"

namespace ostravale {
namespace {

// Codes are drawn from 1 to one below the last code, and the drawn values from the missing code
// up move one higher.
constexpr std::int32_t skipMissingCode(std::int32_t drawn) {
  return drawn < kMissingCode ? drawn : drawn + 1;
}
constexpr std::int32_t kPrimaryDrawHi = kLastPrimaryCode - 1;
constexpr std::int32_t kSecondaryDrawHi = kLastSecondaryCode - 1;

// A 1-to-100 draw below this gives the entry a secondary code.
constexpr std::int32_t kSecondaryBelow = 40;
// Takes the place of a secondary code equal to the primary one; never a primary code.
constexpr std::int32_t kClashCode = 12;
static_assert(!isPrimaryCode(kClashCode) && isSecondaryCode(kClashCode, kLastPrimaryCode));

struct CodePair {
  std::int32_t primary;
  std::int32_t secondary;
};

CodePair drawCodePair(RandomSource& random) {
  // 4 and 5 get one second chance only, which makes them rarer without ruling them out.
  std::int32_t first = randomInRange(random, 1, kPrimaryDrawHi);
  if (first == 4 || first == 5) first = randomInRange(random, 1, kPrimaryDrawHi);
  const std::int32_t primary = skipMissingCode(first);
  std::int32_t secondary = kNoSecondaryCode;
  if (randomInRange(random, 1, 100) < kSecondaryBelow)
    secondary = skipMissingCode(randomInRange(random, 1, kSecondaryDrawHi));
  if (secondary == primary) secondary = kClashCode;
  return {primary, secondary};
}

}  // namespace

void randomizeCodePairs(SeedRun& run) {
  const std::string path = seedPath(kCodePairFile);
  run.image.loadImage(path);
  for (std::int32_t i = 0; i < kCodePairCount; ++i) {
    const CodePair pair = drawCodePair(run.random);
    run.image.pokeByte(kCodePairTableOffset + 2 * i, pair.primary);
    run.image.pokeByte(kCodePairTableOffset + 2 * i + 1, pair.secondary);
  }
  run.image.saveImage(path);
}

std::vector<FileOffset> codePairWriteOffsets() {
  std::vector<FileOffset> offsets;
  for (std::int32_t offset = kCodePairTableOffset;
       offset < kCodePairTableOffset + 2 * kCodePairCount; ++offset) {
    offsets.push_back({seedPath(kCodePairFile), offset});
  }
  return offsets;
}

}  // namespace ostravale
