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

// The sample Clean files in a memory store, under "Clean\" as a player's folder spells them.
MemoryFileStore sampleCleanStore();

// The sample Clean folder with one whole seed made in Seed, as the classic run makes it.
MemoryFileStore sampleSeedStore(std::uint32_t seedValue);

// Sets one byte of a file held in the store.
void pokeStoredByte(MemoryFileStore& store, std::string_view path, std::int32_t offset,
                    std::uint8_t value);

}  // namespace ostravale::test
