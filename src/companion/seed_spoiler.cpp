/*
 * Reads the bytes of a Seed folder back into a Spoiler and writes that struct out as text or as
 * JSON. The roster has to be read first, because the recruits and the scene come straight from it
 * and the offset of a treasure slot is worked out from its orders. The key items are then gathered
 * from the finished treasure list rather than from the files. Both printers work from the struct
 * alone, so a caller can fill in the verdict (problems, unverified, seedValues) between reading
 * and printing.
 */
#include "companion/seed_spoiler.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <nlohmann/json.hpp>
#include <ostream>

#include "codepairs/code_pairs.h"
#include "companion/fingerprint.h"
#include "companion/seed_roster.h"
#include "core/tool_paths.h"
#include "recruit/recruit_substitutions.h"
#include "recruit/recruit_table.h"
#include "treasure/placement_tables.h"
#include "treasure/slot_plans.h"
#include "treasure/slot_table.h"
#include "treasure/treasure_phases.h"

namespace ostravale {

namespace {

using Json = nlohmann::ordered_json;

// Bumped whenever a key of the JSON form changes meaning or goes away.
constexpr int kJsonFormat = 1;

// Roster readings hold an index into kRecruitTable, while the spoiler shows the id in that row.
// The index is not checked, so it must be a valid row: a negative one would turn into a huge
// size_t.
std::int32_t idOf(std::int32_t recruit) {
  return kRecruitTable[static_cast<std::size_t>(recruit)].id;
}

// 2203 gives "0x89B". The longest result is "0x" with eight digits, 11 characters with the
// terminator, which fits the buffer.
std::string hex(std::int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
  return text;
}

// Text that already fills the width comes back whole, with no space after it, so a column must be
// wider than its longest entry to stay apart from the next.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// None gives an empty string, but both printers test for None themselves before they ask for a
// name.
const char* coinFlipName(CoinFlip flip) {
  switch (flip) {
    case CoinFlip::Kept:
      return "kept";
    case CoinFlip::Emptied:
      return "emptied";
    case CoinFlip::None:
      break;
  }
  return "";
}

// "X1BTL107 3733, X1BOCHI 2041 2047".
std::string placesText(const std::vector<FilePlace>& places) {
  std::string text;
  std::string lastFile;
  for (const FilePlace& place : places) {
    // The name is written only when the file changes, so places of one file share a name only if
    // they stand next to each other in the list.
    if (place.file != lastFile) {
      if (!text.empty()) text += ", ";
      text += place.file;
    }
    text += ' ';
    text += std::to_string(place.offset);
    lastFile = place.file;
  }
  return text;
}

// Unlike the text form, this repeats the file name in each place, so an entry can be read on its
// own.
Json placesJson(const std::vector<FilePlace>& places) {
  Json json = Json::array();
  for (const FilePlace& place : places)
    json.push_back({{"file", place.file}, {"offset", place.offset}});
  return json;
}

// Every point must have its recruit and drawnBytes must not be empty, since neither is checked
// here. readSpoiler calls this only once the roster has its orders and its drawn position.
void readRecruits(const RosterReading& roster, Spoiler& spoiler) {
  for (const JoinPointReading& point : roster.points) {
    RecruitSpoiler recruit{point.position, idOf(*point.recruit), {}};
    for (const RecruitByte& byte : point.bytes) {
      recruit.places.push_back({stagedName(byte.row->file), byte.offset});
    }
    spoiler.recruits.push_back(std::move(recruit));
  }
  for (const RecruitByte& byte : roster.drawnBytes) {
    spoiler.scenePlaces.push_back({stagedName(byte.row->file), byte.offset});
  }
  // The scene comes in story order after the positions whose rows precede its file's.
  const RecruitSubstitution* scene = roster.drawnBytes.front().row;
  for (const RecruitSubstitution& row : kRecruitSubstitutions) {
    // Rows are compared by address, so the row in drawnBytes has to point into
    // kRecruitSubstitutions itself; a copy would never match and the loop would run through the
    // whole table.
    if (&row == scene) break;
    if (row.source.kind != SourceKind::Position) continue;
    const auto it = std::find_if(spoiler.recruits.begin(), spoiler.recruits.end(),
                                 [&](const RecruitSpoiler& r) {
                                   return r.position.group == row.source.position.group &&
                                          r.position.index == row.source.position.index;
                                 });
    // The maximum keeps a position that returns in a later row from pulling the scene back: rows
    // for recruits 0, 1 and 0 give 1, 2 and 2. Each position named by these rows must be among the
    // recruits already read.
    spoiler.sceneAfter =
        std::max(spoiler.sceneAfter, static_cast<std::size_t>(it - spoiler.recruits.begin()) + 1);
  }
}

// The list is filled from slot 0 upwards, so a slot's number is also its index in
// spoiler.treasure. printSpoilerText relies on this when it looks up the slots of a key item.
void readTreasure(const GameFiles& seed, const RosterOrders& orders, Spoiler& spoiler) {
  for (std::size_t slot = 0; slot < kTreasureSlotCount; ++slot) {
    const SlotPlan& plan = kSlotPlans[slot];
    const std::int32_t offset = plannedOffset(plan, orders);
    SlotSpoiler entry{slot,
                      {stagedName(plan.fileName), offset},
                      plan.category,
                      seed.byteAt(plan.fileName, offset).value_or(0),
                      CoinFlip::None};
    if (isCoinFlipSlot(slot)) {
      // A flag byte that cannot be read compares unequal to the kept flag, so such a slot counts
      // as emptied.
      entry.coinFlip = seed.byteAt(plan.fileName, offset + kCoinFlipFlagByte) == kCoinFlipKeptFlag
                           ? CoinFlip::Kept
                           : CoinFlip::Emptied;
      // Clearing the item here, before the key items are gathered, keeps an emptied slot from
      // being listed as holding the id its item byte gives.
      if (entry.coinFlip == CoinFlip::Emptied) entry.item = 0;
    }
    spoiler.treasure.push_back(std::move(entry));
  }
  // std::unique drops only neighbouring duplicates, hence the sort: 5, 3, 5 becomes 3, 5, 5 and
  // then 3, 5. An id that stood twice in kKeyItems would otherwise be listed twice.
  std::vector<std::int32_t> keyItems(std::begin(kKeyItems), std::end(kKeyItems));
  std::sort(keyItems.begin(), keyItems.end());
  keyItems.erase(std::unique(keyItems.begin(), keyItems.end()), keyItems.end());
  for (std::int32_t item : keyItems) {
    KeyItemSpoiler key{item, {}};
    for (const SlotSpoiler& slot : spoiler.treasure) {
      if (slot.item == item) key.slots.push_back(slot.slot);
    }
    spoiler.keyItems.push_back(std::move(key));
  }
}

}  // namespace

std::optional<Spoiler> readSpoiler(const GameFiles& seed) {
  const RosterReading roster = readRoster(seed);
  // The steps below dereference both values unchecked, so this test has to stay ahead of them.
  if (!roster.orders || !roster.drawnPosition) return std::nullopt;
  Spoiler spoiler;
  spoiler.fingerprint = fingerprint(seed);
  readRecruits(roster, spoiler);
  spoiler.sceneCharacter = idOf(*roster.drawnRecruit);
  spoiler.scenePosition = *roster.drawnPosition;
  readTreasure(seed, *roster.orders, spoiler);
  for (std::int32_t i = 0; i < kCodePairCount; ++i) {
    // Each pair is two bytes side by side, primary first: pair 3 is read at 6 and 7 bytes past the
    // table's start.
    const std::int32_t at = kCodePairTableOffset + 2 * i;
    spoiler.codePairs.push_back({seed.byteAt(kCodePairFile, at).value_or(0),
                                 seed.byteAt(kCodePairFile, at + 1).value_or(0)});
  }
  return spoiler;
}

void printSpoilerText(const Spoiler& spoiler, std::ostream& out) {
  out << "fingerprint " << spoiler.fingerprint;
  // An unset count means that nothing was checked, which is not the same as a count of 0.
  if (!spoiler.problems) {
    out << ", not verified (" << spoiler.unverified << ")\n";
  } else if (*spoiler.problems == 0) {
    out << ", verified sound";
    if (spoiler.seedValues)
      out << ": the seed of " << seedValueNames((*spoiler.seedValues)[0], true);
    out << "\n";
  } else {
    out << ", " << counted(*spoiler.problems, "problem", "problems")
        << " (ostravale verify lists them)\n";
  }

  out << "\nRecruits, in story order\n";
  for (std::size_t i = 0; i < spoiler.recruits.size(); ++i) {
    // The scene goes in front of the recruit with this index, so 0 puts it first. The index must
    // be below the number of recruits for the line to appear.
    if (i == spoiler.sceneAfter) {
      out << "  " << padded("scene", 10)
          << padded("character " + std::to_string(spoiler.sceneCharacter), 15)
          << placesText(spoiler.scenePlaces) << " (the character of early " << spoiler.scenePosition
          << ")\n";
    }
    const RecruitSpoiler& recruit = spoiler.recruits[i];
    out << "  " << padded(positionName(recruit.position), 10)
        << padded("character " + std::to_string(recruit.character), 15)
        << placesText(recruit.places) << "\n";
  }

  out << "\nTreasure\n  slot  file      offset  category  item\n";
  for (const SlotSpoiler& slot : spoiler.treasure) {
    // The column reads "96" without a coin flip, "96 kept" when the item stayed, and just
    // "emptied" when it did not, so the 0 stored for an emptied slot is not shown.
    std::string item = slot.coinFlip == CoinFlip::Emptied ? "" : std::to_string(slot.item);
    if (slot.coinFlip != CoinFlip::None) {
      if (!item.empty()) item += ' ';
      item += coinFlipName(slot.coinFlip);
    }
    // The widths 6, 10, 8 and 10 match the spacing of the heading above; change them together.
    out << "  " << padded(std::to_string(slot.slot), 6) << padded(slot.place.file, 10)
        << padded(hex(slot.place.offset), 8) << padded(std::to_string(slot.category), 10) << item
        << "\n";
  }

  out << "\nKey items: every slot holding the id\n";
  for (const KeyItemSpoiler& key : spoiler.keyItems) {
    out << "  " << padded(std::to_string(key.item), 6);
    if (key.slots.empty()) out << "none";
    for (std::size_t i = 0; i < key.slots.size(); ++i) {
      const SlotSpoiler& slot = spoiler.treasure[key.slots[i]];
      out << (i == 0 ? "" : ", ") << "slot " << slot.slot << " (" << slot.place.file << " "
          << hex(slot.place.offset) << ")";
    }
    out << "\n";
  }

  out << "\nCode pairs (X013 from " << kCodePairTableOffset << "): primary secondary\n";
  for (std::size_t i = 0; i < spoiler.codePairs.size(); ++i) {
    out << "  " << padded(std::to_string(i), 4)
        << padded(std::to_string(spoiler.codePairs[i].primary), 3) << spoiler.codePairs[i].secondary
        << "\n";
  }
}

// The JSON leaves out the unverified reason and sceneAfter, which only the text form uses. The
// keys come out in the order they are set here, because Json is the ordered kind.
void printSpoilerJson(const Spoiler& spoiler, std::ostream& out) {
  Json json;
  json["format"] = kJsonFormat;
  json["fingerprint"] = spoiler.fingerprint;
  // Null stands for a seed that was not checked, and 0 for one found sound.
  json["problems"] = spoiler.problems ? Json(*spoiler.problems) : Json(nullptr);
  json["seedValues"] = spoiler.seedValues ? Json(*spoiler.seedValues) : Json(nullptr);
  // Starting from an explicit array makes an empty list come out as [] and not as null; the other
  // lists below do the same.
  json["recruits"] = Json::array();
  for (const RecruitSpoiler& recruit : spoiler.recruits) {
    json["recruits"].push_back(
        {{"group", recruit.position.group == RosterGroup::Early ? "early" : "late"},
         {"position", recruit.position.index},
         {"character", recruit.character},
         {"places", placesJson(recruit.places)}});
  }
  json["scene"] = {{"position", spoiler.scenePosition},
                   {"character", spoiler.sceneCharacter},
                   {"places", placesJson(spoiler.scenePlaces)}};
  json["treasure"] = Json::array();
  for (const SlotSpoiler& slot : spoiler.treasure) {
    // An emptied slot has item 0 here, so a reader has to look at coinFlip to know why. That key
    // is null for a slot without a coin flip.
    json["treasure"].push_back(
        {{"slot", slot.slot},
         {"file", slot.place.file},
         {"offset", slot.place.offset},
         {"category", slot.category},
         {"item", slot.item},
         {"coinFlip",
          slot.coinFlip == CoinFlip::None ? Json(nullptr) : Json(coinFlipName(slot.coinFlip))}});
  }
  json["keyItems"] = Json::array();
  for (const KeyItemSpoiler& key : spoiler.keyItems)
    json["keyItems"].push_back({{"item", key.item}, {"slots", key.slots}});
  json["codePairs"] = Json::array();
  for (const CodePairSpoiler& pair : spoiler.codePairs) {
    json["codePairs"].push_back({{"primary", pair.primary}, {"secondary", pair.secondary}});
  }
  out << json.dump(2) << "\n";
}

}  // namespace ostravale
