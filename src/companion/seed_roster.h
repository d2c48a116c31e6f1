#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "companion/game_files.h"
#include "recruit/join_profiles.h"
#include "recruit/recruit_substitution.h"
#include "recruit/roster.h"
#include "recruit/substitution_row.h"

namespace ostravale {

// One byte of the substitution table as a Seed folder holds it.
struct RecruitByte {
  const RecruitSubstitution* row;
  std::int32_t offset;
  std::optional<std::uint8_t> value;  // none when the file is missing or too short
};

// What the files of a seed say about one join position.
struct JoinPointReading {
  RosterPosition position;
  std::vector<RecruitByte> bytes;       // every byte that names its character, in story order
  std::optional<std::int32_t> recruit;  // the recruit table index most of the evidence names
};

// The roster of a seed, read back from the scenario files and x033.
struct RosterReading {
  std::vector<JoinPointReading> points;  // early 0 to 10, then late 0 to 7
  std::vector<RecruitByte> drawnBytes;   // the X1BTL114 scene
  std::optional<std::int32_t> drawnRecruit;
  std::optional<RosterOrders> orders;         // when the 19 positions name 19 different recruits
  std::optional<std::int32_t> drawnPosition;  // the early position (4 to 9) of drawnRecruit
};

// Every scenario byte names the character of its position, encoded as its row says; where the
// bytes disagree, the character named most often wins, a vote going also to a character whose
// x033 record carries the position's join profile.
RosterReading readRoster(const GameFiles& seed);

// The recruit of the group that value names under the row's encoding, if any.
std::optional<std::int32_t> recruitNamed(const RecruitSubstitution& row, std::uint8_t value,
                                         RosterGroup group);

// The join profile of a position.
const JoinProfile& profileOf(RosterPosition position);

// True when the recruit's x033 record carries the profile's head and four quad values.
bool carriesProfile(const GameFiles& seed, std::int32_t recruit, const JoinProfile& profile);

// "early 4", "late 0".
std::string positionName(RosterPosition position);

}  // namespace ostravale
