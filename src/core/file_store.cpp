#include "core/file_store.h"

#include <string>

namespace ostravale {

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

}  // namespace ostravale
