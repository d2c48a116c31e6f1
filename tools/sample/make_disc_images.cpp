#include <exception>
#include <iostream>
#include <string_view>

#include "tests/disc_writer.h"

// Makes the disc images of the sample Clean files that the tests read, or with --fuzz the first
// corpus of the image reader's fuzz target, with the ISO 9660 writer given.
int main(int argc, char** argv) {
  const bool fuzz = argc == 4 && std::string_view(argv[1]) == "--fuzz";
  if (argc != 3 && !fuzz) {
    std::cerr << "usage: make-disc-images [--fuzz] XORRISO FOLDER\n";
    return 2;
  }
  try {
    if (fuzz) {
      ostravale::fixtures::makeFuzzCorpus(argv[2], argv[3]);
    } else {
      ostravale::fixtures::makeDiscImages(argv[1], argv[2]);
    }
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  return 0;
}
