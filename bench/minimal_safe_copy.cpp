// The floor of a classic run's input and output, for seed_bench to measure the tool against:
// in the working folder, reads the 78 files of Clean, replaces each file of Seed by an empty
// one through a new file and a rename, writes each by a new file and a rename, and reads all of
// them back. No patching, no checks beyond what the system calls say. Its buffers are not filled
// with zeros before a read, as the run's are not.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "core/file_bytes.h"
#include "core/staging_list.h"
#include "tests/sample_clean.h"

namespace {

bool readWhole(const std::string& path, ostravale::FileBytes& bytes) {
  const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat status {};
  ::fstat(in, &status);
  bytes.resize(static_cast<std::size_t>(status.st_size));
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::read(in, bytes.data() + filled, bytes.size() - filled);
    if (got <= 0) break;
    filled += static_cast<std::size_t>(got);
  }
  ::close(in);
  return filled == bytes.size();
}

bool replace(const std::string& path, std::span<const std::uint8_t> bytes) {
  const std::string temporary = path + ".new";
  const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) return false;
  const bool written =
      ::write(out, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return ::close(out) == 0 && written && ::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main() {
  std::vector<ostravale::FileBytes> files;
  for (std::string_view name : ostravale::kStagingList) {
    files.emplace_back();
    if (!readWhole("Clean/" + ostravale::sampleFileName(name), files.back())) return 1;
  }
  for (std::string_view name : ostravale::kStagingList) {
    if (!replace("Seed/" + ostravale::sampleFileName(name), {})) return 1;
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!replace("Seed/" + ostravale::sampleFileName(ostravale::kStagingList[i]), files[i]))
      return 1;
  }
  ostravale::FileBytes back;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!readWhole("Seed/" + ostravale::sampleFileName(ostravale::kStagingList[i]), back) ||
        back != files[i]) {
      return 1;
    }
  }
  std::puts("done");
  return 0;
}
