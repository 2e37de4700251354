#include "pc/dir.h"

namespace pc {
namespace {

char fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Iterative "*" matching with one backtrack point: linear in practice, and no
// pattern can make it recurse deeply.
bool match(const char* m, const char* n) {
  const char* star_m = nullptr;
  const char* star_n = nullptr;
  while (*n) {
    if (*m == '*') {
      star_m = ++m;
      star_n = n;
    } else if (*m == '?' || (*m && fold(*m) == fold(*n))) {
      ++m;
      ++n;
    } else if (star_m) {
      m = star_m;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (*m == '*') ++m;
  return *m == '\0';
}

}  // namespace

bool wildcard_match(const std::string& mask, const std::string& name) {
  if (match(mask.c_str(), name.c_str())) return true;
  // "NAME.*" covers a name with no extension at all.
  if (mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0 &&
      name.find('.') == std::string::npos) {
    return match(mask.substr(0, mask.size() - 2).c_str(), name.c_str());
  }
  return false;
}

}  // namespace pc
