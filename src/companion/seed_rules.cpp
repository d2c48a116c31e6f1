/*
 * Checks a Seed folder against its Clean folder and returns Problem records that give the file,
 * the offset, and what was expected and found. A Checker first sets aside files that cannot be
 * compared whole, then reads the roster back from the seed's own bytes and judges unchanged bytes,
 * fixed writes, code pairs, recruits, treasure and mirrors. The record and treasure checks depend
 * on that roster, so a damaged roster byte can change what they expect. Along the way it marks
 * files holding a byte that no run writes. verifySeed returns the sorted problems alone,
 * checkRules the marked files as well; the whole-file checks can also be called without a Checker.
 */
#include "companion/seed_rules.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <span>

#include "codepairs/code_pairs.h"
#include "companion/seed_roster.h"
#include "companion/slot_items.h"
#include "core/staging_list.h"
#include "core/tool_paths.h"
#include "fixed/fixed_patches.h"
#include "fixed/marker_stamp.h"
#include "fixed/marker_stamps.h"
#include "recruit/recruit_table.h"
#include "treasure/placement_tables.h"
#include "treasure/slot_plans.h"
#include "treasure/treasure_phases.h"

namespace ostravale {

namespace {

// Bytes changed outside the tool's places that are listed one by one before a file's summary.
constexpr std::size_t kListedStrayBytes = 8;

// Takes the group's members from a default RosterOrders, not from the seed, so the list is the
// same for every folder. Sorted by id, it gives away no roster position.
std::string idList(RosterGroup group) {
  const RosterOrders initial;
  std::vector<std::int32_t> ids;
  // The early order has 11 entries and the late one 8; spans give both branches one type, and the
  // reference keeps the temporary span alive.
  const auto& order = group == RosterGroup::Early
                          ? std::span<const std::int32_t>(initial.earlyOrder)
                          : std::span<const std::int32_t>(initial.lateOrder);
  for (std::int32_t recruit : order)
    ids.push_back(kRecruitTable[static_cast<std::size_t>(recruit)].id);
  std::sort(ids.begin(), ids.end());
  std::string text;
  for (std::int32_t id : ids) {
    if (!text.empty()) text += ' ';
    text += std::to_string(id);
  }
  return text;
}

// Words the expectation when no single recruit is known: any id of the group would do, so all of
// them are listed.
std::string encodingOf(const RecruitSubstitution& row, RosterGroup group) {
  const std::string kind = group == RosterGroup::Early ? "an early" : "a late";
  const std::string ids = " (" + idList(group) + ")";
  return row.value.kind == ValueKind::IdTimes4 ? "4 x " + kind + " character id" + ids
                                               : kind + " character id" + ids;
}

// Serves one check only: run() moves the problems out at its end. The vectors kept by file are all
// indexed by staging list position, as are the two GameFiles.
class Checker {
 public:
  Checker(const GameFiles& clean, const GameFiles& seed)
      : clean_(clean),
        seed_(seed),
        writePlaces_(possibleWritePlaces()),
        usable_(seed.all().size(), false),
        places_(seed.all().size()),
        noRunWrote_(seed.all().size(), false) {}

  RuleFindings findings() {
    // run() has to finish before the loop, since its checks set the marks read there.
    RuleFindings found{run(), {}};
    for (std::size_t i = 0; i < seed_.all().size(); ++i) {
      // Indices are added in rising order, which the binary search in judgeSeed relies on.
      if (noRunWrote_[i]) found.filesNoRunWrote.push_back(i);
    }
    return found;
  }

  std::vector<Problem> run() {
    // Must come first: it replaces problems_ as a whole and fills usable_, without which byteAt
    // returns nothing for every file.
    checkFiles();
    const RosterReading roster = readRoster(seed_);
    // checkUnchanged needs these marks; without them every byte a run rightly wrote would count as
    // stray.
    markPlaces();
    checkUnchanged();
    checkFixedPatches();
    checkMarkerStamps();
    checkCodePairs();
    checkRoster(roster);
    // Slots in a character's record can be located only when the 19 positions name 19 different
    // recruits, so with a broken roster no treasure slot is checked at all.
    if (roster.orders) checkTreasure(*roster.orders);
    checkMirrors();
    // Sorting puts equal problems side by side for unique, and keeps each file's problems
    // together, which judgeSeed needs when it copies them as one run.
    std::sort(problems_.begin(), problems_.end());
    problems_.erase(std::unique(problems_.begin(), problems_.end()), problems_.end());
    return std::move(problems_);
  }

 private:
  // noRunWrites: the byte found is one that no run writes there, whatever the other files hold,
  // so the file is no seed's; otherwise it may be a whole file of another seed.
  void report(std::size_t file, std::optional<std::int32_t> offset, std::string expected,
              std::string found, bool noRunWrites = false) {
    problems_.push_back({file, offset, std::move(expected), std::move(found), {}});
    // The mark is only ever set: one such byte settles it for the file, whatever later reports say
    // of it.
    if (noRunWrites) noRunWrote_[file] = true;
  }

  // The byte of a file that has its Clean size; none otherwise (reported once for the file).
  std::optional<std::uint8_t> byteAt(std::string_view nameOrPath, std::int32_t offset) const {
    // A name outside the staging list also gives none. Callers that get a value may therefore
    // dereference stagingIndexOf for the same name.
    const auto index = stagingIndexOf(nameOrPath);
    if (!index || !usable_[*index]) return std::nullopt;
    return seed_.byteAt(nameOrPath, offset);
  }

  void expectByte(std::string_view nameOrPath, std::int32_t offset, std::int32_t expected,
                  const std::string& why, bool everyRunWritesIt = false) {
    const auto found = byteAt(nameOrPath, offset);
    // A byte that cannot be read is passed over, because checkFiles has already reported its file.
    if (!found || *found == expected) return;
    report(*stagingIndexOf(nameOrPath), offset, std::to_string(expected) + " (" + why + ")",
           std::to_string(*found), everyRunWritesIt);
  }

  void checkFiles() {
    // These problems do not go through report, so a missing or wrongly sized file is not marked in
    // noRunWrote_.
    problems_ = wholeFileProblems(clean_, seed_, writePlaces_);
    for (std::size_t i = 0; i < seed_.all().size(); ++i) {
      // One whole-file problem takes the file out of the later checks, which gives a single line
      // instead of one for each byte expected in it.
      usable_[i] = std::none_of(problems_.begin(), problems_.end(),
                                [i](const Problem& problem) { return problem.file == i; });
    }
  }

  void addPlace(std::string_view nameOrPath, std::int32_t offset) {
    const auto index = stagingIndexOf(nameOrPath);
    if (!index) return;
    std::vector<bool>& places = places_[*index];
    // Sized on first use from the Clean file, which for a usable file is also the seed's size. A
    // file without places keeps an empty vector.
    if (places.empty()) places.resize(clean_[*index].bytes.size());
    // Offsets before the start or past the end of the Clean file are dropped here; a file too
    // short for its places is reported by fileProblems.
    if (offset >= 0 && static_cast<std::size_t>(offset) < places.size()) {
      places[static_cast<std::size_t>(offset)] = true;
    }
  }

  void markPlaces() {
    for (const auto& [path, offsets] : writePlaces_) {
      for (std::int32_t offset : offsets) addPlace(path, offset);
    }
  }

  // The first byte from `from` on of a usable file that differs from Clean where no run
  // writes; the file's size when there is none.
  std::size_t nextStrayByte(std::size_t i, std::size_t from) const {
    const auto& clean = clean_[i].bytes;
    const auto& seed = seed_[i].bytes;
    // Clean is read at the same index without a bounds check, so the file must be usable, meaning
    // both copies have one size. Starting at the size itself returns the size.
    for (std::size_t at = from; at < seed.size(); ++at) {
      if (seed[at] != clean[at] && (places_[i].empty() || !places_[i][at])) return at;
    }
    return seed.size();
  }

  void checkUnchanged() {
    for (std::size_t i = 0; i < seed_.all().size(); ++i) {
      if (!usable_[i]) continue;
      const auto& clean = clean_[i].bytes;
      const auto& seed = seed_[i].bytes;
      std::size_t stray = 0;
      for (std::size_t at = nextStrayByte(i, 0); at < seed.size(); at = nextStrayByte(i, at + 1)) {
        // The count goes on after the listing stops: with 11 stray bytes, the first 8 get a line
        // each and the summary tells of 3 more.
        if (++stray <= kListedStrayBytes) {
          report(i, static_cast<std::int32_t>(at), std::to_string(clean[at]) + " (as in Clean)",
                 std::to_string(seed[at]), true);
        }
      }
      if (stray > kListedStrayBytes) {
        report(i, std::nullopt, "no byte changed outside the places the tool writes",
               counted(stray - kListedStrayBytes, "more changed byte", "more changed bytes"), true);
      }
    }
  }

  void checkFixedPatches() {
    for (const FixedPatch& patch : kFixedPatches) {
      for (std::int32_t k = 0; k < patch.count; ++k) {
        // A patch is a stretch of count bytes that all hold the same value. It does not depend on
        // the draws, so any other value marks the file.
        expectByte(patch.path, patch.firstOffset + k, patch.value, "fixed patch", true);
      }
    }
  }

  void checkMarkerStamps() {
    for (const MarkerStamp& stamp : kMarkerStamps) {
      const std::string why = "marker stamp " + std::to_string(stamp.markerId);
      for (const StampByte& byte : markerStampBytes(stamp.markerId)) {
        // Each stamp byte lies at its own distance from the stamp's offset and is the same in
        // every run, so a mismatch marks the file.
        expectByte(stamp.fileName, stamp.offset + byte.at, byte.value, why, true);
      }
    }
  }

  void checkCodePairs() {
    // The index is dereferenced before any byte is read, so kCodePairFile has to stay in the
    // staging list.
    const std::size_t file = *stagingIndexOf(kCodePairFile);
    for (std::int32_t i = 0; i < kCodePairCount; ++i) {
      // Each pair takes two bytes, the primary first: pair 3 starts 6 bytes into the table.
      const std::int32_t at = kCodePairTableOffset + 2 * i;
      const auto primary = byteAt(kCodePairFile, at);
      const auto secondary = byteAt(kCodePairFile, at + 1);
      // Leaves the whole check, not just this pair: the file is unusable or has ended, so later
      // pairs could not be read either.
      if (!primary || !secondary) return;
      const std::string pair = "code pair " + std::to_string(i);
      if (!isPrimaryCode(*primary)) {
        report(file, at, "a primary code 1-5 or 7-11 (" + pair + ")", std::to_string(*primary),
               true);
      }
      // Judged against the primary as found, even a wrong one, so one pair can give two lines.
      // With a primary of 5, a secondary of 5 is reported and 0 is not.
      if (!isSecondaryCode(*secondary, *primary)) {
        report(file, at + 1,
               "0 or a code 1-5 or 7-12 other than the primary " + std::to_string(*primary) + " (" +
                   pair + ")",
               std::to_string(*secondary), true);
      }
    }
  }

  // A byte that names no character of its group, or another one than a byte of the same join
  // position in its own file: no run wrote the file, whichever roster the other files hold.
  static bool noRunWrites(const std::vector<RecruitByte>& bytes, const RecruitByte& byte,
                          RosterGroup group) {
    // The byte must have a value; callers make sure of it through byteAt.
    const auto named = recruitNamed(*byte.row, *byte.value, group);
    return !named || std::any_of(bytes.begin(), bytes.end(), [&](const RecruitByte& other) {
      // Only bytes of the same file are compared, since another file may come from another seed.
      // If one byte names id 5 and a 4 x id byte beside it holds 24, which is id 6, no single run
      // wrote both.
      return other.value && other.row->file == byte.row->file &&
             recruitNamed(*other.row, *other.value, group) != named;
    });
  }

  void checkRecruitBytes(const std::vector<RecruitByte>& bytes, std::optional<std::int32_t> recruit,
                         RosterGroup group, const std::string& source) {
    for (const RecruitByte& byte : bytes) {
      if (!byteAt(byte.row->file, byte.offset)) continue;
      const std::size_t file = *stagingIndexOf(byte.row->file);
      // Without a recruit there is no value to compare with, so every readable byte of the
      // position is reported, with all the ids it could have named.
      if (!recruit) {
        report(file, byte.offset, encodingOf(*byte.row, group) + " (" + source + ")",
               std::to_string(*byte.value), noRunWrites(bytes, byte, group));
      } else if (const std::int32_t expected = substitutionValue(*byte.row, *recruit);
                 *byte.value != expected) {
        // For a character of id 12 at early 3, a row that stores four times the id expects "48 (4
        // x id 12 of early 3)".
        const std::int32_t id = kRecruitTable[static_cast<std::size_t>(*recruit)].id;
        const std::string times = byte.row->value.kind == ValueKind::IdTimes4 ? "4 x " : "";
        report(file, byte.offset,
               std::to_string(expected) + " (" + times + "id " + std::to_string(id) + " of " +
                   source + ")",
               std::to_string(*byte.value), noRunWrites(bytes, byte, group));
      }
    }
  }

  void checkRecord(std::int32_t recruit, const JoinProfile& profile) {
    const RecruitEntry& entry = kRecruitTable[static_cast<std::size_t>(recruit)];
    const std::string why = "join profile of " + positionName(profile.position) +
                            " for character " + std::to_string(entry.id);
    // Every record gets the profile of some position: a value of none is no run's.
    const auto expectProfileByte = [&](std::int32_t offset, std::int32_t expected,
                                       std::int32_t JoinProfile::*value) {
      // The member pointer keeps like with like: a head value is sought only among head values.
      // One that belongs to another position is still reported but does not mark the file, as
      // another seed's roster could have put it there.
      const auto found = byteAt(kCharacterFile, offset);
      const bool ofNoProfile =
          found && std::none_of(std::begin(kJoinProfiles), std::end(kJoinProfiles),
                                [&](const JoinProfile& any) { return any.*value == *found; });
      expectByte(kCharacterFile, offset, expected, why, ofNoProfile);
    };
    expectProfileByte(entry.offset + kHeadValueByte, profile.headValue, &JoinProfile::headValue);
    // The same quad value is expected at each of these offsets in the record.
    for (std::int32_t byte : kQuadValueBytes) {
      expectProfileByte(entry.offset + byte, profile.quadValue, &JoinProfile::quadValue);
    }
    if (profile.furtherWrite) {
      // Left unmarked, because under another roster this record belongs to another position and
      // its byte would rightly differ.
      expectByte(kCharacterFile, entry.offset + profile.furtherWrite->byte,
                 profile.furtherWrite->value, why);
    }
  }

  // Byte 5 of a record is the further write of the one position that has one; character 10's is
  // cleared first; every other record keeps its Clean byte.
  void checkByte5(const RosterReading& roster) {
    // checkRecord already expects the further write in these records, so holding them to the Clean
    // byte as well would contradict it.
    std::set<std::int32_t> furtherWritten;
    for (const JoinPointReading& point : roster.points) {
      if (point.recruit && profileOf(point.position).furtherWrite)
        furtherWritten.insert(*point.recruit);
    }
    // kJoinProfiles has to keep a profile with a further write: its byte number locates byte 5 in
    // every record below.
    const JoinProfile* further = nullptr;
    for (const JoinProfile& profile : kJoinProfiles) {
      if (profile.furtherWrite) further = &profile;
    }
    for (std::size_t recruit = 0; recruit < std::size(kRecruitTable); ++recruit) {
      if (furtherWritten.contains(static_cast<std::int32_t>(recruit))) continue;
      const std::int32_t at = kRecruitTable[recruit].offset + further->furtherWrite->byte;
      if (at == kCharacter10Byte5) {
        expectByte(kCharacterFile, at, kCharacter10Byte5Value, "cleared for character 10");
      } else if (const auto clean = clean_.byteAt(kCharacterFile, at)) {
        expectByte(kCharacterFile, at, *clean, "as in Clean");
      }
    }
  }

  void checkRoster(const RosterReading& roster) {
    // Recruits already given a position. Points come early first, then late, so of two positions
    // naming one recruit the first in that order keeps it.
    std::vector<std::pair<std::int32_t, RosterPosition>> placed;
    for (const JoinPointReading& point : roster.points) {
      const std::string source = positionName(point.position);
      const auto earlier = std::find_if(placed.begin(), placed.end(), [&](const auto& p) {
        // False for a point without a recruit, which therefore goes on to checkRecruitBytes and is
        // reported there.
        return point.recruit && p.first == *point.recruit;
      });
      if (earlier != placed.end()) {
        const std::int32_t id = kRecruitTable[static_cast<std::size_t>(earlier->first)].id;
        for (const RecruitByte& byte : point.bytes) {
          if (!byteAt(byte.row->file, byte.offset)) continue;
          // If early 2 and early 6 both name one recruit, the bytes of early 6 are reported, and
          // the text names early 2 as where that character joins.
          report(*stagingIndexOf(byte.row->file), byte.offset,
                 "a character other than " + std::to_string(id) + ", who joins at " +
                     positionName(earlier->second) + " (" + source + ")",
                 std::to_string(*byte.value), noRunWrites(point.bytes, byte, point.position.group));
        }
        // The record is not checked again: it can carry only one join profile, and that of the
        // first position has been compared.
        continue;
      }
      checkRecruitBytes(point.bytes, point.recruit, point.position.group, source);
      if (!point.recruit) continue;
      placed.emplace_back(*point.recruit, point.position);
      checkRecord(*point.recruit, profileOf(point.position));
    }
    checkByte5(roster);

    const std::string drawn = "the X1BTL114 scene, an early position " +
                              std::to_string(kDrawnEarlyFirst) + " to " +
                              std::to_string(kDrawnEarlyLast);
    // The scene must show a recruit from the drawn early positions. This can be judged only once
    // the orders are known; otherwise the call at the end just compares the scene's bytes with the
    // recruit they name.
    if (roster.orders && roster.drawnRecruit && !roster.drawnPosition) {
      std::string ids;
      // Both ends are included, so positions 4 to 9 give six ids, listed by position and not
      // sorted.
      for (std::int32_t k = kDrawnEarlyFirst; k <= kDrawnEarlyLast; ++k) {
        if (!ids.empty()) ids += ' ';
        ids += std::to_string(
            kRecruitTable[static_cast<std::size_t>(
                              roster.orders->earlyOrder[static_cast<std::size_t>(k)])]
                .id);
      }
      for (const RecruitByte& byte : roster.drawnBytes) {
        if (!byteAt(byte.row->file, byte.offset)) continue;
        const std::string times = byte.row->value.kind == ValueKind::IdTimes4 ? "4 x " : "";
        report(*stagingIndexOf(byte.row->file), byte.offset,
               times + "an id of early " + std::to_string(kDrawnEarlyFirst) + " to " +
                   std::to_string(kDrawnEarlyLast) + " (" + ids + ") for the X1BTL114 scene",
               std::to_string(*byte.value),
               noRunWrites(roster.drawnBytes, byte, RosterGroup::Early));
      }
      // Comparing the bytes with drawnRecruit as well would set them against a character that does
      // not belong in the scene.
      return;
    }
    checkRecruitBytes(roster.drawnBytes, roster.drawnRecruit, RosterGroup::Early, drawn);
  }

  void checkTreasure(const RosterOrders& orders) {
    for (std::size_t slot = 0; slot < kTreasureSlotCount; ++slot) {
      const SlotPlan& plan = kSlotPlans[slot];
      // For a slot in a character's record the offset depends on who holds the position, so the
      // same slot lies elsewhere under another roster.
      const std::int32_t offset = plannedOffset(plan, orders);
      const auto item = byteAt(plan.fileName, offset);
      if (!item) continue;
      const std::size_t file = *stagingIndexOf(plan.fileName);
      const std::string which =
          "slot " + std::to_string(slot) + ", category " + std::to_string(plan.category);
      const bool coinFlip = isCoinFlipSlot(slot);
      // A slot of a character's record moves with the roster; any other is the file's own.
      const bool ownPlace = !plan.position;
      // Only a coin-flip slot may be empty, and its flag byte must then be 0 too. In any other
      // slot a 0 has to pass possibleItems like any item.
      if (coinFlip && *item == 0) {
        expectByte(plan.fileName, offset + kCoinFlipFlagByte, 0,
                   "slot " + std::to_string(slot) + " emptied", ownPlace);
        continue;
      }
      if (!possibleItems(slot).contains(*item)) {
        // Marks the file only when the slot has a fixed place. In a record, the wrong item may
        // just mean that the roster, read from other files, points to the wrong record.
        report(file, offset, std::string("an item for ") + which + (coinFlip ? ", or 0" : ""),
               std::to_string(*item), ownPlace);
      }
      if (coinFlip) {
        // Checked even after a wrong item, so such a slot can give two lines, one for the item and
        // one for the flag.
        expectByte(plan.fileName, offset + kCoinFlipFlagByte, kCoinFlipKeptFlag,
                   "slot " + std::to_string(slot) + " kept", ownPlace);
      }
    }
  }

  void checkMirrors() {
    for (const MirrorWrite& write : kMirrorWrites) {
      for (std::int32_t j = 0; j < write.count; ++j) {
        const std::int32_t offset = mirrorOffset(write, j);
        const auto slot = mirrorSourceSlot(write, j);
        if (!slot) {
          // A mirror byte without a source slot has nothing to copy and must be 0.
          expectByte(write.fileName, offset, 0, "cleared");
          continue;
        }
        const SlotPlan& source = kSlotPlans[*slot];
        // Reads the slot's plain offset, not plannedOffset, so a mirror's source must be a slot
        // that does not move with the roster. This is why mirrors can be checked without the
        // orders.
        const auto item = byteAt(source.fileName, source.offset);
        if (item)
          expectByte(write.fileName, offset, *item, "item of slot " + std::to_string(*slot));
      }
    }
  }

  // Both folders are held by reference and must outlive the Checker.
  const GameFiles& clean_;
  const GameFiles& seed_;
  const WritePlaces writePlaces_;  // every byte some run may write
  // By file: whether it passed the whole-file checks. False until checkFiles has run.
  std::vector<bool> usable_;
  // By file, then by offset: true where some run may write. Empty means the file has no such
  // place.
  std::vector<std::vector<bool>> places_;
  std::vector<Problem> problems_;
  std::vector<bool> noRunWrote_;  // by file: a byte reported is one no run writes there
};

// Without clean, the seed's files are judged alone: missing, unreadable or too short.
std::vector<Problem> fileProblems(const GameFiles* clean, const GameFiles& seed,
                                  const WritePlaces& places) {
  const auto bytes = [](std::size_t count) { return counted(count, "byte", "bytes"); };
  const auto none = [](const GameFile& file) {
    return file.reason.empty() ? std::string("none") : "none: " + file.reason;
  };
  std::vector<Problem> problems;
  for (std::size_t i = 0; i < seed.all().size(); ++i) {
    const GameFile* cleanFile = clean != nullptr ? &(*clean)[i] : nullptr;
    const GameFile& seedFile = seed[i];
    // The places are keyed by folded path, so the name has to be folded the same way or the file
    // would seem to have none.
    const auto written = places.find(foldPath(seedPath(seedFile.name)));
    const std::size_t placeCount = written == places.end() ? 0 : written->second.size();
    // The offsets are ordered, so the last is the highest: a last offset of 29829 needs a file of
    // 29830 bytes.
    const std::size_t needed =
        placeCount == 0 ? 0 : static_cast<std::size_t>(*written->second.rbegin()) + 1;
    auto report = [&](std::string expected, std::string found) {
      problems.push_back({i, std::nullopt, std::move(expected), std::move(found), {}});
    };
    const std::string wanted =
        cleanFile != nullptr ? "a file of " + bytes(cleanFile->bytes.size()) : "a file";
    // The first case that applies wins, so a file gets at most one problem. Clean comes first
    // because without it there is no size to hold the seed's file to.
    if (cleanFile != nullptr && !cleanFile->readable()) {
      report("a readable file in the Clean folder", none(*cleanFile));
    } else if (seedFile.status == ReadStatus::CannotOpen ||
               seedFile.status == ReadStatus::Ambiguous) {
      report(wanted, none(seedFile));
    } else if (!seedFile.readable()) {
      report(wanted, "a file that cannot be read whole");
    } else if (cleanFile != nullptr && seedFile.bytes.size() != cleanFile->bytes.size()) {
      report(bytes(cleanFile->bytes.size()), bytes(seedFile.bytes.size()));
    } else if (seedFile.bytes.size() < needed) {
      // As short in Clean: the classic run calls it a short file, and so must verify.
      problems.push_back({i,
                          std::nullopt,
                          {},
                          {},
                          bytes(seedFile.bytes.size()) + ", shorter than the " +
                              counted(placeCount, "place", "places") +
                              " the tool writes: not the disc's file"});
    }
  }
  return problems;
}

}  // namespace

std::vector<Problem> wholeFileProblems(const GameFiles& clean, const GameFiles& seed,
                                       const WritePlaces& places) {
  // judgeSeed searches for a seed value only when this list is empty.
  return fileProblems(&clean, seed, places);
}

std::vector<Problem> seedFileProblems(const GameFiles& seed, const WritePlaces& places) {
  // A null Clean skips the size comparison; the length needed for the places is then the only size
  // rule.
  return fileProblems(nullptr, seed, places);
}

// An offset is printed only for a problem with a byte of its own, as in "X013.BIN 29828: expected
// ..., found 200". A description, when there is one, replaces the expected and found part.
std::string problemLine(const Problem& problem) {
  std::string line(kStagingList[problem.file]);
  line += ".BIN";
  if (problem.offset) line += " " + std::to_string(*problem.offset);
  if (!problem.description.empty()) return line + ": " + problem.description;
  return line + ": expected " + problem.expected + ", found " + problem.found;
}

std::vector<Problem> verifySeed(const GameFiles& clean, const GameFiles& seed) {
  return Checker(clean, seed).run();
}

RuleFindings checkRules(const GameFiles& clean, const GameFiles& seed) {
  // Runs the same checks as verifySeed; judgeSeed uses the marked files to tell a damaged file
  // from a whole file of another seed.
  return Checker(clean, seed).findings();
}

}  // namespace ostravale
