#pragma once

// How every run of the two tools ends, for the player's scripts and the tests: the statuses
// are named once here.
namespace ostravale {

inline constexpr int kExitSuccess = 0;        // a whole seed, or what was asked, done
inline constexpr int kExitFailure = 1;        // a problem of the files: the lines say which
inline constexpr int kExitBadUsage = 2;       // the command line or a folder named cannot be used
inline constexpr int kExitInterrupted = 130;  // Ctrl-C ended it, claiming nothing

}  // namespace ostravale
