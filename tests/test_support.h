#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/console.h"
#include "core/file_bytes.h"
#include "core/random.h"

namespace ostravale {

// A file as a store holds it beside the bytes a test made, which keep the standard allocator so
// that a sized fixture starts as zeros.
inline bool operator==(const FileBytes& held, const std::vector<std::uint8_t>& made) {
  return std::equal(held.begin(), held.end(), made.begin(), made.end());
}

}  // namespace ostravale

namespace ostravale::test {

inline constexpr std::string_view kPauseMark = "<pause>";

// The Windows build skips the cases its platform cannot set up, giving these reasons.
#ifdef _WIN32
inline constexpr bool kWindows = true;
#else
inline constexpr bool kWindows = false;
#endif
inline constexpr std::string_view kNoSymlinksOnWindows =
    "the Windows runtime of this build cannot make symbolic links";
inline constexpr std::string_view kNoFifosOnWindows = "Windows has no FIFOs in its folders";
inline constexpr std::string_view kNoOwnConsoleOffWindows =
    "only Windows starts a program in a console window of its own";
inline constexpr std::string_view kOneSpellingOnWindows =
    "the Windows file system keeps one file for all letter cases of a name";

// A path written with '/' as the system writes it: with '\' on Windows.
std::string native(std::string_view path);

// Keeps every line and every pause, in order, as one transcript.
class RecordingConsole : public Console {
 public:
  void printLine(std::string_view line) override { transcript.emplace_back(line); }
  void printProblem(std::string_view line) override { problems.emplace_back(line); }
  void pauseForKey() override { transcript.emplace_back(kPauseMark); }
  std::vector<std::string> transcript;  // the lines and pauses the player sees on standard output
  std::vector<std::string> problems;    // the lines beside them, on standard error
};

// Hands out the raw values it was given, then fails the test if more are asked for.
class ScriptedRandom : public RandomSource {
 public:
  ScriptedRandom(std::initializer_list<std::int32_t> values) : values_(values) {}
  explicit ScriptedRandom(std::vector<std::int32_t> values) : values_(std::move(values)) {}
  std::int32_t rand() override;
  std::size_t consumed() const { return next_; }
  std::size_t remaining() const { return values_.size() - next_; }

 private:
  std::vector<std::int32_t> values_;
  std::size_t next_ = 0;
};

// Hands out the raw values of LcgRandom and keeps them, for a test to tell how they were used.
class KeptRandom final : public RandomSource {
 public:
  explicit KeptRandom(std::uint32_t seed) : random_(seed) {}
  std::int32_t rand() override { return kept.emplace_back(random_.rand()); }
  std::vector<std::int32_t> kept;

 private:
  LcgRandom random_;
};

// A fresh empty folder below the system's temp folder, removed again on destruction.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::vector<std::uint8_t> readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

// What a program left behind that ran through the platform's command processor. Lines have no
// line end (CR LF on Windows); each key-wait prompt found in a stream is a kPauseMark line there.
struct ProgramRun {
  int status = -1;
  std::vector<std::string> out;
  std::vector<std::string> err;
};

// Runs program in folder with the arguments (handed to the command processor as they are) and
// an empty standard input, capturing both output streams.
ProgramRun runProgram(const std::filesystem::path& program, const std::filesystem::path& folder,
                      std::string_view arguments);

// The same as a double-click starts it on Windows: in a console of its own, here with an empty
// standard input and both output streams captured. Where the platform has no such console,
// nullopt.
std::optional<ProgramRun> runProgramInConsoleOfItsOwn(const std::filesystem::path& program,
                                                      const std::filesystem::path& folder,
                                                      std::string_view arguments);

// Every regular file below folder, by its path relative to folder, with its bytes.
std::map<std::string, std::vector<std::uint8_t>> snapshotFolder(
    const std::filesystem::path& folder);

// A FIFO at path; false where the platform has none.
bool makeFifo(const std::filesystem::path& path);

}  // namespace ostravale::test
