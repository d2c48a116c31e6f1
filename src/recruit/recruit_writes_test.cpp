/*
 * Splits the listed offsets into those of the character file and those of the scenario files and
 * checks the count of each, so a lost, added or repeated entry shows up as a wrong total.
 */
#include "recruit/recruit_writes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/tool_paths.h"

namespace ostravale {
namespace {

TEST(RecruitWriteOffsetsTest, CoversSixBytesOfEachRecordAndEverySubstitution) {
  std::int32_t characterBytes = 0;
  std::set<std::string> scenarioFiles;
  std::int32_t scenarioBytes = 0;
  for (const FileOffset& entry : recruitWriteOffsets()) {
    if (foldPath(entry.path) == foldPath("Seed\\X033.BIN")) {
      ++characterBytes;
      // 19 records of 32 bytes from 7586; the last written byte is 29 of the record at 8162.
      ASSERT_GE(entry.offset, 7586);
      ASSERT_LE(entry.offset, 8191);
      // The lower bound asserted above keeps the remainder from being negative. For 7879 it is 293
      // % 32 = 5.
      const std::int32_t byte = (entry.offset - 7586) % 32;
      EXPECT_TRUE(byte == 0 || byte == 5 || byte == 17 || byte == 21 || byte == 25 || byte == 29)
          << entry.offset;
    } else {
      ++scenarioBytes;
      // The set counts a file once, however many of its offsets are listed.
      scenarioFiles.insert(foldPath(entry.path));
    }
  }
  EXPECT_EQ(characterBytes, 19 * 6);
  EXPECT_EQ(scenarioBytes, 43);
  EXPECT_EQ(scenarioFiles.size(), 21u);
}

}  // namespace
}  // namespace ostravale
