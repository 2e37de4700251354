#include "pc/files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {

namespace testing {
namespace {
int g_fault[5] = {0, 0, 0, 0, 0};
}
void fail_next(FileOp op, int err) { g_fault[static_cast<int>(op)] = err; }
void clear_file_faults() {
  for (int& f : g_fault) f = 0;
}
// True (with errno set) when a fault was asked for this operation; it is used up.
bool faulted(FileOp op) {
  int& f = g_fault[static_cast<int>(op)];
  if (f == 0) return false;
  errno = f;
  f = 0;
  return true;
}
}  // namespace testing

namespace {

using testing::FileOp;
using testing::faulted;

constexpr size_t kFlushAt = 64 * 1024;

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

unsigned current_umask() {
  mode_t m = umask(0);
  umask(m);
  return static_cast<unsigned>(m);
}

}  // namespace

SaveFile::SaveFile(std::string path) : path_(std::move(path)) {
  target_ = path_;
  if (base_of(path_).empty()) {
    fail(EISDIR, "");
    return;
  }
  struct stat st;
  if (lstat(target_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // Save through a link into the file it names, and keep the link.
    char real[PATH_MAX];
    if (realpath(target_.c_str(), real)) target_ = real;
  }
  if (stat(target_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      fail(EISDIR, "");
      return;
    }
    if (!S_ISREG(st.st_mode)) {
      // A device or pipe would be replaced by a plain file: never.
      err_ = EINVAL;
      error_ = path_ + ": not a regular file";
      return;
    }
    // The rename below would replace even a file the user may not write
    // (made read-only to keep it): refuse as opening it for writing would.
    if (faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
      fail(errno, "");
      return;
    }
    replacing_ = true;
    mode_ = static_cast<unsigned>(st.st_mode) & 07777u;
    uid_ = st.st_uid;
    gid_ = st.st_gid;
  } else {
    mode_ = 0644u & ~current_umask();
  }
  std::string folder = folder_of(target_);
  std::string tmpl = folder + "/." + base_of(target_) + ".XXXXXX";
  int fd = faulted(FileOp::Create) ? -1 : mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) {
    fail(errno, "cannot create a temporary file in " + folder);
    return;
  }
  fd_ = fd;
  temp_ = tmpl;
}

SaveFile::~SaveFile() {
  if (!committed_) abandon();
}

bool SaveFile::fail(int err, const std::string& what) {
  if (err_ != 0) return false;  // the first failure is the one to report
  err_ = err ? err : EIO;
  error_ = path_ + ": " + (what.empty() ? "" : what + ": ") + std::strerror(err_);
  return false;
}

bool SaveFile::flush() {
  size_t done = 0;
  while (done < buf_.size()) {
    ssize_t r = faulted(FileOp::Write) ? -1 : ::write(fd_, buf_.data() + done, buf_.size() - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return fail(r < 0 ? errno : ENOSPC, "cannot write");
    done += static_cast<size_t>(r);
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
  if (err_ == 0 && fd_ < 0) fail(EBADF, "");
  if (err_ == 0) flush();
  if (err_ == 0) {
    if (fchmod(fd_, mode_) != 0) fail(errno, "cannot set the permissions");
    // Root saving someone else's file gives it back to its owner; others cannot.
    if (replacing_ && geteuid() == 0 && fchown(fd_, uid_, gid_) != 0) {
    }
  }
  if (err_ == 0) {
    int r;
    while ((r = faulted(FileOp::Sync) ? -1 : fsync(fd_)) != 0 && errno == EINTR) {
    }
    if (r != 0) fail(errno, "cannot write");
  }
  if (fd_ >= 0) {
    // close() can report a write the disk refused (network and quota file systems).
    int r = faulted(FileOp::Close) ? -1 : 0;
    int e = errno;
    if (::close(fd_) != 0 && r == 0) {
      r = -1;
      e = errno;
    }
    fd_ = -1;
    if (r != 0 && e != EINTR) fail(e, "cannot write");
  }
  if (err_ == 0) {
    if (faulted(FileOp::Rename) || rename(temp_.c_str(), target_.c_str()) != 0) {
      fail(errno, "cannot replace the file");
    }
  }
  if (err_ != 0) {
    abandon();
    return false;
  }
  temp_.clear();
  committed_ = true;
  // The new name must survive a crash as well as the content.
  int dfd = open(folder_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    ::close(dfd);
  }
  return true;
}

void SaveFile::abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
  buf_.clear();
  if (err_ == 0) {
    err_ = ECANCELED;
    error_ = path_ + ": not saved";
  }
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
  auto by_errno = [&](int e) {
    ReadStatus s = e == ENOENT                 ? ReadStatus::NotFound
                   : e == EACCES || e == EPERM ? ReadStatus::NoAccess
                                               : ReadStatus::Failed;
    return fail(s, e, std::strerror(e));
  };
  auto not_regular = [&](const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return fail(ReadStatus::NotRegular, EISDIR, std::strerror(EISDIR));
    return fail(ReadStatus::NotRegular, EINVAL, "not a regular file (a device or pipe has no end to read to)");
  };
  // Look before opening: opening some devices already does something.
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return by_errno(errno);
  if (!S_ISREG(st.st_mode)) return not_regular(st);
  int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return by_errno(errno);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int e = errno;
    bool reg = S_ISREG(st.st_mode);
    ::close(fd);
    return reg ? by_errno(e) : not_regular(st);
  }
  // One byte beyond the limit tells whether the file is longer. Read in pieces
  // so that a generous limit costs no memory for a small file.
  const size_t want = max_bytes < SIZE_MAX ? max_bytes + 1 : max_bytes;
  size_t got = 0;
  while (got < want) {
    size_t piece = want - got < 65536 ? want - got : 65536;
    res.data.resize(got + piece);
    ssize_t r = ::read(fd, res.data.data() + got, piece);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      int e = errno;
      ::close(fd);
      return by_errno(e);
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  ::close(fd);
  res.truncated = got > max_bytes;
  res.data.resize(got > max_bytes ? max_bytes : got);
  res.status = ReadStatus::Ok;
  return res;
}

}  // namespace pc
