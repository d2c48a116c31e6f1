#pragma once

#include <filesystem>
#include <span>
#include <string_view>

#include "tests/disc_fixtures.h"

// Writing disc images with the ISO 9660 writer of the system (xorriso), on POSIX systems.
namespace ostravale::fixtures {

// Runs the writer on tree into iso with the options given; throws when it fails.
void writeIso(const std::filesystem::path& xorriso, const std::filesystem::path& tree,
              const std::filesystem::path& iso, std::span<const std::string_view> options);

// The raw sectors of the ISO image iso written to raw, a megabyte at a time, so that an image
// of any size can be wrapped.
void writeRawImage(const std::filesystem::path& iso, const std::filesystem::path& raw,
                   RawMode mode);

// Every image of disc_fixtures.h and their cue sheets, made into folder; throws on failure.
void makeDiscImages(const std::filesystem::path& xorriso, const std::filesystem::path& folder);

// The first corpus of the image reader's fuzz target, made into folder.
void makeFuzzCorpus(const std::filesystem::path& xorriso, const std::filesystem::path& folder);

}  // namespace ostravale::fixtures
