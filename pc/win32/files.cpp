// Files on Windows. Names are UTF-8 inside and UTF-16 at the API. A save
// writes a temporary file beside the old one, flushes it to the disk
// (FlushFileBuffers) and then moves it over the old name
// (MoveFileExW, REPLACE_EXISTING | WRITE_THROUGH), so a failure leaves the old
// file as it was. Errors are reported with the system's own text and an errno
// value for the callers that sort them (ENOENT, EACCES, ENOSPC ...).
#include <windows.h>

#include <fcntl.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>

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

using testing::FileOp;

int faulted(FileOp op) { return files::take_fault(op); }

int errno_of(DWORD e) {
  switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DIRECTORY:
      return EISDIR;
    default:
      return EIO;
  }
}

// The text for a failure: the system's words for a Windows error, or the C
// library's for a fault a test brought about.
std::string reason_of(DWORD win_error, int err) {
  if (win_error) return win32::error_text(win_error);
  return std::strerror(err);
}

HANDLE as_handle(int fd) { return fd == -1 ? INVALID_HANDLE_VALUE : LongToHandle(fd); }

std::string folder_of(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash + 1);
}

std::string base_of(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The handle is kept in fd_: Windows handles fit 32 bits (HandleToLong).
SaveFile::SaveFile(std::string path) : path_(std::move(path)) {
  target_ = path_;
  if (base_of(path_).empty()) {
    fail(EISDIR, "");
    return;
  }
  if (win32::is_device_name(target_)) {
    // A device would be replaced by a plain file, or written as one: never.
    fail(EINVAL, "", "not a regular file");
    return;
  }
  std::wstring wtarget = win32::file_path(target_);
  DWORD attrs = GetFileAttributesW(wtarget.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES) {
    if (attrs & FILE_ATTRIBUTE_DIRECTORY) {
      fail(EISDIR, "");
      return;
    }
    if (attrs & FILE_ATTRIBUTE_DEVICE) {
      fail(EINVAL, "", "not a regular file");
      return;
    }
    // Moving over it would replace even a file made read-only to keep it.
    if (attrs & FILE_ATTRIBUTE_READONLY) {
      fail(EACCES, "", win32::error_text(ERROR_ACCESS_DENIED));
      return;
    }
    replacing_ = true;
  }
  std::string folder = folder_of(target_);
  for (unsigned n = 0; n < 100; ++n) {
    std::string temp = folder_of(path_) == "." ? "" : folder;
    temp += "~" + base_of(target_) + "." + std::to_string(GetCurrentProcessId()) + "." +
            std::to_string(n) + ".tmp";
    if (int e = faulted(FileOp::Create)) {
      fail(e, "cannot create a temporary file in " + folder);
      return;
    }
    HANDLE h = CreateFileW(win32::file_path(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      fd_ = static_cast<int>(HandleToLong(h));
      temp_ = temp;
      return;
    }
    DWORD e = GetLastError();
    if (e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS) continue;
    fail(errno_of(e), "cannot create a temporary file in " + folder, reason_of(e, 0));
    return;
  }
  fail(EEXIST, "cannot create a temporary file in " + folder);
}

namespace {
// The errno value and the system's words for the last Windows error.
struct WinError {
  int err;
  std::string text;
};
WinError last_error() {
  DWORD e = GetLastError();
  return {errno_of(e), win32::error_text(e)};
}
}  // namespace

bool SaveFile::fail_win(const std::string& what) {
  WinError w = last_error();
  return fail(w.err, what, w.text);
}

bool SaveFile::flush() {
  size_t done = 0;
  while (done < buf_.size()) {
    if (int e = faulted(FileOp::Write)) return fail(e, "cannot write");
    DWORD chunk = buf_.size() - done > (1u << 20) ? (1u << 20) : static_cast<DWORD>(buf_.size() - done);
    DWORD wrote = 0;
    if (!WriteFile(as_handle(fd_), buf_.data() + done, chunk, &wrote, nullptr)) return fail_win("cannot write");
    if (wrote == 0) return fail(ENOSPC, "cannot write");
    done += wrote;
  }
  buf_.clear();
  return true;
}

bool SaveFile::commit() {
  if (committed_) return true;
  if (err_ == 0 && fd_ == -1) fail(EBADF, "");
  if (err_ == 0) flush();
  if (err_ == 0) {
    if (int e = faulted(FileOp::Sync)) {
      fail(e, "cannot write");
    } else if (!FlushFileBuffers(as_handle(fd_))) {
      fail_win("cannot write");
    }
  }
  if (fd_ != -1) {
    int e = faulted(FileOp::Close);
    if (!CloseHandle(as_handle(fd_)) && e == 0) fail_win("cannot write");
    fd_ = -1;
    if (e) fail(e, "cannot write");
  }
  if (err_ == 0) {
    if (int e = faulted(FileOp::Rename)) {
      fail(e, "cannot replace the file");
    } else if (!MoveFileExW(win32::file_path(temp_).c_str(), win32::file_path(target_).c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      fail_win("cannot replace the file");
    }
  }
  if (err_ != 0) {
    abandon();
    return false;
  }
  temp_.clear();
  committed_ = true;
  return true;
}

void SaveFile::abandon() {
  if (fd_ != -1) CloseHandle(as_handle(fd_));
  fd_ = -1;
  if (!temp_.empty()) DeleteFileW(win32::file_path(temp_).c_str());
  temp_.clear();
  buf_.clear();
  if (err_ == 0) fail(ECANCELED, "", "not saved");
}

ReadResult read_file(const std::string& path, size_t max_bytes) {
  auto fail = [&](ReadStatus s, int e, const std::string& why) { return files::read_failure(path, s, e, why); };
  auto by_error = [&](DWORD e) {
    int en = errno_of(e);
    return fail(files::read_status(en), en, reason_of(e, 0));
  };
  std::wstring wpath = win32::file_path(path);
  // Look before opening: opening a device (COM1, LPT1, CON) already does something.
  DWORD attrs = GetFileAttributesW(wpath.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return by_error(GetLastError());
  if (attrs & FILE_ATTRIBUTE_DIRECTORY) return fail(ReadStatus::NotRegular, EISDIR, std::strerror(EISDIR));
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
      [&](int fault) { return fault ? fail(ReadStatus::Failed, fault, std::strerror(fault)) : by_error(read_error); });
  CloseHandle(h);
  return res;
}

bool file_exists(const std::string& path) {
  return GetFileAttributesW(win32::file_path(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace pc
