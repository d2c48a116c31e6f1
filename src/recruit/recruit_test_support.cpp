/*
 * Keeps two copies of the sample files, one in the store to be patched and one in staged_ as the
 * baseline, and finds writes by comparing them byte by byte. Baseline keys and reported changes
 * both use folded paths, so they can be matched with each other. Two free functions check the
 * number of random draws and the contents of a shuffled order.
 */
#include "recruit/recruit_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "core/tool_paths.h"
#include "tests/sample_clean.h"
#include "tests/test_support.h"

namespace ostravale::test {

namespace {

// Gives staged() something to return by reference after a failed lookup; a checked read from it
// then throws, as it is empty.
const Bytes kNoFile;
const FileBytes kNoCurrentFile;

}  // namespace

StagedFiles::StagedFiles() {
  for (const auto& [name, bytes] : sampleCleanFiles()) {
    const std::string path = "Seed\\" + sampleFileName(name);
    store.write(path, bytes);
    staged_.emplace(foldPath(path), bytes);
  }
}

void StagedFiles::stage(std::string_view path, std::int32_t offset, std::uint8_t value) {
  Bytes& bytes = staged_.at(foldPath(path));
  bytes.at(static_cast<std::size_t>(offset)) = value;
  // Writes the whole baseline, so earlier patches to this file are lost; stage bytes before
  // running a phase.
  store.write(path, bytes);
}

void StagedFiles::restage(std::string_view path) { store.write(path, staged(path)); }

std::uint8_t StagedFiles::at(std::string_view path, std::int32_t offset) const {
  return current(path).at(static_cast<std::size_t>(offset));
}

std::uint8_t StagedFiles::stagedAt(std::string_view path, std::int32_t offset) const {
  return staged(path).at(static_cast<std::size_t>(offset));
}

const Bytes& StagedFiles::staged(std::string_view path) const {
  const auto it = staged_.find(foldPath(path));
  if (it != staged_.end()) return it->second;
  ADD_FAILURE() << "no staged file " << path;
  return kNoFile;
}

const FileBytes& StagedFiles::current(std::string_view path) const {
  if (const FileBytes* bytes = store.find(path)) return *bytes;
  ADD_FAILURE() << "no file " << path;
  return kNoCurrentFile;
}

std::set<std::pair<std::string, std::int32_t>> StagedFiles::changes() const {
  std::set<std::pair<std::string, std::int32_t>> changed;
  for (const std::string& path : store.paths()) {
    const Bytes& before = staged(path);
    const FileBytes& after = current(path);
    if (after == before) continue;
    EXPECT_EQ(after.size(), before.size()) << path;
    // Stops at the shorter length; bytes beyond it show only as the size failure above.
    for (std::size_t i = 0; i < std::min(before.size(), after.size()); ++i) {
      if (before[i] != after[i]) changed.emplace(foldPath(path), static_cast<std::int32_t>(i));
    }
  }
  return changed;
}

void StagedFiles::expectChangesOnlyAt(const std::vector<FileOffset>& allowed) const {
  std::set<std::pair<std::string, std::int32_t>> listed;
  for (const FileOffset& entry : allowed) listed.emplace(foldPath(entry.path), entry.offset);
  // A listed offset that did not change passes too.
  for (const auto& change : changes())
    EXPECT_TRUE(listed.contains(change)) << change.first << " byte " << change.second;
}

bool tookDraws(LcgRandom& generator, std::uint32_t seed, int count) {
  LcgRandom reference(seed);
  for (int draw = 0; draw < count; ++draw) reference.rand();
  // Takes one more value from the generator: after a check for 3 draws it has made 4.
  return generator.rand() == reference.rand();
}

// Sorts its own copy: 13, 11, 12 from 11 passes, 11, 11, 13 fails, and an empty list passes.
bool isPermutationFrom(std::vector<std::int32_t> values, std::int32_t first) {
  std::vector<std::int32_t> expected(values.size());
  std::iota(expected.begin(), expected.end(), first);
  std::sort(values.begin(), values.end());
  return values == expected;
}

}  // namespace ostravale::test
