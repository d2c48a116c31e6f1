#pragma once

#include <string>
#include <string_view>

#include "core/run.h"

namespace ostravale {

// "Clean\" + name + ".BIN": where staging reads a game file.
std::string cleanPath(std::string_view baseName);

// Copies the 78 game files from Clean to Seed, one console line per file, and reports what is
// missing or cannot be copied. The only phase that sets run.stagingError.
void stageGameFiles(SeedRun& run);

}  // namespace ostravale
