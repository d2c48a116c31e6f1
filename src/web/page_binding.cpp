// The engine as the page's worker calls it: plain C functions over one call at a time, the files
// given read through the worker's script, the results handed back as bytes and text.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "companion/game_files.h"
#include "companion/seed_search.h"
#include "web/page_check.h"
#include "web/page_seed.h"
#include "web/read_ahead.h"

// 0 when the bytes were read into `into`, anything else when the browser could not read them.
EM_JS(int, readGivenBytes, (int id, double offset, std::uint8_t* into, std::size_t size),
      { return Module.readGiven(id, offset, into >>> 0, size >>> 0); });
EM_JS(void, reportProgress, (int filesRead, int total), { Module.progress(filesRead, total); });
EM_JS(void, reportSearch, (double tried, double total), { Module.searchProgress(tried, total); });

namespace ostravale {
namespace {

// A file given, read where the image reader asks, never whole unless it is a game file.
class GivenBytes final : public ImageBytes {
 public:
  GivenBytes(int id, std::uint64_t size) : id_(id), size_(size) {}
  std::uint64_t size() const override { return size_; }
  std::optional<std::string> readAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
    if (offset > size_ || into.size() > size_ - offset) {
      return std::string("the file ends before the bytes asked for");
    }
    if (into.empty()) return std::nullopt;
    if (readGivenBytes(id_, static_cast<double>(offset), into.data(), into.size()) != 0) {
      return std::string(
          "the browser cannot read it: it was moved, changed or removed since it was given");
    }
    return std::nullopt;
  }

 private:
  int id_;
  std::uint64_t size_;
};

struct PageCall {
  std::vector<GivenFile> given;
  std::vector<GivenFile> seedGiven;  // the seed's files, for a check
  PageSeed seed;
  PageCheck check;
  std::string seedValueLine;
  std::string lines;  // one a line
  std::vector<std::uint8_t> zip;
};

// The moment on the player's clock, as the browser's time zone has it.
ZipTime zipTime(std::int64_t unixSeconds) {
  const auto seconds = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  localtime_r(&seconds, &local);
  return {unixSeconds,   local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour, local.tm_min,         local.tm_sec};
}

}  // namespace
}  // namespace ostravale

using ostravale::PageCall;

extern "C" {

EMSCRIPTEN_KEEPALIVE PageCall* ostravale_call_new() { return new PageCall(); }

EMSCRIPTEN_KEEPALIVE void ostravale_call_delete(PageCall* call) { delete call; }

// File `id` of the worker's, named as given: a game file or image file, or with seedFile set, a
// file of the seed to check.
EMSCRIPTEN_KEEPALIVE void ostravale_call_give(PageCall* call, const char* name, double size, int id,
                                              int seedFile) {
  (seedFile != 0 ? call->seedGiven : call->given)
      .push_back(
          {name, std::make_shared<ostravale::ReadAhead>(std::make_unique<ostravale::GivenBytes>(
                     id, static_cast<std::uint64_t>(size)))});
}

// verify's verdict on the seed's files given, or with findSeed set find-seed's answer. Each
// *Given says whether the value after it is given: the seed value to begin at (verify), the time
// to begin at, the newest modification time of the seed's files, in seconds since 1970.
EMSCRIPTEN_KEEPALIVE void ostravale_call_check(PageCall* call, int findSeed, int seedValueGiven,
                                               std::uint32_t seedValue, int aroundGiven,
                                               double around, int newestGiven, double newest) {
  ostravale::CheckStart start;
  if (seedValueGiven != 0) start.seedValue = seedValue;
  if (aroundGiven != 0) start.around = static_cast<std::int64_t>(around);
  if (newestGiven != 0) start.newest = static_cast<std::int64_t>(newest);
  const auto progress = [](std::uint64_t tried, std::uint64_t total) {
    reportSearch(static_cast<double>(tried), static_cast<double>(total));
  };
  call->check = findSeed != 0
                    ? ostravale::findGivenSeed(call->given, call->seedGiven, start, progress)
                    : ostravale::verifyGivenSeed(call->given, call->seedGiven, start, progress);
  for (const std::string& line : call->check.lines) call->lines += line + "\n";
}

// 0: no verdict (the lines say why), 1: judged, not sound, 2: sound (verify) or found
// (find-seed).
EMSCRIPTEN_KEEPALIVE int ostravale_call_verdict(const PageCall* call) {
  return call->check.sound ? 2 : call->check.judged ? 1 : 0;
}

// The seed value of the verdict, or -1 without one.
EMSCRIPTEN_KEEPALIVE double ostravale_call_check_seed_value(const PageCall* call) {
  return call->check.seedValue ? static_cast<double>(*call->check.seedValue) : -1;
}

// The seed of seedValue, or where none is given, of the clock's low 32 bits as the classic tool
// takes them; madeAt, seconds since 1970, is also the time its files carry in the zip.
EMSCRIPTEN_KEEPALIVE void ostravale_call_run(PageCall* call, int seedValueGiven,
                                             std::uint32_t seedValue, double madeAt) {
  const auto now = static_cast<std::int64_t>(madeAt);
  const std::uint32_t value = seedValueGiven != 0 ? seedValue : ostravale::seedValueOf(now);
  call->seed = ostravale::makePageSeed(call->given, value, [](std::size_t read, std::size_t total) {
    reportProgress(static_cast<int>(read), static_cast<int>(total));
  });
  // The page made the seed with this value: it is named first, its twin after it.
  call->seedValueLine = ostravale::seedValueNames(value, true);
  for (const std::string& line : call->seed.lines) call->lines += line + "\n";
  if (call->seed.made) call->zip = ostravale::seedZip(call->seed, ostravale::zipTime(now));
}

EMSCRIPTEN_KEEPALIVE int ostravale_call_made(const PageCall* call) {
  return call->seed.made ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE std::uint32_t ostravale_call_seed_value(const PageCall* call) {
  return call->seed.seedValue;
}

// 0: the seed value line, 1: where the game files came from, 2: the problem lines (or a check's
// lines), 3: the fingerprint, 4: the spoiler log; of a check, 5: where the game files came from,
// 6: the fingerprint, 7: the closing line.
EMSCRIPTEN_KEEPALIVE const char* ostravale_call_text(const PageCall* call, int which) {
  switch (which) {
    case 0:
      return call->seedValueLine.c_str();
    case 1:
      return call->seed.source.c_str();
    case 2:
      return call->lines.c_str();
    case 3:
      return call->seed.fingerprint.c_str();
    case 4:
      return call->seed.spoiler.c_str();
    case 5:
      return call->check.source.c_str();
    case 6:
      return call->check.fingerprint.c_str();
    case 7:
      return call->check.closing.c_str();
    default:
      return "";
  }
}

EMSCRIPTEN_KEEPALIVE int ostravale_call_file_count(const PageCall* call) {
  return static_cast<int>(call->seed.files.size());
}

EMSCRIPTEN_KEEPALIVE const char* ostravale_call_file_name(const PageCall* call, int index) {
  return call->seed.files.at(static_cast<std::size_t>(index)).name.c_str();
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* ostravale_call_file_bytes(const PageCall* call,
                                                                   int index) {
  return call->seed.files.at(static_cast<std::size_t>(index)).bytes.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t ostravale_call_file_size(const PageCall* call, int index) {
  return call->seed.files.at(static_cast<std::size_t>(index)).bytes.size();
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* ostravale_call_zip_bytes(const PageCall* call) {
  return call->zip.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t ostravale_call_zip_size(const PageCall* call) {
  return call->zip.size();
}

}  // extern "C"
