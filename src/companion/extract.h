#pragma once

#include <filesystem>
#include <iosfwd>

namespace ostravale {

struct ExtractOptions {
  std::filesystem::path image;  // the .cue, .bin, .img or .iso the player names
  std::filesystem::path out;    // the folder the game files go into, made if absent
  bool outNamed = false;        // --out was given: the image's own folder may take the files
};

// Writes the 78 game files of a disc image into a folder, byte for byte as the disc holds them
// and named as the disc names them, with every rule of an output: each file replaced, never
// through a link, never over a file of the image. Status 0 when all 78 are written and read back;
// 1 when the image cannot be read, or a file of it is missing or damaged, or cannot be written
// (a line on err names each); 2 when the output folder cannot be used.
int runExtract(const ExtractOptions& options, std::ostream& out, std::ostream& err);

}  // namespace ostravale
