/*
 * Judges the seed's files against the game files, both as the player gave them. Either entry point
 * first calls readGiven, which reads the game files, then the seed's, and writes its refusals
 * straight into the PageCheck that is returned. After that verifyGivenSeed asks judgeSeed for a
 * verdict, while findGivenSeed rules out whole-file problems and then scans the seed values. A
 * PageCheck starts out neither judged nor sound, so a path that returns early needs to set its
 * lines and nothing more.
 */
#include "web/page_check.h"

#include <string_view>
#include <utility>

#include "companion/fingerprint.h"
#include "companion/game_files.h"
#include "companion/seed_proof.h"
#include "companion/seed_rules.h"
#include "core/file_store.h"
#include "seed/write_places.h"

namespace ostravale {

namespace {

// Shared by the closing and by find-seed's lines. It is a string_view, so it is made a std::string
// wherever it is joined to other text.
constexpr std::string_view kSeedGiven = "the seed's files given";

// The game files given, read whole, or nullopt and check's lines saying why they cannot be: the
// trouble is theirs, not the seed's, which is then not judged.
std::optional<GameFiles> readClean(const std::vector<GivenFile>& game, PageCheck& check) {
  const GivenClean chosen = chooseClean(game);
  if (!chosen.store) {
    check.lines.push_back(chosen.problem);
    return std::nullopt;
  }
  // Set before the files are read, so the page can still say where they came from when one of them
  // turns out unreadable.
  check.source = chosen.source;
  GameFiles clean = GameFiles::read(*chosen.store, "Clean");
  const CleanTrouble trouble = cleanTroubleOf(clean);
  if (trouble == CleanTrouble::None) return clean;
  if (trouble == CleanTrouble::NoGameFiles) {
    check.lines.push_back(noGameFilesLine(chosen.name));
    return std::nullopt;
  }
  // One line for each file that cannot be read. A failure of the image itself is put under the
  // image's name, any other under the file's own, as in "X019.BIN: cannot read: not among the
  // files given".
  for (const GameFile& file : clean.all()) {
    if (file.readable()) continue;
    check.lines.push_back(isImageFailure(file.kind)
                              ? chosen.name + ": " + file.reason
                              : std::string(file.name) + ".BIN: cannot read: " + file.reason);
  }
  // chosen.name is empty when the game files were given one by one, and the image's file name
  // otherwise.
  check.lines.push_back((chosen.name.empty() ? std::string("the game files given")
                                             : "the disc image " + chosen.name) +
                        " cannot give the game files named above; the seed was not judged");
  return std::nullopt;
}

// The seed's files given, or nullopt and a line asking for them when none is.
std::optional<GameFiles> readSeed(const std::vector<GivenFile>& seedFiles, PageCheck& check) {
  // An empty list alone is refused here. A seed with some files missing goes on, and the lack is
  // reported as a problem of the seed.
  if (seedFiles.empty()) {
    check.lines.emplace_back(
        "give the page the seed's 78 files (X013.BIN, X019.BIN, ...), as its zip holds them");
    return std::nullopt;
  }
  return GameFiles::read(*givenGameFiles(seedFiles), "Seed");
}

// The game files and the seed's, or nullopt and check's lines saying why not.
struct GivenFolders {
  GameFiles clean;
  GameFiles seed;
};
std::optional<GivenFolders> readGiven(const std::vector<GivenFile>& game,
                                      const std::vector<GivenFile>& seedFiles, PageCheck& check) {
  // The game files come first: when both sides are at fault, the player is told of the game files
  // and the seed is not read.
  std::optional<GameFiles> clean = readClean(game, check);
  if (!clean) return std::nullopt;
  std::optional<GameFiles> seed = readSeed(seedFiles, check);
  if (!seed) return std::nullopt;
  return GivenFolders{std::move(*clean), std::move(*seed)};
}

}  // namespace

PageCheck verifyGivenSeed(const std::vector<GivenFile>& game,
                          const std::vector<GivenFile>& seedFiles, const CheckStart& start,
                          const SearchProgress& progress) {
  PageCheck check;
  const std::optional<GivenFolders> given = readGiven(game, seedFiles, check);
  if (!given) return check;
  const auto& [clean, seed] = *given;
  // The first of these that is given wins: the seed value, used as it stands, then the time given,
  // then the files' newest time, then 0. Times go through seedValueOf.
  const std::uint32_t centre =
      start.seedValue ? *start.seedValue
                      : seedValueOf(start.around ? *start.around : start.newest.value_or(0));
  // The newest file time does not count as the player saying which seed is meant; it merely moves
  // the centre.
  const bool saidWhich = start.seedValue || start.around;
  const SeedVerdict verdict = judgeSeed(clean, seed, centre, pageSearchSettings(progress));
  check.judged = true;
  check.sound = verdict.sound();
  check.seedValue = verdict.seedValue;
  check.lines = verdictLines(verdict, seed, saidWhich);
  if (check.sound) {
    check.fingerprint = fingerprint(seed);
    return check;
  }
  // An unsound verdict can still carry a seed value, the one that the rest of the files agree on.
  // This first half ends in "; " because the count of problems is appended to it below.
  if (verdict.seedValue) {
    check.closing = "no seed value makes " + std::string(kSeedGiven) +
                    ": the files named differ from the seed of " +
                    seedValueNames(*verdict.seedValue, saidWhich) + "; ";
  }
  check.closing +=
      counted(verdict.problemCount().value_or(verdict.problems.size()), "problem", "problems") +
      " in " + std::string(kSeedGiven) + ": the seed is not to be used; make it again";
  return check;
}

PageCheck findGivenSeed(const std::vector<GivenFile>& game, const std::vector<GivenFile>& seedFiles,
                        const CheckStart& start, const SearchProgress& progress) {
  PageCheck check;
  const std::optional<GivenFolders> given = readGiven(game, seedFiles, check);
  if (!given) return check;
  const auto& [clean, seed] = *given;
  // Looked for before the scan, since no seed value can mend such a problem: a missing X019 ends
  // here and nothing is searched.
  const std::vector<Problem> problems = wholeFileProblems(clean, seed, possibleWritePlaces());
  if (!problems.empty()) {
    for (const Problem& problem : problems) check.lines.push_back(problemLine(problem));
    check.lines.push_back("no seed value can make " + std::string(kSeedGiven) +
                          " from the game files given: verify tells more of what is wrong");
    return check;
  }
  // Every seed value is searched: the time only says where the search begins, and which of two
  // seed values that make the same seed is named first.
  const std::optional<std::int64_t> around = start.around ? start.around : start.newest;
  const SeedSearch search(clean, seed);
  const SearchResult result =
      search.find(seedValueOf(around.value_or(0)), kSeedValueCount, pageSearchSettings(progress));
  if (result.end != SearchEnd::Found) {
    check.lines.push_back("no seed value makes " + std::string(kSeedGiven) +
                          " from the game files given: it was made from other files, or changed "
                          "since");
    return check;
  }
  // Reached when the search found a value, so for find-seed judged and sound are either both true
  // or both false, and closing stays empty.
  check.judged = true;
  check.sound = true;
  check.seedValue = result.seedValue;
  check.fingerprint = fingerprint(seed);
  check.lines = foundSeedLines(result.seedValue, start.around.has_value(), seed);
  return check;
}

}  // namespace ostravale
