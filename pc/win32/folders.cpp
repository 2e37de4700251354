#include <windows.h>

#include <cerrno>
#include <cstdlib>

#include "pc/folders.h"
#include "pc/win32/wide.h"

namespace pc {

std::string state_folder() {
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  if (!local || !*local) return "";
  std::string base = win32::narrow(local);
  while (base.size() > 3 && (base.back() == '\\' || base.back() == '/')) base.pop_back();
  return base;
}

int make_folders(const std::string& dir, std::string* reason, const std::string& own_from) {
  (void)reason;  // Windows' folders carry no other user's link to refuse
  (void)own_from;
  for (size_t pos = 1; pos <= dir.size(); ++pos) {
    if (pos != dir.size() && dir[pos] != '/' && dir[pos] != '\\') continue;
    const std::string part = dir.substr(0, pos);
    if (part.size() == 2 && part[1] == ':') continue;  // a drive letter
    if (CreateDirectoryW(win32::widen(part).c_str(), nullptr)) continue;
    DWORD e = GetLastError();
    if (e == ERROR_ALREADY_EXISTS) {
      DWORD attrs = GetFileAttributesW(win32::widen(part).c_str());
      if (attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY)) return ENOTDIR;
      continue;
    }
    if (e == ERROR_ACCESS_DENIED) {
      // A folder Windows will not let us create may already be there (a drive root).
      DWORD attrs = GetFileAttributesW(win32::widen(part).c_str());
      if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY)) continue;
      return EACCES;
    }
    return e == ERROR_PATH_NOT_FOUND || e == ERROR_FILE_NOT_FOUND ? ENOENT : EIO;
  }
  return 0;
}

}  // namespace pc
