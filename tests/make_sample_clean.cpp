#include <exception>
#include <filesystem>
#include <iostream>

#include "tests/sample_clean.h"

// Writes a Clean folder of placeholder files (and an empty Seed) into the folder given, so that a
// newcomer without the disc can watch a whole run.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-sample-clean FOLDER\n";
    return 2;
  }
  try {
    ostravale::writeSampleFolder(argv[1]);
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  return 0;
}
