#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>

namespace ostravale {

struct GenerateOptions {
  std::optional<std::uint32_t> seedValue;  // default: the clock's, as the classic tool takes it
  std::filesystem::path clean = "Clean";
  std::filesystem::path out = "Seed";
  std::optional<std::filesystem::path> spoiler;  // JSON when the name ends in .json, else text
};

// One seed exactly as the classic tool makes it for the seed value, without pauses. Prints
// "seed value N" before the run and "fingerprint F" after a complete one on out; the run's own
// problem lines go to err. Returns 0 for a complete seed, 1 otherwise, 2 for unusable folders.
int runGenerate(const GenerateOptions& options, std::ostream& out, std::ostream& err);

}  // namespace ostravale
