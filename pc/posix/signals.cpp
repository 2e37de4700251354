#include "pc/posix/signals.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include "pc/clock.h"
#include "pc/files.h"
#include "pc/console.h"
#include "pc/posix/break_wake.h"
#include "pc/posix/poll.h"
#include "pc/posix/tty.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace pc {
namespace {

// --- Terminal restore data: plain static storage for the handlers ---------
std::atomic<int> g_armed{0};
int g_tty_fd = -1;
termios g_shell;
termios g_prog;
int g_out_fd = -1;
// The leave sequence, then the clear of a terminal without a second screen:
// a stop writes the first g_leave_len bytes, an end all g_end_len.
char g_leave[512];
size_t g_leave_len = 0;
size_t g_end_len = 0;
int g_saved_stderr = -1;
int g_capture_fd = -1;

volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_resumed = 0;
volatile sig_atomic_t g_left = 0;
volatile sig_atomic_t g_sigint_unserviced = 0;
int g_event[2] = {-1, -1};

constexpr int kFatal[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT};
struct sigaction g_old_fatal[sizeof kFatal / sizeof kFatal[0]];

// How long a handler waits for a terminal that does not take its output (a
// stalled ssh link, output stopped): long enough for a slow serial console to
// take a leave sequence, short enough that SIGTERM still ends the program.
constexpr int kStallMs = 250;

// Writes without blocking for more than ms in total; what the terminal does
// not take by then is dropped. The file status flags are shared with the
// shell, so O_NONBLOCK is set only for the duration.
void write_bounded(int fd, const char* p, size_t n, int ms) {
  if (fd < 0 || n == 0) return;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return;
  if (!(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const uint64_t end = deadline_in(ms);
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w > 0) {
      p += w;
      n -= static_cast<size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno != EAGAIN) break;
    if (os_monotonic_ms() >= end) break;
    // No break watched here: this runs in a signal handler.
    if (poll_for(fd, POLLOUT, end, {.watch_break = false}).status == Polled::Failed) break;
  }
  if (!(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags);
}

// --- A temporary file to remove when a signal ends the program -------------
// A save in progress registers its temporary file; the handlers unlink it, so
// an interrupted save leaves the folder as it was.
constexpr int kTempSlots = 4;
char g_temp_path[kTempSlots][PATH_MAX];
std::atomic<int> g_temp_used[kTempSlots];

void remove_temp_files() {
  for (int i = 0; i < kTempSlots; ++i) {
    int whole = 1;
    if (g_temp_used[i].compare_exchange_strong(whole, 0)) unlink(g_temp_path[i]);
  }
}

void wake_events() {
  if (g_event[1] >= 0) {
    char b = 1;
    ssize_t r = write(g_event[1], &b, 1);  // a full pipe already wakes the poll
    (void)r;
  }
}

// Puts stderr back and shows what was written to it during the full screen
// (a sanitizer report, an assertion, a library's warning).
void replay_stderr(bool from_handler) {
  if (g_saved_stderr < 0) return;
  dup2(g_saved_stderr, STDERR_FILENO);
  close(g_saved_stderr);
  g_saved_stderr = -1;
  if (g_capture_fd >= 0) {
    if (lseek(g_capture_fd, 0, SEEK_SET) == 0) {
      char buf[4096];
      for (;;) {
        ssize_t r = read(g_capture_fd, buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        if (from_handler)
          write_bounded(STDERR_FILENO, buf, static_cast<size_t>(r), kStallMs);
        else
          write_all(STDERR_FILENO, buf, static_cast<size_t>(r));
      }
    }
    close(g_capture_fd);
    g_capture_fd = -1;
  }
}

// Ends the process with sig's default action (exit status 128+sig).
void die_by(int sig) {
  remove_temp_files();
  signal(sig, SIG_DFL);
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, sig);
  raise(sig);
  sigprocmask(SIG_UNBLOCK, &s, nullptr);
  _exit(128 + sig);
}

void on_sigint(int) {
  int saved = errno;
  if (break_pending()) {
    g_sigint_unserviced = g_sigint_unserviced + 1;
    if (g_sigint_unserviced >= 2) {  // third unserviced Ctrl-C: the program is stuck
      release_terminal(true);
      die_by(SIGINT);
    }
  } else {
    g_sigint_unserviced = 0;
  }
  raise_break();
  errno = saved;
}

void on_terminate(int sig) {
  release_terminal(true);
  die_by(sig);
}

// A fault of the program's own instruction: it comes again when the handler
// returns. Everything else was sent (kill, abort, the terminal's quit key,
// whose signal carries SI_KERNEL) and must be sent again.
bool comes_again(int sig, const siginfo_t* info) {
  if (info == nullptr) return false;
  if (sig != SIGSEGV && sig != SIGBUS && sig != SIGFPE && sig != SIGILL) return false;
  return info->si_code > 0 && info->si_code != SI_KERNEL;
}

void on_fatal(int sig, siginfo_t* info, void*) {
  release_terminal(true);
  remove_temp_files();
  // Hand the signal to whoever had it before us (a sanitizer prints its
  // report), or to the default action (core dump).
  struct sigaction old {};
  old.sa_handler = SIG_DFL;
  for (size_t i = 0; i < sizeof kFatal / sizeof kFatal[0]; ++i)
    if (kFatal[i] == sig) old = g_old_fatal[i];
  if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) old.sa_handler = SIG_DFL;
  sigaction(sig, &old, nullptr);
  if (!comes_again(sig, info)) raise(sig);
}

void on_tstp(int) {
  int saved = errno;
  const bool had = g_armed.load() != 0;
  if (had) {
    write_bounded(g_out_fd, g_leave, g_leave_len, kStallMs);
    tcsetattr(g_tty_fd, TCSANOW, &g_shell);
  }
  // Stop as the default action would; we continue here after SIGCONT.
  struct sigaction self {};
  sigaction(SIGTSTP, nullptr, &self);
  signal(SIGTSTP, SIG_DFL);
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &s, nullptr);
  raise(SIGTSTP);
  sigprocmask(SIG_BLOCK, &s, nullptr);
  sigaction(SIGTSTP, &self, nullptr);
  if (had && g_armed.load()) tcsetattr(g_tty_fd, TCSANOW, &g_prog);
  if (had) g_left = 1;
  g_resumed = 1;
  wake_events();
  errno = saved;
}

void on_cont(int) {
  int saved = errno;
  g_resumed = 1;
  wake_events();
  errno = saved;
}

void on_winch(int) {
  int saved = errno;
  g_resized = 1;
  wake_events();
  errno = saved;
}

void set_handler(int sig, void (*fn)(int), int flags = SA_RESTART) {
  struct sigaction sa {};
  sa.sa_handler = fn;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

#if defined(__SANITIZE_ADDRESS__)
// A sanitizer that finds an error prints its report and ends the process
// without a signal; give the terminal back first so the report is readable.
void on_sanitizer_death() { release_terminal(true); }
#endif

}  // namespace

void end_cleanly_on_signals() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN)
      continue;
    set_handler(sig, die_by, 0);
  }
}

void install_signal_handlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // The pipes first: a signal that comes early must find them.
  (void)break_wake_fd();
  if (pipe2(g_event, O_CLOEXEC | O_NONBLOCK) != 0) g_event[0] = g_event[1] = -1;

  set_handler(SIGINT, on_sigint);
  set_handler(SIGTERM, on_terminate, 0);
  set_handler(SIGHUP, on_terminate, 0);
  set_handler(SIGWINCH, on_winch);
  set_handler(SIGCONT, on_cont);
  set_handler(SIGTSTP, on_tstp);
  signal(SIGPIPE, SIG_IGN);
  for (size_t i = 0; i < sizeof kFatal / sizeof kFatal[0]; ++i) {
    struct sigaction sa {};
    sa.sa_sigaction = on_fatal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigaction(kFatal[i], &sa, &g_old_fatal[i]);
  }
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_set_death_callback(on_sanitizer_death);
  // GCC's UBSan runtime keeps its own list: register there too.
  if (void* h = dlopen("libubsan.so.1", RTLD_NOW | RTLD_NOLOAD)) {
    using SetDeath = void (*)(void (*)());
    if (auto f = reinterpret_cast<SetDeath>(dlsym(h, "__sanitizer_set_death_callback")))
      f(on_sanitizer_death);
    dlclose(h);
  }
#endif
}

void arm_terminal_restore(const TerminalRestore& r) {
  g_armed.store(0);
  g_tty_fd = r.tty_fd;
  g_shell = r.shell;
  g_prog = r.prog;
  g_out_fd = r.out_fd;
  // CAN first: it cuts off an escape sequence the program was half-way through.
  g_leave[0] = 0x18;
  g_leave_len = 1;
  size_t n = std::min(r.leave.size(), sizeof g_leave - 1);
  // A counted buffer (g_leave_len), written whole by the handler: no NUL.
  std::memcpy(g_leave + 1, r.leave.data(), n);  // NOLINT(bugprone-not-null-terminated-result)
  g_leave_len += n;
  const size_t c = std::min(r.clear_at_exit.size(), sizeof g_leave - g_leave_len);
  // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
  std::memcpy(g_leave + g_leave_len, r.clear_at_exit.data(), c);
  g_end_len = g_leave_len + c;
  g_saved_stderr = r.saved_stderr;
  g_capture_fd = r.capture_fd;
  g_armed.store(1);
}

void release_terminal(bool write_leave) {
  if (g_armed.exchange(0) == 0) return;
  int saved = errno;
  // The program ends here as at its own exit: unlike a stop, which comes
  // back, it clears a terminal that no second screen gave back to the shell.
  if (write_leave) write_bounded(g_out_fd, g_leave, g_end_len, kStallMs);
  // From a handler, do not wait for the output to drain: the terminal may be
  // gone or not reading. Output processing was applied when it was written.
  const int when = write_leave ? TCSANOW : TCSADRAIN;
  if (g_tty_fd >= 0) {
    while (tcsetattr(g_tty_fd, when, &g_shell) != 0 && errno == EINTR) {
    }
  }
  replay_stderr(write_leave);
  errno = saved;
}

int register_temp_file(const char* path) {
  const size_t n = std::strlen(path);
  if (n >= PATH_MAX) return -1;
  for (int i = 0; i < kTempSlots; ++i) {
    int expect = 0;
    // 2 while the name is copied: a handler unlinks only a whole name.
    if (!g_temp_used[i].compare_exchange_strong(expect, 2)) continue;
    std::memcpy(g_temp_path[i], path, n + 1);
    g_temp_used[i].store(1);
    return i;
  }
  return -1;
}

void unregister_temp_file(int slot) {
  if (slot < 0 || slot >= kTempSlots) return;
  int expect = 1;
  g_temp_used[slot].compare_exchange_strong(expect, 0);
}

int terminal_event_fd() { return g_event[0]; }

TerminalEvents take_terminal_events() {
  TerminalEvents e;
  if (g_event[0] >= 0) {
    char buf[64];
    while (read(g_event[0], buf, sizeof buf) > 0) {
    }
  }
  // Flags after draining: a signal in between leaves its flag and its byte.
  if (g_resized) {
    g_resized = 0;
    e.resized = true;
  }
  if (g_resumed) {
    g_resumed = 0;
    e.resumed = true;
    e.left = g_left != 0;
    g_left = 0;
  }
  return e;
}

}  // namespace pc
