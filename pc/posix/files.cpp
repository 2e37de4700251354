// Saving and reading files on POSIX: mkostemp beside the target, fsync,
// rename; links followed by the kernel's protected_symlinks rule, files in a
// shared folder replaced by its protected_regular rule.
//
// Who owns what is saved: the saving user. A file replaced keeps its mode
// when it was the saving user's own (and its group where the user may give
// it that group, else without group write); another user's file becomes the
// saver's, without the write bits for group and others and without setuid,
// setgid and sticky bits, so that nobody else can change what was saved
// (root saving a file another user left writable included).
#include "pc/files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <vector>

#include "pc/files_backend.h"
#include "pc/posix/links.h"
#include "pc/posix/signals.h"

namespace pc {

namespace {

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

using posix::kRefusedFile;
using posix::kRefusedHardLink;
using posix::kRefusedLink;
using posix::may_follow;
using posix::Planted;

constexpr int kMaxLinks = 40;  // as the kernel's path walk
constexpr const char* kChanged = "the file changed while it was being saved";

using files::Failure;
using Step = std::optional<Failure>;

Failure sys(int err, std::string what = {}, std::string reason = {}) {
  return Failure{err, std::move(what), std::move(reason)};
}

// A save's file descriptor: a temporary file beside the target (registered
// with the signal handlers, which remove it if the program is ended), or the
// target itself when its folder refuses a new name.
class PosixTarget final : public files::SaveTarget {
 public:
  explicit PosixTarget(std::string path) : path_(std::move(path)), target_(path_) {}
  ~PosixTarget() override {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) unlink(temp_.c_str());
    unregister_temp_file(temp_slot_);
  }
  Step open() override;

  bool in_place() const override { return in_place_; }
  Step write(const char* data, size_t n) override;
  Step truncate() override {
    if (ftruncate(fd_, 0) != 0) return sys(errno, "cannot write");
    return std::nullopt;
  }
  Step sync() override;
  Step close() override;
  Step replace() override;

 private:
  Step resolve_links();
  Step same_file_as_checked(int fd);

  std::string path_;    // as the caller named it
  std::string target_;  // the file replaced (a link is followed to it)
  std::string temp_;
  int temp_slot_ = -1;  // the signal handlers' record of temp_
  int fd_ = -1;
  bool in_place_ = false;
  unsigned mode_ = 0644;
  bool replacing_ = false;  // the target exists and was checked
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
};

// Follows every link in path_ as the kernel would, checking each against
// may_follow(); realpath() would read them unchecked. Leaves target_ as the
// caller's name when no link is met. A part that cannot be looked at ends the
// walk: the system call that uses the name then reports it.
Step PosixTarget::resolve_links() {
  std::vector<std::string> todo;  // components still to walk, last first
  auto push_parts = [&todo](const std::string& p) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= p.size()) {
      size_t j = p.find('/', i);
      if (j == std::string::npos) j = p.size();
      if (j > i) parts.push_back(p.substr(i, j - i));
      i = j + 1;
    }
    todo.insert(todo.end(), parts.rbegin(), parts.rend());
  };
  std::string done = path_[0] == '/' ? "" : ".";
  push_parts(path_);
  int links = 0;
  while (!todo.empty()) {
    std::string part = todo.back();
    todo.pop_back();
    if (part == ".") continue;
    std::string next = done + "/" + part;
    struct stat st;
    if (lstat(next.c_str(), &st) != 0) {
      done = next;
      break;
    }
    if (!S_ISLNK(st.st_mode)) {
      done = next;  // a real folder: its ".." is its parent, as the kernel walks it
      continue;
    }
    if (++links > kMaxLinks) return sys(ELOOP);
    const std::string folder = done.empty() ? "/" : done;
    if (!may_follow(folder, st)) return sys(EACCES, "", kRefusedLink);
    std::string to(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
    ssize_t n = readlink(next.c_str(), to.data(), to.size());
    if (n < 0) return sys(errno);
    to.resize(static_cast<size_t>(n));
    if (to.empty()) return sys(ENOENT);
    if (to[0] == '/') done = "";
    push_parts(to);
  }
  if (links == 0) return std::nullopt;
  // Whatever was left unwalked stays as written.
  while (!todo.empty()) {
    done += "/" + todo.back();
    todo.pop_back();
  }
  target_ = done.empty() ? "/" : done;
  return std::nullopt;
}

// Nothing when fd (or, for -1, whatever now has the target's name) is the
// file that was checked when the save began.
Step PosixTarget::same_file_as_checked(int fd) {
  struct stat st;
  int r = fd >= 0 ? fstat(fd, &st) : lstat(target_.c_str(), &st);
  if (r != 0) return replacing_ ? Step(sys(errno)) : std::nullopt;
  if (!replacing_) return fd < 0 ? Step(sys(EEXIST, "", kChanged)) : std::nullopt;
  if (!S_ISREG(st.st_mode) || st.st_dev != dev_ || st.st_ino != ino_) return sys(EBUSY, "", kChanged);
  return std::nullopt;
}

Step PosixTarget::open() {
  if (base_of(path_).empty()) return sys(EISDIR);
  if (auto f = resolve_links()) return f;
  struct stat st;
  if (stat(target_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return sys(EISDIR);
    // A device or pipe would be replaced by a plain file: never.
    if (!S_ISREG(st.st_mode)) return sys(EINVAL, "", "not a regular file");
    // Another user's file in a shared folder: the name is theirs to keep.
    if (posix::planted(folder_of(target_), st, false) == Planted::kOthers)
      return sys(EACCES, "", kRefusedFile);
    // The rename below would replace even a file the user may not write
    // (made read-only to keep it): refuse as opening it for writing would.
    if (faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) return sys(errno);
    replacing_ = true;
    mode_ = static_cast<unsigned>(st.st_mode) & 07777u;
    if (st.st_uid != geteuid())
      mode_ &= ~static_cast<unsigned>(S_IWGRP | S_IWOTH | S_ISUID | S_ISGID | S_ISVTX);
    uid_ = st.st_uid;
    gid_ = st.st_gid;
    dev_ = st.st_dev;
    ino_ = st.st_ino;
  } else {
    mode_ = 0644u & ~current_umask();
  }
  std::string folder = folder_of(target_);
  // The temporary name adds 8 bytes to the file's: cut it so that a name near
  // the file system's limit (255 bytes) can still be saved.
  std::string tmpl = folder + "/." + base_of(target_).substr(0, 200) + ".XXXXXX";
  int fd = mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0 && replacing_ && (errno == EACCES || errno == EPERM)) {
    // The folder refuses a new name but the file itself may be written.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return sys(errno);
    in_place_ = true;
    if (auto f = same_file_as_checked(fd_)) return f;
    struct stat now;
    if (fstat(fd_, &now) == 0 && posix::planted(folder_of(target_), now, true) == Planted::kHardLinked)
      return sys(EACCES, "", kRefusedHardLink);
    return std::nullopt;
  }
  if (fd < 0) return sys(errno, "cannot create a temporary file in " + folder);
  fd_ = fd;
  temp_ = tmpl;
  // A signal that ends the program now must not leave the temporary file behind.
  temp_slot_ = register_temp_file(temp_.c_str());
  return std::nullopt;
}

Step PosixTarget::write(const char* data, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::write(fd_, data + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return sys(r < 0 ? errno : ENOSPC, "cannot write");
    done += static_cast<size_t>(r);
  }
  return std::nullopt;
}

Step PosixTarget::sync() {
  if (!in_place_) {
    unsigned mode = mode_;
    // The user's own file keeps its group; a group it may not be given
    // gets no write (the group trusted with it is not this one).
    if (replacing_ && uid_ == geteuid() && fchown(fd_, static_cast<uid_t>(-1), gid_) != 0)
      mode &= ~static_cast<unsigned>(S_IWGRP);
    if (fchmod(fd_, mode) != 0) return sys(errno, "cannot set the permissions");
  }
  int r;
  while ((r = fsync(fd_)) != 0 && errno == EINTR) {
  }
  if (r != 0) return sys(errno, "cannot write");
  return std::nullopt;
}

// close() can report a write the disk refused (network and quota file systems).
Step PosixTarget::close() {
  int r = ::close(fd_);
  int e = errno;
  fd_ = -1;
  if (r != 0 && e != EINTR) return sys(e, "cannot write");
  return std::nullopt;
}

Step PosixTarget::replace() {
  // A link followed at the start must still lead to the file it named then.
  if (target_ != path_) {
    if (auto f = same_file_as_checked(-1)) return f;
  }
  if (rename(temp_.c_str(), target_.c_str()) != 0) return sys(errno, "cannot replace the file");
  unregister_temp_file(temp_slot_);
  temp_slot_ = -1;
  temp_.clear();
  // The new name must survive a crash as well as the content.
  int dfd = ::open(folder_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    ::close(dfd);
  }
  return std::nullopt;
}

}  // namespace

namespace files {
std::unique_ptr<SaveTarget> make_save_target(const std::string& path) {
  return std::make_unique<PosixTarget>(path);
}
}  // namespace files

ReadResult read_file(const std::string& path, size_t max_bytes) {
  auto by_errno = [&](int e) {
    return files::read_failure(path, files::read_status(e), e, std::strerror(e));
  };
  auto not_regular = [&](const struct stat& st) {
    if (S_ISDIR(st.st_mode))
      return files::read_failure(path, ReadStatus::NotRegular, EISDIR, std::strerror(EISDIR));
    return files::read_failure(path, ReadStatus::NotRegular, EINVAL, files::kNotRegular);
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
  int read_errno = 0;
  ReadResult res = files::read_pieces(
      max_bytes,
      [&](uint8_t* to, size_t n) -> long {
        ssize_t r;
        while ((r = ::read(fd, to, n)) < 0 && errno == EINTR) {
        }
        if (r < 0) read_errno = errno;
        return static_cast<long>(r);
      },
      [&](int fault) { return by_errno(fault ? fault : read_errno); });
  ::close(fd);
  return res;
}

bool file_exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

namespace {

// The descriptor that /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N or
// /proc/self/fd/N names, when the program has it open; else -1.
int descriptor_named(const std::string& path) {
  int fd = -1;
  if (path == "/dev/stdin")
    fd = 0;
  else if (path == "/dev/stdout")
    fd = 1;
  else if (path == "/dev/stderr")
    fd = 2;
  for (const std::string_view prefix :
       {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/")}) {
    if (path.size() <= prefix.size() || path.size() > prefix.size() + 9 ||
        path.compare(0, prefix.size(), prefix) != 0)
      continue;
    const std::string digits = path.substr(prefix.size());
    if (digits.find_first_not_of("0123456789") == std::string::npos) fd = std::atoi(digits.c_str());
  }
  return fd >= 0 && fcntl(fd, F_GETFD) != -1 ? fd : -1;
}

}  // namespace

std::FILE* open_stream(const std::string& path, const char* mode) {
  const int fd = descriptor_named(path);
  if (fd < 0) return std::fopen(path.c_str(), mode);
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (copy < 0) return nullptr;
  std::FILE* f = fdopen(copy, mode[0] == 'w' ? "w" : "r");
  if (!f) {
    const int e = errno;
    ::close(copy);
    errno = e;
  }
  return f;
}

PathKind path_kind(const std::string& path) {
  if (descriptor_named(path) >= 0) return PathKind::Stream;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return PathKind::Missing;
  if (S_ISREG(st.st_mode)) return PathKind::Regular;
  if (S_ISDIR(st.st_mode)) return PathKind::Folder;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode)) return PathKind::Stream;
  return PathKind::Other;
}

void binary_stream(std::FILE*) {}

bool is_terminal(std::FILE* f) {
  const int fd = fileno(f);
  return fd >= 0 && isatty(fd);
}

}  // namespace pc
