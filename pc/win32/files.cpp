// Files on Windows. Names are UTF-8 inside and UTF-16 at the API. A save
// writes a temporary file beside the old one, flushes it to the disk
// (FlushFileBuffers) and then moves it over the old name
// (MoveFileExW, REPLACE_EXISTING | WRITE_THROUGH), so a failure leaves the old
// file as it was. Errors are reported with the system's own text and an errno
// value for the callers that sort them (ENOENT, EACCES, ENOSPC ...).
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "pc/files.h"
#include "pc/files_backend.h"
#include "pc/win32/wide.h"

namespace pc {
namespace {
// Every file the C runtime opens is binary, as on POSIX: data and HEX files
// are read and written byte for byte (no CR/LF change, no Ctrl-Z end).
const bool g_binary_files = [] {
  *__p__fmode() = _O_BINARY;
  return true;
}();
}  // namespace

namespace {

int errno_of(DWORD e) {
  switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DIRECTORY: return EISDIR;
    default: return EIO;
  }
}

// The text for a failure: the system's words for a Windows error, or the C
// library's for a fault a test brought about.
std::string reason_of(DWORD win_error, int err) {
  if (win_error) return win32::error_text(win_error);
  return std::strerror(err);
}

std::string folder_of(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash + 1);
}

std::string base_of(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

using files::Failure;
using Step = std::optional<Failure>;

// The errno value and the system's words for the last Windows error.
Failure last_error(std::string what) {
  DWORD e = GetLastError();
  return Failure{errno_of(e), std::move(what), win32::error_text(e)};
}

// A save's handle on a temporary file beside the target, which MoveFileExW
// moves over the target's name. A folder that refuses a new file refuses the
// save: there is no writing in place here.
class Win32Target final : public files::SaveTarget {
 public:
  explicit Win32Target(std::string path) : path_(std::move(path)) {}
  ~Win32Target() override {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    if (!temp_.empty()) DeleteFileW(win32::file_path(temp_).c_str());
  }
  Step open() override;

  bool in_place() const override { return false; }
  Step write(const char* data, size_t n) override;
  Step truncate() override { return std::nullopt; }
  Step sync() override {
    if (!FlushFileBuffers(h_)) return last_error("cannot write");
    return std::nullopt;
  }
  Step close() override {
    BOOL ok = CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
    if (!ok) return last_error("cannot write");
    return std::nullopt;
  }
  Step replace() override {
    if (!MoveFileExW(win32::file_path(temp_).c_str(), win32::file_path(path_).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return last_error("cannot replace the file");
    }
    temp_.clear();
    return std::nullopt;
  }

 private:
  std::string path_;
  std::string temp_;
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

Step Win32Target::open() {
  if (base_of(path_).empty()) return Failure{EISDIR, {}, {}};
  // A device would be replaced by a plain file, or written as one: never.
  if (win32::is_device_name(path_)) return Failure{EINVAL, {}, "not a regular file"};
  DWORD attrs = GetFileAttributesW(win32::file_path(path_).c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES) {
    if (attrs & FILE_ATTRIBUTE_DIRECTORY) return Failure{EISDIR, {}, {}};
    if (attrs & FILE_ATTRIBUTE_DEVICE) return Failure{EINVAL, {}, "not a regular file"};
    // Moving over it would replace even a file made read-only to keep it.
    if (attrs & FILE_ATTRIBUTE_READONLY)
      return Failure{EACCES, {}, win32::error_text(ERROR_ACCESS_DENIED)};
  }
  const std::string folder = folder_of(path_);
  const std::string what = "cannot create a temporary file in " + folder;
  for (unsigned n = 0; n < 100; ++n) {
    std::string temp = folder == "." ? "" : folder;
    temp += "~" + base_of(path_) + "." + std::to_string(GetCurrentProcessId()) + "." +
            std::to_string(n) + ".tmp";
    h_ = CreateFileW(win32::file_path(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                     FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (h_ != INVALID_HANDLE_VALUE) {
      temp_ = temp;
      return std::nullopt;
    }
    DWORD e = GetLastError();
    if (e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS) continue;
    return Failure{errno_of(e), what, reason_of(e, 0)};
  }
  return Failure{EEXIST, what, {}};
}

Step Win32Target::write(const char* data, size_t n) {
  size_t done = 0;
  while (done < n) {
    DWORD chunk = n - done > (1u << 20) ? (1u << 20) : static_cast<DWORD>(n - done);
    DWORD wrote = 0;
    if (!WriteFile(h_, data + done, chunk, &wrote, nullptr)) return last_error("cannot write");
    if (wrote == 0) return Failure{ENOSPC, "cannot write", {}};
    done += wrote;
  }
  return std::nullopt;
}

}  // namespace

namespace files {
std::unique_ptr<SaveTarget> make_save_target(const std::string& path) {
  return std::make_unique<Win32Target>(path);
}
}  // namespace files

ReadResult read_file(const std::string& path, size_t max_bytes) {
  auto fail = [&](ReadStatus s, int e, const std::string& why) {
    return files::read_failure(path, s, e, why);
  };
  auto by_error = [&](DWORD e) {
    int en = errno_of(e);
    return fail(files::read_status(en), en, reason_of(e, 0));
  };
  std::wstring wpath = win32::file_path(path);
  // Look before opening: opening a device (COM1, LPT1, CON) already does something.
  DWORD attrs = GetFileAttributesW(wpath.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return by_error(GetLastError());
  if (attrs & FILE_ATTRIBUTE_DIRECTORY)
    return fail(ReadStatus::NotRegular, EISDIR, std::strerror(EISDIR));
  HANDLE h = CreateFileW(wpath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return by_error(GetLastError());
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return fail(ReadStatus::NotRegular, EINVAL, files::kNotRegular);
  }
  DWORD read_error = 0;
  ReadResult res = files::read_pieces(
      max_bytes,
      [&](uint8_t* to, size_t n) -> long {
        DWORD r = 0;
        if (ReadFile(h, to, static_cast<DWORD>(n), &r, nullptr)) return static_cast<long>(r);
        read_error = GetLastError();
        return -1;
      },
      [&](int fault) {
        return fault ? fail(ReadStatus::Failed, fault, std::strerror(fault)) : by_error(read_error);
      });
  CloseHandle(h);
  return res;
}

bool file_exists(const std::string& path) {
  return GetFileAttributesW(win32::file_path(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void binary_stream(std::FILE* f) {
  std::fflush(f);
  _setmode(_fileno(f), _O_BINARY);
}

bool is_terminal(std::FILE* f) {
  const int fd = _fileno(f);
  return fd >= 0 && _isatty(fd);
}

PathKind path_kind(const std::string& path) {
  if (win32::is_device_name(path)) return PathKind::Stream;  // NUL, CON, COM1
  const DWORD attrs = GetFileAttributesW(win32::file_path(path).c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
  if (attrs & FILE_ATTRIBUTE_DIRECTORY) return PathKind::Folder;
  if (attrs & FILE_ATTRIBUTE_DEVICE) return PathKind::Stream;
  return PathKind::Regular;
}

// Windows has no names of descriptors: NUL, CON and COM1 are opened anew.
std::FILE* open_stream(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

void end_cleanly_on_signals() {}

}  // namespace pc
