#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "companion/seed_search.h"
#include "core/disc_image.h"
#include "core/file_store.h"
#include "web/stored_zip.h"

// What the web page does with the files a player gives it: the same run as both tools, with the
// disc image reader, the fingerprint and the spoiler of the companion, all in memory.
namespace ostravale {

// A file the player gave the page, dropped or chosen: its name without a folder, and its bytes,
// read only where asked, since a disc image may be larger than the page's memory.
struct GivenFile {
  std::string name;
  std::shared_ptr<ImageBytes> bytes;
};

// One file of the seed, by the name the classic tool writes it under in Seed.
struct SeedFile {
  std::string name;
  FileBytes bytes;
};

struct PageSeed {
  std::uint32_t seedValue = 0;
  std::string source;  // where the game files came from: "game.cue, a cue sheet of ...", ...
  std::vector<std::string> lines;  // what went wrong, each line as the companion writes it
  bool made = false;               // a whole seed; otherwise the lines say why, and no files
  std::string fingerprint;
  std::vector<SeedFile> files;  // the 78, in the order the tool stages them
  std::string spoiler;          // the spoiler log, as ostravale generate --spoiler writes it
};

// The line for files given that hold none of the game files: imageName names the disc image
// they came from, or is "" for the files given one by one.
std::string noGameFilesLine(const std::string& imageName);

// What the game files are read from, or why the files given name none.
struct GivenClean {
  std::unique_ptr<FileStore> store;  // reads the tool's paths in Clean
  std::string name;    // how lines name it: the image's file name, or "" for the files given
  std::string source;  // PageSeed::source
  std::string problem;
};

// The game files among the files given: a cue sheet with the files it names, one raw or ISO 9660
// image, or the 78 game files (other files beside them are left alone).
GivenClean chooseClean(const std::vector<GivenFile>& given);

// The 78 game files (or a seed's) given one by one, each found by its name whatever the letter
// case, in whichever folder of the tool's paths is asked for; they are only read.
std::unique_ptr<FileStore> givenGameFiles(const std::vector<GivenFile>& given);

// Called as the run reads the game files: how many of the 78 it has read.
using PageProgress = std::function<void(std::size_t filesRead, std::size_t total)>;

// The search of the seed values on the worker's one thread: a browser's page opened from disk
// starts no other.
SearchSettings pageSearchSettings(const SearchProgress& progress = {});

// The seed of seedValue, made from the files given: a cue sheet with the files it names, one raw
// or ISO 9660 image, or the 78 game files (other files beside them are left alone). Its spoiler
// is verify's proof of it, searched from seedValue, as generate writes it.
PageSeed makePageSeed(const std::vector<GivenFile>& given, std::uint32_t seedValue,
                      const PageProgress& progress = {});

// The seed's files at the top of a zip, to be unpacked into Patcher/RT-50417.
std::vector<std::uint8_t> seedZip(const PageSeed& seed, const ZipTime& time);

}  // namespace ostravale
