// The image reader on images that a real ISO 9660 writer made of the sample Clean files: every
// layout gives the files byte for byte; every kind of damage is named, never passed on.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "core/disc_image.h"
#include "platform/image_files.h"
#include "randomizer/classic_tool.h"
#include "tests/disc_fixtures.h"
#include "tests/memory_image_files.h"
#include "tests/sample_clean.h"
#include "tests/test_support.h"

namespace ostravale {
namespace {

using Bytes = std::vector<std::uint8_t>;
using fixtures::kBlockSize;
using fixtures::kRawSectorSize;
using fixtures::RawMode;

constexpr std::string_view kNoImages =
    "no test disc images: the Linux test build makes them with xorriso (tools/install-deps "
    "installs it) into build/test/disc-images, which the Windows build reads";

::testing::AssertionResult holds(std::string_view text, std::string_view part) {
  // An empty part is found in every text, so the callers pass over empty parts before they ask.
  if (text.find(part) != std::string_view::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << '"' << text << "\" does not hold \"" << part << '"';
}

// Every sample file read through the image as the tool spells it, except those named in skip.
void expectSampleFiles(DiscImage& image, const std::vector<std::string>& skip = {}) {
  // An entry of skip is free text: a file is left out when its name with .BIN occurs somewhere in
  // it. Lines of problems() can thus be passed as they are; "/X1Z_AS.BIN lies in sector 900"
  // leaves out X1Z_AS.
  for (const auto& [name, bytes] : sampleCleanFiles()) {
    const std::string file = std::string(name) + ".BIN";
    if (std::any_of(skip.begin(), skip.end(),
                    [&](const std::string& line) { return line.find(file) != std::string::npos; }))
      continue;
    const ReadResult read = image.read("Clean\\" + sampleFileName(name));
    EXPECT_EQ(read.status, ReadStatus::Ok) << file << ": " << read.reason;
    EXPECT_TRUE(read.bytes == bytes) << file << " differs from the sample";
  }
}

std::uint64_t le32(const Bytes& bytes, std::size_t at) {
  // The last byte is widened before its shift because a byte promotes to int, where 0x80 or more
  // shifted by 24 would reach the sign bit and spread into the upper half of the result.
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint64_t{bytes[at + 3]} << 24;
}

// A 32-bit field of ISO 9660 that is written both little- and big-endian.
void putBothEndian(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
  // Byte i of the value, counted from the lowest, goes to place i and to its mirror 7 - i:
  // 0x7FFF0000 becomes 00 00 FF 7F, then 7F FF 00 00.
  for (std::size_t i = 0; i < 4; ++i) {
    bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    bytes[at + 7 - i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

// Gives the byte offset of a directory record. Callers add the place of a field in it: 2 for the
// extent, 10 for the data length, 25 for the flags, 32 for the length of the name, 33 for the
// name. An absent name fails the test but returns 0, so the caller runs on.
std::size_t recordOf(const Bytes& iso, std::string_view name) {
  const auto record = fixtures::recordOf(iso, name);
  if (!record) ADD_FAILURE() << "no record of " << name;
  return record.value_or(0);
}

// The number of the block where a file or folder begins. One block fills one raw sector, so the
// number is multiplied by kBlockSize in the ISO image and by kRawSectorSize in a raw one.
std::size_t extentOf(const Bytes& iso, std::string_view name) {
  return le32(iso, recordOf(iso, name) + 2);
}

// A byte of a file's first data sector in the raw image.
std::size_t rawDataByte(const Bytes& iso, std::string_view name, std::size_t offset) {
  // The 24 bytes skipped are the sync pattern (12), the header (4) and the subheader (8) of a Mode
  // 2 sector. Mode 1 data begins at 16, so the Mode 1 cases work out their place themselves.
  // Extent 20 and offset 700 give 20 * 2352 + 724 = 47764.
  return extentOf(iso, name) * kRawSectorSize + 24 + offset;
}

struct Opened {
  OpenedDiscImage image;
  Bytes iso;  // the ISO image before it was wrapped
};

// A skip in SetUp also keeps the test body from running, so the bodies use folder without a check
// of their own.
class DiscImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto found = fixtures::discImagesFolder();
    if (!found) GTEST_SKIP() << kNoImages;
    folder = *found;
  }
  std::filesystem::path folder;
};

}  // namespace
}  // namespace ostravale

namespace ostravale::fixtures {
// GoogleTest finds a PrintTo through the namespace of its argument, so this one has to stand in
// the namespace of WholeImage rather than beside the tests.
void PrintTo(const WholeImage& image, std::ostream* out) { *out << image.file; }
}  // namespace ostravale::fixtures

namespace ostravale {
namespace {

// WithParamInterface adds GetParam() without a second Test base; TestWithParam derives from Test
// itself and would make that base ambiguous here.
struct WholeImageTest : DiscImageTest, ::testing::WithParamInterface<fixtures::WholeImage> {};

TEST_P(WholeImageTest, GivesEverySampleFileByteForByte) {
  DiskImageFiles files(folder / GetParam().file);
  const OpenedDiscImage opened = openDiscImage(files);
  ASSERT_NE(opened.image, nullptr) << opened.problem;
  // The message is evaluated on failure alone, so front() is not called on an empty list.
  EXPECT_TRUE(opened.image->problems().empty()) << opened.image->problems().front();
  expectSampleFiles(*opened.image);
  // Other spellings of one name, and any folder before it.
  const Bytes x1balsa = sampleCleanFiles().at("X1BAlSA");
  for (std::string_view path : {"X1BAlSA.BIN", "seed/x1balsa.bin", "Clean\\Sub\\X1BALSA.bin"}) {
    EXPECT_TRUE(opened.image->read(path).bytes == x1balsa) << path;
  }
  ASSERT_FALSE(files.opened().empty());
  EXPECT_EQ(files.opened().front().path, folder / GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(Layouts, WholeImageTest, ::testing::ValuesIn(fixtures::kWholeImages),
                         [](const auto& info) {
                           std::string name;
                           // GoogleTest wants test names without dots or dashes, so
                           // "nested-mode1.cue" turns into "nestedmode1cue". Two files that differ
                           // in punctuation alone would clash. The cast matters because isalnum is
                           // undefined for a negative char.
                           for (char c : info.param.file) {
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           return name;
                         });

TEST_F(DiscImageTest, ReadsOnlyTheDescriptorsTheFoldersAndTheGameFiles) {
  // Beside the game files the image holds 1.5 MiB of unrelated files, none of which is read.
  DiskImageFiles files(folder / "nested-mode1.cue");
  const OpenedDiscImage opened = openDiscImage(files);
  ASSERT_NE(opened.image, nullptr) << opened.problem;
  const std::uint64_t afterOpening = opened.image->bytesRead();
  std::uint64_t gameSectors = 0;
  for (const auto& [name, bytes] : sampleCleanFiles()) {
    gameSectors += (bytes.size() + kBlockSize - 1) / kBlockSize;
    ASSERT_EQ(opened.image->read(std::string(name) + ".BIN").status, ReadStatus::Ok);
  }
  // The sheet, a few volume descriptors and a sector or two of each of its 11 folders: the
  // unrelated files alone are 770 sectors.
  EXPECT_LE(afterOpening, 24 * kRawSectorSize);
  // An exact match, not a bound: a sector read twice, read ahead or taken from the folders again
  // would break it. The unit is the raw sector, since the sheet leads to a raw image.
  EXPECT_EQ(opened.image->bytesRead() - afterOpening, gameSectors * kRawSectorSize);
}

TEST_F(DiscImageTest, IsOnlyRead) {
  DiskImageFiles files(folder / "root.iso");
  const OpenedDiscImage opened = openDiscImage(files);
  ASSERT_NE(opened.image, nullptr) << opened.problem;
  // X013.BIN is on the image, so the refusal comes from writing as such and not from an unknown
  // name.
  const WriteResult write = opened.image->write("Clean\\X013.BIN", Bytes{1, 2, 3});
  EXPECT_EQ(write.status, WriteStatus::CannotOpen);
  EXPECT_EQ(write.reason, "a disc image is only read");
  EXPECT_TRUE(opened.image->read("X013.BIN").bytes == sampleCleanFiles().at("X013"));
  const ReadResult other = opened.image->read("Clean\\README.TXT");
  EXPECT_EQ(other.status, ReadStatus::CannotOpen);
  EXPECT_TRUE(holds(other.reason, "README.TXT is not one of the game files"));
}

// One kind of damage: what is done to the image, and what the reader must say.
struct DamageCase {
  std::string_view name{};
  std::string_view base{};              // the image of the folder it starts from
  std::optional<RawMode> raw{};         // wrapped into raw sectors, with their EDC
  std::string_view cue{};               // a cue sheet naming the image as "image.bin", if any
  void (*onIso)(Bytes& iso) = nullptr;  // before the wrapping
  // Receives the ISO image too, because names and extents are looked up there.
  void (*onImage)(Bytes& image, const Bytes& iso) = nullptr;  // after it
  // When this is set, the test ends after checking the opening, so problems, file and status play
  // no part.
  std::string_view openProblem{};              // the opening fails with a line holding this
  std::array<std::string_view, 2> problems{};  // lines of problems() hold these
  std::string_view file{};                     // a game file whose read fails
  ReadStatus status = ReadStatus::Ok;
  std::array<std::string_view, 3> reason{};  // what its reason, or the opening's line, holds
};

constexpr std::string_view kRemake = "damaged dump: make the image again";
constexpr std::string_view kCutShort = "the image is cut short";

// The record of one file given another name of the same length.
void renameRecord(Bytes& iso, std::string_view name, std::string_view other) {
  // The record's length and its name length stay as they are, so a longer name would overrun its
  // field and a shorter one would keep the tail of the old name.
  ASSERT_EQ(name.size(), other.size());
  std::copy(other.begin(), other.end(),
            iso.begin() + static_cast<std::ptrdiff_t>(recordOf(iso, name) + 33));
}

// Here at counts from the start of the raw sector: 0 to 11 are the sync pattern, 12 to 14 the
// address, 15 the mode and, in Mode 2, 16 to 23 the subheader.
std::uint8_t& headerByte(Bytes& raw, const Bytes& iso, std::string_view name, std::size_t at) {
  return raw[extentOf(iso, name) * kRawSectorSize + at];
}

// The step in which the damage is done decides which check it reaches. Wrong folder records are
// made in onIso, so that a wrapped image still has a valid EDC and the reader has to notice the
// contradiction itself; flipped bytes and wrong headers are made in onImage, after the EDC was
// computed.
const DamageCase kDamageCases[] = {
    {.name = "FlippedByteInModeTwoFile",
     .base = "nested.iso",
     .raw = RawMode::Mode2Form1,
     .onImage = [](Bytes& raw,
                   const Bytes& iso) { raw[rawDataByte(iso, "X1BTL114.BIN;1", 700)] ^= 0x10; },
     .file = "X1BTL114.BIN",
     .status = ReadStatus::Incomplete,
     .reason = {"X1BTL114.BIN, sector ", "fails its error check (EDC)", kRemake}},
    {.name = "FlippedByteInModeOneFile",
     .base = "nested.iso",
     .raw = RawMode::Mode1,
     .onImage =
         [](Bytes& raw, const Bytes& iso) {
           // The last data byte of the file's third sector: a check limited to the first sector
           // would let it through.
           raw[(extentOf(iso, "X013.BIN;1") + 2) * kRawSectorSize + 16 + 2047] ^= 1;
         },
     .file = "X013.BIN",
     .status = ReadStatus::Incomplete,
     .reason = {"/X013.BIN, sector ", "fails its error check (EDC)", kRemake}},
    {.name = "FlippedByteInFolder",
     .base = "nested.iso",
     .raw = RawMode::Mode2Form1,
     .onImage =
         [](Bytes& raw, const Bytes& iso) {
           raw[extentOf(iso, "FIELD") * kRawSectorSize + 24 + 40] ^= 0x80;
         },
     .openProblem = "the folder /DATA/FIELD: sector",
     .reason = {"fails its error check (EDC)", kRemake}},
    {.name = "FlippedByteInVolumeDescriptor",
     .base = "root.iso",
     .raw = RawMode::Mode1,
     .onImage = [](Bytes& raw, const Bytes&) { raw[16 * kRawSectorSize + 16 + 200] ^= 4; },
     .openProblem = "a raw image of Mode 1 sectors, but its volume descriptor: sector 16 fails",
     .reason = {kRemake}},
    {.name = "BrokenSync",
     .base = "nested.iso",
     .raw = RawMode::Mode2Form1,
     .onImage = [](Bytes& raw, const Bytes& iso) { headerByte(raw, iso, "X1EKI.BIN;1", 5) = 0; },
     .file = "X1EKI.BIN",
     .status = ReadStatus::Incomplete,
     .reason = {"has no sync pattern", kRemake}},
    {.name = "WrongAddress",
     .base = "nested.iso",
     .raw = RawMode::Mode2Form1,
     .onImage =
         [](Bytes& raw, const Bytes& iso) {
           // The address of the sector after it.
           const auto address =
               fixtures::bcdAddress(fixtures::kFirstAddress +
                                    static_cast<std::uint32_t>(extentOf(iso, "X1EKI.BIN;1")) + 1);
           // In Mode 2 Form 1 the EDC covers the subheader and the data but not the header. The
           // new address therefore leaves the EDC valid, and the reader must compare the address
           // with the sector's position to notice it.
           std::copy(address.begin(), address.end(), &headerByte(raw, iso, "X1EKI.BIN;1", 12));
         },
     .file = "X1EKI.BIN",
     .status = ReadStatus::Incomplete,
     .reason = {"carries the address", "belongs", kRemake}},
    {.name = "WrongMode",
     .base = "nested.iso",
     .raw = RawMode::Mode2Form1,
     .onImage = [](Bytes& raw, const Bytes& iso) { headerByte(raw, iso, "X1EKI.BIN;1", 15) = 1; },
     .file = "X1EKI.BIN",
     .status = ReadStatus::Incomplete,
     .reason = {"is of mode 1 in a track of mode 2", kRemake}},
    {.name = "FormTwoSector",
     .base = "nested.iso",
     .raw = RawMode::Mode2Form1,
     .onImage =
         [](Bytes& raw, const Bytes& iso) {
           // Bytes 18 and 22 are the submode and its repeat, set alike so that the copies agree:
           // 0x20 marks Form 2 and 0x08 data. The change upsets the Form 1 EDC as well, yet the
           // case wants the form named as the cause.
           headerByte(raw, iso, "X1EKI.BIN;1", 18) = headerByte(raw, iso, "X1EKI.BIN;1", 22) = 0x28;
         },
     .file = "X1EKI.BIN",
     .status = ReadStatus::Incomplete,
     .reason = {"is a Form 2 sector", kRemake}},
    {.name = "CutInsideAGameFile",
     .base = "root.iso",
     .raw = RawMode::Mode2Form1,
     .onImage = [](Bytes& raw,
                   const Bytes& iso) { raw.resize(rawDataByte(iso, "X1Z_AS.BIN;1", 100)); },
     .problems = {"/X1Z_AS.BIN lies in sector", kCutShort},
     .file = "X1Z_AS.BIN",
     .status = ReadStatus::Incomplete,
     .reason = {"past the end of the image", kCutShort}},
    {.name = "CutInsideALastSector",
     .base = "root.iso",
     .onIso = [](Bytes& iso) { iso.resize((extentOf(iso, "X1Z_AS.BIN;1") + 1) * kBlockSize - 1); },
     .problems = {"/X1Z_AS.BIN lies in sector"},
     .file = "X1Z_AS.BIN",
     .status = ReadStatus::Incomplete,
     .reason = {kCutShort}},
    {.name = "CutBeforeTheFolders",
     .base = "nested.iso",
     .raw = RawMode::Mode1,
     .onImage = [](Bytes& raw,
                   const Bytes& iso) { raw.resize(extentOf(iso, "DATA") * kRawSectorSize); },
     .openProblem = "the folder /DATA lies in sector",
     .reason = {"past the end of the image", kCutShort}},
    {.name = "CutBeforeTheVolumeDescriptor",
     .base = "root.iso",
     .raw = RawMode::Mode2Form1,
     .onImage = [](Bytes& raw, const Bytes&) { raw.resize(10 * kRawSectorSize); },
     .openProblem = "it ends before its first volume descriptor: the image is cut short"},
    {.name = "IsoCutBeforeTheVolumeDescriptor",
     .base = "root.iso",
     .onIso = [](Bytes& iso) { iso.resize(16 * kBlockSize + 100); },
     .openProblem = "an ISO 9660 image, but it ends before its first volume descriptor"},
    {.name = "IsoCutInItsSystemArea",
     .base = "root.iso",
     .onIso = [](Bytes& iso) { iso.resize(16 * kBlockSize); },
     .openProblem = "not a disc image"},
    {.name = "FolderLoopsBackToTheRoot",
     .base = "nested.iso",
     .onIso =
         [](Bytes& iso) {
           // The root's record stands at byte 156 of the volume descriptor, so its extent is at
           // 158. C now lists the root again, and a reader that kept no account of folders already
           // read would go round and round.
           putBothEndian(iso, recordOf(iso, "C") + 2,
                         static_cast<std::uint32_t>(le32(iso, 16 * kBlockSize + 158)));
         },
     .openProblem = "the folder /BATTLE/A/B/C leads back to a folder read before"},
    {.name = "FolderLoopsBackToItsParent",
     .base = "nested.iso",
     .raw = RawMode::Mode1,
     .onIso =
         [](Bytes& iso) {
           putBothEndian(iso, recordOf(iso, "TOWN") + 2,
                         static_cast<std::uint32_t>(extentOf(iso, "FIELD")));
         },
     .openProblem = "the folder /DATA/FIELD/TOWN leads back to a folder read before"},
    {.name = "FolderLargerThanAnyDisc",
     .base = "nested.iso",
     .onIso = [](Bytes& iso) { putBothEndian(iso, recordOf(iso, "DATA") + 10, 0x7FFF0000); },
     .openProblem = "the folder /DATA is given as 2147418112 bytes"},
    {.name = "ExtentPastTheEnd",
     .base = "nested.iso",
     .raw = RawMode::Mode2Form1,
     .onIso = [](Bytes& iso) { putBothEndian(iso, recordOf(iso, "X1Z_AS.BIN;1") + 2, 0x00FFFFF0); },
     .problems = {"/X1Z_AS.BIN lies in sector 16777200, past the end of the image"},
     .file = "X1Z_AS.BIN",
     .status = ReadStatus::Incomplete,
     .reason = {"past the end of the image", kCutShort}},
    {.name = "EmptyFileOfNoExtent",
     .base = "nested.iso",
     .onIso =
         [](Bytes& iso) {
           // The extent is far past the end, but with a length of 0 no sector has to be read. The
           // case expects no problem line and an empty file with status Ok.
           putBothEndian(iso, recordOf(iso, "X1Z_AS.BIN;1") + 2, 0xFFFFFFF0);
           putBothEndian(iso, recordOf(iso, "X1Z_AS.BIN;1") + 10, 0);
         },
     .file = "X1Z_AS.BIN",
     .status = ReadStatus::Ok},
    {.name = "FileLargerThanAnyGameFile",
     .base = "nested.iso",
     .onIso = [](Bytes& iso) { putBothEndian(iso, recordOf(iso, "X033.BIN;1") + 10, 0x04000001); },
     .problems = {"X033.BIN is given as 67108865 bytes, more than any game file"},
     .file = "X033.BIN",
     .status = ReadStatus::Incomplete,
     .reason = {"more than any game file"}},
    {.name = "DamagedRecord",
     .base = "root.iso",
     .onIso = [](Bytes& iso) { iso[recordOf(iso, "X019.BIN;1") + 32] = 200; },
     .openProblem = "the folder / holds a damaged record at byte"},
    {.name = "NameTwice",
     .base = "twice.iso",
     .problems = {"X013.BIN is on the image twice: /X013.BIN and /BACKUP/X013.BIN",
                  "X1EKI.BIN is on the image 3 times: /X1EKI.BIN, /A/X1EKI.BIN and /B/X1EKI.BIN"},
     .file = "X013.BIN",
     .status = ReadStatus::Ambiguous,
     .reason = {"X013.BIN is on the image twice: /X013.BIN and /BACKUP/X013.BIN"}},
    // Two records of one name in one folder, whatever their version or letter case, are the name
    // twice; only the records of a file stored in pieces share a name.
    {.name = "SecondVersionOfANameInOneFolder",
     .base = "root.iso",
     .onIso = [](Bytes& iso) { renameRecord(iso, "X019.BIN;1", "X013.BIN;2"); },
     .problems = {"X013.BIN is on the image twice: /X013.BIN;1 and /X013.BIN;2",
                  "X019.BIN is not on the image"},
     .file = "X013.BIN",
     .status = ReadStatus::Ambiguous,
     .reason = {"X013.BIN is on the image twice"}},
    {.name = "SameRecordNameTwiceInOneFolder",
     .base = "root.iso",
     .raw = RawMode::Mode1,
     .onIso = [](Bytes& iso) { renameRecord(iso, "X019.BIN;1", "X013.BIN;1"); },
     .problems = {"X013.BIN is on the image twice: /X013.BIN;1 and /X013.BIN;1"},
     .file = "X013.BIN",
     .status = ReadStatus::Ambiguous,
     .reason = {"X013.BIN is on the image twice"}},
    {.name = "NameInOtherCaseTwiceInOneFolder",
     .base = "root.iso",
     .onIso = [](Bytes& iso) { renameRecord(iso, "X019.BIN;1", "x013.bin;1"); },
     .problems = {"X013.BIN is on the image twice: /X013.BIN and /x013.bin"},
     .file = "X013.BIN",
     .status = ReadStatus::Ambiguous,
     .reason = {"X013.BIN is on the image twice"}},
    {.name = "FileStoredInTwoPieces",
     .base = "root.iso",
     .onIso =
         [](Bytes& iso) {
           // This flag tells one file in pieces from two files: SameRecordNameTwiceInOneFolder
           // makes the same change of name without it and gets Ambiguous, not Incomplete.
           iso[recordOf(iso, "X013.BIN;1") + 25] |= 0x80;  // another extent follows
           renameRecord(iso, "X019.BIN;1", "X013.BIN;1");
         },
     .problems = {"/X013.BIN is stored in several pieces"},
     .file = "X013.BIN",
     .status = ReadStatus::Incomplete,
     .reason = {"stored in several pieces", kRemake}},
    {.name = "NameMissing",
     .base = "missing.iso",
     .raw = RawMode::Mode1,
     .problems = {"X019.BIN is not on the image", "X1Z_AS.BIN is not on the image"},
     .file = "X019.BIN",
     .status = ReadStatus::CannotOpen,
     .reason = {"X019.BIN is not on the image"}},
    {.name = "FoldersNestWithoutEnd",
     .base = "deep.iso",
     .openProblem = "the folders nest deeper than 64 levels, down to /D1/D2/D3/"},
    {.name = "CueNamesAMissingBin",
     .base = "root.iso",
     .raw = RawMode::Mode1,
     .cue = "FILE \"gone (Track 1).bin\" BINARY\n TRACK 01 MODE1/2352\n  INDEX 01 00:00:00\n",
     .openProblem = "a cue sheet, but \"gone (Track 1).bin\", which it names for track 01, "
                    "cannot be opened"},
    {.name = "CueOfAnotherMode",
     .base = "root.iso",
     .raw = RawMode::Mode2Form1,
     .cue = "FILE image.bin BINARY\n TRACK 01 MODE1/2352\n  INDEX 01 00:00:00\n",
     .openProblem = "but its sectors are of mode 2"},
    {.name = "CueOfRawSectorsOverAnIso",
     .base = "root.iso",
     .cue = "FILE image.bin BINARY\n TRACK 01 MODE2/2352\n  INDEX 01 00:00:00\n",
     .openProblem = "its TRACK line should say MODE1/2048"},
    {.name = "CueTrackPastTheBin",
     .base = "root.iso",
     .raw = RawMode::Mode1,
     .cue = "FILE image.bin BINARY\n TRACK 01 MODE1/2352\n  INDEX 01 70:00:00\n",
     .openProblem = "begins past the end of \"image.bin\""},
    {.name = "CueOfTheWrongTrackStart",
     .base = "root.iso",
     .raw = RawMode::Mode1,
     .cue = "FILE image.bin BINARY\n TRACK 01 MODE1/2352\n  INDEX 01 00:00:01\n",
     .openProblem = "sector 16 carries the address 00:02:17 where 00:02:16 belongs"},
    {.name = "ImageOf2336ByteSectors",
     .base = "root.iso",
     .raw = RawMode::Mode2Form1,
     .onImage =
         [](Bytes& raw, const Bytes&) {
           // Leaving out the 16 bytes of sync and header makes 2352 - 16 = 2336 bytes a sector; a
           // last sector that is not whole is dropped.
           Bytes cut;
           for (std::size_t at = 0; at + kRawSectorSize <= raw.size(); at += kRawSectorSize)
             cut.insert(cut.end(), raw.begin() + at + 16, raw.begin() + at + kRawSectorSize);
           raw = std::move(cut);
         },
     .openProblem = "an image of 2336-byte sectors, which is not read"},
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

struct DamageTest : DiscImageTest, ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamageTest, IsNamedAndGoesNoFurther) {
  const DamageCase& c = GetParam();
  Bytes iso = test::readFile(folder / c.base);
  if (c.onIso != nullptr) c.onIso(iso);
  // A copy even without wrapping, so that iso stays intact for the lookups that onImage makes in
  // it.
  Bytes image = c.raw ? fixtures::rawImage(iso, *c.raw) : iso;
  if (c.onImage != nullptr) c.onImage(image, iso);
  MemoryImageFiles files = c.cue.empty()
                               ? MemoryImageFiles("image.bin", image)
                               : MemoryImageFiles("image.cue", Bytes(c.cue.begin(), c.cue.end()));
  if (!c.cue.empty()) files.add("image.bin", image);
  const OpenedDiscImage opened = openDiscImage(files);
  if (!c.openProblem.empty()) {
    EXPECT_EQ(opened.image, nullptr);
    EXPECT_TRUE(holds(opened.problem, c.openProblem));
    for (std::string_view part : c.reason) {
      if (!part.empty()) {
        EXPECT_TRUE(holds(opened.problem, part));
      }
    }
    return;
  }
  ASSERT_NE(opened.image, nullptr) << opened.problem;
  const std::vector<std::string>& problems = opened.image->problems();
  for (std::string_view part : c.problems) {
    if (part.empty()) continue;
    EXPECT_TRUE(std::any_of(problems.begin(), problems.end(),
                            [&](const std::string& line) { return holds(line, part); }))
        << "no problem holds \"" << part << '"';
  }
  // Cases such as FlippedByteInModeTwoFile expect no line: damage inside a file's data is not
  // listed on opening and shows when the file is read.
  if (c.problems[0].empty()) {
    EXPECT_TRUE(problems.empty()) << problems.front();
  }
  const ReadResult read = opened.image->read("Clean\\" + std::string(c.file));
  EXPECT_EQ(read.status, c.status);
  // The callers tell a damaged image from a missing file by the kind alone.
  const auto kindOf = [](ReadStatus status) {
    switch (status) {
      case ReadStatus::Ok:
        return FailureKind::None;
      case ReadStatus::CannotOpen:
        return FailureKind::NotOnImage;
      case ReadStatus::Ambiguous:
        return FailureKind::TwiceOnImage;
      case ReadStatus::Incomplete:
        break;
    }
    return FailureKind::DamagedImage;
  };
  EXPECT_EQ(read.kind, kindOf(c.status));
  // A failing read must not hand over the part it got before the damage. In EmptyFileOfNoExtent
  // the file itself has length 0.
  EXPECT_TRUE(read.bytes.empty());
  for (std::string_view part : c.reason) {
    if (!part.empty()) {
      EXPECT_TRUE(holds(read.reason, part));
    }
  }
  // The damage goes no further than the files it names.
  std::vector<std::string> named = problems;
  // The file has to be added because damage found while reading its data is not among the problem
  // lines.
  named.emplace_back(c.file);
  // A file that a case spoils must be named in problems() or be c.file, or this check fails. The
  // cases that rename the record of X019.BIN rely on it: that file is gone, and a problem line
  // naming it is what leaves it out here.
  expectSampleFiles(*opened.image, named);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamageTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Frames as a cue sheet writes them, "mm:ss:ff".
std::string cueTime(std::size_t frames) {
  std::string text;
  // A second has 75 frames, so 4661 frames are 62 seconds and 11 frames, written "01:02:11". Two
  // digits suffice below 100 minutes; from there on the first digit would run past '9'.
  for (std::size_t part : {frames / 75 / 60, frames / 75 % 60, frames % 75}) {
    if (!text.empty()) text += ':';
    text += static_cast<char>('0' + part / 10);
    text += static_cast<char>('0' + part % 10);
  }
  return text;
}

TEST_F(DiscImageTest, TheDataTrackEndsWhereTheNextTrackBegins) {
  // A file placed just past the data track, where the audio track's sectors lie in the same .bin.
  Bytes iso = test::readFile(folder / "root.iso");
  // Sectors count from 0, so the number of data sectors is also the number of the first sector
  // after them. An extent there lies within the .bin but outside the data track.
  const auto dataSectors = static_cast<std::uint32_t>(iso.size() / kBlockSize);
  putBothEndian(iso, recordOf(iso, "X1Z_AS.BIN;1") + 2, dataSectors);
  Bytes bin = fixtures::rawImage(iso, RawMode::Mode1);
  const Bytes audio = fixtures::audioSectors(450);
  bin.insert(bin.end(), audio.begin(), audio.end());
  // The second track has its INDEX 00 right after the data and its INDEX 01 150 frames, or two
  // seconds, later. The data track must end at INDEX 00; measured to INDEX 01 it would still take
  // in the file's first sector.
  const std::string sheet =
      "FILE \"image.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
      "  TRACK 02 AUDIO\n    INDEX 00 " +
      cueTime(dataSectors) + "\n    INDEX 01 " + cueTime(dataSectors + 150) + "\n";
  MemoryImageFiles files("image.cue", Bytes(sheet.begin(), sheet.end()));
  files.add("image.bin", bin);
  const OpenedDiscImage opened = openDiscImage(files);
  ASSERT_NE(opened.image, nullptr) << opened.problem;
  const std::string past = "/X1Z_AS.BIN lies in sector " + std::to_string(dataSectors) +
                           ", past the end of the image (" + std::to_string(dataSectors) +
                           " sectors)";
  ASSERT_EQ(opened.image->problems().size(), 1u);
  EXPECT_TRUE(holds(opened.image->problems().front(), past));
  EXPECT_TRUE(holds(opened.image->read("X1Z_AS.BIN").reason, past));
  // The expected text contains the file's name, so it doubles as the entry that leaves the file
  // out.
  expectSampleFiles(*opened.image, {past});
}

TEST_F(DiscImageTest, ADamagedSectorIsNamedByItsNumber) {
  const Bytes iso = test::readFile(folder / "root.iso");
  Bytes raw = fixtures::rawImage(iso, RawMode::Mode1);
  const std::size_t extent = extentOf(iso, "X013.BIN;1");
  // Byte 100 of a raw Mode 1 sector is byte 84 of its data. The message must count sectors from
  // the start of the image, not of the file: damage to the third sector of a file at 30 is named
  // as sector 32.
  raw[(extent + 2) * kRawSectorSize + 100] ^= 1;
  MemoryImageFiles files("image.bin", raw);
  const OpenedDiscImage opened = openDiscImage(files);
  ASSERT_NE(opened.image, nullptr) << opened.problem;
  EXPECT_TRUE(holds(opened.image->read("X013.BIN").reason,
                    "sector " + std::to_string(extent + 2) + " fails its error check (EDC)"));
}

// An ISO image made sector by sector as it is read, so that a tree of any size costs the test no
// memory: below the root a chain of folders with 222-byte names, at its end large folders of
// 4 MiB nested in one another, each listing 16 384 folders of 222-byte names, the first of them
// the next large one.
class CraftedTree final : public ImageBytes {
 public:
  // chain is the number of folders between the root and the large ones, large the number of large
  // ones. Sectors 16 and 17 hold the volume descriptors and 18 the root; the chain follows with
  // one sector a folder, then the large folders and last the leaf. With 48 and 15 the first large
  // folder is at 67 and the leaf at 67 + 15 * 2048 = 30787.
  CraftedTree(std::uint32_t chain, std::uint32_t large) : chain_(chain), large_(large) {}

  std::uint64_t size() const override { return std::uint64_t{leaf() + 1} * kBlockSize; }

  std::optional<std::string> readAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
    // Comparing the length with what is left after offset avoids a sum that could wrap. The first
    // test must come first, or size() - offset would itself wrap.
    if (offset > size() || into.size() > size() - offset) return "past the end";
    std::array<std::uint8_t, kBlockSize> block{};
    // Goes through the request sector by sector. For 100 bytes from offset 2000 the first pass
    // copies the last 48 bytes of sector 0, the second the first 52 of sector 1.
    for (std::size_t done = 0; done < into.size();) {
      const std::uint64_t at = offset + done;
      fillSector(static_cast<std::uint32_t>(at / kBlockSize), block);
      const std::size_t from = at % kBlockSize;
      const std::size_t n = std::min(kBlockSize - from, into.size() - done);
      std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(from), n,
                  into.begin() + static_cast<std::ptrdiff_t>(done));
      done += n;
    }
    return std::nullopt;
  }

 private:
  static constexpr std::uint32_t kRoot = 18;
  static constexpr std::uint32_t kLargeSectors = 2048;  // 4 MiB
  // 33 bytes of fixed fields and 222 of name make 255, the largest value that the record's single
  // length byte can hold.
  static constexpr std::size_t kRecord = 255;           // a 222-byte name

  std::uint32_t firstLarge() const { return kRoot + chain_ + 1; }
  // An empty folder shared by the records that lead no further. No branch of fillSector() takes
  // its sector, which stays zero and so lists nothing.
  std::uint32_t leaf() const { return firstLarge() + large_ * kLargeSectors; }

  static void putFolderRecord(std::span<std::uint8_t> record, std::uint32_t extent,
                              std::uint32_t bytes, std::size_t nameLength) {
    // Fields not written here keep their value, so the record has to lie in a cleared block. Flag
    // 0x02 marks a folder. A name of length 1 becomes the single zero byte that stands for the
    // root itself.
    record[0] = static_cast<std::uint8_t>(33 + nameLength);
    putBothEndian(record, 2, extent);
    putBothEndian(record, 10, bytes);
    record[25] = 0x02;
    record[32] = static_cast<std::uint8_t>(nameLength);
    std::fill_n(record.begin() + 33, nameLength, nameLength == 1 ? 0 : 'D');
  }

  void fillSector(std::uint32_t sector, std::span<std::uint8_t> block) const {
    // readAt() hands in the same block for sector after sector, so what the last one left has to
    // go first.
    std::fill(block.begin(), block.end(), 0);
    constexpr std::string_view kStandard = "CD001";
    if (sector == 16 || sector == 17) {
      // Type 1 is the primary volume descriptor, 255 the end of the list.
      block[0] = sector == 16 ? 1 : 255;
      std::copy(kStandard.begin(), kStandard.end(), block.begin() + 1);
      block[6] = 1;
      block[128] = block[131] = 0;
      block[129] = block[130] = 0x08;  // blocks of 2048 bytes, both byte orders
      if (sector == 16) putFolderRecord(block.subspan(156, 34), kRoot, kBlockSize, 1);
    } else if (sector >= kRoot && sector < firstLarge()) {
      // A chain folder has one record, which leads to the folder after it. The last one leads to
      // the first large folder with its 4 MiB or, when there is none, to the leaf.
      const std::uint32_t next = sector + 1 < firstLarge() ? sector + 1 : firstLarge();
      const bool large = sector + 1 == firstLarge() && large_ > 0;
      putFolderRecord(block, large || sector + 1 < firstLarge() ? next : leaf(),
                      large ? kLargeSectors * kBlockSize : kBlockSize, 222);
    } else if (sector >= firstLarge() && sector < leaf()) {
      const std::uint32_t within = (sector - firstLarge()) % kLargeSectors;
      // Steps back to the first sector of this large folder, then on by one folder. With the first
      // at 67, sector 70 gives within = 3 and nextLarge = 70 - 3 + 2048 = 2115.
      const std::uint32_t nextLarge = sector - within + kLargeSectors;
      // 2048 / 255 gives 8 records a sector, with 8 zero bytes left over; 2048 such sectors make
      // the 16 384 entries.
      for (std::size_t i = 0; i < kBlockSize / kRecord; ++i) {
        // For the last large folder nextLarge equals leaf(), so its first record leads to the leaf
        // like the others.
        const bool toNext = within == 0 && i == 0 && nextLarge < leaf();
        putFolderRecord(block.subspan(i * kRecord, kRecord), toNext ? nextLarge : leaf(),
                        toNext ? kLargeSectors * kBlockSize : kBlockSize, 222);
      }
    }
  }

  std::uint32_t chain_;
  std::uint32_t large_;
};

class CraftedTreeFiles final : public ImageFiles {
 public:
  CraftedTreeFiles(std::uint32_t chain, std::uint32_t large) : chain_(chain), large_(large) {}
  OpenedImageFile openFirst() override {
    return {std::make_unique<CraftedTree>(chain_, large_), {}};
  }
  OpenedImageFile openBeside(std::string_view) override { return {nullptr, "no such file"}; }

 private:
  std::uint32_t chain_;
  std::uint32_t large_;
};

#ifndef _WIN32
// A number of kB from the process's own status, "VmRSS:  1234 kB".
std::uint64_t statusKilobytes(std::string_view field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // The colon check keeps a name from matching a longer one that begins with it. stoull skips
    // the blanks and stops at " kB".
    if (line.starts_with(field) && line[field.size()] == ':')
      return std::stoull(line.substr(field.size() + 1));
  }
  return 0;
}
#endif

struct TreeOutcome {
  std::string problem;
  std::optional<std::uint64_t> grown;  // how far the resident memory grew, in bytes, where known
};

// The crafted tree opened: on Linux in a process of its own, whose peak of resident memory
// tells what the opening held at most.
TreeOutcome openCraftedTree(std::uint32_t chain, std::uint32_t large) {
  const auto open = [&] {
    CraftedTreeFiles files(chain, large);
    const OpenedDiscImage opened = openDiscImage(files);
    return opened.image ? std::string("opened") : opened.problem;
  };
#ifdef _WIN32
  return {open(), std::nullopt};
#else
  int pipe[2];
  if (::pipe(pipe) != 0) return {"no pipe", std::nullopt};
  // The peak of resident memory does not fall again within a process, so memory used by earlier
  // tests would hide what this opening needed.
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    const std::uint64_t before = statusKilobytes("VmRSS");
    std::string problem;
    // An exception must not travel on into the child's copy of the test program, which could then
    // run the remaining tests a second time.
    try {
      problem = open();
    } catch (...) {
      ::_exit(1);
    }
    // The first line is the growth in bytes, the rest the outcome; the parent splits them at the
    // first line break.
    const std::string report =
        std::to_string((statusKilobytes("VmHWM") - before) * 1024) + "\n" + problem;
    const bool sent =
        ::write(pipe[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(pipe[1]);
  std::string report;
  std::array<char, 4096> chunk{};
  // Reading ends when no process has the writing end open, which is why the parent closed its own
  // copy just before. It comes before waitpid(), since a report larger than the pipe's buffer
  // would block the child while the parent waited for it.
  for (ssize_t got; (got = ::read(pipe[0], chunk.data(), chunk.size())) > 0;)
    report.append(chunk.data(), static_cast<std::size_t>(got));
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  const auto line = report.find('\n');
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || line == std::string::npos) {
    return {"the opening ended the process (status " + std::to_string(status) + ")", std::nullopt};
  }
  return {report.substr(line + 1), std::stoull(report.substr(0, line))};
#endif
}

TEST(CraftedTreeTest, AWideTreeDeepDownIsRefusedInLittleMemory) {
  // 48 folders of long names, then 65 536 folders below them before the reader gives up: were
  // each to keep its whole path, that would be over 700 MiB.
  const TreeOutcome outcome = openCraftedTree(48, 15);
  EXPECT_TRUE(holds(outcome.problem, "the image holds more than 65536 folders: damaged dump"));
  // The address sanitizer keeps freed memory resident a while, to catch late uses.
#ifndef __SANITIZE_ADDRESS__
  if (outcome.grown) {
    EXPECT_LT(*outcome.grown, std::uint64_t{40} << 20);
  }
#endif
  // Without the wide folders the same chain is read to its end.
  EXPECT_EQ(openCraftedTree(48, 0).problem, "opened");
}

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
// The limit on address space holds for a whole process and would starve the tests that follow, so
// the tool runs in a child.
TEST(CraftedTreeTest, ClassicToolOutOfMemoryWhileOpeningAnImageSaysSoInOneLine) {
  test::TempFolder folder;
  {
    CraftedTree tree(0, 1);  // a folder of 4 MiB to read
    Bytes bytes(tree.size());
    ASSERT_EQ(tree.readAt(0, bytes), std::nullopt);
    test::writeFile(folder.path() / "game.iso", bytes);
  }
  // What the child collects in lines stays in its own memory, so it is passed on through this
  // file.
  const std::filesystem::path err = folder.path() / "err.txt";
  const pid_t child = ::fork();
  if (child == 0) {
    // Far less address space than the folder needs, enough for everything else.
    const rlimit limit{(statusKilobytes("VmSize") + 1024) * 1024, RLIM_INFINITY};
    // The console and the streams are made before the limit takes hold, which leaves 1024 kB more
    // than the child already has, against a folder of 4096 kB.
    test::RecordingConsole console;
    std::ostringstream out;
    std::ostringstream lines;
    constexpr std::string_view kArguments[] = {"game.iso"};
    // 99 and 98 differ from the 1 expected of the tool, so a failure tells a limit that was not
    // set from an exception that got out.
    int status = 99;  // no limit set
    try {
      if (::setrlimit(RLIMIT_AS, &limit) == 0) {
        status = runClassicTool(kArguments, {folder.path(), [] { return 5u; }, false, {}}, console,
                                out, lines);
      }
    } catch (...) {
      status = 98;  // what the tool let escape would have ended it with the runtime's abort
    }
    std::ofstream(err) << lines.str();
    ::_exit(status);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const Bytes said = test::readFile(err);
  // The whole text is compared, so a second line, or something written before the memory ran out,
  // fails the test.
  EXPECT_EQ(std::string(said.begin(), said.end()), "ostravale-randomizer: out of memory\n");
}
#endif

}  // namespace
}  // namespace ostravale
