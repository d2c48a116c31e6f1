/*
 * Writes each input of firstInputs() to a file of its own, first-1 onwards, making the folder if
 * needed and overwriting files of those names.
 */
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "fuzz/seed_folder.h"

// Writes the first corpus of verify_fuzz into the folder given.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-fuzz-corpus FOLDER\n";
    return 2;
  }
  std::filesystem::create_directories(argv[1]);
  int number = 0;
  for (const auto& input : ostravale::fuzz::firstInputs()) {
    std::ofstream out(std::filesystem::path(argv[1]) / ("first-" + std::to_string(++number)),
                      std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(input.data()),
              static_cast<std::streamsize>(input.size()));
    // Stops at the first failure, leaving the files already written.
    if (!out) return 1;
  }
  return 0;
}
