/*
 * Turns a roster into bytes in the scenario files by walking one constant table,
 * kRecruitSubstitutions, a file's rows at a time. Each group of rows loads its file into the run's
 * shared image, pokes its bytes there and saves it before the next group starts. A row's value is
 * a constant or comes from the character at a join position, either fixed in the table or drawn.
 * The walk relies on the table's order and numbering, so static assertions check both while
 * compiling.
 */
#include "recruit/recruit_substitution.h"

#include <algorithm>
#include <iterator>
#include <span>

#include "core/tool_paths.h"
#include "recruit/recruit_substitutions.h"
#include "recruit/recruit_table.h"

namespace ostravale {

namespace {

using Rows = std::span<const RecruitSubstitution>;

// The rows of one file: they follow each other in the table.
constexpr Rows fileRows(Rows rest) {
  const auto end = std::find_if(rest.begin(), rest.end(), [&](const RecruitSubstitution& row) {
    return row.fileNumber != rest.front().fileNumber;
  });
  return rest.first(static_cast<std::size_t>(end - rest.begin()));
}

// Files are numbered 1, 2, ... in table order, each number with one path, no path twice.
constexpr bool filesAreGroupedInOrder() {
  // Starts at 0 so that the first row must be numbered 1. Numbers 1, 1, 2 pass; 1, 3 fails the
  // step check, and so does 1, 2, 1, because 3 is due by then.
  std::int32_t number = 0;
  for (std::size_t i = 0; i < std::size(kRecruitSubstitutions); ++i) {
    const RecruitSubstitution& row = kRecruitSubstitutions[i];
    if (row.fileNumber == number) {
      if (row.file != kRecruitSubstitutions[i - 1].file) return false;
      continue;
    }
    if (row.fileNumber != ++number) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (kRecruitSubstitutions[j].file == row.file) return false;
    }
  }
  return true;
}

// A constant source and a constant value must go together: an id needs a character to look up, and
// a constant has no use for one.
constexpr bool rowIsConsistent(const RecruitSubstitution& row) {
  const bool constant = row.source.kind == SourceKind::Constant;
  if (constant != (row.value.kind == ValueKind::Byte)) return false;
  if (row.source.kind != SourceKind::Position) return true;
  const auto positions = allJoinPositions();
  return std::find(positions.begin(), positions.end(), row.source.position) != positions.end();
}

constexpr std::size_t writeCount() {
  std::size_t count = 0;
  for (const RecruitSubstitution& row : kRecruitSubstitutions) count += row.offsets.size();
  return count;
}

// The number of files with at least one row that satisfies the predicate.
template <typename Predicate>
constexpr std::int32_t filesWhere(Predicate predicate) {
  // Comparing with only the last counted file is enough because a file's rows are adjacent; 0 is
  // no file's number.
  std::int32_t files = 0;
  std::int32_t lastFile = 0;
  for (const RecruitSubstitution& row : kRecruitSubstitutions) {
    if (predicate(row) && row.fileNumber != lastFile) {
      ++files;
      lastFile = row.fileNumber;
    }
  }
  return files;
}

constexpr std::int32_t filesFedBy(RosterPosition position) {
  return filesWhere([position](const RecruitSubstitution& row) {
    return row.source.kind == SourceKind::Position && row.source.position == position;
  });
}

constexpr bool everyPositionFeedsAWrite() {
  const auto positions = allJoinPositions();
  return std::all_of(positions.begin(), positions.end(),
                     [](RosterPosition p) { return filesFedBy(p) > 0; });
}

constexpr bool isDrawn(const RecruitSubstitution& row) {
  return row.source.kind == SourceKind::DrawnEarly;
}

static_assert(filesAreGroupedInOrder());
static_assert(kRecruitSubstitutions[std::size(kRecruitSubstitutions) - 1].fileNumber == 21);
static_assert(std::all_of(std::begin(kRecruitSubstitutions), std::end(kRecruitSubstitutions),
                          rowIsConsistent));
static_assert(writeCount() == 43);
static_assert(everyPositionFeedsAWrite());
static_assert(filesFedBy(earlyPosition(6)) == 3 && filesFedBy(latePosition(5)) == 2);
// One drawn file means one draw in a run, and the bounds keep the drawn number a valid early
// position.
static_assert(filesWhere(isDrawn) == 1 && kDrawnEarlyFirst >= 0 &&
              kDrawnEarlyLast < static_cast<std::int32_t>(kEarlyPositionCount));

std::int32_t valueOf(const RecruitSubstitution& row, const RosterOrders& roster,
                     std::int32_t drawnEarly) {
  // Constant rows leave first, as they have no join position to look up.
  if (row.value.kind == ValueKind::Byte) return row.value.constant;
  const RosterPosition position =
      row.source.kind == SourceKind::DrawnEarly ? earlyPosition(drawnEarly) : row.source.position;
  return substitutionValue(row, recruitIndexAt(roster, position));
}

}  // namespace

std::int32_t substitutionValue(const RecruitSubstitution& row, std::int32_t recruit) {
  // The index is not the id: index 10 holds id 14, for instance.
  const std::int32_t id = kRecruitTable[static_cast<std::size_t>(recruit)].id;
  switch (row.value.kind) {
    case ValueKind::Id:
      return id;
    case ValueKind::IdTimes4:
      return id << 2;
    case ValueKind::Byte:
      break;
  }
  return row.value.constant;
}

void substituteRecruits(SeedRun& run, const RosterOrders& roster) {
  FileImage& image = run.image;
  for (Rows rest = kRecruitSubstitutions; !rest.empty();) {
    // Not empty, since the first row matches itself, so each turn shortens rest and the loop ends.
    const Rows rows = fileRows(rest);
    const std::string path = seedPath(rows.front().file);
    image.loadImage(path);
    // Drawn once the file is open, before its first byte: the last draw of the run.
    const std::int32_t drawnEarly =
        std::any_of(rows.begin(), rows.end(), isDrawn)
            ? randomInRange(run.random, kDrawnEarlyFirst, kDrawnEarlyLast)
            : 0;
    // Drawn rows share the one drawnEarly, so they name the same character.
    for (const RecruitSubstitution& row : rows) {
      const std::int32_t value = valueOf(row, roster, drawnEarly);
      for (std::int32_t offset : row.offsets) image.pokeByte(offset, value);
    }
    image.saveImage(path);
    rest = rest.subspan(rows.size());
  }
}

}  // namespace ostravale
