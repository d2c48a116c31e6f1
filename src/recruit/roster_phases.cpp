/*
 * Draws the two join orders, then patches the character file to match them. The roster returned by
 * the shuffle is what links the steps: it leads from a join position to a recruit table index, and
 * from there to the record that takes the position's values.
 */
#include "recruit/roster_phases.h"

#include <iterator>

#include "core/tool_paths.h"
#include "recruit/join_profiles.h"
#include "recruit/recruit_table.h"

namespace ostravale {

namespace {

// Early positions 0 to 10, then late positions 0 to 7: the order in which the bytes are written.
constexpr bool profilesFollowPositions() {
  const auto positions = allJoinPositions();
  // Comes first so that the loop cannot index past the end of the profiles.
  if (positions.size() != std::size(kJoinProfiles)) return false;
  for (std::size_t row = 0; row < positions.size(); ++row) {
    if (kJoinProfiles[row].position != positions[row]) return false;
  }
  return true;
}

static_assert(allJoinPositions().size() == std::size(kRecruitTable));
static_assert(profilesFollowPositions());

}  // namespace

RosterOrders shuffleRoster(SeedRun& run) {
  RosterOrders roster;
  // The early group has to draw first, or the same seed would give another roster.
  swapShuffle(run.random, roster.earlyOrder);
  swapShuffle(run.random, roster.lateOrder);
  return roster;
}

void applyJoinProfiles(SeedRun& run, const RosterOrders& roster) {
  FileImage& image = run.image;
  const std::string path = seedPath(kCharacterFile);
  image.loadImage(path);
  // Written before the profiles, so that the further write of early position 8 prevails when
  // character 10 holds it.
  image.pokeByte(kCharacter10Byte5, kCharacter10Byte5Value);
  for (const JoinProfile& profile : kJoinProfiles) {
    // In the unshuffled roster early position 10 holds index 10, character 14, so its head value
    // goes to 8002 and its quad value to 8019, 8023, 8027 and 8031.
    const std::int32_t record = kRecruitTable[recruitIndexAt(roster, profile.position)].offset;
    image.pokeByte(record + kHeadValueByte, profile.headValue);
    for (std::int32_t byte : kQuadValueBytes) image.pokeByte(record + byte, profile.quadValue);
    if (profile.furtherWrite)
      image.pokeByte(record + profile.furtherWrite->byte, profile.furtherWrite->value);
  }
  image.saveImage(path);
}

}  // namespace ostravale
