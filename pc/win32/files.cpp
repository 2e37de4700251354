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

namespace testing {
namespace {
int g_fault[5] = {0, 0, 0, 0, 0};
}
size_t g_read_fault_at = 0;
int g_read_fault = 0;
void fail_next(FileOp op, int err) { g_fault[static_cast<int>(op)] = err; }
void fail_read_after(size_t bytes, int err) {
  g_read_fault_at = bytes;
  g_read_fault = err;
}
void clear_file_faults() {
  for (int& f : g_fault) f = 0;
  g_read_fault = 0;
}
}  // namespace testing

namespace {

using testing::FileOp;

// The errno value a test asked for this operation (used up), or 0.
int faulted(FileOp op) {
  int& f = testing::g_fault[static_cast<int>(op)];
  int e = f;
  f = 0;
  return e;
}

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

constexpr size_t kFlushAt = 64 * 1024;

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

SaveFile::~SaveFile() {
  if (!committed_) abandon();
}

bool SaveFile::fail(int err, const std::string& what, const std::string& reason) {
  if (err_ != 0) return false;  // the first failure is the one to report
  err_ = err ? err : EIO;
  reason_ = reason.empty() ? std::strerror(err_) : reason;
  error_ = path_ + ": " + (what.empty() ? "" : what + ": ") + reason_;
  return false;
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

bool SaveFile::write(const void* data, size_t n) {
  if (err_ != 0 || committed_) return false;
  buf_.append(static_cast<const char*>(data), n);
  if (buf_.size() >= kFlushAt) return flush();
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

bool save_file(const std::string& path, const void* data, size_t n, std::string* error, int* err_no) {
  SaveFile f(path);
  bool ok = f.write(data, n) && f.commit();
  if (!ok) f.abandon();
  if (error) *error = ok ? std::string() : f.error();
  if (err_no) *err_no = ok ? 0 : f.error_code();
  return ok;
}

ReadResult read_file(const std::string& path, size_t max_bytes) {
  ReadResult res;
  auto fail = [&](ReadStatus s, int e, const std::string& why) {
    res.status = s;
    res.err_no = e;
    res.error = path + ": " + why;
    res.data.clear();
    return res;
  };
  auto by_error = [&](DWORD e) {
    int en = errno_of(e);
    ReadStatus s = en == ENOENT ? ReadStatus::NotFound : en == EACCES ? ReadStatus::NoAccess : ReadStatus::Failed;
    return fail(s, en, reason_of(e, 0));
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
    return fail(ReadStatus::NotRegular, EINVAL, "not a regular file (a device or pipe has no end to read to)");
  }
  // One byte beyond the limit tells whether the file is longer.
  const size_t want = max_bytes < SIZE_MAX ? max_bytes + 1 : max_bytes;
  const int fault = testing::g_read_fault;
  const size_t fault_at = testing::g_read_fault_at;
  testing::g_read_fault = 0;
  size_t got = 0;
  while (got < want) {
    size_t piece = want - got < 65536 ? want - got : 65536;
    if (fault && fault_at >= got && piece > fault_at - got) piece = fault_at - got;
    res.data.resize(got + piece);
    DWORD r = 0;
    bool ok = piece != 0 && ReadFile(h, res.data.data() + got, static_cast<DWORD>(piece), &r, nullptr);
    if (!ok) {
      DWORD e = piece == 0 ? 0 : GetLastError();
      CloseHandle(h);
      h = INVALID_HANDLE_VALUE;
      res.data.resize(got);
      // An error past the limit costs nothing that was asked for.
      if (got >= max_bytes) break;
      std::vector<uint8_t> before = std::move(res.data);
      ReadResult partial = e ? by_error(e) : fail(ReadStatus::Failed, fault, std::strerror(fault));
      partial.data = std::move(before);
      partial.read_failed = true;
      return partial;
    }
    if (r == 0) break;
    got += r;
  }
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  res.truncated = got > max_bytes;
  res.data.resize(got > max_bytes ? max_bytes : got);
  res.status = ReadStatus::Ok;
  return res;
}

bool file_exists(const std::string& path) {
  return GetFileAttributesW(win32::file_path(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace pc
