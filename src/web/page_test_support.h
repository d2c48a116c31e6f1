#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/disc_fixtures.h"
#include "tests/sample_clean.h"
#include "web/page_seed.h"

// Files as a player gives them to the page, for the page's tests.
namespace ostravale {

inline GivenFile givenFile(std::string name, std::vector<std::uint8_t> bytes) {
  MemoryImageFiles files(name, std::move(bytes));
  return {std::move(name), std::shared_ptr<ImageBytes>(files.openFirst().bytes.release())};
}

// The sample Clean files as a player drops them, in the spelling of the sample folder.
inline std::vector<GivenFile> sampleFilesGiven() {
  std::vector<GivenFile> files;
  for (const auto& [name, bytes] : sampleCleanFiles())
    files.push_back(givenFile(sampleFileName(name), bytes));
  return files;
}

}  // namespace ostravale
