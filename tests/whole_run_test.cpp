// Whole runs in memory that pin what a reordered phase, a lost problem or an unchecked write would
// change: known answers for three seed values, and a file store that fails each of its
// operations in turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/memory_file_store.h"
#include "core/staging_list.h"
#include "core/tool_paths.h"
#include "seed/run_seed.h"
#include "seed/staging.h"
#include "tests/sample_clean.h"
#include "tests/test_support.h"

namespace ostravale {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::RecordingConsole;

// The sample's Clean files in a memory store, spelled as the sample folder spells them.
MemoryFileStore sampleDisk() {
  MemoryFileStore disk;
  for (const auto& [name, bytes] : sampleCleanFiles()) {
    disk.write("Clean\\" + sampleFileName(name), bytes);
  }
  return disk;
}

// FNV-1a, 64 bits, over each file of Seed in staging order as its length (8 bytes, little
// endian) followed by its bytes.
std::uint64_t seedDigest(const MemoryFileStore& disk) {
  std::uint64_t hash = 14695981039346656037u;
  auto add = [&hash](std::uint8_t byte) { hash = (hash ^ byte) * 1099511628211u; };
  for (std::string_view name : kStagingList) {
    const FileBytes* bytes = disk.find(seedPath(name));
    const std::uint64_t length = bytes == nullptr ? 0 : bytes->size();
    for (int shift = 0; shift < 64; shift += 8) add(static_cast<std::uint8_t>(length >> shift));
    if (bytes != nullptr) {
      for (std::uint8_t byte : *bytes) add(byte);
    }
  }
  return hash;
}

// Counts the raw values the run takes from the classic generator.
class CountingRandom final : public RandomSource {
 public:
  explicit CountingRandom(std::uint32_t seed) : generator_(seed) {}
  std::int32_t rand() override {
    ++count;
    return generator_.rand();
  }
  std::size_t count = 0;

 private:
  LcgRandom generator_;
};

struct KnownAnswer {
  std::uint32_t seedValue;
  std::uint64_t digest;
  std::size_t draws;
  friend void PrintTo(const KnownAnswer& answer, std::ostream* out) {
    *out << "seed value " << answer.seedValue;
  }
};

class KnownAnswerTest : public ::testing::TestWithParam<KnownAnswer> {};

// The answers were confirmed once by an independent model of a whole run, written from the
// description of the game files and the tool's rules alone, without this code: it made the same
// 78 files, byte for byte, with the same number of draws.
TEST_P(KnownAnswerTest, WholeRunMakesTheKnownSeedWithTheKnownDraws) {
  const KnownAnswer& answer = GetParam();
  MemoryFileStore disk = sampleDisk();
  RecordingConsole console;
  CountingRandom random(answer.seedValue);
  ASSERT_EQ(runSeed(disk, console, random), 0);
  EXPECT_EQ(seedDigest(disk), answer.digest);
  EXPECT_EQ(random.count, answer.draws);
}

INSTANTIATE_TEST_SUITE_P(SampleFolder, KnownAnswerTest,
                         ::testing::Values(KnownAnswer{1u, 0x932e28cf51173e37u, 859},
                                           KnownAnswer{1766361600u, 0x9b8a8e212b4c9224u, 851},
                                           KnownAnswer{4294967295u, 0x7f1bdb7316c63dbbu, 850}),
                         [](const auto& info) { return std::to_string(info.param.seedValue); });

enum class Fault {
  CannotOpen,   // a read finds no file, a write cannot replace it
  StopsEarly,   // half of the bytes, and the status says so
  Lies,         // a write says it succeeded but keeps one byte wrong
  RunIsKilled,  // the operation never happens, nor anything after it
};

struct Killed {};

// Memory files whose k-th operation (counting reads and writes from 1) goes wrong.
class FailingStore final : public MemoryFileStore {
 public:
  FailingStore(MemoryFileStore files, std::size_t failing, Fault fault)
      : MemoryFileStore(std::move(files)), failing_(failing), fault_(fault) {}

  ReadResult read(std::string_view path) override {
    if (!failsNow(path)) return MemoryFileStore::read(path);
    if (fault_ == Fault::RunIsKilled) throw Killed{};
    ReadResult result = MemoryFileStore::read(path);
    if (fault_ == Fault::CannotOpen || result.status != ReadStatus::Ok) {
      return {ReadStatus::CannotOpen, {}, FailureKind::System, "Input/output error"};
    }
    result.bytes.resize(result.bytes.size() / 2);
    return {ReadStatus::Incomplete, std::move(result.bytes), FailureKind::System,
            "Input/output error"};
  }

  WriteResult write(std::string_view path, std::span<const std::uint8_t> bytes) override {
    if (!failsNow(path)) return MemoryFileStore::write(path, bytes);
    switch (fault_) {
      case Fault::RunIsKilled:
        throw Killed{};
      case Fault::CannotOpen:
        return {WriteStatus::CannotOpen, FailureKind::Refused, "Permission denied"};
      case Fault::StopsEarly:
        MemoryFileStore::write(path, bytes.first(bytes.size() / 2));
        return {WriteStatus::Incomplete, FailureKind::System, "No space left on device"};
      case Fault::Lies: {
        Bytes wrong(std::max<std::size_t>(bytes.size(), 1), 0);
        std::copy(bytes.begin(), bytes.end(), wrong.begin());
        wrong.back() ^= 0xFF;
        MemoryFileStore::write(path, wrong);
        return {};
      }
    }
    return {};
  }

  std::string failedPath;  // the path of the operation that went wrong

 private:
  bool failsNow(std::string_view path) {
    if (++operations_ != failing_) return false;
    failedPath = std::string(path);
    return true;
  }

  std::size_t operations_ = 0;
  std::size_t failing_;
  Fault fault_;
};

// The operations of a run without faults, as "read PATH" and "write PATH".
class LoggingStore final : public MemoryFileStore {
 public:
  explicit LoggingStore(MemoryFileStore files) : MemoryFileStore(std::move(files)) {}
  ReadResult read(std::string_view path) override {
    log.push_back({false, std::string(path), 0});
    return MemoryFileStore::read(path);
  }
  WriteResult write(std::string_view path, std::span<const std::uint8_t> bytes) override {
    log.push_back({true, std::string(path), bytes.size()});
    return MemoryFileStore::write(path, bytes);
  }
  struct Operation {
    bool write;
    std::string path;
    std::size_t size;
  };
  std::vector<Operation> log;
};

// The sample with the files of an older seed in Seed, so that a stale file would show.
MemoryFileStore sampleDiskWithOldSeed() {
  MemoryFileStore disk = sampleDisk();
  RecordingConsole console;
  EXPECT_EQ(runSeed(disk, console, 99u), 0);
  return disk;
}

std::string baseNameOf(std::string_view path) {
  const std::size_t start = path.find('\\') + 1;
  return std::string(path.substr(start, path.rfind('.') - start));
}

bool anyLineNames(const RecordingConsole& console, std::string_view name) {
  for (const auto* lines : {&console.transcript, &console.problems}) {
    for (const std::string& line : *lines) {
      if (line.find(name) != std::string::npos) return true;
    }
  }
  return false;
}

struct FaultCase {
  std::string_view name;
  Fault fault;
  // Whether the fault can matter at all for this operation.
  bool (*applies)(const LoggingStore::Operation&);
  friend void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }
};

class FailingOperationTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FailingOperationTest, EveryOperationOfARunMayFailAndTheRunSaysSo) {
  const FaultCase& c = GetParam();
  const MemoryFileStore start = sampleDiskWithOldSeed();
  const auto clean = sampleCleanFiles();
  LoggingStore logged(start);
  RecordingConsole cleanRunConsole;
  ASSERT_EQ(runSeed(logged, cleanRunConsole, 5u), 0);
  const MemoryFileStore finished = logged;
  // Every Clean file read, every Seed file emptied, written and read back.
  ASSERT_EQ(logged.log.size(), 4 * std::size(kStagingList));

  for (std::size_t k = 1; k <= logged.log.size(); ++k) {
    const LoggingStore::Operation& operation = logged.log[k - 1];
    if (!c.applies(operation)) continue;
    SCOPED_TRACE("operation " + std::to_string(k) + ": " + operation.path);
    FailingStore disk(start, k, c.fault);
    RecordingConsole console;
    int status = -1;
    try {
      status = runSeed(disk, console, 5u);
    } catch (const Killed&) {
    }
    for (const auto& [name, bytes] : clean) {
      ASSERT_EQ(*disk.find("Clean\\" + sampleFileName(name)), bytes) << name;
    }
    EXPECT_EQ(std::count(console.transcript.begin(), console.transcript.end(), kClosingLine), 0);
    if (c.fault == Fault::RunIsKilled) {
      // Whatever the moment, each file of Seed is empty or whole, and no file is of the old seed
      // while another is of the new one (among the files that differ between the two seeds).
      bool old = false, made = false;
      for (std::string_view name : kStagingList) {
        const FileBytes& bytes = *disk.find(seedPath(name));
        const FileBytes& before = *start.find(seedPath(name));
        const FileBytes& after = *finished.find(seedPath(name));
        EXPECT_TRUE(bytes.empty() || bytes == before || bytes == after) << name;
        if (before == after || bytes.empty()) continue;
        old = old || bytes == before;
        made = made || bytes == after;
      }
      EXPECT_FALSE(old && made);
      continue;
    }
    EXPECT_EQ(status, 1);
    ASSERT_FALSE(console.transcript.empty());
    EXPECT_NE(console.transcript.back(), std::string(test::kPauseMark));
    EXPECT_TRUE(anyLineNames(console, baseNameOf(disk.failedPath))) << disk.failedPath;
  }
}

bool anyOperation(const LoggingStore::Operation&) { return true; }
bool nonEmptyWrite(const LoggingStore::Operation& operation) {
  return operation.write && operation.size > 0;
}

INSTANTIATE_TEST_SUITE_P(Faults, FailingOperationTest,
                         ::testing::Values(FaultCase{"CannotOpen", Fault::CannotOpen, anyOperation},
                                           FaultCase{"StopsEarly", Fault::StopsEarly, anyOperation},
                                           // Emptying a file cannot lie in a way that matters:
                                           // the seed's write replaces it.
                                           FaultCase{"WriteLies", Fault::Lies, nonEmptyWrite},
                                           FaultCase{"RunIsKilled", Fault::RunIsKilled,
                                                     anyOperation}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostravale
