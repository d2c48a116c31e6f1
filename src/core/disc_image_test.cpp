/*
 * Checks the sector CRC against known values, then feeds openDiscImage inputs it must refuse and
 * looks at the reason it gives. The images live in memory: rawSectors builds sectors with little
 * more than a header, and MemoryImageFiles hands them out by name. Two parameterized suites share
 * one pattern, a table row with a name, an input and an expected piece of the problem line. One
 * varies the content of the first file, the other the text of a cue sheet over a fixed set of
 * track files. Both expect a null image, so a successful opening is not covered here.
 */
#include "core/disc_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/memory_image_files.h"

namespace ostravale {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A literal passed here loses its closing zero byte, so the CRC and the parser see only the
// visible characters.
Bytes text(std::string_view chars) { return Bytes(chars.begin(), chars.end()); }

::testing::AssertionResult holds(std::string_view line, std::string_view part) {
  if (line.find(part) != std::string_view::npos) return ::testing::AssertionSuccess();
  // Puts both strings into the failure message; a bare find inside EXPECT_TRUE would report only
  // false.
  return ::testing::AssertionFailure() << '"' << line << "\" does not hold \"" << part << '"';
}

TEST(SectorEdcTest, MatchesTheKnownAnswers) {
  // The check value of this CRC over the nine digits, as CRC catalogues list it.
  EXPECT_EQ(sectorEdc(text("123456789")), 0x6EC2EDC4u);
  // The CRC starts from 0 and nothing is mixed in at the end, so no input leaves 0.
  EXPECT_EQ(sectorEdc({}), 0u);
  // Over bytes and their EDC, little-endian, the CRC leaves nothing: a sector checks itself so.
  Bytes guarded = text("any sector's bytes");
  // Taken before the loop, since the loop appends to the very bytes it covers.
  const std::uint32_t edc = sectorEdc(guarded);
  // Lowest byte first: an EDC of 0x6EC2EDC4 would be appended as C4 ED C2 6E.
  for (int i = 0; i < 4; ++i) guarded.push_back(static_cast<std::uint8_t>(edc >> (8 * i)));
  EXPECT_EQ(sectorEdc(guarded), 0u);
  // Each byte counts, and so does its place.
  EXPECT_NE(sectorEdc(text("123456798")), 0x6EC2EDC4u);
  EXPECT_NE(sectorEdc(text("1234567890")), 0x6EC2EDC4u);
}

// The first sector of a raw image: sync, address 00:02:00, the mode given, nothing else.
Bytes rawSectors(std::uint8_t mode, std::size_t sectors) {
  // The zero fill matters: bytes 0 and 11 of the sync stay 00 around the ten FF bytes, and the
  // user data stays empty.
  Bytes raw(sectors * 2352);
  for (std::size_t s = 0; s < sectors; ++s) {
    for (int i = 1; i <= 10; ++i) raw[s * 2352 + i] = 0xFF;
    raw[s * 2352 + 15] = mode;
  }
  // Sets the seconds of the first sector's address only, so sectors must be at least 1. Later
  // sectors keep 00:00:00, which is what the case without a file system relies on at sector 16.
  raw[13] = 0x02;
  return raw;
}

// One row of the table. The name becomes part of the test's name, so it must be unique and hold
// only letters, digits or underscores; problem need only occur somewhere in the reported line.
struct FirstFileCase {
  std::string_view name;
  Bytes bytes;
  std::string_view problem;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be printed as a dump of the struct's raw bytes.
void PrintTo(const FirstFileCase& c, std::ostream* out) { *out << c.name; }

class FirstFileTest : public ::testing::TestWithParam<FirstFileCase> {};

TEST_P(FirstFileTest, IsToldApartByItsContent) {
  // The file name is the same for every row, so only the content can change the outcome.
  MemoryImageFiles files("image.bin", GetParam().bytes);
  const OpenedDiscImage opened = openDiscImage(files);
  EXPECT_EQ(opened.image, nullptr);
  EXPECT_TRUE(holds(opened.problem, GetParam().problem));
}

// The sizes are chosen around sector 16, where the volume descriptors begin. In raw sectors that
// is byte 16 * 2352 = 37632: 12 sectors end at 28224, short of it, while 20 sectors reach 47040
// and get as far as the address check. There 00:02:16 is expected because addresses start at
// 00:02:00 and sector 16 lies 16 frames on. The 3001 bytes are a multiple of neither 2048 nor
// 2352.
INSTANTIATE_TEST_SUITE_P(
    Contents, FirstFileTest,
    ::testing::Values(
        FirstFileCase{"Empty", {}, "not a disc image"},
        FirstFileCase{"Text", text("Ostravale, disc 1\r\nTRACK 01 is not a cue sheet\r\n"),
                      "not a disc image"},
        FirstFileCase{"Zeros", Bytes(100000), "not a disc image"},
        FirstFileCase{"OnesOfAnySize", Bytes(3001, 0xFF), "not a disc image"},
        FirstFileCase{"CueSheetTooLarge",
                      [] {
                        constexpr std::string_view kLine = "FILE \"game.bin\" BINARY\n";
                        // Padded with spaces, so the content remains plain text behind a
                        // well-formed FILE line.
                        Bytes sheet(70000, ' ');
                        std::copy(kLine.begin(), kLine.end(), sheet.begin());
                        return sheet;
                      }(),
                      "not a disc image"},
        FirstFileCase{"RawSectorsOfModeZero", rawSectors(0, 20),
                      "a raw image of 2352-byte sectors, but its first sector is of mode 0"},
        FirstFileCase{"RawSectorsOfModeOneBeforeTheirDescriptor", rawSectors(1, 12),
                      "a raw image of Mode 1 sectors, but it ends before its first volume "
                      "descriptor: the image is cut short"},
        FirstFileCase{"RawSectorsWithoutFileSystem", rawSectors(2, 20),
                      "a raw image of Mode 2 Form 1 sectors, but its volume descriptor: sector 16 "
                      "carries the address 00:00:00 where 00:02:16 belongs"}),
    [](const auto& info) { return std::string(info.param.name); });

struct CueCase {
  std::string_view name;
  std::string_view sheet;
  std::string_view problem;
};

void PrintTo(const CueCase& c, std::ostream* out) { *out << c.name; }

class CueSheetTest : public ::testing::TestWithParam<CueCase> {};

TEST_P(CueSheetTest, NamesWhatIsWrong) {
  MemoryImageFiles files("Game (Disc 1).cue", text(GetParam().sheet));
  // Too short for a file system: a sheet that gets as far as its data track says so.
  files.add("data.bin", rawSectors(1, 4));
  // Mode 2, to agree with the MODE2/2352 track of the sheet that names it.
  files.add("my game (1).bin", rawSectors(2, 4));
  files.add("music.bin", Bytes(2352 * 10, 0x55));
  const OpenedDiscImage opened = openDiscImage(files);
  EXPECT_EQ(opened.image, nullptr);
  EXPECT_TRUE(holds(opened.problem, GetParam().problem));
}

// Line numbers in the messages count from 1. In 00:61:00 the seconds exceed 59. Track 02 begins at
// its INDEX 00, frame 5, before track 01 at frame 10, even though its INDEX 01 is at frame 150. No
// data.wav is added, so the WAVE type has to be reported before any attempt to open it. The byte
// order mark is a literal of its own because the f of "file" would otherwise be read as another
// digit of the last hex escape.
INSTANTIATE_TEST_SUITE_P(
    Sheets, CueSheetTest,
    ::testing::Values(
        CueCase{"TrackBeforeFile", "TRACK 01 MODE1/2352\nFILE data.bin BINARY\n",
                "a cue sheet, but line 1: TRACK before any FILE"},
        CueCase{"UnclosedQuote", "REM\nFILE \"data.bin BINARY\n",
                "a cue sheet, but line 2: a quoted name without its closing quote"},
        CueCase{"IndexWithoutTime",
                "FILE data.bin BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:61:00\n",
                "a cue sheet, but line 3: INDEX without a time of the form mm:ss:ff"},
        CueCase{"OnlyAudio", "FILE music.bin BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
                "a cue sheet without a data track"},
        CueCase{"DataTrackInWave",
                "FILE data.wav WAVE\n  TRACK 01 MODE1/2352\n  INDEX 01 00:00:00\n",
                "a cue sheet whose track 01 is in a WAVE file, where a data track is BINARY"},
        CueCase{"SectorsOf2336Bytes",
                "FILE data.bin BINARY\n  TRACK 01 MODE2/2336\n    INDEX 01 00:00:00\n",
                "a cue sheet of a MODE2/2336 track, which is not read"},
        CueCase{"NoIndexOne",
                "FILE data.bin BINARY\n  TRACK 01 MODE1/2352\n    INDEX 00 00:00:00\n",
                "a cue sheet, but its track 01 has no INDEX 01"},
        CueCase{"MissingBin",
                "FILE \"lost (Track 1).bin\" BINARY\n TRACK 01 MODE1/2352\n INDEX 01 00:00:00\n",
                "a cue sheet, but \"lost (Track 1).bin\", which it names for track 01, cannot be "
                "opened: No such file or directory"},
        CueCase{"TracksThatDoNotAddUp",
                "FILE data.bin BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:10\n"
                "  TRACK 02 AUDIO\n    INDEX 00 00:00:05\n    INDEX 01 00:02:00\n",
                "a cue sheet whose tracks do not add up: track 02 begins before track 01"},
        // The first data track is read, in its own file, whatever comes before it.
        CueCase{"DataAfterAudio",
                "FILE music.bin BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                "FILE \"data.bin\" BINARY\n  TRACK 02 MODE1/2352\n    INDEX 01 00:00:00\n",
                "a cue sheet of a MODE1/2352 track in \"data.bin\", but it ends before its first "
                "volume descriptor"},
        CueCase{"UnquotedNameWithSpaces",
                "\xEF\xBB\xBF"
                "file my game (1).bin binary\r\n  track 1 mode2/2352\r\n    index 1 00:00:00\r\n",
                "a cue sheet of a MODE2/2352 track in \"my game (1).bin\", but it ends before"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostravale
