/*
 * Builds the list from the recruit, profile and substitution tables, so that a change to one of
 * them carries over without a second list to keep in step.
 */
#include "recruit/recruit_writes.h"

#include <algorithm>

#include "core/tool_paths.h"
#include "recruit/join_profiles.h"
#include "recruit/recruit_substitutions.h"
#include "recruit/recruit_table.h"

namespace ostravale {

std::vector<FileOffset> recruitWriteOffsets() {
  std::vector<FileOffset> offsets;
  auto add = [&offsets](std::string_view file, std::int32_t offset) {
    offsets.push_back({seedPath(file), offset});
  };
  // Character 10's byte lies at 7874 + 5 = 7879. The loop below reaches it again through the
  // further write to byte 5, and the repeat is dropped at the end.
  add(kCharacterFile, kCharacter10Byte5);
  // Any character may hold any position of its group, so every record may take every byte.
  for (const RecruitEntry& entry : kRecruitTable) {
    add(kCharacterFile, entry.offset + kHeadValueByte);
    for (std::int32_t byte : kQuadValueBytes) add(kCharacterFile, entry.offset + byte);
    for (const JoinProfile& profile : kJoinProfiles) {
      if (profile.furtherWrite) add(kCharacterFile, entry.offset + profile.furtherWrite->byte);
    }
  }
  for (const RecruitSubstitution& row : kRecruitSubstitutions) {
    for (std::int32_t offset : row.offsets) add(row.file, offset);
  }
  std::sort(offsets.begin(), offsets.end());
  // std::unique removes equal neighbours alone, so the sort has to come first.
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  return offsets;
}

}  // namespace ostravale
