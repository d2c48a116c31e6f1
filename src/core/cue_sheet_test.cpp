/*
 * Checks the cue sheet reader on texts written out in the tests, with no files involved. One test
 * reads a sheet of mixed spellings and looks at the files, tracks and times it gives.
 * Parameterized suites then go through wrong lines, wrong times and the quick look at a file's
 * head. For wrong sheets the whole problem text is compared, line number included, so a change of
 * wording or of line counting shows up here.
 */
#include "core/cue_sheet.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace ostravale {
namespace {

TEST(CueSheetTest, ReadsFilesTracksAndIndexesOfEverySpelling) {
  // The sheet mixes letter cases, both line endings, tabs, an empty line, and a quoted and an
  // unquoted name with spaces. Its last line has no line end and must be read all the same.
  const CueSheet sheet = parseCueSheet(
      "\xEF\xBB\xBF"
      "REM made by some program\r\n"
      "file \"My Game (Track 1).bin\" binary\r\n"
      "  track 01 mode2/2352\r\n"
      "    index 1 00:00:00\r\n"
      "\r\n"
      "FILE My Game (Track 2).bin BINARY\n"
      "\tTRACK 02 AUDIO\n"
      "    INDEX 00 00:00:00\n"
      "    INDEX 01 00:02:00\n"
      "  TRACK 3 AUDIO\n"
      "    PREGAP 00:02:00\n"
      "    INDEX 01 100:59:74");
  EXPECT_EQ(sheet.problem, "");
  ASSERT_EQ(sheet.files.size(), 2u);
  EXPECT_EQ(sheet.files[0].name, "My Game (Track 1).bin");
  EXPECT_EQ(sheet.files[0].type, "BINARY");
  EXPECT_EQ(sheet.files[1].name, "My Game (Track 2).bin");
  ASSERT_EQ(sheet.tracks.size(), 3u);
  EXPECT_EQ(sheet.tracks[0].number, "01");
  EXPECT_EQ(sheet.tracks[0].mode, "MODE2/2352");
  EXPECT_EQ(sheet.tracks[0].file, 0u);
  // A track without INDEX 00 has no pregap start at all, which differs from the pregap start of 0
  // that the second track gives.
  EXPECT_EQ(sheet.tracks[0].pregapStart, std::nullopt);
  EXPECT_EQ(sheet.tracks[0].start, 0u);
  EXPECT_EQ(sheet.tracks[1].file, 1u);
  EXPECT_EQ(sheet.tracks[1].pregapStart, 0u);
  EXPECT_EQ(sheet.tracks[1].start, 2 * kFramesPerSecond);
  EXPECT_EQ(sheet.tracks[2].number, "3");
  EXPECT_EQ(sheet.tracks[2].file, 1u);
  // Minutes may go past 99: 100:59:74 is 6059 seconds of 75 frames and 74 more, 454499 in all.
  EXPECT_EQ(sheet.tracks[2].start, (100 * 60 + 59) * kFramesPerSecond + 74);
}

struct WrongSheetCase {
  std::string_view name;
  std::string_view text;
  std::string_view problem;
};

// GoogleTest finds this overload by its parameter type and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const WrongSheetCase& c, std::ostream* out) { *out << c.name; }

class WrongCueSheetTest : public ::testing::TestWithParam<WrongSheetCase> {};

TEST_P(WrongCueSheetTest, NamesTheFirstWrongLine) {
  EXPECT_EQ(parseCueSheet(GetParam().text).problem, GetParam().problem);
}

constexpr std::string_view kGoodStart = "FILE data.bin BINARY\n  TRACK 01 MODE1/2352\n";

INSTANTIATE_TEST_SUITE_P(
    Sheets, WrongCueSheetTest,
    ::testing::Values(
        WrongSheetCase{"TrackBeforeFile", "REM\nTRACK 01 MODE1/2352\nFILE data.bin BINARY\n",
                       "line 2: TRACK before any FILE"},
        WrongSheetCase{"IndexBeforeTrack", "FILE data.bin BINARY\nINDEX 01 00:00:00\n",
                       "line 2: INDEX before any TRACK"},
        WrongSheetCase{"FileWithoutType", "FILE data.bin\n",
                       "line 1: FILE without a name and a type"},
        WrongSheetCase{"TrackWithoutMode", "FILE data.bin BINARY\nTRACK 01\n",
                       "line 2: TRACK without its number and mode"},
        WrongSheetCase{"TrackWithAWordTooMany", "FILE data.bin BINARY\nTRACK 01 MODE1/2352 X\n",
                       "line 2: TRACK without its number and mode"},
        WrongSheetCase{"UnclosedQuote", "FILE \"data.bin BINARY\r\n",
                       "line 1: a quoted name without its closing quote"},
        // The first wrong line ends the reading: the later one is never looked at.
        WrongSheetCase{"TwoWrongLines", "FILE data.bin BINARY\nINDEX 01\nTRACK\n",
                       "line 2: INDEX before any TRACK"}),
    [](const auto& info) { return std::string(info.param.name); });

class WrongIndexTimeTest : public ::testing::TestWithParam<std::string_view> {};

TEST_P(WrongIndexTimeTest, IsNoTime) {
  const std::string text = std::string(kGoodStart) + "    INDEX 01 " + std::string(GetParam());
  EXPECT_EQ(parseCueSheet(text).problem, "line 3: INDEX without a time of the form mm:ss:ff");
}

// The times break one rule or another: seconds of 60, frames of 75, a fourth digit, an empty part,
// too few or too many parts, or a letter. The empty text leaves INDEX with two words and the last
// text gives it four, so both fail on the word count. No name generator is given, since names may
// not hold colons; the cases are numbered instead.
INSTANTIATE_TEST_SUITE_P(Times, WrongIndexTimeTest,
                         ::testing::Values("00:60:00", "00:00:75", "1000:00:00", "00::00", "00:00",
                                           "00:00:00:00", ":00:00", "00:00:", "0a:00:00", "",
                                           "00:00:00 00"));

struct LooksCase {
  std::string_view name;
  std::string_view head;
  bool cueSheet;
};

void PrintTo(const LooksCase& c, std::ostream* out) { *out << c.name; }

class LooksLikeCueSheetTest : public ::testing::TestWithParam<LooksCase> {};

TEST_P(LooksLikeCueSheetTest, TellsTextWithAFileLine) {
  const std::string_view head = GetParam().head;
  // The characters are copied into unsigned bytes, the type the function takes, so those of the
  // byte order mark arrive as values above 0x7F.
  const std::vector<std::uint8_t> bytes(head.begin(), head.end());
  EXPECT_EQ(looksLikeCueSheet(bytes), GetParam().cueSheet);
}

// FILE has to be the first word of a line and be followed by a space, which rules out a remark
// that mentions it and the word FILES. One control character spoils a head even after a good FILE
// line. The byte order mark is a literal of its own because the F of FILE would otherwise be read
// as another hex digit of the escape before it.
INSTANTIATE_TEST_SUITE_P(
    Heads, LooksLikeCueSheetTest,
    ::testing::Values(LooksCase{"FileFirst", "FILE \"a.bin\" BINARY\n", true},
                      LooksCase{"FileAfterRemarksIndentedLowerCase",
                                "REM x\r\n\t  file a.bin binary\r\n", true},
                      LooksCase{"FileAfterByteOrderMark",
                                "\xEF\xBB\xBF"
                                "FILE a.bin BINARY",
                                true},
                      LooksCase{"NoFileLine", "TRACK 01 MODE1/2352\nINDEX 01 00:00:00\n", false},
                      LooksCase{"FileInsideALine", "REM FILE a.bin BINARY\n", false},
                      LooksCase{"FilesIsNoFile", "FILES a.bin BINARY\n", false},
                      LooksCase{"ControlCharacter", "FILE a.bin BINARY\n\x01", false},
                      LooksCase{"Empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostravale
