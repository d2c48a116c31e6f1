#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "companion/seed_search.h"
#include "web/page_seed.h"

// What the web page says of a seed a player gives it: verify's verdict and find-seed's answer,
// from the same proof as the companion's, the search run on the page's one worker thread.
namespace ostravale {

// Where the search of the seed values begins, as verify and find-seed take it.
struct CheckStart {
  std::optional<std::uint32_t> seedValue;  // verify's --seed-value
  std::optional<std::int64_t> around;      // a time given, in seconds since 1970
  // The newest modification time of the seed's files given, when the browser tells it.
  std::optional<std::int64_t> newest;
};

struct PageCheck {
  // The lines are the companion's standard output: verify's verdict or find-seed's answer.
  // Otherwise the seed was not judged, and the lines say why.
  bool judged = false;
  bool sound = false;  // verify: the files are the seed of seedValue; find-seed: it was found
  std::optional<std::uint32_t> seedValue;
  std::string fingerprint;  // of the seed's files, when they are all there
  std::string source;       // where the game files came from, as PageSeed::source
  std::vector<std::string> lines;
  std::string closing;  // what to do, when judged and not sound: "12 problems in ..."
};

// verify: is seedFiles the seed of some seed value of the game files given?
PageCheck verifyGivenSeed(const std::vector<GivenFile>& game,
                          const std::vector<GivenFile>& seedFiles, const CheckStart& start,
                          const SearchProgress& progress = {});

// find-seed: the seed value whose seed seedFiles is, searched among every seed value.
PageCheck findGivenSeed(const std::vector<GivenFile>& game, const std::vector<GivenFile>& seedFiles,
                        const CheckStart& start, const SearchProgress& progress = {});

}  // namespace ostravale
