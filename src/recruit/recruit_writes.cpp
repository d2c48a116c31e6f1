#include "recruit/recruit_writes.h"

#include <algorithm>

#include "recruit/join_profiles.h"
#include "recruit/recruit_substitutions.h"
#include "recruit/recruit_table.h"

namespace ostravale {

std::vector<FileOffset> recruitWriteOffsets() {
  std::vector<FileOffset> offsets;
  offsets.push_back({kCharacterFilePath, kCharacter10Byte5});
  // Any character may hold any position of its group, so every record may take every byte.
  for (const RecruitEntry& entry : kRecruitTable) {
    offsets.push_back({kCharacterFilePath, entry.offset + kHeadValueByte});
    for (std::int32_t byte : kQuadValueBytes) offsets.push_back({kCharacterFilePath, entry.offset + byte});
    for (const JoinProfile& profile : kJoinProfiles) {
      if (profile.furtherWrite) offsets.push_back({kCharacterFilePath, entry.offset + profile.furtherWrite->byte});
    }
  }
  for (const RecruitSubstitution& row : kRecruitSubstitutions) {
    for (std::int32_t offset : row.offsets) offsets.push_back({row.path, offset});
  }
  std::sort(offsets.begin(), offsets.end());
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  return offsets;
}

}  // namespace ostravale
