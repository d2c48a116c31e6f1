#include <exception>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "tests/sample_clean.h"

// Writes a Clean folder of placeholder files (and an empty Seed) into the folder given, so that a
// newcomer without the disc can watch a whole run.
int main(int argc, char** argv) {
  constexpr std::string_view kUsage = "usage: make-sample-clean FOLDER\n";
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  // An option is no folder name: "--bogus" must not become a folder of that name.
  if (argc != 2 || argv[1][0] == '-') {
    std::cerr << kUsage;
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
