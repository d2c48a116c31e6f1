/*
 * Gives the tests scratch folders, file access, scripted random values and a way to run a program
 * and see what it printed. A run sends the program's streams to out.txt and err.txt in its working
 * folder, reads them back, splits them into lines with each key-wait prompt turned into a mark,
 * and deletes both files. Because those two names are fixed, runs that share a folder must not
 * overlap. Command line, exit status and prompt differ by platform; the splitting is common to
 * both.
 */
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#endif

namespace ostravale::test {

namespace {

// Binary mode keeps CR LF as written, for transcriptLines to handle. A file that cannot be opened
// reads as an empty string.
std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The paths of the tests hold no quotes.
std::string quoted(const std::filesystem::path& path) { return '"' + path.string() + '"'; }

#ifdef _WIN32

// What "pause" says depends on the system's language: ask it once.
std::string askKeyWaitPrompt() {
  // The folder lives until the text has been read. With NUL as its input, pause returns without
  // waiting for a key.
  const TempFolder folder;
  const std::filesystem::path file = folder.path() / "prompt.txt";
  (void)std::system(("pause <NUL >" + quoted(file)).c_str());
  return readText(file);
}

const std::string& keyWaitPrompt() {
  static const std::string prompt = askKeyWaitPrompt();
  return prompt;
}

// The redirections belong to the program and take effect after cd, so both output files land in
// folder. /d lets cd change the drive too, and && keeps the program from running in the wrong
// place if cd fails.
std::string commandLine(const std::filesystem::path& program, const std::filesystem::path& folder,
                        std::string_view arguments) {
  return "cd /d " + quoted(folder) + " && " + quoted(program) + " " + std::string(arguments) +
         " <NUL >out.txt 2>err.txt";
}

int exitStatus(int raw) { return raw; }

#else

// The tool's own prompt, and the line end it writes once the key came.
const std::string& keyWaitPrompt() {
  static const std::string prompt = "Press any key to continue . . . \n";
  return prompt;
}

std::string commandLine(const std::filesystem::path& program, const std::filesystem::path& folder,
                        std::string_view arguments) {
  return "cd " + quoted(folder) + " && " + quoted(program) + " " + std::string(arguments) +
         " </dev/null >out.txt 2>err.txt";
}

// The raw value is a wait status, not the exit code, so it has to be unpacked; -1 means the shell
// did not exit normally.
int exitStatus(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }

#endif

// Splits at LF or CR LF; a prompt ends the line before it, as it does on screen after the key.
std::vector<std::string> transcriptLines(std::string_view text, std::string_view prompt) {
  std::vector<std::string> lines;
  std::string line;
  while (!text.empty()) {
    // The prompt is tested before line ends, so a line end inside it is removed with it: "Name"
    // followed by the prompt and "B" gives Name, the mark, B. An empty prompt must be ruled out,
    // since every text starts with it and removing nothing would loop forever.
    if (!prompt.empty() && text.starts_with(prompt)) {
      if (!line.empty()) lines.push_back(std::exchange(line, {}));
      lines.emplace_back(kPauseMark);
      text.remove_prefix(prompt.size());
    } else if (text.starts_with('\n') || text.starts_with("\r\n")) {
      lines.push_back(std::exchange(line, {}));
      text.remove_prefix(text.front() == '\r' ? 2 : 1);
    } else {
      line += text.front();
      text.remove_prefix(1);
    }
  }
  // Keeps a last line that has no line end. Text that ends in one adds no empty line here, while
  // blank lines in the middle are kept.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

std::string native(std::string_view path) {
  std::string text(path);
  if (kWindows) std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

std::int32_t ScriptedRandom::rand() {
  // Running out is recorded as a failure without stopping the test; the caller gets 0 and next_
  // stays at the end.
  if (next_ >= values_.size()) {
    ADD_FAILURE() << "the script of " << values_.size() << " raw values ran out";
    return 0;
  }
  return values_[next_++];
}

TempFolder::TempFolder() {
  // The counter separates folders within one process, also across threads; the random number
  // separates processes that run at the same time.
  static std::atomic<unsigned> counter{0};
  std::random_device entropy;
  path_ = std::filesystem::temp_directory_path() /
          ("ostravale-test-" + std::to_string(entropy()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

namespace {

// The folder and every folder below it (links not followed) opened to their owner again, so
// that a test that locked one leaves nothing behind.
void openToOwner(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code unseen;
    // is_directory follows links, so without the second test a link could lead to changed
    // permissions outside the folder. The separate error code keeps one unreadable entry from
    // ending the loop.
    if (it->is_directory(unseen) && !it->is_symlink(unseen)) openToOwner(it->path());
  }
}

}  // namespace

TempFolder::~TempFolder() {
  // Permissions come first, because entries of a locked folder cannot be listed or removed. The
  // error_code form is used since an exception leaving a destructor ends the program.
  openToOwner(path_);
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

ProgramRun runProgram(const std::filesystem::path& program, const std::filesystem::path& folder,
                      std::string_view arguments) {
  // Resolved before the command changes folder; a relative program path would otherwise be looked
  // up from there.
  const std::filesystem::path absolute = std::filesystem::absolute(program).make_preferred();
  const int raw = std::system(commandLine(absolute, folder, arguments).c_str());
  ProgramRun run{exitStatus(raw), transcriptLines(readText(folder / "out.txt"), keyWaitPrompt()),
                 transcriptLines(readText(folder / "err.txt"), keyWaitPrompt())};
  std::filesystem::remove(folder / "out.txt");
  std::filesystem::remove(folder / "err.txt");
  return run;
}

#ifdef _WIN32

namespace {

// A handle the started program inherits: a file of folder for writing, or NUL for reading.
HANDLE inheritedHandle(const std::filesystem::path& file, bool write) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(file.wstring().c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::optional<ProgramRun> runProgramInConsoleOfItsOwn(const std::filesystem::path& program,
                                                      const std::filesystem::path& folder,
                                                      std::string_view arguments) {
  const std::filesystem::path absolute = std::filesystem::absolute(program).make_preferred();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inheritedHandle(L"NUL", false);
  startup.hStdOutput = inheritedHandle(folder / "out.txt", true);
  startup.hStdError = inheritedHandle(folder / "err.txt", true);
  // CreateProcessW may write to its command line, so it needs a mutable buffer. The quotes keep a
  // program path with spaces in one piece.
  std::wstring line =
      L"\"" + absolute.wstring() + L"\" " + std::filesystem::path(std::string(arguments)).wstring();
  PROCESS_INFORMATION process{};
  const bool started =
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NEW_CONSOLE, nullptr,
                     folder.wstring().c_str(), &startup, &process) != 0;
  // The child has its own inherited copies, so these are closed whether or not it started.
  for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
    CloseHandle(handle);
  ProgramRun run;
  if (started) {
    // The exit code is final and the output complete only once the process has ended.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    run.status = static_cast<int>(status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  } else {
    ADD_FAILURE() << "cannot start " << absolute.string() << ": " << GetLastError();
  }
  run.out = transcriptLines(readText(folder / "out.txt"), keyWaitPrompt());
  run.err = transcriptLines(readText(folder / "err.txt"), keyWaitPrompt());
  std::filesystem::remove(folder / "out.txt");
  std::filesystem::remove(folder / "err.txt");
  return run;
}

#else

std::optional<ProgramRun> runProgramInConsoleOfItsOwn(const std::filesystem::path&,
                                                      const std::filesystem::path&,
                                                      std::string_view) {
  return std::nullopt;
}

#endif

std::map<std::string, std::vector<std::uint8_t>> snapshotFolder(
    const std::filesystem::path& folder) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::error_code ec;
  // A folder that does not exist sets ec and gives an empty map.
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->is_regular_file()) {
      files.emplace(std::filesystem::relative(it->path(), folder).generic_string(),
                    readFile(it->path()));
    }
  }
  return files;
}

bool makeFifo(const std::filesystem::path& path) {
#ifdef _WIN32
  (void)path;
  return false;
#else
  return ::mkfifo(path.c_str(), 0600) == 0;
#endif
}

}  // namespace ostravale::test
