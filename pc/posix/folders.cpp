#include "pc/folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace pc {

std::string state_folder() {
  // A relative XDG_STATE_HOME is not one (the XDG rule): the default holds.
  const char* xdg = std::getenv("XDG_STATE_HOME");
  std::string base = xdg ? xdg : "";
  if (base.empty() || base[0] != '/') {
    const char* h = std::getenv("HOME");
    const std::string home = h ? h : "";
    if (home.empty() || home[0] != '/') return "";
    base = home + "/.local/state";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base;
}

int make_folders(const std::string& dir) {
  for (size_t pos = 1; pos <= dir.size(); ++pos) {
    if (pos != dir.size() && dir[pos] != '/') continue;
    const std::string part = dir.substr(0, pos);
    if (::mkdir(part.c_str(), 0700) == 0) continue;
    const int e = errno;
    struct stat st {};
    if (e == EEXIST && ::stat(part.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return ENOTDIR;
      continue;
    }
    return e;
  }
  return 0;
}

}  // namespace pc
