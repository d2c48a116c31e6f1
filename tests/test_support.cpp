#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <random>

namespace ostravale::testing {

std::int32_t ScriptedRandom::rand() {
  if (next_ >= values_.size()) {
    ADD_FAILURE() << "the script of " << values_.size() << " raw values ran out";
    return 0;
  }
  return values_[next_++];
}

TempFolder::TempFolder() {
  static std::atomic<unsigned> counter{0};
  std::random_device entropy;
  path_ = std::filesystem::temp_directory_path() /
          ("ostravale-test-" + std::to_string(entropy()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::map<std::string, std::vector<std::uint8_t>> snapshotFolder(const std::filesystem::path& folder) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->is_regular_file()) {
      files.emplace(std::filesystem::relative(it->path(), folder).generic_string(),
                    readFile(it->path()));
    }
  }
  return files;
}

}  // namespace ostravale::testing
