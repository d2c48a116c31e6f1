// Folders as players and their systems make them: links, locked files, other spellings of one
// folder, huge files. Each case starts after a complete seed, makes the folder hostile and runs
// the classic tool again: Clean must read as it did, and Seed must hold one seed or none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#endif

#include "core/staging_list.h"
#include "core/tool_paths.h"
#include "platform/disk_store.h"
#include "randomizer/classic_tool.h"
#include "seed/run_seed.h"
#include "tests/sample_clean.h"
#include "tests/test_support.h"

namespace ostravale {
namespace {

using test::RecordingConsole;
using test::snapshotFolder;
using test::TempFolder;
using Snapshot = std::map<std::string, std::vector<std::uint8_t>>;

bool isRoot() {
#ifdef _WIN32
  return false;
#else
  return ::geteuid() == 0;
#endif
}

struct HostileCase {
  std::string_view name;
  void (*arrange)(const std::filesystem::path& folder);
  std::string_view problem;   // what standard error must say of it
  std::string_view keptFile;  // the Seed file that keeps the last seed's bytes, or none
  bool posixOnly = true;
  bool needsOtherUser = false;  // root passes the check the case is about
  int status = 1;               // of the run in the hostile folder
};

// Every file of folder and of the folders below it (links followed, a few levels down, so that
// a link around in a loop ends) by its path there, with its bytes; a file larger than any game
// file by its size alone, so that a huge one is not read into memory by the test.
void snapshotInto(const std::filesystem::path& folder, const std::string& prefix, int levels,
                  Snapshot& files) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = prefix + it->path().filename().string();
    std::error_code unreachable;  // a link that leads nowhere, or around in a loop
    if (it->is_directory(unreachable)) {
      if (levels > 0) snapshotInto(it->path(), name + "/", levels - 1, files);
      continue;
    }
    if (!it->is_regular_file(unreachable)) continue;
    const std::uintmax_t size = it->file_size();
    if (size > kLargestGameFile) {
      const std::string text = "size " + std::to_string(size);
      files.emplace(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    } else {
      files.emplace(name, test::readFile(it->path()));
    }
  }
}

Snapshot snapshotOf(const std::filesystem::path& folder) {
  Snapshot files;
  snapshotInto(folder, "", 3, files);
  return files;
}

// The classic tool without arguments in folder, as the player runs it.
int runClassic(const std::filesystem::path& folder, RecordingConsole& console) {
  const ClassicSetting setting{folder, [] { return 8u; }, false};
  std::ostringstream out, err;
  const int status = runClassicTool({}, setting, console, out, err);
  EXPECT_EQ(out.str() + err.str(), "");
  return status;
}

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class HostileFolderTest : public ::testing::TestWithParam<HostileCase> {
 protected:
  std::filesystem::path at(std::string_view relative) const { return folder.path() / relative; }
  TempFolder folder;
};

TEST_P(HostileFolderTest, CleanReadsAsBeforeAndSeedNeverMixesTwoSeeds) {
  const HostileCase& c = GetParam();
  if (test::kWindows && c.posixOnly) GTEST_SKIP() << test::kNoSymlinksOnWindows;
  if (c.needsOtherUser && isRoot()) GTEST_SKIP() << "root may open any folder";
  writeSampleFolder(folder.path());
  RecordingConsole first;
  ASSERT_EQ(runSeedInFolder(folder.path(), first, 7), 0);
  const Snapshot lastSeed = snapshotFolder(at("Seed"));
  c.arrange(folder.path());
  const Snapshot cleanBefore = snapshotOf(at("Clean"));

  RecordingConsole console;
  EXPECT_EQ(runClassic(folder.path(), console), c.status);
  bool said = false;
  const std::string problem = systemPath(c.problem);
  for (const std::string& line : console.problems) said = said || line.find(problem) != line.npos;
  if (c.problem.empty()) {
    EXPECT_TRUE(console.problems.empty()) << console.problems.front();
  } else {
    EXPECT_TRUE(said) << "no line says " << problem;
  }
  EXPECT_TRUE(snapshotOf(at("Clean")) == cleanBefore) << "Clean changed";

  std::error_code ec;
  std::filesystem::permissions(at("Seed"), std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  const Snapshot seed = snapshotOf(at("Seed"));
  for (std::string_view name : kStagingList) {
    const std::string file = std::string(name) + ".BIN";
    const auto found = seed.find(file);
    if (found == seed.end()) continue;  // an entry that is no file of the seed
    const auto last = lastSeed.find(file);
    const bool isLast = last != lastSeed.end() && found->second == last->second;
    if (file == std::string(c.keptFile) + ".BIN") {
      EXPECT_TRUE(isLast) << file << " lost the last seed's bytes";
    } else if (!c.keptFile.empty()) {
      EXPECT_TRUE(found->second.empty()) << file << " holds a seed beside an older one";
    }
  }
}

#ifndef _WIN32
void chmodOrFail(const std::filesystem::path& path, mode_t mode) {
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}
#endif

const HostileCase kHostileCases[] = {
#ifndef _WIN32
    // A Clean file that is a link to the Seed file of the same name: replacing that file
    // would change what Clean reads.
    HostileCase{"CleanFileLinksIntoSeed",
                [](const std::filesystem::path& f) {
                  std::filesystem::remove(f / "Clean/X1MARY.BIN");
                  std::filesystem::create_symlink("../Seed/X1MARY.BIN", f / "Clean/X1MARY.BIN");
                },
                "a file the seed is made from links to it", "X1MARY"},
    HostileCase{"ReadOnlySeedFile",
                [](const std::filesystem::path& f) { chmodOrFail(f / "Seed/X1MARY.BIN", 0444); },
                "Seed\\X1MARY.BIN: cannot replace: Permission denied", "X1MARY"},
    HostileCase{"SeedFolderThatCannotBeListed",
                [](const std::filesystem::path& f) { chmodOrFail(f / "Seed", 0300); },
                "cannot open the folder: Permission denied", "", true, true},
    // A link of Clean that reaches nothing yet: the file it names is never made.
    HostileCase{"CleanLinkToASeedFileNotThereYet",
                [](const std::filesystem::path& f) {
                  std::filesystem::remove(f / "Seed/X1MARY.BIN");
                  std::filesystem::remove(f / "Clean/X1MARY.BIN");
                  std::filesystem::create_symlink("../Seed/X1MARY.BIN", f / "Clean/X1MARY.BIN");
                },
                "Seed\\X1MARY.BIN: cannot replace: a file the seed is made from links to it", ""},
    HostileCase{"CleanLinkThatCannotBeChecked",
                [](const std::filesystem::path& f) {
                  std::filesystem::create_symlink("../nowhere/notes.txt", f / "Clean/NOTES.TXT");
                },
                "points at something that cannot be checked", ""},
    // Chains of links, followed to their end: every name on the way and at the end is kept.
    HostileCase{"CleanLinkReachesASeedFileNotThereYetThroughASecondLink",
                [](const std::filesystem::path& f) {
                  std::filesystem::remove(f / "Seed/X013.BIN");
                  std::filesystem::create_symlink("../L", f / "Clean/NOTES.TXT");
                  std::filesystem::create_symlink("Seed/X013.BIN", f / "L");
                },
                "Seed\\X013.BIN: cannot replace: a file the seed is made from links to it", ""},
    HostileCase{"CleanLinkReachesASeedFileNotThereYetThroughAFolderLink",
                [](const std::filesystem::path& f) {
                  std::filesystem::remove(f / "Seed/X013.BIN");
                  std::filesystem::create_directory_symlink("Seed", f / "D");
                  std::filesystem::create_symlink("../D/X013.BIN", f / "Clean/NOTES.TXT");
                },
                "Seed\\X013.BIN: cannot replace: a file the seed is made from links to it", ""},
    HostileCase{"CleanLinkIntoALoop",
                [](const std::filesystem::path& f) {
                  std::filesystem::create_symlink("LOOP1", f / "Clean/NOTES.TXT");
                  std::filesystem::create_symlink("LOOP2", f / "Clean/LOOP1");
                  std::filesystem::create_symlink("LOOP1", f / "Clean/LOOP2");
                },
                "points at something that cannot be checked", ""},
    HostileCase{"CleanLinkChainLongerThanTheSystemFollows",
                [](const std::filesystem::path& f) {
                  std::filesystem::remove(f / "Seed/X013.BIN");
                  std::filesystem::create_symlink("../chain0", f / "Clean/NOTES.TXT");
                  for (int link = 0; link < 40; ++link) {
                    std::filesystem::create_symlink("chain" + std::to_string(link + 1),
                                                    f / ("chain" + std::to_string(link)));
                  }
                  std::filesystem::create_symlink("Seed/X013.BIN", f / "chain40");
                },
                "points at something that cannot be checked", ""},
    HostileCase{"CleanLinkWithANameLongerThanTheSystemTakes",
                [](const std::filesystem::path& f) {
                  std::filesystem::create_symlink("../" + std::string(300, 'n'),
                                                  f / "Clean/NOTES.TXT");
                },
                "points at something that cannot be checked", ""},
    // A file of Clean, or Clean itself, reached through a name like one a killed run leaves
    // in Seed: the name stays, and the run says so. The killed run's process number, 4194305,
    // is none this run can have (above Linux's largest, odd where Windows's are multiples of
    // 4): with its own, the run would refuse its new file's name instead.
    HostileCase{"CleanFileIsALeftoverNameInSeed",
                [](const std::filesystem::path& f) {
                  std::filesystem::rename(f / "Clean/X013.BIN", f / "Seed/.X013.BIN.new-4194305-1");
                  std::filesystem::create_symlink("../Seed/.X013.BIN.new-4194305-1",
                                                  f / "Clean/X013.BIN");
                },
                "/Seed\\X013.BIN: kept .X013.BIN.new-4194305-1", "", true, false, 0},
    HostileCase{"CleanFileIsALeftoverNameInSeedUnderAnotherName",
                [](const std::filesystem::path& f) {
                  std::filesystem::create_directory(f / "stash");
                  std::filesystem::rename(f / "Clean/X013.BIN", f / "stash/X013.BIN");
                  std::filesystem::create_symlink("../stash/X013.BIN", f / "Clean/X013.BIN");
                  std::filesystem::create_hard_link(f / "stash/X013.BIN",
                                                    f / "Seed/.X013.BIN.new-4194305-1");
                },
                "/Seed\\X013.BIN: kept .X013.BIN.new-4194305-1", "", true, false, 0},
    HostileCase{
        "CleanLinksThroughALeftoverNameInSeed",
        [](const std::filesystem::path& f) {
          std::filesystem::rename(f / "Clean", f / "Disc");
          std::filesystem::create_directory_symlink("../Disc", f / "Seed/.X1EKI.BIN.new-4194305-5");
          std::filesystem::create_directory_symlink("Seed/.X1EKI.BIN.new-4194305-5", f / "Clean");
        },
        "/Seed\\X1EKI.BIN: kept .X1EKI.BIN.new-4194305-5", "", true, false, 0},
    // A link of Clean to a folder reads that folder too: nothing is written in it.
    HostileCase{"CleanLinkToTheSeedFolder",
                [](const std::filesystem::path& f) {
                  std::filesystem::create_directory_symlink("../Seed", f / "Clean/OLD");
                },
                "lies in the folder of the files the seed is made from", ""},
    // Each link of Clean is followed on its own: many of them refuse nothing.
    HostileCase{"EveryCleanFileIsALinkToAnotherFolder",
                [](const std::filesystem::path& f) {
                  std::filesystem::rename(f / "Clean", f / "Disc");
                  std::filesystem::create_directory(f / "Clean");
                  for (const auto& entry : std::filesystem::directory_iterator(f / "Disc")) {
                    const std::string name = entry.path().filename().string();
                    std::filesystem::create_symlink("../Disc/" + name, f / "Clean" / name);
                  }
                },
                "", "", true, false, 0},
    // A chain that ends at a file outside Seed refuses nothing.
    HostileCase{"CleanFileBehindTwoLinksOutsideSeed",
                [](const std::filesystem::path& f) {
                  std::filesystem::create_directory(f / "stash");
                  std::filesystem::rename(f / "Clean/X1MARY.BIN", f / "stash/X1MARY.BIN");
                  std::filesystem::create_symlink("stash/X1MARY.BIN", f / "L");
                  std::filesystem::create_symlink("../L", f / "Clean/X1MARY.BIN");
                },
                "", "", true, false, 0},
    // Links in the folders below Clean, and in folders its links reach, are followed too.
    HostileCase{"LinkInASubfolderOfCleanReachesASeedFile",
                [](const std::filesystem::path& f) {
                  std::filesystem::create_directory(f / "Clean/NOTES");
                  std::filesystem::create_symlink("../../Seed/X013.BIN",
                                                  f / "Clean/NOTES/README.TXT");
                },
                "Seed\\X013.BIN: cannot replace: a file the seed is made from links to it", "X013"},
    HostileCase{"LinkInAFolderACleanLinkReachesLeadsToASeedFileNotThereYet",
                [](const std::filesystem::path& f) {
                  std::filesystem::remove(f / "Seed/X013.BIN");
                  std::filesystem::create_directory(f / "extras");
                  std::filesystem::create_directory_symlink("../extras", f / "Clean/EXTRAS");
                  std::filesystem::create_symlink("../Seed/X013.BIN", f / "extras/X013.BIN");
                },
                "Seed\\X013.BIN: cannot replace: a file the seed is made from links to it", ""},
    // Links among the folders below Clean that lead back up are each looked through once.
    HostileCase{"SubfolderOfCleanWithLinksBackToItselfAndClean",
                [](const std::filesystem::path& f) {
                  std::filesystem::create_directories(f / "Clean/NOTES/OLD");
                  std::filesystem::create_directory_symlink(".", f / "Clean/NOTES/SELF");
                  std::filesystem::create_directory_symlink("../..", f / "Clean/NOTES/OLD/UP");
                },
                "", "", true, false, 0},
    // A tree below Clean too deep to look through, as one too large, refuses every output.
    HostileCase{"CleanTreeTooDeepToLookThrough",
                [](const std::filesystem::path& f) {
                  std::filesystem::path deep = f / "Clean";
                  for (int level = 0; level < 40; ++level) deep /= "D";
                  std::filesystem::create_directories(deep);
                },
                "cannot be checked for links that lead out of it (too deep)", ""},
    HostileCase{"SubfolderOfCleanThatCannotBeListed",
                [](const std::filesystem::path& f) {
                  std::filesystem::create_directory(f / "Clean/PRIVATE");
                  chmodOrFail(f / "Clean/PRIVATE", 0);
                },
                "cannot be checked", "", true, true},
    HostileCase{"SeedFolderIsCleanThroughALink",
                [](const std::filesystem::path& f) {
                  std::filesystem::remove_all(f / "Seed");
                  std::filesystem::create_directory_symlink("Clean", f / "Seed");
                },
                "lies in the folder of the files the seed is made from", ""},
#endif
    // A file of Clean far larger than any of the disc's: refused before it is read.
    HostileCase{"HugeCleanFile",
                [](const std::filesystem::path& f) {
                  std::filesystem::resize_file(f / "Clean/X1MARY.BIN", std::uintmax_t{2} << 30);
                },
                "Clean\\X1MARY.BIN: cannot read: larger than any game file", "", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, HostileFolderTest, ::testing::ValuesIn(kHostileCases),
                         [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
// Three stretches of ten folders with long names, each stretch below the last, and a link to
// each stretch where the one before ends: the folder at the end is reached through short link
// texts, but its whole path is longer than the system resolves in one piece.
std::string stretch(int number) {
  std::string chain;
  for (int depth = 0; depth < 10; ++depth) {
    if (!chain.empty()) chain += '/';
    chain += std::string(200, 'd') + std::to_string(number) + std::to_string(depth);
  }
  return chain;
}

std::filesystem::path deepFolderBehindLinks(const std::filesystem::path& base) {
  std::filesystem::path end = base;
  for (int number = 0; number < 3; ++number) {
    const int holder = ::open(end.c_str(), O_RDONLY | O_DIRECTORY);
    int folder = ::dup(holder);
    for (const auto& part : std::filesystem::path(stretch(number))) {
      EXPECT_EQ(::mkdirat(folder, part.c_str(), 0700), 0);
      const int next = ::openat(folder, part.c_str(), O_RDONLY | O_DIRECTORY);
      ::close(folder);
      folder = next;
    }
    ::close(folder);
    const std::string hop = "hop" + std::to_string(number);
    EXPECT_EQ(::symlinkat(stretch(number).c_str(), holder, hop.c_str()), 0);
    ::close(holder);
    end /= hop;
  }
  return end;
}

TEST(DeepFolderTest, CleanWhosePathCannotBeResolvedIsStillNeverWritten) {
  TempFolder folder;
  const std::filesystem::path deep = deepFolderBehindLinks(folder.path());
  char resolved[PATH_MAX];
  ASSERT_EQ(::realpath(deep.c_str(), resolved), nullptr) << "the path resolves: no deep folder";
  for (const auto& [name, bytes] : sampleCleanFiles()) {
    test::writeFile(deep / sampleFileName(name), bytes);
  }
  ASSERT_EQ(test::readFile(deep / "X013.BIN"), sampleCleanFiles().at("X013"));
  DiskFileStore store(std::make_unique<SourceFolder>(deep), deep);
  const WriteResult written = store.write("Seed\\X013.BIN", std::vector<std::uint8_t>{1});
  EXPECT_EQ(written.status, WriteStatus::CannotOpen);
  EXPECT_EQ(written.reason, kSourceFolderRefusal);
  EXPECT_EQ(test::readFile(deep / "X013.BIN"), sampleCleanFiles().at("X013"));
}

// The same folder under a second name that no link shows: a bind mount, of Clean as Seed or of
// Seed as a folder inside Clean.
struct BindMountCase {
  std::string_view name;
  std::string_view mounted;  // the folder shown
  std::string_view at;       // where it is shown too
};

void PrintTo(const BindMountCase& c, std::ostream* out) { *out << c.name; }

class BindMountTest : public ::testing::TestWithParam<BindMountCase> {};

TEST_P(BindMountTest, SeedThatCleanShowsIsNeverWritten) {
  if (!isRoot()) GTEST_SKIP() << "a bind mount needs root";
  TempFolder folder;
  writeSampleFolder(folder.path());
  const std::filesystem::path mounted = folder.path() / GetParam().mounted;
  const std::filesystem::path at = folder.path() / GetParam().at;
  std::filesystem::create_directories(at);
  const std::string mount =
      "mount --bind '" + mounted.string() + "' '" + at.string() + "' 2>/dev/null";
  if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "this machine allows no bind mount";
  const Snapshot cleanBefore = snapshotOf(folder.path() / "Clean");
  RecordingConsole console;
  const int status = runClassic(folder.path(), console);
  const Snapshot cleanAfter = snapshotOf(folder.path() / "Clean");
  (void)std::system(("umount '" + at.string() + "'").c_str());
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(cleanAfter == cleanBefore) << "Clean changed";
  // One line for the folder, which every file met alike.
  EXPECT_EQ(console.problems, std::vector<std::string>{fullPath(folder.path() / "Seed") + ": " +
                                                       std::string(kSourceFolderRefusal) +
                                                       ": put that right, then run again."});
}

const BindMountCase kBindMountCases[] = {
    {"CleanMountedAsSeed", "Clean", "Seed"},
    {"SeedMountedInsideClean", "Seed", "Clean/MNT"},
};

INSTANTIATE_TEST_SUITE_P(Mounts, BindMountTest, ::testing::ValuesIn(kBindMountCases),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

}  // namespace
}  // namespace ostravale
