/*
 * Alters one stored byte by changing a copy of the file and writing the whole copy back.
 */
#include "companion/companion_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace ostravale::test {

void pokeStoredByte(MemoryFileStore& store, std::string_view path, std::int32_t offset,
                    std::uint8_t value) {
  const auto* bytes = store.find(path);
  ASSERT_NE(bytes, nullptr) << path;
  // The cast turns -1 into a huge number, so negative offsets fail too.
  ASSERT_LT(static_cast<std::size_t>(offset), bytes->size()) << path;
  auto changed = *bytes;
  changed[static_cast<std::size_t>(offset)] = value;
  store.write(path, changed);
}

}  // namespace ostravale::test
