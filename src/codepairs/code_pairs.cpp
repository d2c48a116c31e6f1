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

// The value of the draw that skipMissingCode turns into code.
constexpr std::int32_t drawnValueOf(std::int32_t code) {
  return code < kMissingCode ? code : code - 1;
}

// The primary draws that are drawn again, and the draw that decides on a secondary.
constexpr std::int32_t kFirstRedrawn = 4;
constexpr std::int32_t kLastRedrawn = 5;
constexpr std::int32_t kChanceHi = 100;

}  // namespace

CodePair drawCodePair(RandomSource& random) {
  // 4 and 5 get one second chance only, which makes them rarer without ruling them out.
  std::int32_t first = randomInRange(random, 1, kPrimaryDrawHi);
  if (first >= kFirstRedrawn && first <= kLastRedrawn)
    first = randomInRange(random, 1, kPrimaryDrawHi);
  const std::int32_t primary = skipMissingCode(first);
  std::int32_t secondary = kNoSecondaryCode;
  if (randomInRange(random, 1, kChanceHi) < kSecondaryBelow)
    secondary = skipMissingCode(randomInRange(random, 1, kSecondaryDrawHi));
  if (secondary == primary) secondary = kClashCode;
  return {primary, secondary};
}

std::vector<CodePairDraws> drawsGiving(CodePair pair) {
  std::vector<CodePairDraws> ways;
  if (!isPrimaryCode(pair.primary) || !isSecondaryCode(pair.secondary, pair.primary)) return ways;
  const auto primaryDraw = [](std::int32_t first, std::int32_t last) {
    return rawsGiving(1, kPrimaryDrawHi, first, last);
  };
  const std::int32_t primary = drawnValueOf(pair.primary);
  std::vector<CodePairDraws> primaries;
  if (primary < kFirstRedrawn || primary > kLastRedrawn)
    primaries.push_back({{primaryDraw(primary, primary)}, 1});
  primaries.push_back(
      {{primaryDraw(kFirstRedrawn, kLastRedrawn), primaryDraw(primary, primary)}, 2});

  std::vector<std::vector<RawRange>> secondaries;
  if (pair.secondary == kNoSecondaryCode) {
    secondaries.push_back({rawsGiving(1, kChanceHi, kSecondaryBelow, kChanceHi)});
  } else {
    const RawRange chance = rawsGiving(1, kChanceHi, 1, kSecondaryBelow - 1);
    const auto secondaryDraw = [&](std::int32_t code) {
      const std::int32_t drawn = drawnValueOf(code);
      return std::vector<RawRange>{chance, rawsGiving(1, kSecondaryDrawHi, drawn, drawn)};
    };
    secondaries.push_back(secondaryDraw(pair.secondary));
    if (pair.secondary == kClashCode) secondaries.push_back(secondaryDraw(pair.primary));
  }
  for (const CodePairDraws& start : primaries) {
    for (const std::vector<RawRange>& rest : secondaries) {
      CodePairDraws way = start;
      for (const RawRange raws : rest) way.raws[way.count++] = raws;
      ways.push_back(way);
    }
  }
  return ways;
}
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
