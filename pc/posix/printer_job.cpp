#include "pc/printer_job.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "pc/posix/links.h"
#include "pc/posix/poll.h"

extern char** environ;

namespace pc {
namespace {

// Commands whose wait a Ctrl-Break cut short; collected later so none lingers as a zombie.
std::vector<pid_t> g_orphans;

// Writes to a pipe whose reader has gone raise SIGPIPE; the terminal layer
// ignores it, but the printer must not depend on that (tests, tools). Block it
// around the write and swallow the one a failed write raised.
class SigpipeGuard {
 public:
  SigpipeGuard() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set_, &old_);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  ~SigpipeGuard() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  void swallow() {
    if (was_pending_) return;
    timespec zero{0, 0};
    while (sigtimedwait(&set_, nullptr, &zero) == -1 && errno == EINTR) {
    }
  }
  SigpipeGuard(const SigpipeGuard&) = delete;
  SigpipeGuard& operator=(const SigpipeGuard&) = delete;

 private:
  sigset_t set_{};
  sigset_t old_{};
  bool was_pending_ = false;
};

// The first line a command wrote to its error output (err_fd), or "".
std::string first_error_line(int err_fd) {
  if (err_fd < 0) return "";
  char buf[256];
  const ssize_t n = pread(err_fd, buf, sizeof buf, 0);
  if (n <= 0) return "";
  std::string line(buf, static_cast<size_t>(n));
  line = line.substr(0, line.find('\n'));
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
    line.pop_back();
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return line;
}

// What a collected command's wait status says, if anything went wrong: what
// the command said about it, else its exit status.
CommandEnd ended_with(int st, int err_fd) {
  CommandEnd e;
  e.ended = true;
  if (!(WIFEXITED(st) && WEXITSTATUS(st) != 0) && !WIFSIGNALED(st)) return e;
  e.problem = first_error_line(err_fd);
  if (!e.problem.empty()) return e;
  if (WIFEXITED(st))
    e.problem = "the command exited with status " + std::to_string(WEXITSTATUS(st));
  else
    e.problem = "the command was ended by signal " + std::to_string(WTERMSIG(st));
  return e;
}

// A fresh, unlinked file for the error output of a command; -1 when none can
// be made (the output then goes nowhere).
int make_err_file() {
  FILE* f = std::tmpfile();
  if (!f) return -1;
  const int fd = fcntl(fileno(f), F_DUPFD_CLOEXEC, 3);
  std::fclose(f);
  return fd;
}

class PosixPrinterJob : public PrinterJob {
 public:
  PosixPrinterJob(int fd, pid_t pid, int err_fd) : fd_(fd), pid_(pid), err_fd_(err_fd) {}
  ~PosixPrinterJob() override {
    if (fd_ >= 0) ::close(fd_);
    if (err_fd_ >= 0) ::close(err_fd_);
    if (pid_ > 0) g_orphans.push_back(pid_);
  }

  Put put(uint8_t ch, int timeout_ms, std::string* why) override {
    SigpipeGuard guard;
    for (;;) {
      ssize_t r = write(fd_, &ch, 1);
      if (r == 1) return Put::Ok;
      if (r < 0 && errno == EINTR) continue;
      if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        // Writable, or an error the write will report; a Ctrl-Break ends the
        // wait early (the program's break handler runs from its next key wait).
        if (poll_for(fd_, POLLOUT, deadline_in(timeout_ms)).status == Polled::Ready) continue;
        return Put::Timeout;
      }
      if (r < 0 && errno == EPIPE) {
        guard.swallow();
        *why = std::strerror(EPIPE);
        return Put::Closed;
      }
      *why = r < 0 ? std::strerror(errno) : "nothing written";
      return Put::Failed;
    }
  }

  bool flush(std::string* why) override {
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return true;
    int r;
    while ((r = fdatasync(fd_)) != 0 && errno == EINTR) {
    }
    if (r == 0) return true;
    *why = std::strerror(errno);
    return false;
  }

  CommandEnd poll_exit() override {
    if (pid_ <= 0) return {};
    int st;
    pid_t r = waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
      pid_ = -1;
      return ended_with(st, err_fd_);
    }
    if (r < 0) {
      pid_ = -1;
      return {true, {}};
    }
    return {};
  }

  CommandEnd wait_exit(int timeout_ms) override {
    if (pid_ <= 0) return {};
    int pfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (pfd < 0) return {};
    poll_for(pfd, POLLIN, deadline_in(timeout_ms));
    close(pfd);
    return poll_exit();
  }

  CommandEnd finish(int timeout_ms) override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (pid_ <= 0) return {};
    // The command ends once it has read the closed pipe; wait for it, but no
    // longer than the time-out and not past a Ctrl-Break, rather than hang on
    // a command that never ends. One still running is left to finish its
    // work and collected later: nothing it was given is lost.
    bool done = false;
    int pfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (pfd >= 0) {
      const Polled r = poll_for(pfd, POLLIN, deadline_in(timeout_ms)).status;
      done = r == Polled::Ready || r == Polled::Failed;
      close(pfd);
    } else {
      done = true;  // no pidfd: a plain blocking wait
    }
    CommandEnd end;
    if (done) {
      int st;
      pid_t r;
      while ((r = waitpid(pid_, &st, 0)) < 0 && errno == EINTR) {
      }
      if (r == pid_) end = ended_with(st, err_fd_);
    } else {
      g_orphans.push_back(pid_);
    }
    pid_ = -1;
    return end;
  }

 private:
  int fd_;
  pid_t pid_;
  int err_fd_;  // the command's error output (an unlinked temporary file), or -1
};

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The file that fd opened, where path led, as the kernel's protected_regular
// rule sees it: nothing, or why it is not written (short words: they fit a
// printer window's line).
const char* refusal_of_opened(int fd, const std::string& path) {
  struct stat st;
  if (fstat(fd, &st) != 0) return "not written: it cannot be looked at";
  // The folder the file is in: where a link the rule trusted led.
  std::string where = path;
  if (char* real = realpath(path.c_str(), nullptr)) {
    where = real;
    std::free(real);
  }
  switch (posix::planted(folder_of(where), st, true)) {
    case posix::Planted::kOthers: return "not written: another user's shared file";
    case posix::Planted::kHardLinked: return "not written: a shared file with hard links";
    case posix::Planted::kNone: break;
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<PrinterJob> open_printer_path(const std::string& path, std::string* why) {
  // A listing file in a shared folder such as /tmp: a link that another user
  // planted there is not followed (the kernel's protected_symlinks rule,
  // applied whatever the machine's setting), or the listing would be appended
  // to any file we may write. A name that was no link when looked at must not
  // become one before the open: O_NOFOLLOW. The file opened is then held to
  // the protected_regular rule: another user's file there, or one with other
  // names (a hard link to a file of ours), gets nothing.
  struct stat ln;
  int nofollow = O_NOFOLLOW;
  if (lstat(path.c_str(), &ln) == 0 && S_ISLNK(ln.st_mode)) {
    if (!posix::may_follow(folder_of(path), ln)) {
      *why = "not followed: another user's shared link";  // fits a printer window line
      return nullptr;
    }
    nofollow = 0;
  }
  struct stat st;
  int fd;
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    // A device or FIFO: written as it stands, never created or appended to.
    fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | nofollow);
  } else {
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY | O_CLOEXEC | nofollow, 0666);
  }
  if (fd < 0) {
    *why = std::strerror(errno);
    return nullptr;
  }
  if (const char* refused = refusal_of_opened(fd, path)) {
    ::close(fd);
    *why = refused;
    return nullptr;
  }
  return std::make_unique<PosixPrinterJob>(fd, -1, -1);
}

std::unique_ptr<PrinterJob> start_printer_command(const std::string& command, std::string* why) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    *why = std::string("cannot make a pipe: ") + std::strerror(errno);
    return nullptr;
  }
  // Only our end is non-blocking; the command reads its standard input normally.
  fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[0], 0);
  // What the command prints would scribble over the full screen; what it
  // says on its error output is kept for the message should it fail.
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  const int err_fd = make_err_file();
  if (err_fd >= 0)
    posix_spawn_file_actions_adddup2(&fa, err_fd, 2);
  else
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // An ignored SIGPIPE would be inherited across exec; the command gets the defaults.
  sigset_t def, none;
  sigemptyset(&def);
  sigaddset(&def, SIGPIPE);
  sigaddset(&def, SIGINT);
  sigaddset(&def, SIGTERM);
  sigaddset(&def, SIGHUP);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &def);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::string cmd = command;
  char sh[] = "/bin/sh";
  char dash_c[] = "-c";
  char* argv[] = {sh, dash_c, cmd.data(), nullptr};
  pid_t pid;
  int rc = posix_spawn(&pid, "/bin/sh", &fa, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  close(fds[0]);
  if (rc != 0) {
    close(fds[1]);
    if (err_fd >= 0) close(err_fd);
    *why = std::string("cannot start /bin/sh: ") + std::strerror(rc);
    return nullptr;
  }
  return std::make_unique<PosixPrinterJob>(fds[1], pid, err_fd);
}

void reap_printer_commands() {
  for (size_t i = 0; i < g_orphans.size();) {
    int st;
    pid_t r = waitpid(g_orphans[i], &st, WNOHANG);
    if (r == g_orphans[i] || (r < 0 && errno == ECHILD)) {
      g_orphans.erase(g_orphans.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

}  // namespace pc
