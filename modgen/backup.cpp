#include "modgen/backup.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "pc/clock.h"
#include "pc/files.h"

namespace modgen {

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Makes the folder and those above it that are missing, for the user alone
// (backups are the user's data). 0, or the errno of the step that failed.
int make_dirs(const std::string& dir) {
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

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

}  // namespace

std::string backup_dir() {
  if (env("MODGEN_BACKUPS") == "none") return "";
  // A relative XDG_STATE_HOME is not one (the XDG rule): the default holds.
  std::string base = env("XDG_STATE_HOME");
  if (base.empty() || base[0] != '/') {
    const std::string home = env("HOME");
    if (home.empty() || home[0] != '/') return "";
    base = home + "/.local/state";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/modgen/backups";
}

BackupResult save_backup(const uint8_t* data, size_t n, const char* what) {
  BackupResult r;
  if (env("MODGEN_BACKUPS") == "none") {
    r.off = true;
    return r;
  }
  const std::string dir = backup_dir();
  if (dir.empty()) {
    r.error = "no home folder (HOME is not set)";
    return r;
  }
  if (int e = make_dirs(dir)) {
    r.path = dir;
    r.error = std::strerror(e);
    return r;
  }
  const std::time_t now = static_cast<std::time_t>(pc::clock().calendar_seconds());
  std::tm tm {};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H%M%S", &tm);
  const std::string stem = dir + "/" + stamp + "-" + what;
  r.path = stem + ".bin";
  for (int k = 2; exists(r.path); ++k) {
    if (k > 999) {
      r.error = "too many backups in the same second";
      return r;
    }
    r.path = stem + "-" + std::to_string(k) + ".bin";
  }
  std::string error;
  int err_no = 0;
  if (!pc::save_file(r.path, data, n, &error, &err_no)) {
    r.error = err_no ? std::strerror(err_no) : error;
    return r;
  }
  r.saved = true;
  return r;
}

}  // namespace modgen
