#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "companion/game_files.h"
#include "core/memory_file_store.h"

namespace ostravale::test {

// What a command printed and the status it ended with.
struct CommandOutcome {
  int status;
  std::string out;
  std::string err;
};

// Sets one byte of a file held in the store.
void pokeStoredByte(MemoryFileStore& store, std::string_view path, std::int32_t offset,
                    std::uint8_t value);

}  // namespace ostravale::test
