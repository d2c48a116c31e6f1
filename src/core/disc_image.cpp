#include "core/disc_image.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <map>
#include <set>
#include <utility>

#include "core/cue_sheet.h"
#include "core/reflected_crc.h"
#include "core/staging_list.h"
#include "core/tool_paths.h"

namespace ostravale {

namespace {

constexpr std::uint64_t kRawSector = 2352;
constexpr std::uint64_t kBlock = 2048;
constexpr std::uint32_t kFirstDescriptor = 16;
// The volume descriptor set of a disc holds a handful; a longer one is damage.
constexpr std::uint32_t kMostDescriptors = 64;
// Bounds no game disc comes near, so that a damaged directory never drives a large allocation
// or a long walk; a game file is bounded as in every store, by kLargestGameFile.
constexpr std::uint64_t kLargestFolder = 4ull << 20;
constexpr std::uint64_t kAllFolders = 64ull << 20;
constexpr std::size_t kMostFolders = 65536;
constexpr int kDeepestFolder = 64;
constexpr std::size_t kMostPlaces = 8;  // places of one game name kept for the message
constexpr std::uint64_t kLargestCueSheet = 64ull << 10;
// Raw sectors read in one call: a game file of a few dozen sectors is one read.
constexpr std::uint64_t kSectorsPerRead = 32;
// The address of the first sector of the first track: two seconds of lead-in come before it.
constexpr std::uint32_t kFirstTrackAddress = 2 * kFramesPerSecond;

// Opens every raw sector. openTrack tells a raw image from other files by it, and checkSector uses
// it to notice data that has slipped out of place.
constexpr std::array<std::uint8_t, 12> kSync = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
// Ends messages about contents that contradict themselves; kCutShort ends those where something
// lies beyond the sectors the image has.
constexpr std::string_view kRemakeImage = "damaged dump: make the image again";
constexpr std::string_view kCutShort = "the image is cut short: make the image again";

constexpr auto kEdcTable = reflectedCrcTable(0xD8018001u);

// The same code eight bytes at a time: table k gives the effect of a byte followed by k zero
// bytes, so that eight lookups replace eight dependent steps.
constexpr std::array<std::array<std::uint32_t, 256>, 8> makeEdcSlices() {
  std::array<std::array<std::uint32_t, 256>, 8> slices{};
  slices[0] = kEdcTable;
  for (std::size_t k = 1; k < slices.size(); ++k) {
    for (std::size_t i = 0; i < 256; ++i) {
      const std::uint32_t before = slices[k - 1][i];
      // Adding one more zero byte to a remainder shifts its low byte out and folds that byte's
      // table entry into the rest, so table k follows from table k - 1.
      slices[k][i] = (before >> 8) ^ kEdcTable[before & 0xFF];
    }
  }
  return slices;
}
constexpr auto kEdcSlices = makeEdcSlices();

// Neither this nor le32 checks the range: the caller must know that the bytes from at on exist.
std::uint32_t le16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8);
}

std::uint32_t le32(std::span<const std::uint8_t> bytes, std::size_t at) {
  // The bytes are widened to unsigned before shifting, because a top byte of 0x80 or more shifted
  // by 24 would not fit a signed int.
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// Rounds up: 2048 bytes take one sector, 2049 take two and 0 take none. Sizes here come from
// 32-bit fields, so the sum cannot wrap.
std::uint64_t sectorsFor(std::uint64_t bytes) { return (bytes + kBlock - 1) / kBlock; }

// "lies in sectors 40 to 44, past the end of the image (42 sectors)".
std::string pastTheEnd(std::uint64_t first, std::uint64_t count, std::uint64_t sectors) {
  std::string line = count > 1 ? "lies in sectors " + std::to_string(first) + " to " +
                                     std::to_string(first + count - 1)
                               : "lies in sector " + std::to_string(first);
  return line + ", past the end of the image (" + std::to_string(sectors) + " sectors)";
}

// A sector address as minutes, seconds and frames, "00:02:16".
std::string addressText(std::uint64_t address) {
  // Address 166 is 2 * 75 + 16, hence 16 frames, 2 seconds and 0 minutes.
  const std::uint64_t frames = address % kFramesPerSecond;
  const std::uint64_t seconds = address / kFramesPerSecond % 60;
  const std::uint64_t minutes = address / kFramesPerSecond / 60;
  std::string text;
  for (std::uint64_t part : {minutes, seconds, frames}) {
    if (!text.empty()) text += ':';
    if (part < 10) text += '0';
    text += std::to_string(part);
  }
  return text;
}

// The address a raw sector's header gives in binary-coded decimal, or nullopt when it is none.
std::optional<std::uint32_t> headerAddress(std::span<const std::uint8_t> sector) {
  std::array<std::uint32_t, 3> parts{};
  for (std::size_t i = 0; i < 3; ++i) {
    // Each half of a byte is one decimal digit, so 0x16 means 16 and not 22. A half above 9 is no
    // digit and makes the whole address invalid.
    const std::uint32_t high = sector[12 + i] >> 4;
    const std::uint32_t low = sector[12 + i] & 0x0F;
    if (high > 9 || low > 9) return std::nullopt;
    parts[i] = high * 10 + low;
  }
  // Minutes need no test of their own, since two decimal digits already keep them at 99 or below.
  if (parts[1] >= 60 || parts[2] >= kFramesPerSecond) return std::nullopt;
  return (parts[0] * 60 + parts[1]) * kFramesPerSecond + parts[2];
}

// Bytes of a name as a message may show them: anything but printable ASCII becomes '?'.
std::string printable(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (std::uint8_t byte : bytes)
    text += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '?';
  return text;
}

// "X013.BIN;1" and "X013.BIN." as the game's "X013.BIN", folded: the version and the dot of a
// name without extension are no part of it.
std::string plainName(std::string name) {
  // The version goes first, because it hides the dot behind it: "README.;1" becomes "README." and
  // then "README". Letter case passes through unchanged; noteFile folds it for the lookup.
  const auto version = name.find(';');
  if (version != std::string::npos) name.erase(version);
  while (!name.empty() && name.back() == '.') name.pop_back();
  return name;
}

}  // namespace

// The pieces of the reader's state, named outside an anonymous namespace since State holds them.
namespace disc {

// Cooked sectors are the bare 2048 data bytes. The two raw kinds differ in where the data begin
// (byte 16 or 24) and in which bytes the check code covers.
enum class SectorKind { Cooked, Mode1, Mode2Form1 };

// The data track: where its sectors lie in which file, and what they are.
struct Track {
  // Borrowed from State::files, which owns the open file for as long as the state lives.
  ImageBytes* file = nullptr;
  std::uint64_t start = 0;    // its first byte in the file
  std::uint64_t sectors = 0;  // whole sectors in the file from start on
  SectorKind kind = SectorKind::Cooked;
  // Sector n of the track must carry this address plus n. It is 150 from the start for the first
  // track of a disc; otherwise checkSector derives it from the first sector it sees.
  std::optional<std::uint32_t> firstAddress;  // the header address of its sector 0, once known
};

// The first thing that went wrong in a readSectors call. It converts to true when there is a
// fault, so "if (fault = ...)" enters the failure branch. faultLine turns it into text.
struct SectorFault {
  enum class Kind { None, PastEnd, Unreadable, Damaged };
  Kind kind = Kind::None;
  std::uint64_t sector = 0;
  std::string detail;

  explicit operator bool() const { return kind != Kind::None; }
};

// One place of a game file's name in the directory tree.
struct Place {
  std::string path;      // "/DATA/X013.BIN"
  std::string recorded;  // "/DATA/X013.BIN;1", as its folder records it
  std::uint64_t extent = 0;
  std::uint64_t size = 0;
  std::string problem;     // why it cannot be read, found while opening; empty when it can
  bool continued = false;  // its last record says that another extent of the file follows
};

// One entry for each name of the staging list, made before the image is read, so a file the walk
// does not meet keeps an empty places list and is reported as missing.
struct GameSlot {
  std::string display;  // "X1BAlSA.BIN", as the staging list spells it
  std::vector<Place> places;
  std::size_t placesFound = 0;  // also those past kMostPlaces
  std::string problem;          // the line of problems(), for a file missing, twice or damaged
};

}  // namespace disc

using disc::GameSlot;
using disc::Place;
using disc::SectorFault;
using disc::SectorKind;
using disc::Track;

namespace {

// The distance from one sector to the next in the file, not the amount of data in a sector.
std::uint64_t sectorSize(SectorKind kind) {
  return kind == SectorKind::Cooked ? kBlock : kRawSector;
}

}  // namespace

// The code starts from 0 and has no final inversion, so a run of zero bytes gives 0. Input of any
// length works.
std::uint32_t sectorEdc(std::span<const std::uint8_t> bytes) {
  std::uint32_t edc = 0;
  std::size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    // The running value is four bytes wide, so it is mixed into the first four of the eight. The
    // first byte has seven after it and uses table 7; the last has none and uses table 0.
    const std::uint32_t low = edc ^ le32(bytes, at);
    const std::uint32_t high = le32(bytes, at + 4);
    edc = kEdcSlices[7][low & 0xFF] ^ kEdcSlices[6][(low >> 8) & 0xFF] ^
          kEdcSlices[5][(low >> 16) & 0xFF] ^ kEdcSlices[4][low >> 24] ^
          kEdcSlices[3][high & 0xFF] ^ kEdcSlices[2][(high >> 8) & 0xFF] ^
          kEdcSlices[1][(high >> 16) & 0xFF] ^ kEdcSlices[0][high >> 24];
  }
  // Finishes the last one to seven bytes singly. The two ranges checkSector sums are 2064 and 2056
  // bytes, both multiples of eight, so they leave nothing for this loop.
  for (; at < bytes.size(); ++at) edc = (edc >> 8) ^ kEdcTable[(edc ^ bytes[at]) & 0xFF];
  return edc;
}

struct DiscImage::State {
  // Held by pointer so that adding a file moves the pointers and not the files: Track::file and
  // the references keep returned stay valid.
  std::vector<std::unique_ptr<ImageBytes>> files;
  Track track;
  std::string format;
  // Counts the bytes asked for, failed reads and format probes included. A raw sector counts in
  // full, as 2352.
  std::uint64_t bytesRead = 0;
  std::vector<GameSlot> slots;                // staging list order
  std::map<std::string, std::size_t> slotOf;  // by folded "X013.BIN"
  std::vector<std::string> problems;

  State() {
    for (std::string_view name : kStagingList) {
      const std::string display = std::string(name) + ".BIN";
      // The map holds positions rather than pointers, because slots is still growing and may move
      // its elements.
      slotOf.emplace(foldPath(display), slots.size());
      slots.push_back({display, {}, 0, {}});
    }
  }

  ImageBytes& keep(std::unique_ptr<ImageBytes> file) {
    files.push_back(std::move(file));
    return *files.back();
  }

  std::optional<std::string> readBytes(ImageBytes& file, std::uint64_t offset,
                                       std::span<std::uint8_t> into) {
    bytesRead += into.size();
    return file.readAt(offset, into);
  }

  // What is wrong with a raw sector of the track, or nullopt when nothing is.
  std::optional<std::string> checkSector(std::span<const std::uint8_t> sector,
                                         std::uint64_t number) {
    // Expects a whole sector of 2352 bytes. The tests run from the coarsest to the finest, so the
    // message names the plainest sign of damage: sync, mode, address, form and last the check
    // code.
    if (!std::equal(kSync.begin(), kSync.end(), sector.begin())) return "has no sync pattern";
    const unsigned mode = track.kind == SectorKind::Mode1 ? 1 : 2;
    if (sector[15] != mode) {
      return "is of mode " + std::to_string(sector[15]) + " in a track of mode " +
             std::to_string(mode);
    }
    const auto address = headerAddress(sector);
    if (!address) return "carries no valid address";
    // For a track with an unknown start, the first sector checked sets it: sector 16 carrying
    // address 166 gives 150. An address below the sector number would make the subtraction wrap,
    // so it is left to the test that follows.
    if (!track.firstAddress && *address >= number) {
      track.firstAddress = static_cast<std::uint32_t>(*address - number);
    }
    if (!track.firstAddress) {
      return "carries the address " + addressText(*address) + ", before its track begins";
    }
    // Finds sectors the dump lost or repeated, which are intact in themselves but shift what comes
    // after. With a start of 150, sector 40 must carry 190, "00:02:40".
    if (*address != *track.firstAddress + number) {
      return "carries the address " + addressText(*address) + " where " +
             addressText(*track.firstAddress + number) + " belongs";
    }
    // The end of the bytes the code covers, and so also the place where the stored code begins.
    std::size_t guarded = 2064;  // Mode 1: sync, header and data
    if (track.kind == SectorKind::Mode2Form1) {
      if ((sector[18] & 0x20) != 0) return "is a Form 2 sector, which holds no file data";
      guarded = 2072;  // Form 1: both copies of the subheader and the data
    }
    // Mode 1 sums bytes 0 to 2063. Form 1 leaves out sync and header and sums the 2056 bytes from
    // 16 to 2071.
    if (sectorEdc(sector.subspan(track.kind == SectorKind::Mode1 ? 0 : 16,
                                 track.kind == SectorKind::Mode1 ? guarded : guarded - 16)) !=
        le32(sector, guarded)) {
      return std::string("fails its error check (EDC)");
    }
    return std::nullopt;
  }

  // The 2048 data bytes of count sectors from first on, into out (count * 2048 bytes).
  SectorFault readSectors(std::uint64_t first, std::uint64_t count, std::span<std::uint8_t> out) {
    using Kind = SectorFault::Kind;
    if (first > track.sectors || count > track.sectors - first) return {Kind::PastEnd, first, {}};
    if (track.kind == SectorKind::Cooked) {
      if (auto problem = readBytes(*track.file, track.start + first * kBlock, out)) {
        return {Kind::Unreadable, first, *problem};
      }
      return {};
    }
    const std::size_t dataAt = track.kind == SectorKind::Mode1 ? 16 : 24;
    std::vector<std::uint8_t> chunk(std::min(count, kSectorsPerRead) * kRawSector);
    for (std::uint64_t done = 0; done < count;) {
      const std::uint64_t n = std::min(kSectorsPerRead, count - done);
      const std::span<std::uint8_t> raw(chunk.data(), n * kRawSector);
      if (auto problem = readBytes(*track.file, track.start + (first + done) * kRawSector, raw)) {
        return {Kind::Unreadable, first + done, *problem};
      }
      for (std::uint64_t i = 0; i < n; ++i) {
        const auto sector = raw.subspan(i * kRawSector, kRawSector);
        if (auto damage = checkSector(sector, first + done + i)) {
          return {Kind::Damaged, first + done + i, *damage};
        }
        const auto data = sector.subspan(dataAt, kBlock);
        std::copy(data.begin(), data.end(), out.subspan((done + i) * kBlock).begin());
      }
      done += n;
    }
    return {};
  }

  // "sector 4711 fails its error check (EDC): damaged dump: make the image again".
  std::string faultLine(const SectorFault& fault) const {
    using Kind = SectorFault::Kind;
    const std::string sector = "sector " + std::to_string(fault.sector);
    switch (fault.kind) {
      case Kind::PastEnd:
        return pastTheEnd(fault.sector, 1, track.sectors) + ": " + std::string(kCutShort);
      case Kind::Unreadable:
        return sector + " cannot be read: " + fault.detail;
      case Kind::Damaged:
        return sector + ' ' + fault.detail + ": " + std::string(kRemakeImage);
      // No fault gives an empty line.
      case Kind::None:
        break;
    }
    return {};
  }

  std::optional<std::string> readVolume();
  std::optional<std::string> walkTree(std::uint64_t rootExtent, std::uint64_t rootSize);
  void noteFile(const std::string& folder, std::span<const std::uint8_t> record,
                const std::string& name, const std::string& recorded, std::uint64_t extent,
                std::uint64_t size);
  void listProblems();
};

namespace {

// A directory record's fields, once its length is known to hold them.
struct Record {
  // The first block of the data, already past any extended attribute record, whose length
  // parseRecord adds.
  std::uint64_t extent = 0;
  std::uint64_t size = 0;
  std::uint8_t flags = 0;
  // A view into the caller's buffer, valid until that buffer is refilled.
  std::span<const std::uint8_t> name;
};

// The record at the start of bytes, or nullopt when it does not fit there.
std::optional<Record> parseRecord(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  const std::size_t length = bytes[0];
  // The fixed fields take 33 bytes and a name at least one more, hence 34. Because shorter lengths
  // are refused, walkTree moves forward with every record it accepts.
  if (length < 34 || length > bytes.size()) return std::nullopt;
  const std::size_t nameLength = bytes[32];
  // "X013.BIN;1" has 10 characters and needs a record of at least 43 bytes. A longer record is
  // fine, as whatever follows the name is ignored.
  if (nameLength == 0 || 33 + nameLength > length) return std::nullopt;
  // An extended attribute record comes before the data in the extent.
  return Record{static_cast<std::uint64_t>(le32(bytes, 2)) + bytes[1], le32(bytes, 10), bytes[25],
                bytes.subspan(33, nameLength)};
}

// Bits of the flags byte, byte 25 of a record.
constexpr std::uint8_t kDirectoryFlag = 0x02;
constexpr std::uint8_t kMoreExtentsFlag = 0x80;

}  // namespace

void DiscImage::State::noteFile(const std::string& folder, std::span<const std::uint8_t> record,
                                const std::string& name, const std::string& recorded,
                                std::uint64_t extent, std::uint64_t size) {
  const auto found = slotOf.find(foldPath(name));
  if (found == slotOf.end()) return;
  GameSlot& slot = slots[found->second];
  const std::string path = folder + "/" + name;
  const bool continues = (record[25] & kMoreExtentsFlag) != 0;
  // A file of several extents has one record for each, all of one path, every one but the last
  // saying that more follow. Any other record of a name met before is that name a second time,
  // whatever its version (X013.BIN;1 and X013.BIN;2), as a file in a second folder is.
  for (Place& place : slot.places) {
    if (place.path == path && place.continued) {
      place.continued = continues;
      return;
    }
  }
  ++slot.placesFound;
  if (slot.places.size() == kMostPlaces) return;
  Place place{path, folder + "/" + recorded, extent, size, {}, continues};
  const std::string& where = path;
  if (continues) {
    place.problem = where + " is stored in several pieces, which no game disc does: " +
                    std::string(kRemakeImage);
  } else if (record[26] != 0 || record[27] != 0) {
    place.problem =
        where + " is stored interleaved, which no game disc does: " + std::string(kRemakeImage);
  } else if (size > kLargestGameFile) {
    place.problem = where + " is given as " + std::to_string(size) +
                    " bytes, more than any game file: " + std::string(kRemakeImage);
  } else if (size > 0 && (extent > track.sectors || sectorsFor(size) > track.sectors - extent)) {
    place.problem = where + ' ' + pastTheEnd(extent, sectorsFor(size), track.sectors) + ": " +
                    std::string(kCutShort);
  }
  slot.places.push_back(std::move(place));
}

std::optional<std::string> DiscImage::State::walkTree(std::uint64_t rootExtent,
                                                      std::uint64_t rootSize) {
  // Every folder met, walked or waiting to be, keeps its own name and the folder it lies in,
  // never its whole path: whatever the tree, the walk holds at most kMostFolders names of at
  // most 222 bytes each (under 15 MiB) and the records of one folder (kLargestFolder), and of
  // each game file at most kMostPlaces paths.
  struct Folder {
    std::uint64_t extent;
    std::uint64_t size;
    std::size_t parent;  // the folder it lies in; the root's is its own
    int depth;
    std::string name;  // "" for the root
  };
  std::vector<Folder> folders{{rootExtent, rootSize, 0, 0, {}}};
  // "" for the root, "/DATA/FIELD" below it.
  const auto pathOf = [&folders](std::size_t index) {
    std::vector<std::size_t> chain;
    for (; index != 0; index = folders[index].parent) chain.push_back(index);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (path += '/') += folders[*it].name;
    return path;
  };
  std::vector<std::size_t> pending{0};
  std::set<std::uint64_t> seen;
  std::uint64_t folderBytes = 0;
  std::vector<std::uint8_t> records;
  while (!pending.empty()) {
    const std::size_t index = pending.back();
    pending.pop_back();
    const Folder folder = folders[index];
    const auto shown = [&] {
      const std::string path = pathOf(index);
      return path.empty() ? std::string("/") : path;
    };
    const std::string damaged = ": " + std::string(kRemakeImage);
    if (!seen.insert(folder.extent).second) {
      return "the folder " + shown() + " leads back to a folder read before" + damaged;
    }
    if (folder.depth > kDeepestFolder) {
      return "the folders nest deeper than " + std::to_string(kDeepestFolder) +
             " levels, down to " + shown() + damaged;
    }
    if (folder.size == 0 || folder.size > kLargestFolder) {
      return "the folder " + shown() + " is given as " + std::to_string(folder.size) + " bytes" +
             damaged;
    }
    const std::uint64_t sectors = sectorsFor(folder.size);
    if (folder.extent > track.sectors || sectors > track.sectors - folder.extent) {
      return "the folder " + shown() + ' ' + pastTheEnd(folder.extent, sectors, track.sectors) +
             ": " + std::string(kCutShort);
    }
    folderBytes += sectors * kBlock;
    if (folderBytes > kAllFolders) {
      return "the folders hold more than " + std::to_string(kAllFolders >> 20) + " MiB" + damaged;
    }
    records.assign(sectors * kBlock, 0);
    if (const SectorFault fault = readSectors(folder.extent, sectors, records)) {
      return "the folder " + shown() + ": " + faultLine(fault);
    }
    const std::span<const std::uint8_t> data(records.data(), folder.size);
    const std::size_t firstChild = pending.size();
    for (std::size_t at = 0; at < data.size();) {
      const std::size_t sectorEnd = std::min<std::size_t>((at / kBlock + 1) * kBlock, data.size());
      if (data[at] == 0) {  // the rest of the sector is empty: records never cross a sector
        at = sectorEnd;
        continue;
      }
      const auto record = parseRecord(data.subspan(at, sectorEnd - at));
      if (!record) {
        return "the folder " + shown() + " holds a damaged record at byte " + std::to_string(at) +
               damaged;
      }
      const auto recordBytes = data.subspan(at, data[at]);
      at += data[at];
      if (record->name.size() == 1 && record->name[0] <= 1) continue;  // "." and ".."
      const std::string recorded = printable(record->name);
      std::string name = plainName(recorded);
      if ((record->flags & kDirectoryFlag) != 0) {
        if (folders.size() >= kMostFolders) {
          return "the image holds more than " + std::to_string(kMostFolders) + " folders" + damaged;
        }
        folders.push_back({record->extent, record->size, index, folder.depth + 1, std::move(name)});
        pending.push_back(folders.size() - 1);
      } else if (slotOf.contains(foldPath(name))) {
        noteFile(pathOf(index), recordBytes, name, recorded, record->extent, record->size);
      }
    }
    // Its folders are walked in the order they are listed.
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(firstChild), pending.end());
  }
  return std::nullopt;
}

// Looks through the descriptors for the primary one, takes the root folder from it and walks the
// tree. Its messages begin with "it" or "its", because openDiscImage puts the format and ", but "
// before them.
std::optional<std::string> DiscImage::State::readVolume() {
  std::vector<std::uint8_t> descriptor(kBlock);
  for (std::uint32_t number = kFirstDescriptor;; ++number) {
    // Sectors 16 to 79 are tried; reaching 80 gives up.
    if (number == kFirstDescriptor + kMostDescriptors) {
      return "its volume descriptors never end: " + std::string(kRemakeImage);
    }
    if (number >= track.sectors) {
      return number == kFirstDescriptor
                 ? "it ends before its first volume descriptor: " + std::string(kCutShort)
                 : "it holds no primary volume descriptor: " + std::string(kRemakeImage);
    }
    if (const SectorFault fault = readSectors(number, 1, descriptor)) {
      return "its volume descriptor: " + faultLine(fault);
    }
    constexpr std::string_view kStandard = "CD001";
    // The identifier follows the type byte, hence the + 1. If it is absent from the first
    // descriptor, the disc has another file system; if it is absent later, the set was broken off.
    if (!std::equal(kStandard.begin(), kStandard.end(), descriptor.begin() + 1)) {
      return number == kFirstDescriptor
                 ? std::string("it holds no ISO 9660 file system")
                 : "its volume descriptors are damaged (sector " + std::to_string(number) +
                       "): " + std::string(kRemakeImage);
    }
    // Type 255 closes the set and type 1 is the primary descriptor. Other types are passed over.
    if (descriptor[0] == 255) {
      return "it holds no primary volume descriptor: " + std::string(kRemakeImage);
    }
    if (descriptor[0] == 1) break;
  }
  // The field is stored in both byte orders, little-endian first, so the first two bytes are
  // enough.
  const std::uint32_t blockSize = le16(descriptor, 128);
  if (blockSize != kBlock) {
    return "its file system counts blocks of " + std::to_string(blockSize) +
           " bytes, where every disc has 2048: " + std::string(kRemakeImage);
  }
  // The root's record sits inside the descriptor and is exactly 34 bytes, the fixed fields and a
  // one-byte name, which is the least parseRecord accepts.
  const auto root = parseRecord(std::span<const std::uint8_t>(descriptor).subspan(156, 34));
  if (!root || (root->flags & kDirectoryFlag) == 0) {
    return "its root folder's record is damaged: " + std::string(kRemakeImage);
  }
  if (auto problem = walkTree(root->extent, root->size)) return problem;
  // Must wait for the end of the walk: until then a file may still turn up, or turn up again.
  listProblems();
  return std::nullopt;
}

void DiscImage::State::listProblems() {
  for (GameSlot& slot : slots) {
    if (slot.places.empty()) {
      slot.problem = slot.display + " is not on the image";
    } else if (slot.places.size() > 1) {
      slot.problem = slot.display + " is on the image " +
                     (slot.placesFound == 2 ? std::string("twice")
                                            : std::to_string(slot.placesFound) + " times") +
                     ": ";
      for (std::size_t i = 0; i < slot.places.size(); ++i) {
        if (i > 0) slot.problem += i + 1 == slot.places.size() ? " and " : ", ";
        // Two records of one folder are told apart by their names as recorded.
        const Place& place = slot.places[i];
        const bool sameFolder =
            std::count_if(slot.places.begin(), slot.places.end(),
                          [&](const Place& other) { return other.path == place.path; }) > 1;
        slot.problem += sameFolder ? place.recorded : place.path;
      }
    } else {
      slot.problem = slot.places.front().problem;
    }
    if (!slot.problem.empty()) problems.push_back(slot.problem);
  }
}

DiscImage::DiscImage(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here, where State is a complete type, as unique_ptr needs in order to delete it.
DiscImage::~DiscImage() = default;

ReadResult DiscImage::read(std::string_view path) {
  const std::string name(lastComponent(path));
  const auto found = state_->slotOf.find(foldPath(name));
  if (found == state_->slotOf.end()) {
    return {ReadStatus::CannotOpen,
            {},
            FailureKind::NotOnImage,
            name + " is not one of the game files"};
  }
  const GameSlot& slot = state_->slots[found->second];
  if (slot.places.empty())
    return {ReadStatus::CannotOpen, {}, FailureKind::NotOnImage, slot.problem};
  if (slot.places.size() > 1)
    return {ReadStatus::Ambiguous, {}, FailureKind::TwiceOnImage, slot.problem};
  const Place& place = slot.places.front();
  if (!place.problem.empty())
    return {ReadStatus::Incomplete, {}, FailureKind::DamagedImage, place.problem};
  ReadResult result{ReadStatus::Ok, {}, FailureKind::None, {}};
  if (place.size == 0) return result;  // its extent means nothing then
  result.bytes.resize(sectorsFor(place.size) * kBlock);
  if (const SectorFault fault =
          state_->readSectors(place.extent, sectorsFor(place.size), result.bytes)) {
    return {ReadStatus::Incomplete,
            {},
            FailureKind::DamagedImage,
            place.path + ", " + state_->faultLine(fault)};
  }
  result.bytes.resize(place.size);
  return result;
}

WriteResult DiscImage::write(std::string_view, std::span<const std::uint8_t>) {
  return {WriteStatus::CannotOpen, FailureKind::Refused, "a disc image is only read"};
}

const std::vector<std::string>& DiscImage::problems() const { return state_->problems; }
const std::string& DiscImage::format() const { return state_->format; }
std::uint64_t DiscImage::bytesRead() const { return state_->bytesRead; }

namespace {

// Tells whether the ISO 9660 identifier stands at byte at, which lies one past the start of a
// descriptor. A short file or a failed read counts as no, so the caller goes on to the next
// format.
bool holdsStandardId(ImageBytes& file, DiscImage::State& state, std::uint64_t at) {
  std::array<std::uint8_t, 5> id{};
  if (file.size() < at + id.size() || state.readBytes(file, at, id)) return false;
  constexpr std::string_view kStandard = "CD001";
  return std::equal(kStandard.begin(), kStandard.end(), id.begin());
}

constexpr std::string_view kNotAnImage =
    "not a disc image: neither a cue sheet, nor a raw image of 2352-byte sectors, nor an ISO "
    "9660 image";
constexpr std::string_view kReadableFormats =
    "make a raw image of 2352-byte sectors (.bin and .cue) or an ISO image";

}  // namespace

// The data track a cue sheet names, set up in state; or why it cannot be.
static std::optional<std::string> openCueTrack(DiscImage::State& state, ImageFiles& files,
                                               std::span<const std::uint8_t> text) {
  const CueSheet sheet =
      parseCueSheet(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
  if (!sheet.problem.empty()) return "a cue sheet, but " + sheet.problem;
  // Takes the first track that is not audio, even one of a mode that cannot be read, so that the
  // message can name that mode.
  const auto data = std::find_if(sheet.tracks.begin(), sheet.tracks.end(),
                                 [](const CueTrack& track) { return track.mode != "AUDIO"; });
  if (data == sheet.tracks.end()) return std::string("a cue sheet without a data track");
  const std::string trackName = "track " + data->number;
  const auto& [fileName, fileType] = sheet.files[data->file];
  // Set before the checks because later messages, here and in openDiscImage, begin with it.
  state.format = "a cue sheet of a " + data->mode + " track in \"" + fileName + "\"";
  // Stays Cooked for the two modes with 2048-byte sectors, which are laid out alike.
  SectorKind kind = SectorKind::Cooked;
  if (data->mode == "MODE1/2352") {
    kind = SectorKind::Mode1;
  } else if (data->mode == "MODE2/2352") {
    kind = SectorKind::Mode2Form1;
  } else if (data->mode != "MODE1/2048" && data->mode != "MODE2/2048") {
    return "a cue sheet of a " + data->mode +
           " track, which is not read: " + std::string(kReadableFormats);
  }
  if (fileType != "BINARY") {
    return "a cue sheet whose " + trackName + " is in a " + fileType +
           " file, where a data track is BINARY";
  }
  if (!data->start) return "a cue sheet, but its " + trackName + " has no INDEX 01";
  OpenedImageFile opened = files.openBeside(fileName);
  if (!opened.bytes) {
    return "a cue sheet, but \"" + fileName + "\", which it names for " + trackName +
           ", cannot be opened: " + opened.problem;
  }
  // Handed to the state at once, since the track set up below points at the file.
  ImageBytes& file = state.keep(std::move(opened.bytes));
  const std::uint64_t size = sectorSize(kind);
  std::uint64_t end = file.size();
  const auto next = std::next(data);
  if (next != sheet.tracks.end() && next->file == data->file) {
    // The gap before the next track is no longer part of this one, so its INDEX 00 is preferred
    // and INDEX 01 serves when there is none.
    const auto nextStart = next->pregapStart ? next->pregapStart : next->start;
    if (!nextStart || *nextStart < *data->start) {
      return "a cue sheet whose tracks do not add up: track " + next->number + " begins before " +
             trackName;
    }
    // Stops at the end of the file even if the sheet puts the next track beyond it.
    end = std::min(end, *nextStart * size);
  }
  // An INDEX 01 of 00:02:00 is 150 sectors, which in a raw file is byte 352800.
  const std::uint64_t start = *data->start * size;
  // Must come before end - start is formed, which would wrap otherwise.
  if (start > end) {
    return "a cue sheet whose " + trackName + " begins past the end of \"" + fileName +
           "\": " + std::string(kCutShort);
  }
  // The division drops a part sector at the end.
  state.track = {&file, start, (end - start) / size, kind, {}};
  // The first track of a disc begins at the address after the lead-in; a later one where the
  // tracks before it end, which its first sector tells.
  if (data == sheet.tracks.begin()) state.track.firstAddress = kFirstTrackAddress;
  if (kind != SectorKind::Cooked) {
    // Compares the sheet's claim with the track's first sector, so that a wrong TRACK line is
    // named as such instead of showing up as damage in readVolume.
    std::array<std::uint8_t, 16> header{};
    if (end - start < header.size() || state.readBytes(file, start, header) ||
        !std::equal(kSync.begin(), kSync.end(), header.begin())) {
      // No sync, but an identifier where 2048-byte sectors would put it: the image is usable and
      // the sheet's mode is wrong.
      if (holdsStandardId(file, state, start + kFirstDescriptor * kBlock + 1)) {
        return state.format + ", but \"" + fileName +
               "\" holds 2048-byte sectors: its TRACK line should say MODE1/2048";
      }
      return state.format + ", but \"" + fileName + "\" holds no raw sectors where " + trackName +
             " begins";
    }
    const unsigned mode = kind == SectorKind::Mode1 ? 1 : 2;
    if (header[15] != mode) {
      return state.format + ", but its sectors are of mode " + std::to_string(header[15]);
    }
  }
  return std::nullopt;
}

// The format of the first file, set up in state; or why it is none that can be read.
static std::optional<std::string> openTrack(DiscImage::State& state, ImageFiles& files,
                                            ImageBytes& first) {
  std::array<std::uint8_t, 16> head{};
  const std::uint64_t size = first.size();
  // A file under 16 bytes is read as far as it goes and the rest of head stays zero.
  const std::span<std::uint8_t> headBytes(head.data(), std::min<std::uint64_t>(size, head.size()));
  if (auto problem = state.readBytes(first, 0, headBytes)) return "cannot be read: " + *problem;
  if (size >= kRawSector && std::equal(kSync.begin(), kSync.end(), head.begin())) {
    if (head[15] != 1 && head[15] != 2) {
      return "a raw image of 2352-byte sectors, but its first sector is of mode " +
             std::to_string(head[15]) + ", which holds no files";
    }
    const SectorKind kind = head[15] == 1 ? SectorKind::Mode1 : SectorKind::Mode2Form1;
    state.format = kind == SectorKind::Mode1 ? "a raw image of Mode 1 sectors"
                                             : "a raw image of Mode 2 Form 1 sectors";
    // A raw image on its own is taken to begin with the disc's first track, so its addresses must
    // start at 150.
    state.track = {&first, 0, size / kRawSector, kind, kFirstTrackAddress};
    return std::nullopt;
  }
  // Byte 32769: sixteen sectors of 2048 bytes and the type byte.
  if (holdsStandardId(first, state, kFirstDescriptor * kBlock + 1)) {
    state.format = "an ISO 9660 image";
    state.track = {&first, 0, size / kBlock, SectorKind::Cooked, {}};
    return std::nullopt;
  }
  if (size <= kLargestCueSheet) {
    std::vector<std::uint8_t> text(size);
    if (auto problem = state.readBytes(first, 0, text)) return "cannot be read: " + *problem;
    if (looksLikeCueSheet(text)) return openCueTrack(state, files, text);
  }
  // The data of a Mode 2 sector without its sync and header: some programs write such images.
  if (holdsStandardId(first, state, kFirstDescriptor * 2336 + 8 + 1)) {
    return "an image of 2336-byte sectors, which is not read: " + std::string(kReadableFormats);
  }
  return std::string(kNotAnImage);
}

// Each step needs the one before: the file, then the track in it, then the volume on the track. A
// failure returns no image and closes the files along with the state. Missing or damaged game
// files do not fail the opening; they are listed in problems().
OpenedDiscImage openDiscImage(ImageFiles& files) {
  auto state = std::make_unique<DiscImage::State>();
  OpenedImageFile first = files.openFirst();
  if (!first.bytes) return {nullptr, "cannot be opened: " + first.problem};
  ImageBytes& firstFile = state->keep(std::move(first.bytes));
  if (auto problem = openTrack(*state, files, firstFile)) return {nullptr, *problem};
  if (auto problem = state->readVolume()) return {nullptr, state->format + ", but " + *problem};
  return {std::unique_ptr<DiscImage>(new DiscImage(std::move(state))), {}};
}

}  // namespace ostravale
