/*
 * Turns a tool path into a folded key for comparing or into a spelling with the platform's
 * separator.
 */
#include "core/file_store.h"

#include <filesystem>
#include <string>

namespace ostravale {

// Both seed/x033.bin and Seed\X033.BIN become SEED/X033.BIN; letters outside ASCII stay as they
// are.
std::string foldPath(std::string_view path) {
  std::string folded(path);
  for (char& c : folded) {
    if (c == '\\') {
      c = '/';
    } else if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return folded;
}

std::string systemPath(std::string_view path) {
  // The separator is a wchar_t on Windows, hence the cast.
  constexpr char separator = static_cast<char>(std::filesystem::path::preferred_separator);
  std::string shown(path);
  for (char& c : shown) {
    if (c == '\\' || c == '/') c = separator;
  }
  return shown;
}

}  // namespace ostravale
