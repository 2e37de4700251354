#include "pc/posix/signals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include "pc/files.h"
#include "pc/posix/terminal_console.h"

namespace pc {
namespace {

// A program in a child process whose controlling terminal is a
// pseudo-terminal, so that signals and the terminal settings are real. The
// test reads the master; termios calls on the master act on the slave.
class PtyChild {
 public:
  explicit PtyChild(const std::function<void()>& body) {
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &ws) != 0) {
      ADD_FAILURE() << "openpty";
      return;
    }
    tcgetattr(master_, &initial_);
    pid_ = fork();
    if (pid_ == 0) {
      close(master_);
      if (login_tty(slave) != 0) _exit(90);
      setenv("TERM", "xterm-256color", 1);
      std::setlocale(LC_CTYPE, "C.UTF-8");
      body();
      _exit(0);
    }
    close(slave);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~PtyChild() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
  }
  pid_t pid() const { return pid_; }
  const termios& initial() const { return initial_; }
  termios settings() const {
    termios t{};
    tcgetattr(master_, &t);
    return t;
  }
  void type(const std::string& s) {
    ASSERT_EQ(write(master_, s.data(), s.size()), static_cast<ssize_t>(s.size()));
  }
  // Reads until `text` has appeared after position `from` of the output (or
  // 10 s pass); returns where it begins, or npos.
  size_t wait_for(const std::string& text, size_t from = 0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      size_t at = out_.find(text, from);
      if (at != std::string::npos) return at;
      pump(10);
    }
    return out_.find(text, from);
  }
  // Waits for the child to stop or end, reading its output meanwhile (or,
  // for a terminal that has stalled, not).
  int wait_status(bool read_output = true) {
    int st = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      pid_t r = waitpid(pid_, &st, WNOHANG);
      if (r == pid_) {
        reaped_ = true;
        if (read_output) pump(20);
        return st;
      }
      if (read_output)
        pump(10);
      else
        usleep(10000);
    }
    ADD_FAILURE() << "child did not end";
    return -1;
  }
  const std::string& out() const { return out_; }
  bool same_as_initial() const {
    termios now = settings();
    // Both copies come whole from tcgetattr: their padding is the same.
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    return std::memcmp(&now, &initial_, sizeof now) == 0;
  }

 private:
  void pump(int ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, ms) > 0 && (p.revents & POLLIN)) {
      char buf[4096];
      ssize_t n;
      while ((n = read(master_, buf, sizeof buf)) > 0) out_.append(buf, static_cast<size_t>(n));
    } else if (p.revents) {
      usleep(static_cast<useconds_t>(ms) * 1000);  // hung up: no data will come, do not spin
    }
  }
  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  termios initial_{};
  std::string out_;
};

// The child: the terminal console on its own terminal, showing HELLO, until
// "q" ("!" crashes it after writing to stderr).
void hello_program() {
  install_signal_handlers();
  TerminalOptions o;
  o.term = "xterm-256color";
  auto con = make_terminal_console(o);
  Screen s;
  const char* hello = "HELLO";
  for (int i = 0; hello[i]; ++i) s.put(10 + i, 5, static_cast<uint8_t>(hello[i]), 0x1E);
  for (;;) {
    con->present(s);
    auto k = con->wait_key(-1);
    if (!k) continue;
    con->take_key();
    if (k->ch == 'q') break;
    if (k->ch == 'e') fputs("a note on stderr\n", stderr);
    if (k->ch == '!') {
      fputs("written to stderr during the full screen\n", stderr);
      volatile int* p = nullptr;
      *p = 1;  // a real fault: the handler must restore and let it come again
    }
  }
  con->shutdown();
}

const char* kEnter = "\x1b[?1049h";
const char* kLeave = "\x1b[?1049l";

// Job control as a shell does it: the program in its own foreground process
// group (a stop signal to an orphaned group would be discarded).
void shell_running_hello() {
  signal(SIGTTOU, SIG_IGN);
  pid_t g = fork();
  if (g == 0) {
    signal(SIGTTOU, SIG_DFL);
    setpgid(0, 0);
    hello_program();
    _exit(0);
  }
  setpgid(g, g);
  tcsetpgrp(0, g);
  std::printf("job %d\n", static_cast<int>(g));
  std::fflush(stdout);
  for (;;) {
    int st = 0;
    if (waitpid(g, &st, WUNTRACED) != g) _exit(91);
    if (WIFSTOPPED(st)) {
      std::printf("job stopped\n");
      std::fflush(stdout);
      continue;
    }
    _exit(WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st));
  }
}

TEST(Signals, StopLeavesTheFullScreenAndContinueRedraws) {
  PtyChild child(shell_running_hello);
  size_t at = child.wait_for("job ");
  ASSERT_NE(at, std::string::npos);
  const pid_t job = std::atoi(child.out().c_str() + at + 4);
  ASSERT_GT(job, 0);
  ASSERT_NE(child.wait_for("HELLO"), std::string::npos);
  EXPECT_FALSE(child.same_as_initial());
  kill(job, SIGTSTP);
  size_t stopped = child.wait_for("job stopped");
  ASSERT_NE(stopped, std::string::npos);
  const size_t left = child.out().find(kLeave);
  EXPECT_LT(left, stopped) << "stopped in the full screen";
  EXPECT_TRUE(child.same_as_initial()) << "the shell gets its own settings while stopped";
  kill(job, SIGCONT);
  size_t back = child.wait_for(kEnter, stopped);
  ASSERT_NE(back, std::string::npos);
  EXPECT_NE(child.wait_for("HELLO", back), std::string::npos) << "redrawn after continuing";
  EXPECT_FALSE(child.same_as_initial()) << "the program's settings again";
  child.type("eq");
  int st = child.wait_status();
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
  EXPECT_TRUE(child.same_as_initial());
  // What went to stderr meanwhile is shown after the full screen.
  const size_t last_leave = child.out().rfind(kLeave);
  const size_t note = child.out().find("a note on stderr");
  ASSERT_NE(note, std::string::npos);
  EXPECT_GT(note, last_leave);
}

TEST(Signals, TerminateRestoresAndEndsWithTheSignal) {
  for (int sig : {SIGTERM, SIGHUP}) {
    PtyChild child(hello_program);
    ASSERT_NE(child.wait_for("HELLO"), std::string::npos);
    kill(child.pid(), sig);
    int st = child.wait_status();
    EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == sig) << sig << " " << st;
    EXPECT_NE(child.out().find(kLeave), std::string::npos) << sig;
    EXPECT_TRUE(child.same_as_initial()) << sig;
  }
}

// A terminal that takes no more output (a stalled ssh link): the program is
// stuck in a write when the signal comes, and its handler must not be.
TEST(Signals, TerminateEndsEvenWhenTheTerminalTakesNoOutput) {
  for (int sig : {SIGTERM, SIGHUP}) {
    int full[2];
    ASSERT_EQ(pipe(full), 0);
    PtyChild child([&] {
      install_signal_handlers();
      TerminalOptions o;
      o.term = "xterm-256color";
      auto con = make_terminal_console(o);
      Screen s;
      for (int i = 0; i < 5; ++i) s.put(10 + i, 5, static_cast<uint8_t>("HELLO"[i]), 0x1E);
      con->present(s);
      // Output suspended, as a stalled link or a flow-control stop leaves it.
      tcflow(1, TCOOFF);
      ssize_t r = write(full[1], "f", 1);
      for (;;) r = write(1, "redraw", 6);  // blocks: the terminal takes nothing
      (void)r;
    });
    close(full[1]);
    ASSERT_NE(child.wait_for("HELLO"), std::string::npos);
    pollfd p{full[0], POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 10000), 1) << "the child did not get that far";
    close(full[0]);
    kill(child.pid(), sig);
    int st = child.wait_status(false);
    EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == sig) << sig << " " << st;
    EXPECT_TRUE(child.same_as_initial()) << sig;
  }
}

// A signal that ends the program during a save removes the temporary file;
// the old file stays as it was.
TEST(Signals, EndDuringASaveLeavesNoTemporaryFile) {
  char tmpl[] = "/tmp/signals_save.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl, file = dir + "/CHANNELS.2BI";
  ASSERT_TRUE(save_file(file, "old", 3, nullptr));
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGABRT}) {
    pid_t pid = fork();
    if (pid == 0) {
      rlimit none{0, 0};
      setrlimit(RLIMIT_CORE, &none);
      install_signal_handlers();
      SaveFile f(file);
      f.write(std::string(100000, 'n'));  // written out, not only buffered
      if (!f.ok()) _exit(90);
      kill(getpid(), sig);
      _exit(91);
    }
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == sig) << sig << " " << st;
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.' ||
            (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0))
          names.push_back(e->d_name);
      closedir(d);
    }
    EXPECT_EQ(names, std::vector<std::string>{"CHANNELS.2BI"}) << sig;
    auto r = read_file(file, 100);
    EXPECT_EQ(std::string(r.data.begin(), r.data.end()), "old") << sig;
  }
  unlink(file.c_str());
  rmdir(dir.c_str());
}

TEST(Signals, CrashRestoresFirstAndShowsWhatWentToStderr) {
  PtyChild child(hello_program);
  ASSERT_NE(child.wait_for("HELLO"), std::string::npos);
  child.type("!");
  int st = child.wait_status();
  // The default action (or a sanitizer's handler, which reports and exits).
  EXPECT_TRUE((WIFSIGNALED(st) && WTERMSIG(st) == SIGSEGV) || (WIFEXITED(st) && WEXITSTATUS(st) != 0))
      << st;
  EXPECT_TRUE(child.same_as_initial());
  size_t left = child.out().find(kLeave);
  ASSERT_NE(left, std::string::npos) << child.out();
  size_t msg = child.out().find("written to stderr during the full screen");
  ASSERT_NE(msg, std::string::npos);
  EXPECT_GT(msg, left) << "stderr is shown after leaving the full screen";
}

TEST(Signals, ThirdUnservicedCtrlCEndsAStuckProgram) {
  PtyChild child([] {
    install_signal_handlers();
    // SIGINT stays blocked outside sigsuspend: with pause(), a Ctrl-C that
    // came between the write and the pause would be handled unseen.
    sigset_t block, waiting;
    sigemptyset(&block);
    sigaddset(&block, SIGINT);
    sigprocmask(SIG_BLOCK, &block, &waiting);
    sigdelset(&waiting, SIGINT);
    ssize_t r = write(1, "ready\n", 6);
    for (;;) {  // never services the break; says when a signal was handled
      sigsuspend(&waiting);
      r = write(1, "handled\n", 8);
    }
    (void)r;
  });
  // Ctrl-C typed on the terminal: SIGINT for the foreground group. One at a
  // time, so that the signals do not merge.
  size_t at = child.wait_for("ready");
  ASSERT_NE(at, std::string::npos);
  for (int i = 0; i < 2; ++i) {
    child.type("\x03");
    at = child.wait_for("handled", at + 1);
    ASSERT_NE(at, std::string::npos);
  }
  child.type("\x03");
  int st = child.wait_status();
  EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGINT) << st;
}

}  // namespace
}  // namespace pc
