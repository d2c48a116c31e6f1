#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace ostravale {

// Every byte of Seed that some run may write, whatever its draws: offsets by file, the file
// keyed by foldPath of its path in Seed ("SEED/X033.BIN"). A byte outside these never changes.
using WritePlaces = std::map<std::string, std::set<std::int32_t>, std::less<>>;

WritePlaces possibleWritePlaces();

}  // namespace ostravale
