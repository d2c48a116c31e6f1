#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/file_image.h"
#include "core/memory_file_store.h"
#include "core/random.h"
#include "core/run.h"
#include "core/tool_paths.h"
#include "recruit/roster.h"
#include "tests/sample_clean.h"
#include "tests/test_support.h"
#include "treasure/treasure_phases.h"

namespace ostravale::test {

// The raw value that makes randomInRange(lo, hi) return value.
constexpr std::int32_t rawForRange(std::int32_t lo, std::int32_t hi, std::int32_t value) {
  return (value - lo) * (kRawMax / (hi - lo + 1) + 1);
}

// The raw value that makes randomBucket(divisor) return bucket.
constexpr std::int32_t rawForBucket(std::int32_t divisor, std::int32_t bucket) {
  return bucket * divisor;
}

// A build that gives slots 153 to 158 their fixed items 233 to 238 (r = 20 each), slot 245 item
// 82 (pool 5, bucket 0) and slot 246 item 96 (pool 9, bucket 2: no second draw).
inline std::vector<std::int32_t> fixedItemsBuildScript() {
  std::vector<std::int32_t> raws(6, rawForRange(1, 100, 20));
  raws.push_back(0);
  raws.push_back(5042);
  return raws;
}

// A run over in-memory files whose generator hands out the given raw values.
struct ScriptedRun {
  explicit ScriptedRun(std::vector<std::int32_t> raws) : random(std::move(raws)) {}

  MemoryFileStore store;
  RecordingConsole console;
  ScriptedRandom random;
  SeedRun run{store, console, random};
  RosterOrders roster;
  TreasureSlots treasure;

  void build() { treasure = buildTreasureSlots(run, roster); }
};

// The sample files in Seed, as staging writes them.
inline void stageSample(MemoryFileStore& store) {
  for (const auto& [name, bytes] : sampleCleanFiles()) store.write(seedPath(name), bytes);
}

}  // namespace ostravale::test
