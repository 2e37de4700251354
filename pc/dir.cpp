#include "pc/dir.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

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

std::vector<std::string> find_files(const std::string& pattern) {
  std::vector<std::string> found;
  std::string dir = ".";
  std::string mask = pattern;
  size_t slash = pattern.rfind('/');
  if (slash != std::string::npos) {
    dir = slash == 0 ? "/" : pattern.substr(0, slash);
    mask = pattern.substr(slash + 1);
  }
  if (mask.empty()) return found;
  std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), closedir);
  if (!d) return found;
  while (dirent* e = readdir(d.get())) {
    std::string name = e->d_name;
    if (!wildcard_match(mask, name)) continue;
    bool regular = e->d_type == DT_REG;
    if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
      struct stat st;
      regular = stat((dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    if (regular) found.push_back(name);
  }
  return found;
}

}  // namespace pc
