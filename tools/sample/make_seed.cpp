#include <charconv>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "platform/process.h"
#include "seed/run_seed.h"

namespace {

// The tool's console lines, without waiting for a key: for scripted runs.
class UnattendedConsole final : public ostravale::StandardConsole {
 public:
  void pauseForKey() override {}
};

}  // namespace

// Makes the seed of one given seed value in a folder holding Clean and Seed, so that two builds
// can be compared file for file.
int main(int argc, char** argv) {
  const std::string_view value = argc == 3 ? argv[2] : "";
  std::uint32_t seedValue = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seedValue);
  if (value.empty() || error != std::errc() || end != value.data() + value.size()) {
    std::cerr << "usage: make-seed FOLDER SEEDVALUE (0 to 4294967295)\n";
    return 2;
  }
  UnattendedConsole console;
  return ostravale::runSeedInFolder(argv[1], console, seedValue);
}
