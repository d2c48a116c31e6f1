/*
 * Writes the table-driven bytes into the Seed files through the run's image, and lists the places
 * those writes go to. Each apply function has a counterpart that walks the same table and returns
 * path and offset without touching a file, so a change to how a row is applied must be made in
 * both.
 */
#include "fixed/fixed_phases.h"

#include <algorithm>
#include <span>

#include "core/file_image.h"
#include "core/tool_paths.h"
#include "fixed/fixed_patches.h"
#include "fixed/marker_stamp.h"
#include "fixed/marker_stamps.h"

namespace ostravale {
void applyMarkerStamps(SeedRun& run) {
  for (const MarkerStamp& stamp : kMarkerStamps) {
    stampMarker(run.image, stamp.offset, stamp.markerId, seedPath(stamp.fileName));
  }
}

void applyFixedPatches(SeedRun& run) {
  const std::span<const FixedPatch> rows = kFixedPatches;
  for (auto group = rows.begin(); group != rows.end();) {
    // Neighbouring rows with the same path share one load and one save: the three X1BTL111 rows
    // write 25 bytes in one go. The first row matches itself, so a group is never empty and the
    // loop moves on.
    const auto groupEnd = std::find_if(
        group, rows.end(), [&](const FixedPatch& row) { return row.path != group->path; });
    run.image.loadImage(group->path);
    for (auto row = group; row != groupEnd; ++row) {
      for (std::int32_t i = 0; i < row->count; ++i)
        run.image.pokeByte(row->firstOffset + i, row->value);
    }
    run.image.saveImage(group->path);
    group = groupEnd;
  }
}

std::vector<FileOffset> markerStampWriteOffsets() {
  std::vector<FileOffset> offsets;
  for (const MarkerStamp& stamp : kMarkerStamps) {
    for (const StampByte& byte : markerStampBytes(stamp.markerId))
      offsets.push_back({seedPath(stamp.fileName), stamp.offset + byte.at});
  }
  return offsets;
}

std::vector<FileOffset> fixedPatchWriteOffsets() {
  std::vector<FileOffset> offsets;
  for (const FixedPatch& row : kFixedPatches) {
    for (std::int32_t i = 0; i < row.count; ++i)
      offsets.push_back({std::string(row.path), row.firstOffset + i});
  }
  return offsets;
}

}  // namespace ostravale
