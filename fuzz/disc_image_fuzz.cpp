// Hands the image reader any bytes: as the image a player names, told apart by its content, or
// as a cue sheet with a small .bin beside it. Whatever they are, the opening and every read of a
// game file must end with the file's bytes or a reason, never a crash, a hang or undefined
// behaviour, and never with bytes the image does not hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/disc_image.h"
#include "core/staging_list.h"
#include "tests/disc_fixtures.h"
#include "tests/memory_image_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ostravale::MemoryImageFiles files =
      ostravale::fixtures::fuzzImageFiles(std::span<const std::uint8_t>(data, size));
  const ostravale::OpenedDiscImage opened = ostravale::openDiscImage(files);
  if (opened.image == nullptr) {
    if (opened.problem.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  for (const std::string& problem : opened.image->problems()) {
    if (problem.empty()) std::abort();
  }
  for (std::string_view name : ostravale::kStagingList) {
    const ostravale::ReadResult read = opened.image->read(std::string(name) + ".BIN");
    if (read.status == ostravale::ReadStatus::Ok ? read.bytes.size() > size : read.reason.empty()) {
      std::abort();
    }
  }
  return 0;
}
