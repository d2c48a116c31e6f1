/*
 * Turns the many spellings of a tool path into one answer: which folder it names, which staged
 * file, and how to show it. Comparisons rest on one folding table, so separators and ASCII letter
 * case are treated alike in all of them. Routing and splitting walk the path with the same
 * component reader, and list lookups strip a path to its base name before comparing it with a
 * folded copy of the staging list. Functions that return string_view point into the caller's path,
 * which must outlive the result.
 */
#include "core/tool_paths.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <iterator>

#include "core/staging_list.h"

namespace ostravale {

namespace {

// Each byte as a folded path has it: a table, since every lookup of a file in a store folds its
// path.
constexpr std::array<char, 256> kFoldedBytes = [] {
  std::array<char, 256> folded{};
  for (std::size_t byte = 0; byte < folded.size(); ++byte) {
    // Bytes above 127 may be negative here; they fail both letter bounds or lie beyond them, and
    // stay as they are.
    const auto c = static_cast<char>(byte);
    folded[byte] = c == '\\' ? '/' : c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return folded;
}();

// The cast keeps the index within 0 to 255 where char is signed; a byte such as 0xE9 would
// otherwise index below the table.
char foldedChar(char c) { return kFoldedBytes[static_cast<unsigned char>(c)]; }

}  // namespace

std::string foldPath(std::string_view path) {
  std::string folded(path);
  for (char& c : folded) c = foldedChar(c);
  return folded;
}

bool sameFoldedPath(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return foldedChar(x) == foldedChar(y); });
}

std::string systemPath(std::string_view path) {
  constexpr char separator = static_cast<char>(std::filesystem::path::preferred_separator);
  std::string shown(path);
  for (char& c : shown) {
    if (c == '\\' || c == '/') c = separator;
  }
  return shown;
}

// Nothing is stripped or checked, so baseName must come without folder or extension: "X013.BIN"
// would end in ".BIN.BIN".
std::string gameFilePath(std::string_view folder, std::string_view baseName) {
  std::string path(folder);
  path += '\\';
  path += baseName;
  path += ".BIN";
  return path;
}

std::string seedPath(std::string_view baseName) { return gameFilePath("Seed", baseName); }

std::string cleanPath(std::string_view baseName) { return gameFilePath("Clean", baseName); }

namespace {

// The next component of path from at on, empty ones skipped, at moved past it; none at the end.
std::optional<std::string_view> nextComponent(std::string_view path, std::size_t& at) {
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  while (at < path.size() && separator(path[at])) ++at;
  if (at == path.size()) return std::nullopt;
  const std::size_t start = at;
  while (at < path.size() && !separator(path[at])) ++at;
  return path.substr(start, at - start);
}

}  // namespace

std::vector<std::string_view> splitComponents(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  while (const auto component = nextComponent(path, at)) parts.push_back(*component);
  return parts;
}

std::string_view lastComponent(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string_view baseNameOf(std::string_view nameOrPath) {
  std::string_view name = lastComponent(nameOrPath);
  // Only the last component is searched, so a dot in a folder name does not cut the path:
  // "a.b\X013" gives "X013".
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

bool isSeedPath(std::string_view path) {
  // A prefix test that needs at least one character after the separator. Deeper paths such as
  // "Seed\Sub\X013.BIN" pass here although routeToolPath gives them no route.
  return path.size() > 5 && sameFoldedPath(path.substr(0, 5), "SEED/");
}

std::optional<ToolRoute> routeToolPath(std::string_view path) {
  // Without a list of the components: every store routes each path of a run through here.
  std::size_t at = 0;
  const auto folder = nextComponent(path, at);
  const auto name = nextComponent(path, at);
  // A missing folder is caught here too: the reader is then at the end of the path and finds no
  // name either, so *folder below always holds a value. A third component means the path is no
  // plain folder and file.
  if (!name || nextComponent(path, at)) return std::nullopt;
  if (sameFoldedPath(*folder, "CLEAN")) return ToolRoute{ToolFolder::Clean, *name};
  if (sameFoldedPath(*folder, "SEED")) return ToolRoute{ToolFolder::Seed, *name};
  return std::nullopt;
}

namespace {

const std::array<std::string, std::size(kStagingList)>& foldedStagingList() {
  // Folded once, on the first call. The order is that of kStagingList, so an index found here is
  // valid there as well.
  static const auto folded = [] {
    std::array<std::string, std::size(kStagingList)> names;
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = foldPath(kStagingList[i]);
    return names;
  }();
  return folded;
}

}  // namespace

std::optional<std::size_t> stagingIndexOf(std::string_view nameOrPath) {
  const auto& folded = foldedStagingList();
  const std::string wanted = foldPath(baseNameOf(nameOrPath));
  for (std::size_t i = 0; i < folded.size(); ++i) {
    // Whole names are compared, so "X1BOCHI" passes over "X1BOCHIM", which stands before it in the
    // list.
    if (folded[i] == wanted) return i;
  }
  return std::nullopt;
}

std::string stagedName(std::string_view nameOrPath) {
  const auto index = stagingIndexOf(nameOrPath);
  return std::string(index ? kStagingList[*index] : baseNameOf(nameOrPath));
}

std::string displayName(std::string_view nameOrPath) { return stagedName(nameOrPath) + ".BIN"; }

bool isGameFileName(std::string_view name) {
  const std::string folded = foldPath(name);
  for (const std::string& game : foldedStagingList()) {
    if (game + ".BIN" == folded) return true;
  }
  return false;
}

std::string fullPath(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) absolute = path;
  // Works on the text alone: the path need not exist, and symbolic links are not resolved.
  std::filesystem::path normal = absolute.lexically_normal();
  // "/games/." normalizes to "/games/": the folder is named without the separator after it.
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal.make_preferred().string();
}

}  // namespace ostravale
