#include "recruit/recruit_writes.h"

#include <algorithm>

#include "recruit/join_profiles.h"
#include "recruit/recruit_substitutions.h"
#include "recruit/recruit_table.h"

namespace ostravale {

std::vector<FileOffset> recruitWriteOffsets() {
  std::vector<FileOffset> offsets;
  auto add = [&offsets](std::string_view path, std::int32_t offset) {
    offsets.push_back({std::string(path), offset});
  };
  add(kCharacterFilePath, kCharacter10Byte5);
  // Any character may hold any position of its group, so every record may take every byte.
  for (const RecruitEntry& entry : kRecruitTable) {
    add(kCharacterFilePath, entry.offset + kHeadValueByte);
    for (std::int32_t byte : kQuadValueBytes) add(kCharacterFilePath, entry.offset + byte);
    for (const JoinProfile& profile : kJoinProfiles) {
      if (profile.furtherWrite) add(kCharacterFilePath, entry.offset + profile.furtherWrite->byte);
    }
  }
  for (const RecruitSubstitution& row : kRecruitSubstitutions) {
    for (std::int32_t offset : row.offsets) add(row.path, offset);
  }
  std::sort(offsets.begin(), offsets.end());
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  return offsets;
}

}  // namespace ostravale
