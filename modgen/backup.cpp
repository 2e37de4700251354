#include "modgen/backup.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "modgen/backup_name.h"
#include "pc/clock.h"
#include "pc/environment.h"
#include "pc/files.h"
#include "pc/folders.h"

namespace modgen {

namespace {

std::string env(const char* name) {
  const char* v = pc::env(name);
  return v ? v : "";
}

bool exists(const std::string& path) { return pc::file_exists(path); }

}  // namespace

std::string backup_dir() {
  if (env("MODGEN_BACKUPS") == "none") return "";
  const std::string base = pc::state_folder();
  if (base.empty()) return "";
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
  r.folder = dir;
  std::string reason;
  // Every folder from the state folder down must be the user's alone: one
  // that another user may change could be moved, or replaced by a link,
  // between two backups (root's with another user's XDG_STATE_HOME).
  if (int e = pc::make_folders(dir, &reason, pc::state_folder())) {
    r.path = dir;
    r.error = reason.empty() ? std::strerror(e) : reason;
    return r;
  }
  const std::time_t now = static_cast<std::time_t>(pc::clock().calendar_seconds());
  std::tm tm{};
  localtime_r(&now, &tm);
  r.path = dir + "/" + backup_name(tm, what);
  for (int k = 2; exists(r.path); ++k) {
    if (k > 999) {
      r.error = "too many backups in the same second";
      return r;
    }
    r.path = dir + "/" + backup_name(tm, what, k);
  }
  pc::SaveFile f(r.path);
  if (!f.write(data, n) || !f.commit()) {
    r.error = f.reason();
    return r;
  }
  r.saved = true;
  return r;
}

BackupResult mark_backup(const std::string& path, const char* note) {
  BackupResult r;
  r.path = path;
  const size_t slash = path.find_last_of("/\\");
  r.folder = slash == std::string::npos ? "" : path.substr(0, slash);
  const std::string to = marked_name(path, note);
  if (to.empty()) {
    r.error = "not a backup's name";
    return r;
  }
  if (exists(to)) {
    r.error = to + " exists";
    return r;
  }
  if (std::rename(path.c_str(), to.c_str()) != 0) {
    r.error = std::strerror(errno);
    return r;
  }
  r.saved = true;
  r.path = to;
  return r;
}

}  // namespace modgen
