/*
 * Works out which recruit stands at each join position from the bytes of a finished seed. For each
 * position the table rows tied to it give bytes, each byte is decoded to a recruit and casts a
 * vote, and the winner fills that place in the orders. The drawn recruit is read the same way and
 * then looked up in those orders, so the positions have to be read first.
 */
#include "companion/seed_roster.h"

#include <algorithm>
#include <string>

#include "recruit/recruit_substitutions.h"
#include "recruit/recruit_table.h"

namespace ostravale {

namespace {

bool samePosition(RosterPosition a, RosterPosition b) {
  return a.group == b.group && a.index == b.index;
}

// Membership comes from default-constructed orders, not from the seed being read.
bool inGroup(std::int32_t recruit, RosterGroup group) {
  const RosterOrders initial;
  const auto& order = group == RosterGroup::Early
                          ? std::span<const std::int32_t>(initial.earlyOrder)
                          : std::span<const std::int32_t>(initial.lateOrder);
  return std::find(order.begin(), order.end(), recruit) != order.end();
}

std::vector<RecruitByte> bytesOfRows(const GameFiles& seed, auto&& wanted) {
  std::vector<RecruitByte> bytes;
  for (const RecruitSubstitution& row : kRecruitSubstitutions) {
    if (!wanted(row)) continue;
    for (std::int32_t offset : row.offsets)
      bytes.push_back({&row, offset, seed.byteAt(row.file, offset)});
  }
  return bytes;
}

// The recruit named by most bytes (plus one for a carried profile); the first named on a tie.
std::optional<std::int32_t> vote(const GameFiles& seed, const std::vector<RecruitByte>& bytes,
                                 RosterGroup group, const JoinProfile* profile) {
  std::vector<std::pair<std::int32_t, int>> tally;  // recruit, votes, in order of first mention
  for (const RecruitByte& byte : bytes) {
    // A byte that is missing, or that names no recruit of the group, casts no vote.
    if (!byte.value) continue;
    const auto recruit = recruitNamed(*byte.row, *byte.value, group);
    if (!recruit) continue;
    auto it = std::find_if(tally.begin(), tally.end(),
                           [&](const auto& t) { return t.first == *recruit; });
    if (it == tally.end()) {
      tally.emplace_back(*recruit, 1);
    } else {
      ++it->second;
    }
  }
  // The profile strengthens a recruit that some byte has already named; it never brings in a new
  // one.
  if (profile != nullptr) {
    for (auto& [recruit, votes] : tally) {
      if (carriesProfile(seed, recruit, *profile)) ++votes;
    }
  }
  std::optional<std::int32_t> winner;
  int most = 0;
  for (const auto& [recruit, votes] : tally) {
    // Strictly more, so the earlier mention wins a tie. With recruit 5 named twice and then
    // recruit 9 twice, 5 wins; if 9 carries the profile it has three votes and wins.
    if (votes > most) {
      winner = recruit;
      most = votes;
    }
  }
  return winner;
}

}  // namespace

std::optional<std::int32_t> recruitNamed(const RecruitSubstitution& row, std::uint8_t value,
                                         RosterGroup group) {
  for (std::size_t recruit = 0; recruit < std::size(kRecruitTable); ++recruit) {
    const auto index = static_cast<std::int32_t>(recruit);
    if (inGroup(index, group) && substitutionValue(row, index) == value) return index;
  }
  return std::nullopt;
}

// The position must be one listed in kJoinProfiles, as the search result is dereferenced directly.
const JoinProfile& profileOf(RosterPosition position) {
  return *std::find_if(
      std::begin(kJoinProfiles), std::end(kJoinProfiles),
      [&](const JoinProfile& profile) { return samePosition(profile.position, position); });
}

bool carriesProfile(const GameFiles& seed, std::int32_t recruit, const JoinProfile& profile) {
  const std::int32_t record = kRecruitTable[static_cast<std::size_t>(recruit)].offset;
  // A byte that cannot be read compares unequal to the value, so a missing or short file means
  // false.
  if (seed.byteAt(kCharacterFile, record + kHeadValueByte) != profile.headValue) return false;
  return std::all_of(std::begin(kQuadValueBytes), std::end(kQuadValueBytes),
                     [&](std::int32_t byte) {
                       return seed.byteAt(kCharacterFile, record + byte) == profile.quadValue;
                     });
}

std::string positionName(RosterPosition position) {
  return (position.group == RosterGroup::Early ? "early " : "late ") +
         std::to_string(position.index);
}

RosterReading readRoster(const GameFiles& seed) {
  RosterReading reading;
  RosterOrders orders;
  bool complete = true;
  std::vector<std::int32_t> taken;
  for (const JoinProfile& profile : kJoinProfiles) {
    JoinPointReading point{profile.position, {}, std::nullopt};
    point.bytes = bytesOfRows(seed, [&](const RecruitSubstitution& row) {
      return row.source.kind == SourceKind::Position &&
             samePosition(row.source.position, profile.position);
    });
    point.recruit = vote(seed, point.bytes, profile.position.group, &profile);
    // When two positions name one recruit, the first keeps it. The later point still reports what
    // its bytes say, but the orders are withheld.
    if (!point.recruit || std::find(taken.begin(), taken.end(), *point.recruit) != taken.end()) {
      complete = false;
    } else {
      taken.push_back(*point.recruit);
      const auto order = profile.position.group == RosterGroup::Early
                             ? std::span<std::int32_t>(orders.earlyOrder)
                             : std::span<std::int32_t>(orders.lateOrder);
      order[static_cast<std::size_t>(profile.position.index)] = *point.recruit;
    }
    reading.points.push_back(std::move(point));
  }
  // The orders start out with default entries, so a partly filled one would mix those with what
  // was read.
  if (complete) reading.orders = orders;

  reading.drawnBytes = bytesOfRows(seed, [](const RecruitSubstitution& row) {
    return row.source.kind == SourceKind::DrawnEarly;
  });
  // The scene belongs to no single join position, so there is no profile to add a vote.
  reading.drawnRecruit = vote(seed, reading.drawnBytes, RosterGroup::Early, nullptr);
  if (reading.orders && reading.drawnRecruit) {
    // Only the range that can be drawn is searched; a recruit standing elsewhere leaves
    // drawnPosition empty.
    for (std::int32_t k = kDrawnEarlyFirst; k <= kDrawnEarlyLast; ++k) {
      if (reading.orders->earlyOrder[static_cast<std::size_t>(k)] == *reading.drawnRecruit) {
        reading.drawnPosition = k;
      }
    }
  }
  return reading;
}

}  // namespace ostravale
