/*
 * Builds the bytes and folder trees that the disc image tests read, and finds places inside such
 * images. writeLayout spreads the sample files over a folder tree; rawImage cuts an image into
 * 2048-byte blocks and has writeRawSector wrap each one in a raw sector. recordOf looks a name up
 * in an ISO image, and extentOf reads the first sector from the record found. writeDamagedImage
 * joins these: it wraps root.iso, flips a bit in one sector of a file and writes the result with a
 * cue sheet. Made-up content comes from fixed seeds, so repeated runs give the same bytes.
 */
#include "tests/disc_fixtures.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "core/disc_image.h"
#include "tests/sample_clean.h"

namespace ostravale::fixtures {

namespace {

constexpr std::array<std::uint8_t, 12> kSync = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

// Lowest byte first: 0x12345678 becomes 78 56 34 12. The span may be longer than four bytes, as it
// is in writeRawSector, but must not be shorter.
void putLittleEndian(std::span<std::uint8_t> at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void putFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
  // An ofstream does not make folders, so the parents come first; writeLayout relies on this for
  // all its nested paths.
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string lowerCase(std::string text) {
  for (char& c : text) {
    // Changes ASCII letters alone, whatever the locale. Slashes, dots and digits pass through, so
    // whole relative paths can be given.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

std::array<std::uint8_t, 3> bcdAddress(std::uint32_t address) {
  // 75 frames make a second and 60 seconds a minute. Address 5000 is 66 seconds and 50 frames, so
  // 1, 6 and 50, written as the bytes 01 06 50 in hex. Two decimal digits hold minutes up to 99,
  // so addresses must stay below 450000.
  const std::uint32_t parts[3] = {address / 75 / 60, address / 75 % 60, address % 75};
  std::array<std::uint8_t, 3> bcd{};
  for (std::size_t i = 0; i < 3; ++i) {
    bcd[i] = static_cast<std::uint8_t>(parts[i] / 10 << 4 | parts[i] % 10);
  }
  return bcd;
}

void writeRawSector(std::span<std::uint8_t> sector, std::span<const std::uint8_t> data,
                    RawMode mode, std::uint32_t address) {
  // Clears whatever the sector held before; the parts not written below, such as the ECC, stay
  // zero. The sector must be 2352 bytes and data 2048.
  std::fill(sector.begin(), sector.end(), std::uint8_t{0});
  std::copy(kSync.begin(), kSync.end(), sector.begin());
  const auto bcd = bcdAddress(address);
  std::copy(bcd.begin(), bcd.end(), sector.begin() + 12);
  if (mode == RawMode::Mode1) {
    sector[15] = 1;
    std::copy(data.begin(), data.end(), sector.begin() + 16);
    // The data ends at 16 + 2048 = 2064, and the EDC covers everything before it, sync and header
    // included. It must be computed after those bytes are in place.
    putLittleEndian(sector.subspan(2064), sectorEdc(sector.first(2064)));
  } else {
    sector[15] = 2;
    // File 0, channel 0, submode "data" (Form 1), no coding: the subheader and its copy.
    sector[18] = sector[22] = 0x08;
    std::copy(data.begin(), data.end(), sector.begin() + 24);
    // In this mode the EDC leaves out sync and header: it covers the 8 subheader bytes and the
    // 2048 data bytes, 16 to 2071, and follows them at 2072.
    putLittleEndian(sector.subspan(2072), sectorEdc(sector.subspan(16, 2056)));
  }
}

std::vector<std::uint8_t> rawImage(std::span<const std::uint8_t> blocks, RawMode mode,
                                   std::uint32_t firstAddress) {
  // Rounds up, so a partial last block gets a sector of its own: 5000 bytes give 7047 / 2048 = 3
  // sectors. Empty input gives none.
  const std::size_t sectors = (blocks.size() + kBlockSize - 1) / kBlockSize;
  std::vector<std::uint8_t> raw(sectors * kRawSectorSize);
  std::array<std::uint8_t, kBlockSize> data{};
  for (std::size_t i = 0; i < sectors; ++i) {
    const auto block =
        blocks.subspan(i * kBlockSize, std::min(kBlockSize, blocks.size() - i * kBlockSize));
    // data is reused for each sector. copy returns the end of what it wrote, and the fill clears
    // the rest, so a short last block does not carry bytes of the block before it.
    std::fill(std::copy(block.begin(), block.end(), data.begin()), data.end(), std::uint8_t{0});
    writeRawSector(std::span(raw).subspan(i * kRawSectorSize, kRawSectorSize), data, mode,
                   firstAddress + static_cast<std::uint32_t>(i));
  }
  return raw;
}

std::vector<std::uint8_t> audioSectors(std::size_t sectors) {
  return fillerBytes(sectors * kRawSectorSize, 0xA0D10u);
}

std::vector<std::uint8_t> fillerBytes(std::size_t size, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(size);
  std::uint32_t state = seed;
  for (auto& byte : bytes) {
    // A linear congruential generator; unsigned arithmetic wraps at 2^32. The top byte is used
    // because the low bits of such a generator repeat quickly: here the lowest one simply
    // alternates.
    state = state * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

void writeLayout(Layout layout, const std::filesystem::path& folder) {
  // Folders of the nested layouts, one game file after the other in each.
  constexpr std::string_view kFolders[] = {"", "DATA", "DATA/FIELD/TOWN", "BATTLE/A/B/C/D"};
  const bool nested = layout == Layout::Nested || layout == Layout::Lower;
  const auto spelled = [&](std::string name) {
    return layout == Layout::Lower ? lowerCase(std::move(name)) : name;
  };
  if (layout == Layout::Other) {
    putFile(folder / "README.TXT", fillerBytes(100, 4));
    putFile(folder / "DATA" / "SETUP.BIN", fillerBytes(5000, 6));
    return;
  }
  std::size_t number = 0;
  for (const auto& [name, bytes] : sampleCleanFiles()) {
    if (layout == Layout::Missing && (name == "X019" || name == "X1Z_AS")) continue;
    const std::string file = spelled(sampleFileName(name));
    // Deals the files out in turn: the first to the root, then DATA, DATA/FIELD/TOWN and
    // BATTLE/A/B/C/D, and the fifth to the root again.
    const std::string_view below = nested ? kFolders[number++ % std::size(kFolders)] : "";
    putFile(folder / spelled(std::string(below)) / file, bytes);
    // The copy at the top is already written, so one more makes two of X013, and two more below
    // make three of X1EKI.
    if (layout == Layout::Twice && name == "X013") putFile(folder / "BACKUP" / file, bytes);
    if (layout == Layout::Twice && name == "X1EKI") {
      putFile(folder / "A" / file, bytes);
      putFile(folder / "B" / file, bytes);
    }
  }
  if (nested) {
    putFile(folder / spelled("MOVIE/OPENING.STR"), fillerBytes(1 << 20, 1));
    putFile(folder / spelled("SOUND/MUSIC.PAK"), fillerBytes(1 << 19, 2));
    // Shares its stem with a game file but not the extension, so a search by stem alone would take
    // the wrong file.
    putFile(folder / spelled("DATA/X013.BAK"), fillerBytes(5000, 3));
    putFile(folder / spelled("README.TXT"), fillerBytes(100, 4));
  }
  if (layout == Layout::Deep) {
    std::filesystem::path chain = folder;
    // Chains D1/D2/.../D70; putFile makes them all at once for the one small file at the bottom.
    for (int level = 1; level <= 70; ++level) {
      std::string name = "D";
      name += std::to_string(level);
      chain /= name;
    }
    putFile(chain / "NOTE.TXT", fillerBytes(10, 5));
  }
}

std::optional<std::filesystem::path> discImagesFolder() {
  std::filesystem::path folder;
  // A variable that is set but empty counts as not set. A folder given here wins even when it
  // holds no images: the result is then none, without a second try at the configured folder.
  if (const char* given = std::getenv("OSTRAVALE_DISC_IMAGES"); given != nullptr && *given != 0) {
    folder = given;
  } else {
#ifdef OSTRAVALE_DISC_IMAGES
    folder = OSTRAVALE_DISC_IMAGES;
#endif
  }
  std::error_code ec;
  if (folder.empty() || !std::filesystem::exists(folder / "images.stamp", ec)) return std::nullopt;
  return folder;
}

std::optional<std::size_t> recordOf(std::span<const std::uint8_t> iso, std::string_view name) {
  // File names carry a version such as ";1" and folder names do not, so the semicolon tells which
  // kind of record is wanted.
  const bool folder = name.find(';') == std::string_view::npos;
  const std::string_view bytes(reinterpret_cast<const char*>(iso.data()), iso.size());
  const std::string pattern = static_cast<char>(name.size()) + std::string(name);
  // The name length is at byte 32 of a record, so starting there keeps at - 32 from going below
  // zero. A match that fails the checks moves the search on by one byte.
  for (std::size_t at = bytes.find(pattern, 32); at != std::string_view::npos;
       at = bytes.find(pattern, at + 1)) {
    const std::size_t record = at - 32;
    // The same bytes may turn up inside file data. A real record is long enough for its name, at
    // least 43 bytes for "X013.BIN;1", does not cross a sector end, and has the directory flag
    // (bit 1 of byte 25) set just for folders.
    if (iso[record] >= 33 + name.size() && record % kBlockSize + iso[record] <= kBlockSize &&
        ((iso[record + 25] & 2) != 0) == folder) {
      return record;
    }
  }
  return std::nullopt;
}

std::size_t extentOf(std::span<const std::uint8_t> iso, std::string_view name) {
  const auto record = recordOf(iso, name);
  if (!record) return 0;
  const std::size_t at = *record + 2;
  // Bytes 2 to 5 hold the sector number, lowest byte first: 20 01 00 00 in hex is 288. The top
  // byte is widened before the shift, since 24 places could reach the sign bit of an int.
  return iso[at] | iso[at + 1] << 8 | iso[at + 2] << 16 | std::size_t{iso[at + 3]} << 24;
}

std::optional<std::filesystem::path> writeDamagedImage(const std::filesystem::path& folder,
                                                       std::string_view file,
                                                       std::size_t sectorInFile) {
  const auto images = discImagesFolder();
  if (!images) return std::nullopt;
  std::ifstream in(*images / "root.iso", std::ios::binary);
  const std::vector<std::uint8_t> iso((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
  std::vector<std::uint8_t> raw = rawImage(iso, RawMode::Mode2Form1);
  const std::size_t sector = extentOf(iso, std::string(file) + ";1") + sectorInFile;
  // Skips the 24 bytes before the data of a Mode 2 sector and goes 100 bytes in; for sector 30
  // that is 70560 + 124 = 70684. The EDC was computed before the flip, so it no longer matches the
  // data.
  raw[sector * kRawSectorSize + 24 + 100] ^= 0x10;
  const auto write = [&](std::string_view name, std::span<const std::uint8_t> bytes) {
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  };
  write("bad.bin", raw);
  // The cue sheet counts from the start of bad.bin, hence 00:00:00, although the header of that
  // first sector says 00:02:00.
  const std::string sheet =
      "FILE \"bad.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n";
  write("bad.cue", std::span(reinterpret_cast<const std::uint8_t*>(sheet.data()), sheet.size()));
  return folder / "bad.cue";
}

MemoryImageFiles fuzzImageFiles(std::span<const std::uint8_t> input) {
  if (input.empty()) return MemoryImageFiles("image.bin", {});
  const auto rest = input.subspan(1);
  if (input[0] % 2 == 0) return MemoryImageFiles("image.bin", {rest.begin(), rest.end()});
  // The first NUL ends the sheet, and later ones belong to game.bin: 01 'A' 'B' 00 'C' gives the
  // sheet "AB" and the file "C".
  const auto nul = std::find(rest.begin(), rest.end(), std::uint8_t{0});
  MemoryImageFiles files("game.cue", {rest.begin(), nul});
  // Without a NUL the whole rest is the sheet and game.bin is empty; nul + 1 would then point past
  // the end.
  files.add("game.bin", {nul == rest.end() ? nul : nul + 1, rest.end()});
  return files;
}

}  // namespace ostravale::fixtures
