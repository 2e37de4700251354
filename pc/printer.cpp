#include "pc/printer.h"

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

#include "pc/console.h"
#include "pc/posix/poll.h"

extern char** environ;

namespace pc {
namespace {

enum class Kind { None, Path, Command };

struct Port {
  bool mapped = false;
  Kind kind = Kind::None;
  std::string target;  // the path, or the command line
  std::string desc;
  bool in_job = false;
  int fd = -1;
  pid_t pid = -1;
  bool command_gone = false;  // the job's command has exited: the job stays failed
  uint8_t status = kPrnReady;
  std::string error;
  bool command_failed = false;  // the job's command exited with an error
  int err_fd = -1;              // the command's error output (an unlinked temporary file)
};

Port g_ports[kPrinterPorts];
int g_timeout_ms = 5000;

// Commands whose wait a Ctrl-Break cut short; collected later so none lingers as a zombie.
std::vector<pid_t> g_orphans;

std::string lpt_name(int port) { return "LPT" + std::to_string(port + 1); }

void reap_orphans() {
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

void parse_mapping(Port& p, int port, const char* value) {
  p.mapped = true;
  std::string v = value ? value : "";
  if (v.empty()) v = port == 0 ? "LPT1.TXT" : "none";
  p.desc = v;
  std::string lower;
  for (char c : v) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower == "none") {
    p.kind = Kind::None;
    p.desc = "none";
  } else if (v[0] == '|') {
    p.kind = Kind::Command;
    size_t start = v.find_first_not_of(" \t", 1);
    p.target = start == std::string::npos ? "" : v.substr(start);
  } else {
    p.kind = Kind::Path;
    p.target = v;
  }
}

Port* port_of(int port) {
  if (port < 0 || port >= kPrinterPorts) return nullptr;
  Port& p = g_ports[port];
  if (!p.mapped) {
    std::string var = "PC_" + lpt_name(port);
    parse_mapping(p, port, std::getenv(var.c_str()));
  }
  return p.kind == Kind::None ? nullptr : &p;
}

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

uint8_t fail(Port& p, uint8_t status, const std::string& why) {
  p.status = status;
  p.error = p.desc + ": " + why;
  return status;
}

// The first line the command wrote to its error output, or "".
std::string first_error_line(const Port& p) {
  if (p.err_fd < 0) return "";
  char buf[256];
  const ssize_t n = pread(p.err_fd, buf, sizeof buf, 0);
  if (n <= 0) return "";
  std::string line(buf, static_cast<size_t>(n));
  line = line.substr(0, line.find('\n'));
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return line;
}

// Collects a finished command; records a non-zero exit as the port's error:
// what the command said about it, else its exit status.
void note_exit(Port& p, int st) {
  if ((WIFEXITED(st) && WEXITSTATUS(st) != 0) || WIFSIGNALED(st)) p.command_failed = true;
  if (!p.command_failed) return;
  const std::string said = first_error_line(p);
  if (!said.empty()) {
    p.error = p.desc + ": " + said;
  } else if (WIFEXITED(st)) {
    p.error = p.desc + ": the command exited with status " + std::to_string(WEXITSTATUS(st));
  } else {
    p.error = p.desc + ": the command was ended by signal " + std::to_string(WTERMSIG(st));
  }
}

// The job's command has exited: the job fails, with the reason note_exit
// found for it when there is one.
uint8_t fail_exited(Port& p) {
  p.status = kPrnIoError;
  if (p.error.empty()) p.error = p.desc + ": the command has exited";
  return p.status;
}

// A fresh, unlinked file for the error output of the next command; -1 when
// none can be made (the output then goes nowhere, as before).
int make_err_file() {
  FILE* f = std::tmpfile();
  if (!f) return -1;
  const int fd = fcntl(fileno(f), F_DUPFD_CLOEXEC, 3);
  std::fclose(f);
  return fd;
}

// True when the job's command has already exited (collected here).
bool command_exited(Port& p) {
  if (p.pid <= 0) return false;
  int st;
  pid_t r = waitpid(p.pid, &st, WNOHANG);
  if (r == p.pid) {
    note_exit(p, st);
    p.pid = -1;
    return true;
  }
  if (r < 0) {
    p.pid = -1;
    return true;
  }
  return false;
}

// Waits at most ms for the job's command to end, and collects it.
void await_exit(Port& p, int ms) {
  if (p.pid <= 0) return;
  int pfd = static_cast<int>(syscall(SYS_pidfd_open, p.pid, 0));
  if (pfd < 0) return;
  poll_for(pfd, POLLIN, deadline_in(ms));
  close(pfd);
  command_exited(p);
}

bool spawn_command(Port& p) {
  if (p.target.empty()) {
    fail(p, kPrnIoError, "no command given after \"|\"");
    return false;
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    fail(p, kPrnIoError, std::string("cannot make a pipe: ") + std::strerror(errno));
    return false;
  }
  // Only our end is non-blocking; the command reads its standard input normally.
  fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[0], 0);
  // What the command prints would scribble over the full screen; what it
  // says on its error output is kept for the message should it fail.
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  if (p.err_fd >= 0) close(p.err_fd);
  p.err_fd = make_err_file();
  if (p.err_fd >= 0)
    posix_spawn_file_actions_adddup2(&fa, p.err_fd, 2);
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

  std::string cmd = p.target;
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
    fail(p, kPrnIoError, std::string("cannot start /bin/sh: ") + std::strerror(rc));
    return false;
  }
  p.fd = fds[1];
  p.pid = pid;
  return true;
}

bool open_destination(Port& p) {
  if (p.kind == Kind::Command) return spawn_command(p);
  struct stat st;
  int fd;
  if (stat(p.target.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    // A device or FIFO: written as it stands, never created or appended to.
    fd = open(p.target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } else {
    fd = open(p.target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY | O_CLOEXEC, 0666);
  }
  if (fd < 0) {
    fail(p, kPrnIoError, std::strerror(errno));
    return false;
  }
  p.fd = fd;
  return true;
}

// Waits until fd takes bytes, at most the printer time-out; a Ctrl-Break ends
// the wait early (the program's break handler runs from its next key wait).
bool wait_writable(int fd) {
  // Writable, or an error the write will report.
  return poll_for(fd, POLLOUT, deadline_in(g_timeout_ms)).status == Polled::Ready;
}

uint8_t write_byte(Port& p, uint8_t ch) {
  SigpipeGuard guard;
  for (;;) {
    ssize_t r = write(p.fd, &ch, 1);
    if (r == 1) {
      p.status = kPrnReady;
      return p.status;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (wait_writable(p.fd)) continue;
      return fail(p, kPrnTimeout, "the printer took no byte within the time-out");
    }
    if (r < 0 && errno == EPIPE) {
      guard.swallow();
      if (p.kind == Kind::Command) {
        p.command_gone = true;
        // The command closed its input: it is ending. Its exit (and what it
        // said) makes the message, so give it a moment to finish.
        if (!command_exited(p)) await_exit(p, 1000);
        return fail_exited(p);
      }
      return fail(p, kPrnIoError, std::strerror(EPIPE));
    }
    return fail(p, kPrnIoError, r < 0 ? std::strerror(errno) : "nothing written");
  }
}

void close_job(Port& p) {
  if (p.fd >= 0) close(p.fd);
  p.fd = -1;
  if (p.pid > 0) {
    // The command ends once it has read the closed pipe; wait for it, but no
    // longer than the printer time-out and not past a Ctrl-Break, rather than
    // hang on a command that never ends. One still running is left to finish
    // its work and collected later: nothing it was given is lost.
    bool done = false;
    int pfd = static_cast<int>(syscall(SYS_pidfd_open, p.pid, 0));
    if (pfd >= 0) {
      const Polled r = poll_for(pfd, POLLIN, deadline_in(g_timeout_ms)).status;
      done = r == Polled::Ready || r == Polled::Failed;
      close(pfd);
    } else {
      done = true;  // no pidfd: a plain blocking wait
    }
    if (done) {
      int st;
      pid_t r;
      while ((r = waitpid(p.pid, &st, 0)) < 0 && errno == EINTR) {
      }
      if (r == p.pid) note_exit(p, st);
    } else {
      g_orphans.push_back(p.pid);
    }
    p.pid = -1;
  }
  p.in_job = false;
  p.command_gone = false;
  p.status = kPrnReady;
}

}  // namespace

uint8_t printer_status(int port) {
  Port* p = port_of(port);
  if (!p) return kPrnNoPort;
  if (p->in_job && p->kind == Kind::Command && !p->command_gone && p->fd >= 0 && command_exited(*p)) {
    p->command_gone = true;
    return fail_exited(*p);
  }
  return p->status;
}

uint8_t printer_write(int port, uint8_t ch) {
  Port* p = port_of(port);
  if (!p) return kPrnNoPort;
  if (!p->in_job) {
    reap_orphans();
    p->in_job = true;
    p->error.clear();
    p->command_failed = false;
    p->status = kPrnReady;
  }
  if (p->command_gone) return fail_exited(*p);
  if (p->fd < 0 && !open_destination(*p)) return p->status;
  return write_byte(*p, ch);
}

void printer_end_job(int port) {
  if (port < 0 || port >= kPrinterPorts) return;
  Port& p = g_ports[port];
  if (p.in_job) close_job(p);
}

std::string printer_destination(int port) {
  if (port < 0 || port >= kPrinterPorts) return "none";
  port_of(port);
  return g_ports[port].desc;
}

bool printer_command_failed(int port) {
  return port >= 0 && port < kPrinterPorts && g_ports[port].command_failed;
}

std::string printer_error(int port) {
  if (port < 0 || port >= kPrinterPorts) return "";
  return g_ports[port].error;
}

void forget_port(Port& p) {
  if (p.err_fd >= 0) close(p.err_fd);
  p = Port{};
}

void set_printer_mapping(int port, const std::string& value) {
  if (port < 0 || port >= kPrinterPorts) return;
  printer_end_job(port);
  forget_port(g_ports[port]);
  parse_mapping(g_ports[port], port, value.c_str());
}

void reset_printers() {
  for (int i = 0; i < kPrinterPorts; ++i) {
    printer_end_job(i);
    forget_port(g_ports[i]);
  }
  reap_orphans();
  g_timeout_ms = 5000;
}

void set_printer_timeout_ms(int ms) { g_timeout_ms = ms > 0 ? ms : 1; }

}  // namespace pc
