#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/console.h"

// What a tool needs of its process and differs between Windows and the other systems: the
// clock, the console and its key wait, Ctrl-C, the processors, the program's folder and the line
// ends of text files. Implemented with the disk store in platform.cpp, platform_posix.cpp and
// platform_win32.cpp.
namespace ostravale {

// The low 32 bits of the current calendar time in seconds.
std::uint32_t clockSeedValue();

// True when standard error goes to a terminal, where progress lines may be redrawn in place.
bool standardErrorIsTerminal();

// True when the tool runs in a console window of its own, which closes when the tool ends: on
// Windows a console that holds no other process, as after a double-click. Never elsewhere.
bool consoleClosesWithProgram();

// The folder of the running program, or an empty path where the system does not say.
std::filesystem::path programFolder();

// Sets up what every run of a tool needs of the process: a file size limit makes a write fail
// with its error rather than end the process unannounced.
void prepareProcess();

// Standard output for the lines; the platform's "pause" for the key wait.
class StandardConsole : public Console {
 public:
  void printLine(std::string_view line) override;
  // Standard error.
  void printProblem(std::string_view line) override;
  void pauseForKey() override;
};

// The processors this process may run on (its affinity, as taskset or the system's settings set
// it), at least 1.
unsigned usableProcessors();

// While it lives, Ctrl-C (SIGINT) requests a stop of source instead of ending the process. On
// Linux a thread of its own takes the signal, which the thread that makes the watch and every
// thread it starts meanwhile hold back; without a thread to spare, Ctrl-C ends the process as it
// always does. On Windows the runtime's SIGINT handler requests the stop. One watch at a time.
class InterruptWatch {
 public:
  explicit InterruptWatch(std::stop_source source);
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// text with each "\n" made the system's own line end: "\r\n" on Windows, where editors and the
// console expect it, unchanged elsewhere.
std::string withSystemLineEnds(std::string_view text);

}  // namespace ostravale
