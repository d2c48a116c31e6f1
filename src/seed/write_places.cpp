#include "seed/write_places.h"

#include "codepairs/code_pairs.h"
#include "core/tool_paths.h"
#include "fixed/fixed_phases.h"
#include "recruit/recruit_writes.h"
#include "treasure/treasure_phases.h"

namespace ostravale {

WritePlaces possibleWritePlaces() {
  WritePlaces places;
  auto add = [&places](std::string_view path, std::int32_t offset) {
    places[foldPath(path)].insert(offset);
  };
  auto addAll = [&add](const std::vector<FileOffset>& writes) {
    for (const FileOffset& place : writes) add(place.path, place.offset);
  };
  addAll(codePairWriteOffsets());
  addAll(markerStampWriteOffsets());
  addAll(fixedPatchWriteOffsets());
  addAll(recruitWriteOffsets());
  // Any roster puts the x033 slots on byte 7 of all 19 records, so the initial one covers them.
  addAll(treasureWriteOffsets(RosterOrders{}));
  return places;
}

}  // namespace ostravale
