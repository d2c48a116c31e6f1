/*
 * Checks a single marker stamp on a nine-byte file in memory, comparing the whole file so that a
 * stray write shows as well. The parameterized cases cover the split of the id and the offset, and
 * a separate test covers the report for a stamp that runs past the end.
 */
#include "fixed/marker_stamp.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "core/memory_file_store.h"
#include "core/patch_report.h"
#include "tests/test_support.h"

namespace ostravale {
namespace {

using Bytes = std::vector<std::uint8_t>;

class MarkerStampTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Nine distinct values, none of them equal to a byte the cases write, so kept bytes can be
    // told from stamped ones.
    store.write("Seed\\X1S_RM01.BIN", Bytes{0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x11, 0x22, 0x33});
  }
  const FileBytes& contents() const { return *store.find("Seed\\X1S_RM01.BIN"); }

  MemoryFileStore store;
  PatchReport report;
  WholeFileImage image{store, report};
};

struct MarkerStampBytesCase {
  std::int32_t offset;
  std::int32_t id;
  Bytes expected;
  // GoogleTest finds this friend by argument lookup and uses it to describe the case in its
  // output.
  friend void PrintTo(const MarkerStampBytesCase& c, std::ostream* out) {
    *out << "id " << c.id << " at " << c.offset;
  }
};

class MarkerStampCaseTest : public MarkerStampTest,
                            public ::testing::WithParamInterface<MarkerStampBytesCase> {};

TEST_P(MarkerStampCaseTest, WritesIdBigEndianAndPattern) {
  const MarkerStampBytesCase& c = GetParam();
  stampMarker(image, c.offset, c.id, "Seed\\X1S_RM01.BIN");
  EXPECT_EQ(contents(), c.expected);
  // The image is empty again after the save, so nothing is carried into a next cycle.
  EXPECT_EQ(image.length(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Markers, MarkerStampCaseTest,
    ::testing::Values(
        MarkerStampBytesCase{0, 1952, {0x07, 0xA0, 0xCC, 0xDD, 0x01, 0x00, 0x00, 0x22, 0x33}},
        MarkerStampBytesCase{1, 2047, {0xAA, 0x07, 0xFF, 0xDD, 0xEE, 0x01, 0x00, 0x00, 0x33}},
        MarkerStampBytesCase{0, 200, {0x00, 0xC8, 0xCC, 0xDD, 0x01, 0x00, 0x00, 0x22, 0x33}},
        // Near the end only the bytes inside the file are written.
        MarkerStampBytesCase{5, 1552, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x06, 0x10, 0x22, 0x33}}));

TEST_F(MarkerStampTest, StampPastEndCountsEveryByteOutside) {
  // The stamp's bytes go to 5, 6, 9, 10 and 11; the file ends after 8, which leaves three writes
  // outside.
  stampMarker(image, 5, 1552, "Seed\\X1S_RM01.BIN");
  EXPECT_EQ(report.lines(), std::vector<std::string>{
                                "SHORT FILE Seed\\X1S_RM01.BIN: 3 writes past its end skipped"});
}

}  // namespace
}  // namespace ostravale
