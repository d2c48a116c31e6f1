#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/disc_image.h"

namespace ostravale {

// Image files held in memory, for the tests and the fuzz target. Names match whatever their
// letter case and whichever of '/' and '\' separates them.
class MemoryImageFiles : public ImageFiles {
 public:
  MemoryImageFiles(std::string firstName, std::vector<std::uint8_t> first);

  // Another file, for a cue sheet to name.
  void add(std::string_view name, std::vector<std::uint8_t> bytes);

  OpenedImageFile openFirst() override;
  OpenedImageFile openBeside(std::string_view name) override;

 private:
  std::string first_;
  std::map<std::string, std::shared_ptr<const std::vector<std::uint8_t>>> files_;  // folded names
};

}  // namespace ostravale
