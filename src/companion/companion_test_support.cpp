#include "companion/companion_test_support.h"

#include <gtest/gtest.h>

#include <string>

#include "seed/run_seed.h"
#include "tests/sample_clean.h"
#include "tests/test_support.h"

namespace ostravale::test {

MemoryFileStore sampleCleanStore() {
  MemoryFileStore store;
  for (const auto& [name, bytes] : sampleCleanFiles())
    store.write("Clean\\" + sampleFileName(name), bytes);
  return store;
}

MemoryFileStore sampleSeedStore(std::uint32_t seedValue) {
  MemoryFileStore store = sampleCleanStore();
  RecordingConsole console;
  EXPECT_EQ(runSeed(store, console, seedValue), 0);
  return store;
}

void pokeStoredByte(MemoryFileStore& store, std::string_view path, std::int32_t offset,
                    std::uint8_t value) {
  const auto* bytes = store.find(path);
  ASSERT_NE(bytes, nullptr) << path;
  ASSERT_LT(static_cast<std::size_t>(offset), bytes->size()) << path;
  auto changed = *bytes;
  changed[static_cast<std::size_t>(offset)] = value;
  store.write(path, changed);
}

}  // namespace ostravale::test
