// The kernel's protected_symlinks and protected_regular rules, applied
// whatever those settings are here: saving a file, appending a listing and
// making the folders for either follow links and write into files alike.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace pc::posix {

// A sticky folder that everyone may write, such as /tmp.
inline bool shared_folder(const struct stat& dir) {
  return (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
}

// In a shared folder, another user's link is followed only when the folder
// is theirs.
inline bool may_follow(const std::string& folder, const struct stat& link) {
  struct stat dir;
  if (stat(folder.c_str(), &dir) != 0) return false;
  return !shared_folder(dir) || link.st_uid == geteuid() || link.st_uid == dir.st_uid;
}

inline constexpr const char* kRefusedLink = "another user's link in a shared folder: not followed";

// What a shared folder holds that must not be written, as protected_regular
// sees a regular file there: another user's file, unless the folder is
// theirs; and, for a write into the file itself (an append, a rewrite in
// place), one with other names (hard links), which may lead anywhere, a
// file of ours included. Replacing a name is safe from the second: the
// other names keep the old content.
enum class Planted { kNone, kOthers, kHardLinked };

inline Planted planted(const std::string& folder, const struct stat& file, bool writes_into) {
  if (!S_ISREG(file.st_mode)) return Planted::kNone;
  struct stat dir;
  if (stat(folder.c_str(), &dir) != 0) return Planted::kOthers;  // cannot tell: the worst case
  if (!shared_folder(dir)) return Planted::kNone;
  if (file.st_uid != geteuid() && file.st_uid != dir.st_uid) return Planted::kOthers;
  if (writes_into && file.st_nlink > 1) return Planted::kHardLinked;
  return Planted::kNone;
}

inline constexpr const char* kRefusedFile = "another user's file in a shared folder: not replaced";
inline constexpr const char* kRefusedHardLink =
    "a file with other names (hard links) in a shared folder: not written";

}  // namespace pc::posix
