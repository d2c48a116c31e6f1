#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ostravale {

// The CRC-32 of zip files: polynomial 0x04C11DB7 with its bits reflected (0xEDB88320), starting
// from all bits set and inverted at the end.
std::uint32_t zipCrc32(std::span<const std::uint8_t> bytes);

struct ZipEntry {
  std::string name;  // at the top of the archive: no folder
  std::span<const std::uint8_t> bytes;
};

// The moment an archive's files carry: seconds since 1970 in UTC, and the same moment on the
// player's clock, which zip's own date fields hold (in steps of two seconds).
struct ZipTime {
  std::int64_t unixSeconds = 0;
  int year = 1980;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// A zip archive of the entries in their order, each stored as it is (no compression), with the
// time in zip's local date fields and, to the second, in the extended timestamp field that
// unpackers set the files' modification time from. Archives of 4 GiB or 65 535 entries and more
// are beyond it (the seed is 78 files of under 1 MiB in all).
std::vector<std::uint8_t> storedZip(std::span<const ZipEntry> entries, const ZipTime& time);

}  // namespace ostravale
