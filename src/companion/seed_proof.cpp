#include "companion/seed_proof.h"

#include <algorithm>

#include "companion/fingerprint.h"
#include "seed/write_places.h"

namespace ostravale {

std::optional<std::size_t> SeedVerdict::problemCount() const {
  if (searched && search.end != SearchEnd::Found && search.end != SearchEnd::NoneMatched)
    return std::nullopt;
  return rosterOfNoSeed() ? 1 : problems.size() + otherSeedFiles.size();
}

namespace {

// The seed value of the proposals whose seed has the fewest files other than the folder's; the
// first of them on a tie.
struct Nearest {
  std::uint32_t seedValue = 0;
  std::vector<std::size_t> differing;
};

void consider(const SeedSearch& search, std::uint32_t seedValue, std::optional<Nearest>& nearest) {
  std::vector<std::size_t> differing = search.differingFiles(seedValue);
  if (!nearest || differing.size() < nearest->differing.size())
    nearest = Nearest{seedValue, std::move(differing)};
}

}  // namespace

SeedVerdict judgeSeed(const GameFiles& clean, const GameFiles& seed, std::uint32_t centre,
                      const SearchSettings& settings, std::uint64_t window,
                      std::span<const std::uint32_t> proposed) {
  SeedVerdict verdict;
  std::optional<Nearest> nearest;
  std::optional<RuleFindings> rules;  // the rule checks, once made
  if (wholeFileProblems(clean, seed, possibleWritePlaces()).empty()) {
    const SeedSearch search(clean, seed);
    for (std::uint32_t seedValue : proposed) {
      consider(search, seedValue, nearest);
      if (nearest->differing.empty()) break;
    }
    if (!nearest || !nearest->differing.empty()) {
      verdict.searched = true;
      verdict.search = search.find(centre, window, settings);
      if (verdict.search.end == SearchEnd::Found) {
        verdict.seedValue = verdict.search.seedValue;
        return verdict;
      }
      if (verdict.search.end != SearchEnd::NoneMatched) return verdict;
      // The roster scan and the code pairs each name a seed the folder may have been made as:
      // a file changed since then is told by the one nearest to the folder. A folder that
      // keeps every rule has no file out of place, only a roster that no seed value shuffles.
      if (verdict.search.rosterSeedValue)
        consider(search, *verdict.search.rosterSeedValue, nearest);
      rules = checkRules(clean, seed);
      if (!rules->problems.empty()) {
        for (std::uint32_t seedValue : search.codePairSeedValues(centre, window))
          consider(search, seedValue, nearest);
      }
    }
  }
  const RuleFindings findings = rules ? std::move(*rules) : checkRules(clean, seed);
  const std::vector<Problem>& broken = findings.problems;
  if (!nearest) {
    verdict.problems = broken;
    verdict.rulesHold = broken.empty();
    return verdict;
  }
  verdict.seedValue = nearest->seedValue;
  const std::vector<std::size_t>& noRunWrote = findings.filesNoRunWrote;
  for (std::size_t file : nearest->differing) {
    // A file with a byte no run writes is told by the rules it breaks; any other that differs
    // from the nearest seed is a whole file of another seed, whose rule lines would only blame
    // the files it no longer fits.
    const auto first = std::find_if(broken.begin(), broken.end(), [file](const Problem& problem) {
      return problem.file == file;
    });
    if (first == broken.end() || !std::binary_search(noRunWrote.begin(), noRunWrote.end(), file)) {
      verdict.otherSeedFiles.push_back(file);
      continue;
    }
    for (auto it = first; it != broken.end() && it->file == file; ++it)
      verdict.problems.push_back(*it);
  }
  return verdict;
}

std::vector<std::string> verdictLines(const SeedVerdict& verdict, const GameFiles& seed,
                                      bool saidWhich) {
  if (verdict.sound()) {
    return {"sound: the seed of " + seedValueNames(*verdict.seedValue, saidWhich) +
            ", fingerprint " + fingerprint(seed)};
  }
  std::vector<Problem> problems = verdict.problems;
  for (std::size_t file : verdict.otherSeedFiles) {
    problems.push_back({file,
                        std::nullopt,
                        {},
                        {},
                        "from another seed (the rest is the seed of " +
                            seedValueNames(*verdict.seedValue, saidWhich) + ")"});
  }
  std::sort(problems.begin(), problems.end());
  std::vector<std::string> lines;
  for (const Problem& problem : problems) lines.push_back(problemLine(problem));
  if (verdict.rosterOfNoSeed())
    lines.emplace_back("no seed value shuffles the roster of this Seed folder");
  return lines;
}

std::vector<std::string> foundSeedLines(std::uint32_t seedValue, bool saidWhich,
                                        const GameFiles& seed) {
  return {seedValueNames(seedValue, saidWhich), "fingerprint " + fingerprint(seed)};
}

void proveSpoiler(Spoiler& spoiler, const GameFiles& clean, const GameFiles& seed,
                  std::uint32_t centre, bool centreGiven, const SearchSettings& settings,
                  std::uint64_t window) {
  const SeedVerdict verdict = judgeSeed(clean, seed, centre, settings, window);
  spoiler.problems = verdict.problemCount();
  if (verdict.sound()) spoiler.seedValues = sameSeedValues(*verdict.seedValue, centreGiven);
  if (!spoiler.problems) spoiler.unverified = "no thread to search the seed values with";
}

}  // namespace ostravale
