#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/disc_image.h"
#include "tests/memory_image_files.h"

// Disc images of the sample Clean files, for the tests, the fuzz corpus and the benchmark: the
// ISO 9660 images come from a real writer (xorriso), the raw sectors around them from here.
namespace ostravale::fixtures {

inline constexpr std::size_t kRawSectorSize = 2352;
inline constexpr std::size_t kBlockSize = 2048;
// The header address of the first sector of a disc's first track.
inline constexpr std::uint32_t kFirstAddress = 150;

enum class RawMode { Mode1, Mode2Form1 };

// A sector address as the header spells it: minutes, seconds and frames in binary-coded decimal.
std::array<std::uint8_t, 3> bcdAddress(std::uint32_t address);

// One raw sector around 2048 data bytes: sync, header with address and mode, for Mode 2 Form 1
// a data subheader twice, and the EDC. The ECC is left zero, which no reader here checks.
void writeRawSector(std::span<std::uint8_t> sector, std::span<const std::uint8_t> data,
                    RawMode mode, std::uint32_t address);

// The raw sectors of an image of 2048-byte sectors, its first sector at firstAddress.
std::vector<std::uint8_t> rawImage(std::span<const std::uint8_t> blocks, RawMode mode,
                                   std::uint32_t firstAddress = kFirstAddress);

// Sectors of made-up audio, for a track after the data track.
std::vector<std::uint8_t> audioSectors(std::size_t sectors);

// Deterministic bytes that repeat nowhere near, for files unrelated to the game.
std::vector<std::uint8_t> fillerBytes(std::size_t size, std::uint32_t seed);

// The folder trees the images are made of, each below its own folder.
enum class Layout {
  Root,     // the 78 files at the root
  Nested,   // spread over nested folders beside unrelated large files
  Lower,    // as Nested, every name in lower case
  Twice,    // X013.BIN in two folders, X1EKI.BIN in three
  Missing,  // without X019.BIN and X1Z_AS.BIN
  Deep,     // the 78 files at the root and 70 folders nested in one another
  Other,    // none of the 78 files, only files unrelated to the game
};

struct LayoutImage {
  Layout layout;
  std::string_view iso;  // file name of its ISO image
  // What the writer is told beyond the tree: "-compliance", "-joliet", ...
  std::array<std::string_view, 4> options;
};

inline constexpr LayoutImage kLayoutImages[] = {
    {Layout::Root, "root.iso", {}},
    {Layout::Nested, "nested.iso", {"-joliet", "on"}},
    {Layout::Lower, "lower.iso", {"-compliance", "lowercase:omit_version"}},
    {Layout::Twice, "twice.iso", {}},
    {Layout::Missing, "missing.iso", {}},
    {Layout::Deep, "deep.iso", {"-compliance", "deep_paths"}},
    {Layout::Other, "other.iso", {}},
};

void writeLayout(Layout layout, const std::filesystem::path& folder);

// Images that hold all 78 sample files, whole: each must give exactly their bytes.
struct WholeImage {
  std::string_view file;  // the file a player names, in the images folder
  std::string_view what;
};

inline constexpr WholeImage kWholeImages[] = {
    {"root.iso", "ISO image, files at the root"},
    {"root-mode1.bin", "raw Mode 1 sectors named without a cue sheet"},
    {"root-mode1.cue", "cue sheet of a MODE1/2352 track"},
    {"root-mode2.cue", "cue sheet of a MODE2/2352 track"},
    {"root-iso.cue", "cue sheet of a MODE1/2048 track"},
    {"root-audio.cue", "one .bin with an audio track after the data track"},
    {"root-case.cue", "cue sheet spelling its .bin in other letter case"},
    {"nested.iso", "ISO image with Joliet names, files in nested folders"},
    {"nested-mode1.cue", "nested folders, Mode 1"},
    {"Nested Game (Disc 1) (USA).cue", "Mode 2, audio in a second .bin, spaces and parentheses"},
    {"lower.iso", "ISO image of lower-case names without version"},
    {"lower-mode2.img", "raw Mode 2 Form 1 sectors named .img without a cue sheet"},
    {"lower-mode2.cue", "lower-case names, Mode 2, the .img under a cue sheet"},
};

// The place of the images the Linux test build makes, when they are there: the environment's
// OSTRAVALE_DISC_IMAGES, else the folder the build was configured with.
std::optional<std::filesystem::path> discImagesFolder();

// Where the directory record of a file ("X013.BIN;1") or a folder ("DATA") starts in an ISO
// image: the name follows its length at byte 33 of a record that fits its sector, which the
// Joliet and Rock Ridge names do not. None when there is no such record.
std::optional<std::size_t> recordOf(std::span<const std::uint8_t> iso, std::string_view name);

// The first sector of the file or folder, as its record gives it (0 without a record).
std::size_t extentOf(std::span<const std::uint8_t> iso, std::string_view name);

// A cue sheet "bad.cue" and its raw Mode 2 "bad.bin", written into folder, of the image of the
// sample files (root.iso of the images folder) with one byte of the file damaged (as
// "X1MARY.BIN"), in its sector sectorInFile; the cue sheet's path, or none without the images.
std::optional<std::filesystem::path> writeDamagedImage(const std::filesystem::path& folder,
                                                       std::string_view file,
                                                       std::size_t sectorInFile = 0);

// A fuzz input of the image reader: byte 0 even, the rest is the image a player names; odd, the
// rest is a cue sheet, a NUL byte, and the one .bin, "game.bin", that the sheet may name.
MemoryImageFiles fuzzImageFiles(std::span<const std::uint8_t> input);

}  // namespace ostravale::fixtures
