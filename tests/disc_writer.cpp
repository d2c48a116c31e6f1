/*
 * Builds disc images for tests by running xorriso as a child process and wrapping the ISO files it
 * makes in raw sectors. Folder trees become ISO files first, and the .bin files and cue sheets are
 * then derived from those in memory, so the ISO step has to come before the rest. A separate
 * streaming path wraps an image piece by piece instead of loading it whole. Failed reads, writes
 * and xorriso runs end in std::runtime_error.
 */
#include "tests/disc_writer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/disc_fixtures.h"

// POSIX leaves this declaration to the program; it hands the child the environment of this
// process.
extern char** environ;

namespace ostravale::fixtures {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The buffer takes its size from the file system, so a read that comes up short sets the stream's
// fail state and throws. An empty file gives an empty vector.
Bytes readWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  Bytes bytes(std::filesystem::file_size(file));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return bytes;
}

void writeWhole(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void writeText(const std::filesystem::path& file, std::string_view text) {
  writeWhole(file, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// The parts are only views, so a temporary vector passed in has to live until the call returns, as
// it does when made inside the argument list.
Bytes joined(std::initializer_list<std::span<const std::uint8_t>> parts) {
  Bytes all;
  for (const auto part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Frames as a cue sheet writes them, "mm:ss:ff".
std::string cueTime(std::size_t frames) {
  std::string text;
  // A second holds 75 frames, one sector each: 1150 frames give 0, 15 and 25, so "00:15:25".
  // Minutes are not wrapped into hours.
  for (std::size_t part : {frames / 75 / 60, frames / 75 % 60, frames % 75}) {
    if (!text.empty()) text += ':';
    if (part < 10) text += '0';
    text += std::to_string(part);
  }
  return text;
}

// A cue sheet of one data track at the start of file.
std::string dataCue(std::string_view file, std::string_view mode) {
  // The text ends in a line break so that a caller can append a second track directly.
  return "FILE \"" + std::string(file) + "\" BINARY\n  TRACK 01 " + std::string(mode) +
         "\n    INDEX 01 00:00:00\n";
}

std::size_t sectorsOf(const Bytes& raw) { return raw.size() / kRawSectorSize; }

// Two seconds of silence between tracks, in sectors.
constexpr std::size_t kPregap = 150;

}  // namespace

void writeIso(const std::filesystem::path& xorriso, const std::filesystem::path& tree,
              const std::filesystem::path& iso, std::span<const std::string_view> options) {
  // An existing image would be loaded and added to rather than replaced.
  std::filesystem::remove(iso);
  // The first entry is both the path to run and the child's argv[0]. -no_rc has to come first
  // among the options to keep xorriso from reading startup files.
  std::vector<std::string> arguments = {xorriso.string(), "-no_rc",   "-outdev",
                                        iso.string(),     "-padding", "0"};
  for (std::string_view option : options) {
    if (!option.empty()) arguments.emplace_back(option);
  }
  // The empty string holds the place of the tree's path, which the next line fills in: second from
  // the end, however many options came before.
  for (const char* part : {"-map", "", "/"}) arguments.emplace_back(part);
  arguments[arguments.size() - 2] = tree.string();
  // These pointers reach into the strings of arguments, which must not grow or change from here
  // until the child has started.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const std::filesystem::path log = iso.string() + ".log";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Standard error follows standard output into the log, so this must come after the action that
  // opens it.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = 0;
  // Stays -1 when the child cannot be started, which does not read as a normal exit, so the check
  // below throws.
  int status = -1;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    ::waitpid(child, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !std::filesystem::exists(iso)) {
    throw std::runtime_error(xorriso.string() + " made no " + iso.string() + ": see " +
                             log.string());
  }
  // Reached only on success; after a failure the log stays for the reader of the error message.
  std::filesystem::remove(log);
}

void writeRawImage(const std::filesystem::path& iso, const std::filesystem::path& raw,
                   RawMode mode) {
  std::ifstream in(iso, std::ios::binary);
  std::ofstream out(raw, std::ios::binary | std::ios::trunc);
  constexpr std::size_t kBlocksAtOnce = 512;
  Bytes blocks(kBlocksAtOnce * kBlockSize);
  std::uint32_t address = kFirstAddress;
  while (in) {
    // The last read usually comes up short and sets the fail state, yet gcount still tells how
    // many bytes arrived. When the size is an exact multiple of the buffer, one more read gets 0
    // bytes and ends the loop.
    in.read(reinterpret_cast<char*>(blocks.data()), static_cast<std::streamsize>(blocks.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) break;
    const Bytes sectors = rawImage(std::span(blocks).first(got), mode, address);
    // The next piece goes on counting where this one stopped, so sector addresses run through the
    // whole image.
    address += static_cast<std::uint32_t>(sectors.size() / kRawSectorSize);
    out.write(reinterpret_cast<const char*>(sectors.data()),
              static_cast<std::streamsize>(sectors.size()));
  }
  // Only the end of the input is a good way out of the loop: an input that never opened has failed
  // without reaching it.
  if (!in.eof() || !out) throw std::runtime_error("cannot wrap " + iso.string());
}

void makeDiscImages(const std::filesystem::path& xorriso, const std::filesystem::path& folder) {
  // Everything in the folder goes, so no image of an earlier run survives.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  for (const LayoutImage& image : kLayoutImages) {
    const std::filesystem::path tree = folder / "trees" / std::filesystem::path(image.iso).stem();
    writeLayout(image.layout, tree);
    writeIso(xorriso, tree, folder / image.iso, image.options);
  }
  std::filesystem::remove_all(folder / "trees");

  const Bytes root = readWhole(folder / "root.iso");
  const Bytes rootMode1 = rawImage(root, RawMode::Mode1);
  writeWhole(folder / "root-mode1.bin", rootMode1);
  writeText(folder / "root-mode1.cue", dataCue("root-mode1.bin", "MODE1/2352"));
  writeWhole(folder / "root-mode2.bin", rawImage(root, RawMode::Mode2Form1));
  writeText(folder / "root-mode2.cue", dataCue("root-mode2.bin", "MODE2/2352"));
  // Differs from the file on disk in letter case only.
  writeText(folder / "root-case.cue", dataCue("ROOT-MODE2.BIN", "MODE2/2352"));
  writeText(folder / "root-iso.cue", dataCue("root.iso", "MODE1/2048"));
  // One .bin for both tracks: the audio track's pregap and its music after the data.
  writeWhole(folder / "root-audio.bin", joined({rootMode1, audioSectors(kPregap + 300)}));
  // With 1000 data sectors, INDEX 00 is 00:13:25 and INDEX 01, 150 sectors later, 00:15:25.
  writeText(folder / "root-audio.cue", dataCue("root-audio.bin", "MODE1/2352") +
                                           "  TRACK 02 AUDIO\n    INDEX 00 " +
                                           cueTime(sectorsOf(rootMode1)) + "\n    INDEX 01 " +
                                           cueTime(sectorsOf(rootMode1) + kPregap) + "\n");

  const Bytes nested = readWhole(folder / "nested.iso");
  writeWhole(folder / "nested-mode1.bin", rawImage(nested, RawMode::Mode1));
  writeText(folder / "nested-mode1.cue", dataCue("nested-mode1.bin", "MODE1/2352"));
  // One .bin a track, as most rips of a game with music come, the sheet with Windows line ends.
  writeWhole(folder / "Nested Game (Track 1).bin", rawImage(nested, RawMode::Mode2Form1));
  // Times count from the start of each track's own file, so the sheet's fixed 00:02:00 equals
  // kPregap and has to change with it.
  writeWhole(folder / "Nested Game (Track 2).bin", audioSectors(kPregap + 300));
  writeText(folder / "Nested Game (Disc 1) (USA).cue",
            "REM made for the tests\r\n"
            "FILE \"Nested Game (Track 1).bin\" BINARY\r\n"
            "  TRACK 01 MODE2/2352\r\n"
            "    INDEX 01 00:00:00\r\n"
            "FILE \"Nested Game (Track 2).bin\" BINARY\r\n"
            "  TRACK 02 AUDIO\r\n"
            "    INDEX 00 00:00:00\r\n"
            "    INDEX 01 00:02:00\r\n");

  writeWhole(folder / "lower-mode2.img",
             rawImage(readWhole(folder / "lower.iso"), RawMode::Mode2Form1));
  writeText(folder / "lower-mode2.cue", dataCue("lower-mode2.img", "MODE2/2352"));
  // Written last: since failures throw, the stamp appears only after the whole set.
  writeText(folder / "images.stamp", "");
}

void makeFuzzCorpus(const std::filesystem::path& xorriso, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  const std::filesystem::path tree = folder / "tree";
  std::filesystem::remove_all(tree);
  std::filesystem::create_directories(tree / "DATA" / "SUB");
  writeWhole(tree / "X013.BIN", fillerBytes(100, 7));
  writeWhole(tree / "DATA" / "X019.BIN", fillerBytes(3000, 8));
  writeWhole(tree / "DATA" / "SUB" / "X022.BIN", fillerBytes(10, 9));
  const std::filesystem::path isoFile = folder / "tree.iso";
  constexpr std::string_view kOptions[] = {"-rockridge", "off"};
  writeIso(xorriso, tree, isoFile, kOptions);
  const Bytes iso = readWhole(isoFile);
  std::filesystem::remove_all(tree);
  std::filesystem::remove(isoFile);

  const Bytes mode1 = rawImage(iso, RawMode::Mode1);
  const Bytes mode2 = rawImage(iso, RawMode::Mode2Form1);
  const auto text = [](std::string_view cue) { return Bytes(cue.begin(), cue.end()); };
  // Each input starts with one byte for its kind, 0 for an image or 1 for a sheet; after a sheet's
  // text, a zero byte separates it from the bytes of its .bin. The braces make one-element
  // vectors, not empty ones.
  const Bytes image{0};
  const Bytes sheet{1};
  const Bytes nul{0};
  // Three sectors end well before sector 16, where the volume descriptors of ISO 9660 begin.
  const Bytes tinyBin(mode1.begin(), mode1.begin() + 3 * kRawSectorSize);
  const std::pair<std::string_view, Bytes> inputs[] = {
      {"iso", joined({image, iso})},
      {"mode1", joined({image, mode1})},
      {"mode2", joined({image, mode2})},
      {"cue-mode2",
       joined({sheet,
               text("FILE \"game.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n"
                    "  TRACK 02 AUDIO\r\n    INDEX 00 " +
                    cueTime(sectorsOf(mode2)) + "\r\n    INDEX 01 " +
                    cueTime(sectorsOf(mode2) + 2) + "\r\n"),
               nul, mode2, audioSectors(4)})},
      {"cue-iso", joined({sheet, text(dataCue("game.bin", "MODE1/2048")), nul, iso})},
      {"cue-tiny", joined({sheet, text(dataCue("game.bin", "MODE1/2352")), nul, tinyBin})},
  };
  for (const auto& [name, bytes] : inputs)
    writeWhole(folder / ("image-" + std::string(name)), bytes);
}

}  // namespace ostravale::fixtures
