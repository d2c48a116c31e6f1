#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#endif

namespace ostravale {

std::uint32_t clockSeedValue() {
  const auto now = static_cast<std::int64_t>(std::time(nullptr));
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now) & 0xFFFFFFFFu);
}

bool standardErrorIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

namespace {

std::vector<std::string_view> splitComponents(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\' || path[i] == '/') {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

#ifdef _WIN32

// The file system itself matches names without regard to letter case.
std::filesystem::path matchComponent(const std::filesystem::path& folder, std::string_view name) {
  return folder / std::string(name);
}

#else

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::filesystem::path matchComponent(const std::filesystem::path& folder, std::string_view name) {
  std::error_code ec;
  const std::filesystem::path exact = folder / std::string(name);
  if (std::filesystem::symlink_status(exact, ec).type() != std::filesystem::file_type::not_found &&
      !ec) {
    return exact;
  }
  std::vector<std::string> matches;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (sameIgnoringCase(entry, name)) matches.push_back(std::move(entry));
  }
  if (matches.empty()) return exact;
  return folder / *std::min_element(matches.begin(), matches.end());
}

#endif

}  // namespace

std::filesystem::path resolveToolPath(const std::filesystem::path& root, std::string_view path) {
  std::filesystem::path resolved = root;
  for (std::string_view component : splitComponents(path)) {
    resolved = matchComponent(resolved, component);
  }
  return resolved;
}

ReadResult DiskFileStore::read(std::string_view path) {
  const std::filesystem::path file = resolveToolPath(root_, path);
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) return {};
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size < 0 || size > 0x7FFFFFFF || !in) return {ReadStatus::Incomplete, {}};
  ReadResult result{ReadStatus::Ok, std::vector<std::uint8_t>(static_cast<std::size_t>(size))};
  in.read(reinterpret_cast<char*>(result.bytes.data()), size);
  if (in.gcount() != size) result.status = ReadStatus::Incomplete;
  return result;
}

WriteStatus DiskFileStore::write(std::string_view path, std::span<const std::uint8_t> bytes) {
  const std::filesystem::path file = resolveToolPath(root_, path);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return WriteStatus::CannotOpen;
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  return out ? WriteStatus::Ok : WriteStatus::Incomplete;
}

bool DiskFileStore::sameFile(std::string_view first, std::string_view second) {
  std::error_code ec;
  const bool same = std::filesystem::equivalent(resolveToolPath(root_, first),
                                                resolveToolPath(root_, second), ec);
  return !ec && same;
}

bool DiskFileStore::isLinked(std::string_view path) {
  const std::filesystem::path file = resolveToolPath(root_, path);
  std::error_code ec;
  if (std::filesystem::is_symlink(file, ec)) return true;
  const auto links = std::filesystem::hard_link_count(file, ec);
  return !ec && links > 1;
}

void StandardConsole::printLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

#ifdef _WIN32

void StandardConsole::pauseForKey() { (void)std::system("pause"); }

#else

namespace {

termios savedTerminal;

// Ctrl-C during the wait: give the terminal its mode back, then end as the signal would.
extern "C" void restoreTerminalAndExit(int signal) {
  tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void waitForKeyOnTerminal() {
  if (tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return;
  termios raw = savedTerminal;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  const auto previousInt = std::signal(SIGINT, restoreTerminalAndExit);
  const auto previousTerm = std::signal(SIGTERM, restoreTerminalAndExit);
  const auto previousQuit = std::signal(SIGQUIT, restoreTerminalAndExit);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  char key = 0;
  while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  std::signal(SIGINT, previousInt);
  std::signal(SIGTERM, previousTerm);
  std::signal(SIGQUIT, previousQuit);
}

}  // namespace

void StandardConsole::pauseForKey() {
  std::fputs("Press any key to continue . . . ", stderr);
  std::fflush(stderr);
  if (isatty(STDIN_FILENO)) {
    waitForKeyOnTerminal();
  } else {
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR) {
    }
  }
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

#endif

}  // namespace ostravale
