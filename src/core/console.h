#pragma once

#include <string_view>

namespace ostravale {

// Where a run's messages go and how it waits for the player.
class Console {
 public:
  virtual ~Console() = default;
  // One whole line, newline added, on screen before the call returns.
  virtual void printLine(std::string_view line) = 0;
  // One line beside the run's own lines (standard error): which file failed, and why.
  virtual void printProblem(std::string_view line) = 0;
  // Returns after the player pressed a key.
  virtual void pauseForKey() = 0;
};

// Drops every line and never waits: for runs nobody watches, such as searches and benchmarks.
class SilentConsole final : public Console {
 public:
  void printLine(std::string_view) override {}
  void printProblem(std::string_view) override {}
  void pauseForKey() override {}
};

}  // namespace ostravale
