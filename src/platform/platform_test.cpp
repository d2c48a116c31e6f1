#include "platform/disk_store.h"
#include "platform/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <ostream>
#include <span>
#include <stop_token>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/platform_shared.h"
#include "tests/test_support.h"

namespace ostravale {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::readFile;
using test::TempFolder;
using test::writeFile;

class DiskFileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder.path() / "Seed");
    std::filesystem::create_directories(folder.path() / "Clean");
  }
  std::filesystem::path at(std::string_view relative) const { return folder.path() / relative; }

  // Made at its first use, once the test has laid out the folders: a store lists each folder
  // once, when it first reaches it.
  DiskFileStore& store() {
    if (!store_) store_.emplace(folder.path());
    return *store_;
  }

  TempFolder folder;
  std::optional<DiskFileStore> store_;
};

struct ResolveCase {
  std::string_view onDisk;
  std::string_view asked;
};

class ResolveToolPathTest : public DiskFileStoreTest,
                            public ::testing::WithParamInterface<ResolveCase> {};

TEST_P(ResolveToolPathTest, ReachesExistingFileWhateverItsCase) {
  writeFile(at(GetParam().onDisk), {42});
  std::error_code ec;
  EXPECT_TRUE(std::filesystem::equivalent(resolveToolPath(folder.path(), GetParam().asked),
                                          at(GetParam().onDisk), ec))
      << ec.message();
  EXPECT_EQ(store().read(GetParam().asked).bytes, Bytes{42});
}

INSTANTIATE_TEST_SUITE_P(Spellings, ResolveToolPathTest,
                         ::testing::Values(ResolveCase{"Seed/X033.BIN", "Seed\\x033.BIN"},
                                           ResolveCase{"Seed/X022.BIN", "Seed\\X022.bin"},
                                           ResolveCase{"Clean/X1BALSA.BIN", "Clean\\X1BAlSA.BIN"},
                                           ResolveCase{"Seed/X1BAlSA.BIN", "Seed\\X1BALSA.BIN"},
                                           ResolveCase{"Seed/X013.BIN", "SEED\\X013.BIN"},
                                           ResolveCase{"Seed/X013.BIN", "Seed/X013.BIN"}));

TEST_F(DiskFileStoreTest, TwoSpellingsOfOneNameAreNeitherReadNorWritten) {
  if (test::kWindows) GTEST_SKIP() << test::kOneSpellingOnWindows;
  writeFile(at("Seed/x033.BIN"), {1});
  writeFile(at("Seed/X033.BIN"), {2});
  for (std::string_view spelling : {"Seed\\x033.BIN", "Seed\\X033.BIN", "Seed\\X033.bin"}) {
    const ReadResult read = store().read(spelling);
    EXPECT_EQ(read.status, ReadStatus::Ambiguous) << spelling;
    EXPECT_NE(read.reason.find("X033.BIN and x033.BIN"), std::string::npos) << read.reason;
    EXPECT_EQ(store().write(spelling, Bytes{9}).status, WriteStatus::CannotOpen) << spelling;
  }
  EXPECT_EQ(readFile(at("Seed/x033.BIN")), Bytes{1});
  EXPECT_EQ(readFile(at("Seed/X033.BIN")), Bytes{2});
}

TEST_F(DiskFileStoreTest, WriteReplacesTheStagedFileAndLeavesNothingElse) {
  writeFile(at("Seed/X033.BIN"), {0, 0, 0, 0, 0});
  ASSERT_EQ(store().write("Seed\\x033.BIN", Bytes{7, 8, 9}).status, WriteStatus::Ok);
  EXPECT_EQ(readFile(at("Seed/X033.BIN")), (Bytes{7, 8, 9}));
  EXPECT_EQ(test::snapshotFolder(at("Seed")).size(), 1u);
}

// A run killed during a write leaves its hidden new file beside the file; the next write of that
// file removes it (a link among them is removed, not followed), and nothing else.
TEST_F(DiskFileStoreTest, WriteRemovesTheNewFilesAKilledRunLeftOfThatFile) {
  for (std::string_view left : {".X013.BIN.new-4242-7", ".x013.bin.new-17-80"}) {
    writeFile(at("Seed") / left, {9});
  }
  for (std::string_view kept :
       {".X013.BIN.new-4242", ".X013.BIN.new-a-1", ".X013.BIN.old-1-2", ".X019.BIN.new-4242-7"}) {
    writeFile(at("Seed") / kept, {9});
  }
  writeFile(at("outside.txt"), {5});
  if (!test::kWindows) {
    std::filesystem::create_symlink(at("outside.txt"), at("Seed/.X013.BIN.new-1-1"));
  }
  ASSERT_EQ(store().write("Seed\\X013.BIN", Bytes{1}).status, WriteStatus::Ok);
  std::vector<std::string> names;
  for (const auto& [name, bytes] : test::snapshotFolder(at("Seed"))) names.push_back(name);
  EXPECT_EQ(names,
            (std::vector<std::string>{".X013.BIN.new-4242", ".X013.BIN.new-a-1",
                                      ".X013.BIN.old-1-2", ".X019.BIN.new-4242-7", "X013.BIN"}));
  EXPECT_EQ(readFile(at("outside.txt")), Bytes{5});
}

#ifndef _WIN32
// The hidden new file of a write is never made where a link of Clean points, even for a moment.
TEST_F(DiskFileStoreTest, NewFileIsNeverMadeWhereALinkOfCleanPoints) {
  const std::string first = ".X013.BIN.new-" + std::to_string(::getpid()) + "-1";
  std::filesystem::create_symlink("../Seed/" + first, at("Clean/NOTES.TXT"));
  const WriteResult written = store().write("Seed\\X013.BIN", Bytes{1});
  EXPECT_EQ(written.status, WriteStatus::CannotOpen);
  EXPECT_EQ(written.reason, platform_shared::kReachedNewFile);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(at("Seed") / first)));
  EXPECT_FALSE(std::filesystem::exists(at("Seed/X013.BIN")));
}

// A link of Clean turned to a Seed file after the folder was opened: the file read through it
// is one the seed is made from, and is not replaced.
TEST_F(DiskFileStoreTest, FileReadThroughALinkTurnedSinceTheOpeningIsNotReplaced) {
  writeFile(at("outside.bin"), {1});
  writeFile(at("Seed/X013.BIN"), {2});
  std::filesystem::create_symlink(at("outside.bin"), at("Clean/X013.BIN"));
  store();
  std::filesystem::remove(at("Clean/X013.BIN"));
  std::filesystem::create_symlink(at("Seed/X013.BIN"), at("Clean/X013.BIN"));
  EXPECT_EQ(store().read("Clean\\X013.BIN").bytes, Bytes{2});
  const WriteResult written = store().write("Seed\\X013.BIN", Bytes{3});
  EXPECT_EQ(written.status, WriteStatus::CannotOpen);
  EXPECT_EQ(written.reason, "a file the seed is made from links to it");
  EXPECT_EQ(readFile(at("Seed/X013.BIN")), Bytes{2});
}
#endif

TEST_F(DiskFileStoreTest, NewFileKeepsSpellingGivenAndOtherSpellingsReachIt) {
  ASSERT_EQ(store().write("Seed\\X1BAlSA.BIN", Bytes{1}).status, WriteStatus::Ok);
  const std::filesystem::directory_iterator entries(at("Seed"));
  ASSERT_NE(entries, std::filesystem::directory_iterator());
  EXPECT_EQ(entries->path().filename(), "X1BAlSA.BIN");
  ASSERT_EQ(store().write("Seed\\X1BALSA.BIN", Bytes{2}).status, WriteStatus::Ok);
  EXPECT_EQ(store().read("Seed\\x1balsa.bin").bytes, Bytes{2});
  EXPECT_EQ(test::snapshotFolder(at("Seed")).size(), 1u);
}

TEST_F(DiskFileStoreTest, OnlyRegularFilesAreRead) {
  std::filesystem::create_directories(at("Clean/X013.BIN"));
  const ReadResult folderRead = store().read("Clean\\X013.BIN");
  EXPECT_EQ(folderRead.status, ReadStatus::CannotOpen);
  EXPECT_EQ(folderRead.kind, FailureKind::NotAFile);
  EXPECT_EQ(folderRead.reason, "a folder");
  const ReadResult missing = store().read("Clean\\X019.BIN");
  EXPECT_EQ(missing.status, ReadStatus::CannotOpen);
  EXPECT_EQ(missing.kind, FailureKind::NoFile);
  EXPECT_EQ(missing.reason, std::generic_category().message(ENOENT));
}

// What kind of trouble a read meets, for the callers that decide on it: a file's own, or its
// folder's, which every file of the folder meets alike.
struct ReadKindCase {
  std::string_view name;
  void (*arrange)(const std::filesystem::path& folder);
  std::string_view path;
  FailureKind kind;
};

class ReadKindTest : public DiskFileStoreTest,
                     public ::testing::WithParamInterface<ReadKindCase> {};

TEST_P(ReadKindTest, IsTheKindOfItsTrouble) {
  GetParam().arrange(folder.path());
  const ReadResult read = store().read(GetParam().path);
  EXPECT_NE(read.status, ReadStatus::Ok);
  EXPECT_EQ(read.kind, GetParam().kind) << read.reason;
  EXPECT_FALSE(read.reason.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Troubles, ReadKindTest,
    ::testing::Values(
        ReadKindCase{"NoSuchFile", [](const std::filesystem::path&) {}, "Clean\\X013.BIN",
                     FailureKind::NoFile},
        ReadKindCase{"LargerThanAnyGameFile",
                     [](const std::filesystem::path& f) {
                       writeFile(f / "Clean/X013.BIN", {});
                       std::filesystem::resize_file(f / "Clean/X013.BIN", kLargestGameFile + 1);
                     },
                     "Clean\\X013.BIN", FailureKind::TooLarge},
        ReadKindCase{"NoCleanFolder",
                     [](const std::filesystem::path& f) { std::filesystem::remove(f / "Clean"); },
                     "Clean\\X013.BIN", FailureKind::NoFolder},
        ReadKindCase{"CleanIsAFile",
                     [](const std::filesystem::path& f) {
                       std::filesystem::remove(f / "Clean");
                       writeFile(f / "Clean", {1});
                     },
                     "Clean\\X013.BIN", FailureKind::NoFolder},
        ReadKindCase{"NoSeedFolder",
                     [](const std::filesystem::path& f) { std::filesystem::remove(f / "Seed"); },
                     "Seed\\X013.BIN", FailureKind::NoFolder}),
    [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
// A FIFO with no writer would block a plain open for ever; a device may do anything when opened.
TEST_F(DiskFileStoreTest, FifoOrDeviceIsNeverOpened) {
  ASSERT_EQ(::mkfifo(at("Clean/X013.BIN").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", at("Clean/X019.BIN"));
  for (std::string_view path : {"Clean\\X013.BIN", "Clean\\X019.BIN"}) {
    const ReadResult read = store().read(path);
    EXPECT_EQ(read.status, ReadStatus::CannotOpen) << path;
    EXPECT_EQ(read.reason, "not a regular file") << path;
  }
}
#endif

TEST_F(DiskFileStoreTest, EmptyFileReadsAsEmpty) {
  writeFile(at("Clean/X013.BIN"), {});
  const ReadResult result = store().read("Clean\\X013.BIN");
  EXPECT_EQ(result.status, ReadStatus::Ok);
  EXPECT_TRUE(result.bytes.empty());
}

// Reading to the end through reads of the system that give less than asked, go past the size
// seen, fail part way, or would go on past the bound of every store.
struct ReadToTheEndCase {
  std::string_view name;
  std::uint64_t sizeSeen;
  std::size_t fileSize;     // what the reads give in all before the end
  std::size_t mostPerRead;  // what one read gives at most
  std::optional<std::size_t> failAt;
  ReadStatus status;
  FailureKind kind;
  std::size_t kept;  // the bytes the result holds, the file's first ones
};

void PrintTo(const ReadToTheEndCase& c, std::ostream* out) { *out << c.name; }

class ReadToTheEndTest : public ::testing::TestWithParam<ReadToTheEndCase> {};

TEST_P(ReadToTheEndTest, KeepsTheBytesReadAndTheBound) {
  const ReadToTheEndCase& c = GetParam();
  const auto byteAt = [](std::size_t at) { return static_cast<std::uint8_t>(at % 251); };
  std::size_t given = 0;
  const ReadResult read = platform_shared::readToTheEnd(
      c.sizeSeen, [&](std::span<std::uint8_t> into) -> platform_shared::ReadSome {
        EXPECT_FALSE(into.empty());
        if (c.failAt && given >= *c.failAt) return {0, "the disk failed"};
        std::size_t got = std::min({into.size(), c.mostPerRead, c.fileSize - given});
        if (c.failAt) got = std::min(got, *c.failAt - given);
        for (std::size_t i = 0; i < got; ++i) into[i] = byteAt(given + i);
        given += got;
        return {got, std::nullopt};
      });
  EXPECT_EQ(read.status, c.status);
  EXPECT_EQ(read.kind, c.kind);
  EXPECT_EQ(read.reason.empty(), c.status == ReadStatus::Ok) << read.reason;
  ASSERT_EQ(read.bytes.size(), c.kept);
  for (std::size_t i = 0; i < c.kept; ++i) {
    ASSERT_EQ(read.bytes[i], byteAt(i)) << i;
  }
  // A file seen past the bound is not read at all.
  if (c.sizeSeen > kLargestGameFile) {
    EXPECT_EQ(given, 0u);
  }
}

constexpr std::size_t kBound = static_cast<std::size_t>(kLargestGameFile);

INSTANTIATE_TEST_SUITE_P(
    Reads, ReadToTheEndTest,
    ::testing::Values(
        ReadToTheEndCase{
            "WholeInOneRead", 1000, 1000, kBound, {}, ReadStatus::Ok, FailureKind::None, 1000},
        ReadToTheEndCase{"OneByteAtATime", 300, 300, 1, {}, ReadStatus::Ok, FailureKind::None, 300},
        ReadToTheEndCase{
            "LargerThanSeen", 10, 100000, 4096, {}, ReadStatus::Ok, FailureKind::None, 100000},
        ReadToTheEndCase{
            "SmallerThanSeen", 5000, 100, kBound, {}, ReadStatus::Ok, FailureKind::None, 100},
        ReadToTheEndCase{
            "EmptyThoughSeenLarger", 5000, 0, kBound, {}, ReadStatus::Ok, FailureKind::None, 0},
        ReadToTheEndCase{
            "ExactlyTheBound", 10, kBound, kBound, {}, ReadStatus::Ok, FailureKind::None, kBound},
        ReadToTheEndCase{"GrowsPastTheBound",
                         10,
                         kBound + 1,
                         kBound,
                         {},
                         ReadStatus::CannotOpen,
                         FailureKind::TooLarge,
                         0},
        ReadToTheEndCase{"SeenPastTheBound",
                         kLargestGameFile + 1,
                         0,
                         kBound,
                         {},
                         ReadStatus::CannotOpen,
                         FailureKind::TooLarge,
                         0},
        ReadToTheEndCase{"FailsPartWay", 1000, 1000, 100, 300, ReadStatus::Incomplete,
                         FailureKind::System, 300}),
    [](const auto& info) { return std::string(info.param.name); });

// The entry of a folder's listing that a name reaches, whatever its letter case: what every read
// and write of both systems opens or replaces.
struct ListingCase {
  std::string_view name;
  std::vector<std::pair<std::string, std::uint32_t>> listed;  // in the order the folder gives them
  std::vector<std::string> removed;
  std::string_view asked;
  std::string_view found;
  std::optional<std::uint32_t> type;
  std::string_view twoEntries;  // the failure's words, or none
};

void PrintTo(const ListingCase& c, std::ostream* out) { *out << c.name; }

class ListingTest : public ::testing::TestWithParam<ListingCase> {};

TEST_P(ListingTest, NameReachesOneEntryWhateverItsCase) {
  const ListingCase& c = GetParam();
  platform_shared::Listing listing;
  for (const auto& [name, type] : c.listed) listing.add(name, type);
  for (const std::string& name : c.removed) listing.remove(name);
  const platform_shared::Listing::Found found = listing.find(c.asked, "/games/Seed");
  EXPECT_EQ(found.name, c.found);
  EXPECT_EQ(found.type, c.type);
  if (c.twoEntries.empty()) {
    EXPECT_FALSE(found.twoEntries) << found.twoEntries->reason;
  } else {
    ASSERT_TRUE(found.twoEntries);
    EXPECT_EQ(found.twoEntries->kind, FailureKind::TwoEntries);
    EXPECT_EQ(found.twoEntries->reason, c.twoEntries);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, ListingTest,
    ::testing::Values(
        ListingCase{
            "OneEntryInAnotherSpelling", {{"X013.BIN", 8}}, {}, "x013.bin", "X013.BIN", 8, {}},
        ListingCase{
            "NoneKeepsTheNameAsGiven", {{"X013.BIN", 8}}, {}, "x019.Bin", "x019.Bin", {}, {}},
        ListingCase{"LongerNameIsAnother",
                    {{"x013.bin2", 4}, {"X013.BIN", 8}, {"X013.BI", 1}},
                    {},
                    "X013.bin",
                    "X013.BIN",
                    8,
                    {}},
        ListingCase{"ListedAgainKeepsItsType",
                    {{"X013.BIN", 8}, {"X013.BIN", 4}},
                    {},
                    "X013.BIN",
                    "X013.BIN",
                    8,
                    {}},
        ListingCase{"TwoSpellingsNameTheFirstTwoInByteOrder",
                    {{"x013.bin", 8}, {"x013.BIN", 8}, {"X013.BIN", 10}},
                    {},
                    "X013.Bin",
                    "X013.BIN",
                    10,
                    "two entries for one name in /games/Seed: X013.BIN and x013.BIN"},
        ListingCase{"RemovedSpellingLeavesTheOther",
                    {{"x013.bin", 8}, {"X013.BIN", 10}},
                    {"X013.BIN"},
                    "X013.BIN",
                    "x013.bin",
                    8,
                    {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DiskFileStoreTest, WriteIntoMissingFolderCannotOpen) {
  std::filesystem::remove(at("Seed"));
  const WriteResult result = store().write("Seed\\X013.BIN", Bytes{1});
  EXPECT_EQ(result.status, WriteStatus::CannotOpen);
  EXPECT_EQ(result.kind, FailureKind::NoFolder);
  EXPECT_EQ(result.reason, std::generic_category().message(ENOENT));
}

// Two runs at once into one Seed folder: the second one writes nothing while the first is on.
TEST_F(DiskFileStoreTest, SecondStoreWritingTheSameFolderIsRefused) {
  ASSERT_EQ(store().write("Seed\\X013.BIN", Bytes{1}).status, WriteStatus::Ok);
  {
    DiskFileStore second{folder.path()};
    const WriteResult refused = second.write("Seed\\X019.BIN", Bytes{2});
    EXPECT_EQ(refused.status, WriteStatus::CannotOpen);
    EXPECT_EQ(refused.kind, FailureKind::AnotherRun);
    EXPECT_EQ(refused.reason, "another run is writing into its folder");
    // Reading is no writing: a check of the folder may run beside the run that writes it.
    EXPECT_EQ(second.read("Seed\\X013.BIN").bytes, Bytes{1});
  }
  EXPECT_FALSE(std::filesystem::exists(at("Seed/X019.BIN")));
  ASSERT_EQ(store().write("Seed\\X019.BIN", Bytes{3}).status, WriteStatus::Ok);
}

#ifndef _WIN32
// What a write may not replace, and what must stay as it was around it.
struct RefusedCase {
  std::string_view name;
  void (*arrange)(const std::filesystem::path& folder);
  std::string_view reason;
  FailureKind kind;
};

class RefusedWriteTest : public DiskFileStoreTest,
                         public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedWriteTest, RefusesAndChangesNoByte) {
  writeFile(at("Clean/X013.BIN"), {1, 2, 3});
  writeFile(at("outside.txt"), {4, 5});
  GetParam().arrange(folder.path());
  ASSERT_EQ(store().read("Clean\\X013.BIN").status, ReadStatus::Ok);
  const auto before = test::snapshotFolder(folder.path());
  const WriteResult result = store().write("Seed\\X013.BIN", Bytes{9, 9, 9, 9});
  EXPECT_EQ(result.status, WriteStatus::CannotOpen);
  EXPECT_EQ(result.reason, GetParam().reason);
  EXPECT_EQ(result.kind, GetParam().kind);
  EXPECT_EQ(test::snapshotFolder(folder.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, RefusedWriteTest,
    ::testing::Values(
        RefusedCase{"SymbolicLinkOutside",
                    [](const std::filesystem::path& f) {
                      std::filesystem::create_symlink(f / "outside.txt", f / "Seed/X013.BIN");
                    },
                    "a symbolic link, not written through", FailureKind::Refused},
        RefusedCase{"SymbolicLinkToCleanFile",
                    [](const std::filesystem::path& f) {
                      std::filesystem::create_symlink(f / "Clean/X013.BIN", f / "Seed/x013.bin");
                    },
                    "a symbolic link, not written through", FailureKind::Refused},
        RefusedCase{"Fifo",
                    [](const std::filesystem::path& f) {
                      ASSERT_EQ(::mkfifo((f / "Seed/X013.BIN").c_str(), 0600), 0);
                    },
                    "not a regular file", FailureKind::NotAFile},
        RefusedCase{"Folder",
                    [](const std::filesystem::path& f) {
                      std::filesystem::create_directories(f / "Seed/X013.BIN");
                    },
                    "a folder", FailureKind::NotAFile},
        RefusedCase{"SeedFolderIsTheCleanFolder",
                    [](const std::filesystem::path& f) {
                      std::filesystem::remove_all(f / "Seed");
                      std::filesystem::create_directory_symlink(f / "Clean", f / "Seed");
                    },
                    "it lies in the folder of the files the seed is made from",
                    FailureKind::InSourceFolder},
        RefusedCase{"SeedFolderLiesInTheCleanFolder",
                    [](const std::filesystem::path& f) {
                      std::filesystem::remove_all(f / "Seed");
                      std::filesystem::create_directories(f / "Clean/sub");
                      std::filesystem::create_directory_symlink(f / "Clean/sub", f / "Seed");
                    },
                    "it lies in the folder of the files the seed is made from",
                    FailureKind::InSourceFolder},
        // Deeper than one climb of ".." from the folder reaches at once.
        RefusedCase{"SeedFolderLiesDeepInTheCleanFolder",
                    [](const std::filesystem::path& f) {
                      std::filesystem::remove_all(f / "Seed");
                      std::filesystem::path deep = f / "Clean";
                      for (int i = 0; i < 600; ++i) deep /= "d";
                      std::filesystem::create_directories(deep);
                      std::filesystem::create_directory_symlink(deep, f / "Seed");
                    },
                    "it lies in the folder of the files the seed is made from",
                    FailureKind::InSourceFolder},
        RefusedCase{"CleanFileLinksToTheSeedFile",
                    [](const std::filesystem::path& f) {
                      writeFile(f / "Seed/X013.BIN", {6});
                      std::filesystem::remove(f / "Clean/X013.BIN");
                      std::filesystem::create_symlink(f / "Seed/X013.BIN", f / "Clean/X013.BIN");
                    },
                    "a file the seed is made from links to it", FailureKind::Refused}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DiskFileStoreTest, ReadOnlyFileIsKept) {
  writeFile(at("Seed/X013.BIN"), {1});
  std::filesystem::permissions(at("Seed/X013.BIN"), std::filesystem::perms::owner_read);
  const WriteResult refused = store().write("Seed\\X013.BIN", Bytes{2});
  EXPECT_EQ(refused.status, WriteStatus::CannotOpen);
  EXPECT_EQ(refused.kind, FailureKind::Refused);
  EXPECT_EQ(readFile(at("Seed/X013.BIN")), Bytes{1});
}

// The classic tool's Clean and Seed, each whatever its letter case; two spellings of one side
// by side are neither read nor written.
TEST_F(DiskFileStoreTest, ClassicFoldersAreFoundWhateverTheirLetterCase) {
  std::filesystem::rename(at("Seed"), at("seed"));
  std::filesystem::rename(at("Clean"), at("CLEAN"));
  writeFile(at("CLEAN/X013.BIN"), {7});
  EXPECT_EQ(store().read("Clean\\X013.BIN").bytes, Bytes{7});
  ASSERT_EQ(store().write("Seed\\X013.BIN", Bytes{8}).status, WriteStatus::Ok);
  EXPECT_EQ(readFile(at("seed/X013.BIN")), Bytes{8});
}

TEST_F(DiskFileStoreTest, TwoSeedFoldersAreNotWritten) {
  writeFile(at("Clean/X013.BIN"), {7});
  std::filesystem::create_directories(at("SEED"));
  EXPECT_EQ(store().read("Clean\\X013.BIN").bytes, Bytes{7});
  const WriteResult refused = store().write("Seed\\X013.BIN", Bytes{8});
  EXPECT_EQ(refused.kind, FailureKind::TwoEntries);
  EXPECT_EQ(refused.reason,
            "two entries for one name in " + folder.path().string() + ": SEED and Seed");
  EXPECT_FALSE(std::filesystem::exists(at("Seed/X013.BIN")));
  EXPECT_FALSE(std::filesystem::exists(at("SEED/X013.BIN")));
}

// The player's settings of a file survive its replacement.
TEST_F(DiskFileStoreTest, ReplacedFileKeepsItsPermissionBits) {
  writeFile(at("Seed/X013.BIN"), {1});
  const auto mode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                    std::filesystem::perms::group_read;
  std::filesystem::permissions(at("Seed/X013.BIN"), mode);
  ASSERT_EQ(store().write("Seed\\X013.BIN", Bytes{}).status, WriteStatus::Ok);
  ASSERT_EQ(store().write("Seed\\X013.BIN", Bytes{2}).status, WriteStatus::Ok);
  EXPECT_EQ(readFile(at("Seed/X013.BIN")), Bytes{2});
  if (!test::kWindows) {
    EXPECT_EQ(std::filesystem::status(at("Seed/X013.BIN")).permissions(), mode);
  }
}

#ifndef _WIN32
// Permission bits are kept, but never a bit that would run the file as its owner: the bytes come
// from a folder the player fills.
TEST_F(DiskFileStoreTest, ReplacedFileKeepsNoSetUserOrGroupBit) {
  writeFile(at("Seed/X013.BIN"), {1});
  ASSERT_EQ(::chmod(at("Seed/X013.BIN").c_str(), 06755), 0);
  ASSERT_EQ(store().write("Seed\\X013.BIN", Bytes{2}).status, WriteStatus::Ok);
  struct stat status {};
  ASSERT_EQ(::stat(at("Seed/X013.BIN").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0755u);
}
#endif

// Once the seed is written, another run may have the folder; a later write takes it again. A
// store that was refused the folder stays refused until its own release: it never takes the
// folder when the first run lets go of it over a finished seed.
TEST_F(DiskFileStoreTest, RefusedStoreStaysRefusedUntilItsOwnRelease) {
  ASSERT_EQ(store().write("Seed\\X013.BIN", Bytes{1}).status, WriteStatus::Ok);
  DiskFileStore second{folder.path()};
  EXPECT_EQ(second.write("Seed\\X019.BIN", Bytes{2}).reason,
            "another run is writing into its folder");
  store().release();
  EXPECT_EQ(second.write("Seed\\X019.BIN", Bytes{2}).reason,
            "another run is writing into its folder");
  EXPECT_FALSE(std::filesystem::exists(at("Seed/X019.BIN")));
  second.release();
  EXPECT_EQ(second.write("Seed\\X019.BIN", Bytes{2}).status, WriteStatus::Ok);
  EXPECT_EQ(store().write("Seed\\X022.BIN", Bytes{3}).reason,
            "another run is writing into its folder");
}

#ifndef _WIN32
// Moving the folder away during a run, and putting another in its place, redirects no write:
// the run goes on in the folder it holds.
TEST_F(DiskFileStoreTest, FolderMovedDuringARunKeepsTakingItsWrites) {
  ASSERT_EQ(store().write("Seed\\X013.BIN", Bytes{1}).status, WriteStatus::Ok);
  std::filesystem::rename(at("Seed"), at("Seed.old"));
  std::filesystem::create_directories(at("Seed"));
  ASSERT_EQ(store().write("Seed\\X019.BIN", Bytes{2}).status, WriteStatus::Ok);
  EXPECT_EQ(store().read("Seed\\X019.BIN").bytes, Bytes{2});
  EXPECT_TRUE(test::snapshotFolder(at("Seed")).empty());
  EXPECT_EQ(readFile(at("Seed.old/X019.BIN")), Bytes{2});
}

// A spoiler log is written at exactly the name given: no letter case folded for a name that is
// no game file's, no backslash taken for a folder, and beside the seed of the same run.
TEST_F(DiskFileStoreTest, FileNamedExactlyIsWrittenAtThatNameBesideTheSeed) {
  writeFile(at("Seed/NOTES.TXT"), {5});
  ASSERT_EQ(store().write("Seed\\X013.BIN", Bytes{1}).status, WriteStatus::Ok);
  for (std::string_view name : {"notes.txt", "sub\\b.txt"}) {
    EXPECT_EQ(store().refusalOfExactly(at("Seed") / name), std::nullopt) << name;
    ASSERT_EQ(store().writeExactly(at("Seed") / name, Bytes{7}).status, WriteStatus::Ok) << name;
    EXPECT_EQ(readFile(at("Seed") / name), Bytes{7}) << name;
  }
  EXPECT_EQ(readFile(at("Seed/NOTES.TXT")), Bytes{5});
  EXPECT_FALSE(std::filesystem::exists(at("Seed/sub")));
  EXPECT_EQ(store().writeExactly(at("Seed/x013.bin"), Bytes{7}).kind, FailureKind::SeedFile);
  EXPECT_EQ(store().writeExactly(at("Clean/notes.txt"), Bytes{7}).kind,
            FailureKind::InSourceFolder);
  EXPECT_EQ(store().refusalOfExactly(at("Clean/notes.txt"))->kind, FailureKind::InSourceFolder);
  EXPECT_EQ(readFile(at("Seed/X013.BIN")), Bytes{1});
}
#endif

TEST_F(DiskFileStoreTest, HardLinkIsReplacedNotWrittenThrough) {
  writeFile(at("outside.txt"), {4, 5});
  std::filesystem::create_hard_link(at("outside.txt"), at("Seed/X013.BIN"));
  ASSERT_EQ(store().write("Seed\\X013.BIN", Bytes{9}).status, WriteStatus::Ok);
  EXPECT_EQ(readFile(at("Seed/X013.BIN")), Bytes{9});
  EXPECT_EQ(readFile(at("outside.txt")), (Bytes{4, 5}));
}

// A file whose read fails part way (memory that is not mapped, here): not taken as whole.
TEST_F(DiskFileStoreTest, ReadThatFailsIsIncomplete) {
  std::filesystem::create_symlink("/proc/self/mem", at("Clean/X013.BIN"));
  const ReadResult result = store().read("Clean\\X013.BIN");
  EXPECT_EQ(result.status, ReadStatus::Incomplete);
  EXPECT_EQ(result.reason, std::generic_category().message(EIO));
}

// A disk that fills up: the write must say so, and the old file must stay whole.
TEST_F(DiskFileStoreTest, WriteThatStopsEarlyFailsAndKeepsTheOldFile) {
  writeFile(at("Seed/X013.BIN"), {1, 2, 3});
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlimit saved = limit;
  limit.rlim_cur = 16;
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  const WriteResult result = store().write("Seed\\X013.BIN", Bytes(100, 7));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(result.status, WriteStatus::Incomplete);
  EXPECT_EQ(result.reason, std::generic_category().message(EFBIG));
  EXPECT_EQ(test::snapshotFolder(at("Seed")),
            (std::map<std::string, Bytes>{{"X013.BIN", Bytes{1, 2, 3}}}));
}
#endif

// The folders an output needs, made while something takes the place of the first one made, or
// where a link of Clean points: nothing is made in Clean or where its links lead.
struct MadeFoldersCase {
  std::string_view name;
  void (*arrange)(const std::filesystem::path& folder);  // before Clean is opened
  void (*swap)(const std::filesystem::path& folder);     // once "new" is made, before "new/sub"
  std::string_view clean;                                // where the Clean folder is afterwards
  FailureKind kind;
  // On Windows, where a folder made is held, so that it is only marked to be removed and Clean
  // cannot take its name: every folder is made in it (None). Nothing where the case needs a link,
  // which the test cannot make there.
  std::optional<FailureKind> windowsKind;
};

void PrintTo(const MadeFoldersCase& c, std::ostream* out) { *out << c.name; }

class MadeFoldersTest : public DiskFileStoreTest,
                        public ::testing::WithParamInterface<MadeFoldersCase> {};

TEST_P(MadeFoldersTest, NothingIsMadeInCleanOrWhereItsLinksPoint) {
  const MadeFoldersCase& c = GetParam();
  if (test::kWindows && !c.windowsKind) {
    GTEST_SKIP() << test::kNoSymlinksOnWindows;
  }
  writeFile(at("Clean/X013.BIN"), {1});
  if (c.arrange != nullptr) c.arrange(folder.path());
  const auto entries = [](const std::filesystem::path& of) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(of)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> cleanBefore = entries(at("Clean"));
  const SourceFolder clean(at("Clean"));
  const DiskFileStore::MadeFolders made = platform_shared::makeOutputFolders(
      at("new/sub"), clean.reach(), [&](const std::filesystem::path& folderMade) {
        if (c.swap != nullptr && folderMade.filename() == "new") c.swap(folder.path());
      });
  const FailureKind kind = test::kWindows ? *c.windowsKind : c.kind;
  EXPECT_EQ(made.problem ? made.problem->kind : FailureKind::None, kind)
      << (made.problem ? made.problem->reason : "");
  EXPECT_EQ(entries(at(test::kWindows ? "Clean" : c.clean)), cleanBefore);
  EXPECT_FALSE(std::filesystem::exists(at("Clean/sub")));
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, MadeFoldersTest,
    ::testing::Values(MadeFoldersCase{"LinkToCleanInPlaceOfTheFolderMade", nullptr,
                                      [](const std::filesystem::path& f) {
                                        std::filesystem::remove(f / "new");
                                        std::filesystem::create_directory_symlink("Clean",
                                                                                  f / "new");
                                      },
                                      "Clean", FailureKind::FolderUnusable, std::nullopt},
                      MadeFoldersCase{"CleanMovedInPlaceOfTheFolderMade", nullptr,
                                      [](const std::filesystem::path& f) {
                                        // Refused on Windows: the folder made is held.
                                        std::error_code refused;
                                        std::filesystem::remove(f / "new", refused);
                                        std::filesystem::rename(f / "Clean", f / "new", refused);
                                      },
                                      "new", FailureKind::InSourceFolder, FailureKind::None},
                      MadeFoldersCase{"CleanLinkPointsAtTheFolderToMake",
                                      [](const std::filesystem::path& f) {
                                        std::filesystem::create_directory_symlink("../new",
                                                                                  f / "Clean/NEW");
                                      },
                                      nullptr, "Clean", FailureKind::Refused, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClockSeedValueTest, IsLowBitsOfCalendarTime) {
  const auto before = static_cast<std::uint32_t>(std::time(nullptr));
  const std::uint32_t seed = clockSeedValue();
  const auto after = static_cast<std::uint32_t>(std::time(nullptr));
  EXPECT_LE(seed - before, after - before);
}

// The processors of the mask, lowest first, and a mask of the first count of them.
#ifdef _WIN32
std::vector<DWORD_PTR> processorsOf(DWORD_PTR mask) {
  std::vector<DWORD_PTR> bits;
  for (DWORD_PTR bit = 1; bit != 0; bit <<= 1) {
    if ((mask & bit) != 0) bits.push_back(bit);
  }
  return bits;
}
#else
std::vector<int> processorsOf(const cpu_set_t& set) {
  std::vector<int> processors;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) processors.push_back(cpu);
  }
  return processors;
}
#endif

// As taskset or the system's settings narrow it: each count of the processors it may run on.
TEST(UsableProcessorsTest, CountsTheProcessorsThisProcessMayRunOn) {
#ifdef _WIN32
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
  const std::vector<DWORD_PTR> processors = processorsOf(process);
  EXPECT_EQ(usableProcessors(), processors.size());
  DWORD_PTR narrowed = 0;
  for (std::size_t count = 1; count <= std::min<std::size_t>(processors.size(), 3); ++count) {
    narrowed |= processors[count - 1];
    if (!SetProcessAffinityMask(GetCurrentProcess(), narrowed)) {
      GTEST_SKIP() << "the system does not narrow this process's processors";
    }
    EXPECT_EQ(usableProcessors(), count);
  }
  SetProcessAffinityMask(GetCurrentProcess(), process);
#else
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  const std::vector<int> processors = processorsOf(all);
  EXPECT_EQ(usableProcessors(), processors.size());
  // In a thread of its own, whose narrowed mask leaves the other threads as they were.
  std::thread([&] {
    cpu_set_t narrowed;
    CPU_ZERO(&narrowed);
    for (std::size_t count = 1; count <= std::min<std::size_t>(processors.size(), 3); ++count) {
      CPU_SET(processors[count - 1], &narrowed);
      ASSERT_EQ(sched_setaffinity(0, sizeof narrowed, &narrowed), 0);
      EXPECT_EQ(usableProcessors(), count);
    }
  }).join();
#endif
}

// Ctrl-C as the system hands it on: SIGINT to the process on Linux, the runtime's SIGINT handler
// on Windows.
void sendInterrupt() {
#ifdef _WIN32
  ASSERT_EQ(std::raise(SIGINT), 0);
#else
  ASSERT_EQ(::kill(::getpid(), SIGINT), 0);
#endif
}

TEST(InterruptWatchTest, InterruptStopsTheSourceInsteadOfEndingTheProcess) {
  std::stop_source source;
  std::promise<void> stopped;
  const std::stop_callback onStop(source.get_token(), [&] { stopped.set_value(); });
  {
    const InterruptWatch watch(source);
    sendInterrupt();
    // Only a guard against a hang: the signal is taken at once.
    EXPECT_EQ(stopped.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
  }
  EXPECT_TRUE(source.stop_requested());
}

TEST(InterruptWatchTest, WatchThatSawNoSignalStopsNothing) {
  std::stop_source source;
  { const InterruptWatch watch(source); }
  EXPECT_FALSE(source.stop_requested());
}

std::atomic<int> interruptsCounted{0};
extern "C" void countInterrupt(int) { ++interruptsCounted; }

// Once the watch has ended, Ctrl-C is handled as before it began.
TEST(InterruptWatchTest, WatchThatEndedLeavesInterruptsAsTheyWere) {
  const auto previous = std::signal(SIGINT, countInterrupt);
  std::stop_source source;
  { const InterruptWatch watch(source); }
  sendInterrupt();
  EXPECT_EQ(interruptsCounted.load(), 1);
  EXPECT_FALSE(source.stop_requested());
  std::signal(SIGINT, previous);
}

}  // namespace
}  // namespace ostravale
