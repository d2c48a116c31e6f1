/*
 * Reads a cue sheet line by line into a list of files and a list of tracks. parseCueSheet cuts off
 * a line, has cueWords split it, and acts on the first word; cueFrames turns the time of an INDEX
 * into frames. Order carries the meaning: a TRACK belongs to the latest FILE and an INDEX to the
 * latest TRACK. On a wrong line the sheet comes back with what was read before it and the problem
 * set. looksLikeCueSheet is a separate, looser test on raw bytes.
 */
#include "core/cue_sheet.h"

#include <array>
#include <utility>

namespace ostravale {

namespace {

// One line of a cue sheet cut into its words; a quoted word keeps its spaces.
struct CueLine {
  std::vector<std::string> words;
  std::string problem;
};

// Folds ASCII letters alone, whatever the locale; other bytes of a name or word pass unchanged.
std::string upper(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return folded;
}

// A quote opens a quoted word only where a word begins; inside an unquoted word it is an ordinary
// character, so ab"c d" gives ab"c and d".
CueLine cueWords(std::string_view line) {
  CueLine cut;
  std::size_t at = 0;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (at < line.size()) {
    if (blank(line[at])) {
      ++at;
    } else if (line[at] == '"') {
      const auto close = line.find('"', at + 1);
      if (close == std::string_view::npos) {
        cut.problem = "a quoted name without its closing quote";
        return cut;
      }
      cut.words.emplace_back(line.substr(at + 1, close - at - 1));
      at = close + 1;
    } else {
      const std::size_t begin = at;
      while (at < line.size() && !blank(line[at])) ++at;
      cut.words.emplace_back(line.substr(begin, at - begin));
    }
  }
  return cut;
}

// "mm:ss:ff" as frames, or nullopt when it is none.
std::optional<std::uint32_t> cueFrames(std::string_view text) {
  std::array<std::uint32_t, 3> parts{};
  std::size_t part = 0;
  std::size_t digits = 0;
  for (char c : text) {
    if (c == ':') {
      // Refuses an empty part, as in "00::00", and a third colon, which would step past the last
      // part.
      if (digits == 0 || ++part == parts.size()) return std::nullopt;
      digits = 0;
    } else if (c >= '0' && c <= '9' && digits < 3) {
      parts[part] = parts[part] * 10 + static_cast<std::uint32_t>(c - '0');
      ++digits;
    } else {
      return std::nullopt;
    }
  }
  if (part != 2 || digits == 0 || parts[1] >= 60 || parts[2] >= kFramesPerSecond) {
    return std::nullopt;
  }
  // For example "00:02:16" gives 2 * 75 + 16 = 166. Three digits a part keep the largest,
  // 999:59:74, at 4499999, far inside 32 bits.
  return (parts[0] * 60 + parts[1]) * kFramesPerSecond + parts[2];
}

}  // namespace

CueSheet parseCueSheet(std::string_view text) {
  CueSheet sheet;
  std::size_t lineNumber = 0;
  // Records the problem but does not stop the reading, so each caller returns right after it.
  const auto fail = [&](std::string_view what) {
    sheet.problem = "line " + std::to_string(lineNumber) + ": " + std::string(what);
  };
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte order mark of UTF-8
  while (!text.empty()) {
    ++lineNumber;
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Left in place, the '\r' would cling to the last word and "BINARY\r" would not equal
    // "BINARY".
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const CueLine cut = cueWords(line);
    if (!cut.problem.empty()) {
      fail(cut.problem);
      return sheet;
    }
    if (cut.words.empty()) continue;
    const std::string keyword = upper(cut.words[0]);
    if (keyword == "FILE") {
      // An unquoted name with spaces is every word between FILE and the type.
      if (cut.words.size() < 3) {
        fail("FILE without a name and a type");
        return sheet;
      }
      std::string name = cut.words[1];
      // Joins the words with one space each, so a run of blanks in an unquoted name shrinks to a
      // single space.
      for (std::size_t i = 2; i + 1 < cut.words.size(); ++i) name += ' ' + cut.words[i];
      sheet.files.push_back({std::move(name), upper(cut.words.back())});
    } else if (keyword == "TRACK") {
      if (sheet.files.empty()) {
        fail("TRACK before any FILE");
        return sheet;
      }
      if (cut.words.size() != 3) {
        fail("TRACK without its number and mode");
        return sheet;
      }
      sheet.tracks.push_back({cut.words[1], upper(cut.words[2]), sheet.files.size() - 1, {}, {}});
    } else if (keyword == "INDEX") {
      if (sheet.tracks.empty()) {
        fail("INDEX before any TRACK");
        return sheet;
      }
      const auto frames = cut.words.size() == 3 ? cueFrames(cut.words[2]) : std::nullopt;
      if (!frames) {
        fail("INDEX without a time of the form mm:ss:ff");
        return sheet;
      }
      // Indexes other than 0 and 1 must still carry a valid time but are not kept. A repeated
      // index replaces the earlier time.
      const std::string number = cut.words[1];
      if (number == "0" || number == "00") sheet.tracks.back().pregapStart = frames;
      if (number == "1" || number == "01") sheet.tracks.back().start = frames;
    }
  }
  return sheet;
}

bool looksLikeCueSheet(std::span<const std::uint8_t> head) {
  for (std::uint8_t byte : head) {
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') return false;
  }
  std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Skips the bytes of a byte order mark along with the indentation, since the mark is not
    // removed beforehand here.
    const auto first = line.find_first_not_of(" \t\xEF\xBB\xBF");
    if (first != std::string_view::npos && upper(line.substr(first, 5)) == "FILE ") return true;
  }
  return false;
}

}  // namespace ostravale
