#include "companion/verify.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

#include "companion/companion_test_support.h"
#include "companion/generate.h"
#include "core/tool_paths.h"
#include "platform/platform.h"
#include "tests/sample_clean.h"
#include "tests/test_support.h"

namespace ostravale {
namespace {

// verify's own lines for a file of another seed that obeys every rule.
TEST(RunVerifyTest, FileOfAnotherSeedIsNamedWithTheSeedWhoseRosterTheFolderHolds) {
  test::TempFolder folder;
  test::TempFolder other;
  writeSampleFolder(folder.path());
  writeSampleFolder(other.path());
  std::ostringstream ignored;
  for (const auto& [at, value] : {std::pair{&folder, 200u}, std::pair{&other, 100u}}) {
    ASSERT_EQ(runGenerate({value, at->path() / "Clean", at->path() / "Seed", {}}, ignored, ignored),
              0);
  }
  const auto x013 = resolveToolPath(folder.path() / "Seed", "X013.BIN");
  test::writeFile(x013, test::readFile(resolveToolPath(other.path() / "Seed", "X013.BIN")));
  VerifyOptions options;
  options.clean = folder.path() / "Clean";
  options.seed = folder.path() / "Seed";
  options.seedValue = 200;
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(runVerify(options, out, err), 1);
  EXPECT_EQ(out.str(), "X013.BIN: from another seed\n");
  const std::string seed = fullPath(options.seed);
  EXPECT_EQ(err.str(), "ostravale verify: no seed value makes the Seed folder " + seed +
                           ": the files named differ from the seed of seed value 200, whose "
                           "roster it holds\nostravale verify: 1 problem in " +
                           seed +
                           ": the seed there is not to be used; make it again (ostravale "
                           "generate, or ostravale-randomizer)\n");
}

}  // namespace
}  // namespace ostravale
