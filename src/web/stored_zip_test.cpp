/*
 * Builds archives with storedZip and reads them back with a small reader of its own, so the layout
 * is checked against offsets written out here and not against the writer's code. readZip starts
 * from the end record, follows the central directory and compares each entry with its local
 * header. Its results let the tests look at names, bytes, checksums, modes and times. The checksum
 * function is tested by itself against known answers.
 */
#include "web/stored_zip.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostravale {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes asciiBytes(std::string_view chars) { return Bytes(chars.begin(), chars.end()); }

struct CrcCase {
  std::string_view input;
  std::uint32_t crc;
};

TEST(ZipCrc32Test, MatchesTheKnownAnswers) {
  // The check values CRC catalogues list for CRC-32 (ISO-HDLC), as zip, gzip and PNG use it.
  const CrcCase cases[] = {
      {"", 0x00000000u},
      {"a", 0xE8B7BE43u},
      {"123456789", 0xCBF43926u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  for (const CrcCase& c : cases) {
    const Bytes bytes = asciiBytes(c.input);
    EXPECT_EQ(zipCrc32(bytes), c.crc) << '"' << c.input << '"';
  }
}

// What a reader of the archive finds by walking its central directory, each entry checked
// against its local header.
struct ReadEntry {
  std::string name;
  Bytes bytes;
  std::uint32_t crc = 0;
  std::uint16_t dosTime = 0;
  std::uint16_t dosDate = 0;
  std::uint32_t mode = 0;
  std::optional<std::uint32_t> stamp;  // the extended timestamp's modification time
};

// Reads width bytes with the lowest first, going from the last byte down: 50 4B 03 04 gives
// 0x04034B50. Because at() checks its range, an offset outside the archive throws and fails the
// test instead of reading stray memory.
std::uint32_t le(const Bytes& zip, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i)
    value = value << 8 | zip.at(at + static_cast<std::size_t>(i));
  return value;
}

// Walks the extra fields, each a two-byte tag, a two-byte length and that many bytes of data. A
// timestamp field counts if its data is 5 bytes, a flag byte and a four-byte time, with the flag's
// lowest bit set to say that a modification time is present. Other fields are stepped over; an
// empty area gives no value.
std::optional<std::uint32_t> stampOf(const Bytes& zip, std::size_t at, std::size_t size) {
  for (std::size_t end = at + size; at + 4 <= end;) {
    const std::uint32_t tag = le(zip, at, 2);
    const std::uint32_t length = le(zip, at + 2, 2);
    if (tag == 0x5455 && length == 5 && (zip.at(at + 4) & 1) != 0) return le(zip, at + 5, 4);
    at += 4 + length;
  }
  return std::nullopt;
}

std::vector<ReadEntry> readZip(const Bytes& zip) {
  std::vector<ReadEntry> entries;
  // The end record takes 22 bytes when the archive has no comment, so it is looked for at exactly
  // that distance from the end.
  const std::size_t end = zip.size() - 22;
  EXPECT_EQ(le(zip, end, 4), 0x06054B50u) << "no end of central directory where it belongs";
  const std::uint32_t count = le(zip, end + 10, 2);
  EXPECT_EQ(le(zip, end + 8, 2), count);
  std::size_t at = le(zip, end + 16, 4);
  // The directory must run right up to the end record, with no gap between them.
  EXPECT_EQ(at + le(zip, end + 12, 4), end) << "central directory size";
  for (std::uint32_t i = 0; i < count; ++i) {
    EXPECT_EQ(le(zip, at, 4), 0x02014B50u);
    ReadEntry entry;
    entry.crc = le(zip, at + 16, 4);
    const std::uint32_t size = le(zip, at + 24, 4);
    EXPECT_EQ(le(zip, at + 10, 2), 0u) << "stored, not compressed";
    EXPECT_EQ(le(zip, at + 20, 4), size) << "compressed size of a stored entry";
    const std::uint32_t nameSize = le(zip, at + 28, 2);
    const std::uint32_t extraSize = le(zip, at + 30, 2);
    const std::uint32_t commentSize = le(zip, at + 32, 2);
    entry.dosTime = static_cast<std::uint16_t>(le(zip, at + 12, 2));
    entry.dosDate = static_cast<std::uint16_t>(le(zip, at + 14, 2));
    // The upper half of the external attributes holds the Unix mode.
    entry.mode = le(zip, at + 38, 4) >> 16;
    const std::size_t local = le(zip, at + 42, 4);
    entry.name.assign(zip.begin() + static_cast<std::ptrdiff_t>(at + 46),
                      zip.begin() + static_cast<std::ptrdiff_t>(at + 46 + nameSize));
    entry.stamp = stampOf(zip, at + 46 + nameSize, extraSize);

    // The local header says the same and is followed by the bytes.
    EXPECT_EQ(le(zip, local, 4), 0x04034B50u) << entry.name;
    EXPECT_EQ(le(zip, local + 14, 4), entry.crc) << entry.name;
    EXPECT_EQ(le(zip, local + 22, 4), size) << entry.name;
    EXPECT_EQ(le(zip, local + 26, 2), nameSize) << entry.name;
    const std::uint32_t localExtra = le(zip, local + 28, 2);
    // An entry without a timestamp must lack it in both places, since two empty values compare
    // equal.
    EXPECT_EQ(stampOf(zip, local + 30 + nameSize, localExtra), entry.stamp) << entry.name;
    // The local header's own extra size is used, as the format lets it differ from the central
    // one.
    const std::size_t data = local + 30 + nameSize + localExtra;
    entry.bytes.assign(zip.begin() + static_cast<std::ptrdiff_t>(data),
                       zip.begin() + static_cast<std::ptrdiff_t>(data + size));
    entries.push_back(std::move(entry));
    // The fixed part of a central record is 46 bytes, followed by the name, the extra fields and
    // the comment.
    at += 46 + nameSize + extraSize + commentSize;
  }
  // Having stepped over count records, the walk must land exactly on the end record; a wrong size
  // in one of them would show here.
  EXPECT_EQ(at, end);
  return entries;
}

TEST(StoredZipTest, HoldsEveryEntryInOrderWithItsBytesAndCrc) {
  const Bytes first = asciiBytes("123456789");
  const Bytes empty;
  // 70000 bytes do not fit in 16 bits, so a size cut short would be noticed. The empty entry
  // beside it checks that headers with no data between them are still found.
  Bytes large(70000);
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 7 + 3);
  // The entries hold spans, not copies, so the three vectors must outlive them.
  const ZipEntry entries[] = {{"X013.BIN", first}, {"X1BAlSA.BIN", empty}, {"X1Z_AS.BIN", large}};
  // The seconds are midnight UTC on 2026-01-01 plus 13:45:31, so both forms of the time name the
  // same clock reading.
  const ZipTime time{1767225600 + 13 * 3600 + 45 * 60 + 31, 2026, 1, 1, 13, 45, 31};

  const std::vector<ReadEntry> read = readZip(storedZip(entries, time));
  ASSERT_EQ(read.size(), 3u);
  for (std::size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].name, entries[i].name);
    EXPECT_EQ(read[i].bytes, Bytes(entries[i].bytes.begin(), entries[i].bytes.end()));
    EXPECT_EQ(read[i].crc, zipCrc32(entries[i].bytes));
    EXPECT_EQ(read[i].mode, 0100644u) << "a plain file the player may read and write";
    // 2026-01-01 13:45:30 in zip's fields, the odd second in the extended timestamp.
    EXPECT_EQ(read[i].dosDate, (46 << 9) | (1 << 5) | 1);
    EXPECT_EQ(read[i].dosTime, (13 << 11) | (45 << 5) | 15);
    EXPECT_EQ(read[i].stamp, time.unixSeconds);
  }
  EXPECT_EQ(read[0].crc, 0xCBF43926u);
}

// Each case lies outside one of the two time forms and within the other. Zip's year has seven bits
// counted from 1980, so 2100 is stored as 120, while 4102444800 seconds exceeds the signed limit
// of 2147483647.
TEST(StoredZipTest, TimesZipCannotHoldAreLeftOutRatherThanWrapped) {
  const Bytes bytes = asciiBytes("x");
  const ZipEntry entries[] = {{"X013.BIN", bytes}};
  struct TimeCase {
    ZipTime time;
    std::uint16_t dosDate;
    std::optional<std::uint32_t> stamp;
  };
  const TimeCase cases[] = {
      // Before 1980: the first day zip's fields can say; the timestamp still has it.
      {{86400, 1970, 1, 2, 0, 0, 0}, (0 << 9) | (1 << 5) | 1, 86400u},
      // Past 2038: zip's fields hold it, the 32-bit signed timestamp does not.
      {{4102444800, 2100, 1, 1, 0, 0, 0}, (120 << 9) | (1 << 5) | 1, std::nullopt},
  };
  for (const TimeCase& c : cases) {
    const std::vector<ReadEntry> read = readZip(storedZip(entries, c.time));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].dosDate, c.dosDate) << c.time.year;
    EXPECT_EQ(read[0].stamp, c.stamp) << c.time.year;
    EXPECT_EQ(read[0].bytes, bytes);
  }
}

// With no entries, the directory's offset and size are both 0, so the end record starts at byte 0
// and readZip's loop does not run.
TEST(StoredZipTest, AnArchiveOfNothingIsItsEndRecordAlone) {
  const std::vector<std::uint8_t> zip = storedZip({}, ZipTime{});
  ASSERT_EQ(zip.size(), 22u);
  EXPECT_TRUE(readZip(zip).empty());
}

}  // namespace
}  // namespace ostravale
