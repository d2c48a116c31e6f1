#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The text beside a raw disc image that says which of its files hold which tracks: FILE lines
// name a file and its type, TRACK lines a track of that file and its mode, INDEX lines where a
// track begins. Every other line (REM, TITLE, PREGAP, ...) is passed over.
namespace ostravale {

// Frames of a second of CD audio, by which a cue sheet and a sector's header count sectors.
inline constexpr std::uint32_t kFramesPerSecond = 75;

struct CueFile {
  std::string name;  // as the sheet spells it, relative to the sheet's folder
  std::string type;  // "BINARY", "WAVE", ..., upper-cased
};

struct CueTrack {
  std::string number;
  std::string mode;                          // "MODE2/2352", "AUDIO", ..., upper-cased
  std::size_t file = 0;                      // in CueSheet::files
  std::optional<std::uint32_t> pregapStart;  // INDEX 00, in frames
  std::optional<std::uint32_t> start;        // INDEX 01, in frames
};

struct CueSheet {
  std::vector<CueFile> files;
  std::vector<CueTrack> tracks;
  std::string problem;  // the first line that cannot be read, "line 3: ..."; empty when none
};

// The files and tracks of a sheet, keywords in any letter case, lines ending in "\n" or "\r\n",
// after a UTF-8 byte order mark or none. A quoted name keeps its spaces; an unquoted one is every
// word between FILE and the type. Reading stops at the first line that is wrong.
CueSheet parseCueSheet(std::string_view text);

// Whether the head of a file reads as a cue sheet: text without control characters but line ends
// and tabs, holding a FILE line.
bool looksLikeCueSheet(std::span<const std::uint8_t> head);

}  // namespace ostravale
