// Directory search on Windows: FindFirstFileExW over the whole folder, the
// names matched here (case-insensitively, as Windows names are) so that the
// DOS rules of wildcard_match hold and 8.3 short names never match by accident.
#include <windows.h>

#include "pc/dir.h"
#include "pc/win32/wide.h"

namespace pc {

std::vector<std::string> find_files(const std::string& pattern, Entries kinds) {
  std::vector<std::string> found;
  std::string dir = ".";
  std::string mask = pattern;
  size_t slash = pattern.find_last_of("/\\");
  if (slash != std::string::npos) {
    dir = pattern.substr(0, slash + 1);  // "C:\" and "\" stay folders
    mask = pattern.substr(slash + 1);
  }
  if (mask.empty()) return found;
  if (dir.back() != '/' && dir.back() != '\\') dir += '\\';
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileExW(win32::widen(dir + "*").c_str(), FindExInfoBasic, &fd,
                              FindExSearchNameMatch, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) return found;
  do {
    std::string name = win32::narrow(fd.cFileName);
    if (name == "." || name == "..") continue;
    if (kinds == Entries::Files &&
        (fd.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
      continue;
    if (wildcard_match(mask, name)) found.push_back(name);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return found;
}

}  // namespace pc
