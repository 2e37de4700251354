#include "pc/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "pc/posix/links.h"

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

namespace {

// Why a folder (as stat sees it) is not the user's alone, or null.
// (Short words: they share a status line with the folder's name.)
const char* not_the_users_alone(const struct stat& st) {
  if (st.st_uid != ::geteuid()) return "another user's folder";
  if ((st.st_mode & S_IWOTH) || ((st.st_mode & S_IWGRP) && st.st_gid != ::getegid()))
    return "others may write in it";
  return nullptr;
}

}  // namespace

int make_folders(const std::string& dir, std::string* reason, const std::string& own_from) {
  auto refuse = [reason](const char* why) {
    if (reason) *reason = why;
    return EACCES;
  };
  // From here down every part must be the user's alone; dir itself always.
  const bool under = !own_from.empty() && dir.rfind(own_from, 0) == 0 &&
                     (dir.size() == own_from.size() || dir[own_from.size()] == '/');
  const size_t owned_from = under ? own_from.size() : dir.size();
  // Each part as a save would walk it: a link another user planted in a
  // shared folder is not followed, so nothing is made where it leads.
  for (size_t pos = 1; pos <= dir.size(); ++pos) {
    if (pos != dir.size() && dir[pos] != '/') continue;
    const std::string part = dir.substr(0, pos);
    const size_t slash = part.rfind('/');
    const std::string parent = slash == 0 ? "/" : part.substr(0, slash);
    const bool owned = pos >= owned_from;
    struct stat st {};
    if (::lstat(part.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      if (::mkdir(part.c_str(), 0700) == 0) continue;
      if (errno != EEXIST || ::lstat(part.c_str(), &st) != 0) return errno;
    }
    if (S_ISLNK(st.st_mode)) {
      if (!posix::may_follow(parent, st) || (owned && st.st_uid != ::geteuid()))
        return refuse("another user's link");
      if (::stat(part.c_str(), &st) != 0) return errno;
    }
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    if (const char* why = owned ? not_the_users_alone(st) : nullptr) return refuse(why);
  }
  return 0;
}

}  // namespace pc
