#include "web/stored_zip.h"

#include <array>
#include <limits>

#include "core/reflected_crc.h"

namespace ostravale {

namespace {

constexpr auto kCrcTable = reflectedCrcTable(0xEDB88320u);

constexpr std::uint32_t kLocalHeader = 0x04034B50;
constexpr std::uint32_t kCentralHeader = 0x02014B50;
constexpr std::uint32_t kEndOfCentral = 0x06054B50;
constexpr std::uint16_t kVersionStored = 10;          // 1.0: stored entries, nothing more
constexpr std::uint16_t kMadeOnUnix = (3 << 8) | 20;  // so that the mode below is read
constexpr std::uint32_t kRegularFileMode = 0100644;   // rw-r--r--
constexpr std::uint16_t kExtendedTimestamp = 0x5455;  // "UT"
constexpr std::uint8_t kModificationTimeOnly = 1;

class Writer {
 public:
  void u8(std::uint8_t value) { bytes.push_back(value); }
  void u16(std::uint16_t value) {
    u8(static_cast<std::uint8_t>(value));
    u8(static_cast<std::uint8_t>(value >> 8));
  }
  void u32(std::uint32_t value) {
    u16(static_cast<std::uint16_t>(value));
    u16(static_cast<std::uint16_t>(value >> 16));
  }
  void append(std::span<const std::uint8_t> more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
  }
  void append(const std::string& text) { bytes.insert(bytes.end(), text.begin(), text.end()); }

  std::vector<std::uint8_t> bytes;
};

// Zip's date fields begin in 1980 and count seconds in twos.
std::uint16_t dosDate(const ZipTime& time) {
  if (time.year < 1980) return (1 << 5) | 1;
  return static_cast<std::uint16_t>(((time.year - 1980) << 9) | (time.month << 5) | time.day);
}

std::uint16_t dosTime(const ZipTime& time) {
  if (time.year < 1980) return 0;
  return static_cast<std::uint16_t>((time.hour << 11) | (time.minute << 5) | (time.second / 2));
}

// The extended timestamp holds a signed 32-bit time: later moments have the local fields alone.
bool timestampFits(const ZipTime& time) {
  return time.unixSeconds >= 0 && time.unixSeconds <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

std::uint32_t zipCrc32(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t byte : bytes) crc = (crc >> 8) ^ kCrcTable[(crc ^ byte) & 0xFF];
  return crc ^ 0xFFFFFFFFu;
}

std::vector<std::uint8_t> storedZip(std::span<const ZipEntry> entries, const ZipTime& time) {
  const bool stamped = timestampFits(time);
  const std::uint16_t extraSize = stamped ? 9 : 0;
  const auto writeExtra = [&](Writer& out) {
    if (!stamped) return;
    out.u16(kExtendedTimestamp);
    out.u16(5);
    out.u8(kModificationTimeOnly);
    out.u32(static_cast<std::uint32_t>(time.unixSeconds));
  };
  // The fields every entry has twice, in its local header and in the central directory.
  const auto writeCommon = [&](Writer& out, const ZipEntry& entry, std::uint32_t crc) {
    out.u16(kVersionStored);
    out.u16(0);  // no flags: the names are plain ASCII
    out.u16(0);  // stored
    out.u16(dosTime(time));
    out.u16(dosDate(time));
    out.u32(crc);
    out.u32(static_cast<std::uint32_t>(entry.bytes.size()));
    out.u32(static_cast<std::uint32_t>(entry.bytes.size()));
    out.u16(static_cast<std::uint16_t>(entry.name.size()));
    out.u16(extraSize);
  };

  Writer archive;
  Writer central;
  for (const ZipEntry& entry : entries) {
    const std::uint32_t crc = zipCrc32(entry.bytes);
    const auto offset = static_cast<std::uint32_t>(archive.bytes.size());
    archive.u32(kLocalHeader);
    writeCommon(archive, entry, crc);
    archive.append(entry.name);
    writeExtra(archive);
    archive.append(entry.bytes);

    central.u32(kCentralHeader);
    central.u16(kMadeOnUnix);
    writeCommon(central, entry, crc);
    central.u16(0);  // no comment
    central.u16(0);  // disk 0
    central.u16(0);  // no internal attributes
    central.u32(kRegularFileMode << 16);
    central.u32(offset);
    central.append(entry.name);
    writeExtra(central);
  }
  const auto centralOffset = static_cast<std::uint32_t>(archive.bytes.size());
  archive.append(central.bytes);
  archive.u32(kEndOfCentral);
  archive.u16(0);  // this disk
  archive.u16(0);  // the disk of the central directory
  archive.u16(static_cast<std::uint16_t>(entries.size()));
  archive.u16(static_cast<std::uint16_t>(entries.size()));
  archive.u32(static_cast<std::uint32_t>(central.bytes.size()));
  archive.u32(centralOffset);
  archive.u16(0);  // no comment
  return std::move(archive.bytes);
}

}  // namespace ostravale
