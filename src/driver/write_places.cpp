#include "driver/write_places.h"

#include "codepairs/code_pairs.h"
#include "fixed/fixed_phases.h"
#include "patch/file_image.h"
#include "patch/file_store.h"
#include "recruit/recruit_writes.h"
#include "treasure/treasure_phases.h"

namespace ostravale {

WritePlaces possibleWritePlaces() {
  WritePlaces places;
  auto add = [&places](std::string_view path, std::int32_t offset) {
    places[foldPath(path)].insert(offset);
  };
  for (const auto& [path, offset] : codePairWriteOffsets()) add(path, offset);
  for (const auto& [path, offset] : markerStampWriteOffsets()) add(path, offset);
  for (const auto& [path, offset] : fixedPatchWriteOffsets()) add(path, offset);
  for (const FileOffset& place : recruitWriteOffsets()) add(place.path, place.offset);
  // Any roster puts the x033 slots on byte 7 of all 19 records, so the initial one covers them.
  for (const FileByte& place : treasureWriteTargets(RosterOrders{})) {
    add(seedPath(place.fileName), place.offset);
  }
  return places;
}

}  // namespace ostravale
