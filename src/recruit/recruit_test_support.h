#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/memory_file_store.h"
#include "core/random.h"
#include "recruit/recruit_writes.h"

namespace ostravale::test {

using Bytes = std::vector<std::uint8_t>;

// The 78 sample files in Seed of a memory store, as staging leaves them (X1BAlSA spelled
// X1BALSA), with a copy of what was staged to compare the patched files against.
class StagedFiles {
 public:
  StagedFiles();

  // Changes a staged byte before a phase runs, so that a write of any value shows.
  void stage(std::string_view path, std::int32_t offset, std::uint8_t value);

  // Puts the staged bytes of one file back.
  void restage(std::string_view path);

  std::uint8_t at(std::string_view path, std::int32_t offset) const;
  std::uint8_t stagedAt(std::string_view path, std::int32_t offset) const;
  const Bytes& staged(std::string_view path) const;
  const FileBytes& current(std::string_view path) const;

  // Every (folded path, offset) at which a file now differs from what was staged.
  std::set<std::pair<std::string, std::int32_t>> changes() const;

  // Fails the test for every byte that changed outside the listed ones.
  void expectChangesOnlyAt(const std::vector<FileOffset>& allowed) const;

  MemoryFileStore store;

 private:
  std::map<std::string, Bytes> staged_;  // by folded path
};

// True when the generator, seeded with seed, has handed out exactly count raw values.
bool tookDraws(LcgRandom& generator, std::uint32_t seed, int count);

// True when the values are first, first + 1, ... in some order.
bool isPermutationFrom(std::vector<std::int32_t> values, std::int32_t first);

}  // namespace ostravale::test
