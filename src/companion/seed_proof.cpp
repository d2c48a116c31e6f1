/*
 * Judges a Seed folder in two stages: the rules are checked first, and only a folder that breaks
 * none goes on to the search for a seed value that makes it.
 */
#include "companion/seed_proof.h"

#include <algorithm>

#include "platform/platform.h"

namespace ostravale {

std::optional<std::size_t> SeedVerdict::problemCount() const {
  if (!rulesHold) return problems.size();
  if (search.end == SearchEnd::Found) return 0;
  if (search.end != SearchEnd::NoneMatched) return std::nullopt;
  // The list is empty when no seed value fits the roster, so 1 is returned: a count of 0 would
  // read as sound.
  return rosterOfNoSeed() ? 1 : problems.size();
}

SeedVerdict judgeSeed(const GameFiles& clean, const GameFiles& seed, std::uint32_t centre,
                      const SearchSettings& settings, std::uint64_t window) {
  SeedVerdict verdict;
  verdict.problems = verifySeed(clean, seed);
  if (!verdict.problems.empty()) return verdict;
  verdict.rulesHold = true;
  const SeedSearch search(clean, seed);
  verdict.search = search.find(centre, window, settings);
  if (verdict.search.end == SearchEnd::NoneMatched && verdict.search.rosterSeedValue) {
    for (std::size_t file : search.differingFiles(*verdict.search.rosterSeedValue))
      verdict.problems.push_back({file, std::nullopt, {}, {}, "from another seed"});
  }
  return verdict;
}

SearchSettings proofSettings() {
  SearchSettings settings;
  settings.threads = std::clamp(usableProcessors(), 1u, kMostSearchThreads);
  return settings;
}

}  // namespace ostravale
