#include "pc/printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "pc/console.h"
#include "pc/testing/ports_testing.h"

namespace pc {
namespace {

using ports_testing::slurp;
using ports_testing::spit;
using ports_testing::TempDir;

int open_fds() {
  int n = 0;
  for (auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)e;
    ++n;
  }
  return n;
}

uint8_t print(int port, const std::string& text) {
  uint8_t st = kPrnReady;
  for (char c : text) st = printer_write(port, static_cast<uint8_t>(c));
  return st;
}

class Printer : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"PC_LPT1", "PC_LPT2", "PC_LPT3"}) unsetenv(v);
    reset_printers();
    set_break_handler(nullptr);
    service_break();
    // A write into a dead pipe must not end the program even with SIGPIPE at its default.
    signal(SIGPIPE, SIG_DFL);
  }
  void TearDown() override { reset_printers(); }
  TempDir dir;
};

TEST_F(Printer, DefaultsEnvironmentAndMissingPorts) {
  EXPECT_EQ(printer_destination(0), "LPT1.TXT");
  EXPECT_EQ(printer_destination(1), "none");
  EXPECT_EQ(printer_destination(2), "none");
  for (int port : {1, 2, 3, -1, 99}) {
    EXPECT_EQ(printer_status(port), kPrnNoPort) << port;
    EXPECT_EQ(printer_write(port, 'x'), kPrnNoPort) << port;
    printer_end_job(port);
  }
  EXPECT_EQ(printer_status(0), kPrnReady);

  setenv("PC_LPT1", "NONE", 1);
  setenv("PC_LPT2", "|lpr -P desk", 1);
  setenv("PC_LPT3", "/dev/usb/lp0", 1);
  reset_printers();
  EXPECT_EQ(printer_destination(0), "none");
  EXPECT_EQ(printer_status(0), kPrnNoPort);
  EXPECT_EQ(printer_destination(1), "|lpr -P desk");
  EXPECT_EQ(printer_status(1), kPrnReady);
  EXPECT_EQ(printer_destination(2), "/dev/usb/lp0");
}

TEST_F(Printer, DefaultLpt1AppendsToFileInCurrentFolder) {
  auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  spit("LPT1.TXT", "before\n");
  EXPECT_EQ(print(0, "line\r\n"), kPrnReady);
  printer_end_job(0);
  std::filesystem::current_path(old);
  EXPECT_EQ(slurp(dir / "LPT1.TXT"), "before\nline\r\n");
}

TEST_F(Printer, JobOpensAtFirstByteAndClosesAtEnd) {
  std::string out = dir / "out.txt";
  set_printer_mapping(0, out);
  EXPECT_EQ(printer_destination(0), out);
  int fds = open_fds();
  EXPECT_EQ(printer_status(0), kPrnReady);
  EXPECT_FALSE(std::filesystem::exists(out)) << "nothing opened before the first byte";
  EXPECT_EQ(printer_write(0, 'A'), kPrnReady);
  EXPECT_TRUE(std::filesystem::exists(out));
  EXPECT_EQ(open_fds(), fds + 1);
  EXPECT_EQ(print(0, "B\r\n"), kPrnReady);
  printer_end_job(0);
  EXPECT_EQ(open_fds(), fds);
  EXPECT_EQ(print(0, "C"), kPrnReady);  // a second job appends
  printer_end_job(0);
  printer_end_job(0);  // ending twice is harmless
  EXPECT_EQ(slurp(out), "AB\r\nC");
  EXPECT_EQ(open_fds(), fds);
}

TEST_F(Printer, FailedOpenReportsIoErrorAndRetriesOnceCured) {
  struct Case {
    const char* name;
    std::string target;
  } cases[] = {
      {"missing folder", dir / "nofolder/out.txt"},
      {"a folder", dir.path()},
      {"FIFO without reader", dir / "fifo"},
  };
  mkfifo((dir / "fifo").c_str(), 0644);
  for (const auto& c : cases) {
    reset_printers();
    set_printer_mapping(0, c.target);
    EXPECT_EQ(printer_write(0, 'x'), kPrnIoError) << c.name;
    EXPECT_EQ(printer_status(0), kPrnIoError) << c.name;
    EXPECT_NE(printer_error(0).find(c.target), std::string::npos) << printer_error(0);
    printer_end_job(0);
    EXPECT_EQ(printer_status(0), kPrnReady) << c.name << ": a new job starts afresh";
  }
  // The user creates the folder while the problem window is shown: the job goes on.
  set_printer_mapping(0, dir / "later/out.txt");
  EXPECT_EQ(printer_write(0, 'x'), kPrnIoError);
  std::filesystem::create_directory(dir / "later");
  EXPECT_EQ(printer_write(0, 'y'), kPrnReady);
  EXPECT_EQ(printer_status(0), kPrnReady);
  printer_end_job(0);
  EXPECT_EQ(slurp(dir / "later/out.txt"), "y");
}

TEST_F(Printer, ReadOnlyFileIsAnIoError) {
  std::string ro = dir / "ro.txt";
  spit(ro, "keep");
  chmod(ro.c_str(), 0444);
  auto got = ports_testing::as_unprivileged([&] {
    set_printer_mapping(0, ro);
    uint8_t st = printer_write(0, 'x');
    return std::to_string(st) + " " + printer_error(0);
  });
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->substr(0, 2), "8 ") << *got;
  EXPECT_NE(got->find("Permission denied"), std::string::npos) << *got;
  EXPECT_EQ(slurp(ro), "keep");
}

TEST_F(Printer, ListingFilesInASharedFolderFollowOnlyTrustedLinks) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to own links as another user";
  const unsigned kOther = 65534;
  std::string shared = dir / "shared", victim = dir / "victim";
  ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  struct Case {
    const char* what;
    unsigned link_owner;
    bool followed;
  } cases[] = {
      {"another user's link", kOther, false},
      {"our own link", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    spit(victim, "keep");
    std::string link = shared + "/LPT1.TXT";
    std::filesystem::remove(link);
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), c.link_owner, c.link_owner), 0);
    reset_printers();
    set_printer_mapping(0, link);
    EXPECT_EQ(printer_write(0, 'x'), c.followed ? kPrnReady : kPrnIoError);
    if (!c.followed) {
      EXPECT_NE(printer_error(0).find("not followed: another user's shared link"), std::string::npos)
          << printer_error(0);
    }
    printer_end_job(0);
    EXPECT_EQ(slurp(victim), c.followed ? "keepx" : "keep");
  }
}

// Plain files in a shared folder, as the kernel's protected_regular rule sees
// them: another user's listing file there gets nothing (they would read, or
// have planted for us, what root prints), and neither does a hard link,
// which may be another name of any file of ours. Our own file is appended to.
TEST_F(Printer, ListingFilesInASharedFolderAreOursAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to own files as another user";
  std::string shared = dir / "shared", secret = dir / "secret";
  ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const std::string listing = shared + "/LPT1.TXT";
  struct Case {
    const char* what;
    std::function<void()> plant;
    const char* refused;  // nullptr: appended to
  } cases[] = {
      {"another user's file",
       [&] {
         spit(listing, "keep");
         ASSERT_EQ(chown(listing.c_str(), 65534, 65534), 0);
         chmod(listing.c_str(), 0666);
       },
       "not written: another user's shared file"},
      {"a hard link to a file of ours",
       [&] {
         spit(secret, "keep");
         chmod(secret.c_str(), 0600);
         ASSERT_EQ(link(secret.c_str(), listing.c_str()), 0);
       },
       "not written: a shared file with hard links"},
      {"our own file", [&] { spit(listing, "keep"); }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(listing);
    std::filesystem::remove(secret);
    c.plant();
    reset_printers();
    set_printer_mapping(0, listing);
    EXPECT_EQ(printer_write(0, 'x'), c.refused ? kPrnIoError : kPrnReady);
    if (c.refused) {
      EXPECT_NE(printer_error(0).find(c.refused), std::string::npos) << printer_error(0);
    }
    printer_end_job(0);
    EXPECT_EQ(slurp(listing), c.refused ? "keep" : "keepx");
    if (std::filesystem::exists(secret)) {
      EXPECT_EQ(slurp(secret), "keep");
    }
  }
}

TEST_F(Printer, DeviceIsWrittenAsItStands) {
  set_printer_mapping(0, "/dev/null");
  EXPECT_EQ(print(0, "page\f"), kPrnReady);
  printer_end_job(0);
  struct stat st;
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));

  // A device that refuses the bytes (a full disk does the same to a file).
  if (stat("/dev/full", &st) != 0) return;
  set_printer_mapping(0, "/dev/full");
  EXPECT_EQ(printer_write(0, 'x'), kPrnIoError);
  EXPECT_NE(printer_error(0).find("No space left on device"), std::string::npos) << printer_error(0);
  EXPECT_EQ(printer_status(0), kPrnIoError);
  printer_end_job(0);
  ASSERT_EQ(stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device was not replaced by a file";
}

TEST_F(Printer, CommandGetsOneRunPerListing) {
  std::string out = dir / "out.txt", runs = dir / "runs";
  set_printer_mapping(1, "|cat >> '" + out + "'; echo run >> '" + runs + "'");
  EXPECT_EQ(print(1, "first\r\n"), kPrnReady);
  EXPECT_EQ(printer_status(1), kPrnReady);
  printer_end_job(1);
  // end_job waited for the command: its output is complete now.
  EXPECT_EQ(slurp(out), "first\r\n");
  EXPECT_EQ(print(1, "second\r\n"), kPrnReady);
  printer_end_job(1);
  EXPECT_EQ(slurp(out), "first\r\nsecond\r\n");
  EXPECT_EQ(slurp(runs), "run\nrun\n");
  EXPECT_EQ(printer_error(1), "");
}

TEST_F(Printer, CommandThatExitsReportsIoErrorAndIsNotRestarted) {
  std::string runs = dir / "runs";
  set_printer_mapping(0, "|echo run >> '" + runs + "'");
  uint8_t st = kPrnReady;
  int n = 0;
  for (; n < 300000 && st == kPrnReady; ++n) st = printer_write(0, 'x');
  EXPECT_EQ(st, kPrnIoError) << "after " << n << " bytes";
  EXPECT_EQ(printer_status(0), kPrnIoError);
  EXPECT_EQ(printer_write(0, 'x'), kPrnIoError);
  EXPECT_NE(printer_error(0).find("exited"), std::string::npos) << printer_error(0);
  printer_end_job(0);
  EXPECT_EQ(slurp(runs), "run\n");

  // A command that fails is reported after the job.
  set_printer_mapping(0, "|cat > /dev/null; exit 3");
  EXPECT_EQ(print(0, "abc"), kPrnReady);
  printer_end_job(0);
  EXPECT_NE(printer_error(0).find("status 3"), std::string::npos) << printer_error(0);
}

// What a failing command says on its error output is the cause: its first
// line, before its exit status.
TEST_F(Printer, AFailingCommandIsReportedInItsOwnWords) {
  struct Case {
    const char* command;
    const char* error;
  } cases[] = {
      {"|cat >/dev/null; echo 'lpr: The printer or class does not exist.' >&2; echo more >&2; exit 1",
       ": lpr: The printer or class does not exist."},
      {"|no-such-print-command-here", "no-such-print-command-here: not found"},
      // Error output of a command that succeeds is not a failure.
      {"|cat >/dev/null; echo warning >&2", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    set_printer_mapping(0, c.command);
    print(0, "abc");
    printer_end_job(0);
    if (*c.error) {
      EXPECT_NE(printer_error(0).find(c.error), std::string::npos) << printer_error(0);
      EXPECT_EQ(printer_error(0).rfind(c.command, 0), 0u)
          << "the destination first: " << printer_error(0);
      EXPECT_TRUE(printer_command_failed(0));
    } else {
      EXPECT_EQ(printer_error(0), "");
      EXPECT_FALSE(printer_command_failed(0));
    }
  }
}

// The pid that a printer command writes with `echo $$ > file` before it
// goes on; the command may not have run yet on a busy machine.
// A pid other than `not_this` is waited for (the next run of the command).
pid_t pid_written_to(const std::string& file, pid_t not_this = 0) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    const std::string text = slurp(file);
    if (!text.empty() && text.back() == '\n' && std::stol(text) != not_this)
      return static_cast<pid_t>(std::stol(text));
    usleep(10000);
  } while (std::chrono::steady_clock::now() < end);
  return -1;
}

// Ends a command that would otherwise run on after the test.
void end_command(pid_t pid) {
  if (pid > 0) kill(pid, SIGKILL);
}

TEST_F(Printer, CommandThatStopsReadingTimesOut) {
  set_printer_timeout_ms(100);
  // It never reads and lives until the test ends it, so the pipe fills up
  // and stays full however slowly the bytes go in.
  const std::string pid_file = dir / "pid";
  set_printer_mapping(0, "|echo $$ > '" + pid_file + "'; exec sleep 600");
  uint8_t st = kPrnReady;
  for (int n = 0; n < 1 << 20 && st == kPrnReady; ++n) st = printer_write(0, 'x');
  EXPECT_EQ(st, kPrnTimeout);
  const pid_t pid = pid_written_to(pid_file);
  EXPECT_GT(pid, 0) << "the command did not run";
  end_command(pid);
  printer_end_job(0);
}

TEST_F(Printer, BreakStopsTheWaitForACommand) {
  // The command finishes only once the test opens the gate, after end_job;
  // without the break, end_job would wait the whole (long) time-out for it.
  set_printer_timeout_ms(60000);
  const std::string gate = dir / "gate", done = dir / "done";
  ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
  set_printer_mapping(0, "|cat > /dev/null; read x < '" + gate + "'; touch '" + done + "'");
  EXPECT_EQ(printer_write(0, 'x'), kPrnReady);
  raise_break();
  const auto t0 = std::chrono::steady_clock::now();
  printer_end_job(0);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30))
      << "end_job waited despite the break";
  EXPECT_TRUE(break_pending()) << "the break is left for the program's handler";
  service_break();
  set_printer_mapping(0, "|cat > /dev/null");
  EXPECT_EQ(print(0, "next"), kPrnReady) << "the port is usable again";
  printer_end_job(0);
  // Let the first command finish: it carried on after the break.
  int fd = -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((fd = open(gate.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && std::chrono::steady_clock::now() < end)
    usleep(10000);
  ASSERT_GE(fd, 0) << "the command never came to its gate";
  EXPECT_EQ(write(fd, "\n", 1), 1);
  close(fd);
  bool finished = false;
  while (!(finished = std::filesystem::exists(done)) &&
         std::chrono::steady_clock::now() < end + std::chrono::seconds(10))
    usleep(10000);
  EXPECT_TRUE(finished) << "the command did not finish its work";
}

// A command that goes on after its input has ended is not waited for past
// the printer time-out; it carries on and finishes its work regardless.
TEST_F(Printer, CommandThatNeverEndsDoesNotHoldTheProgram) {
  set_printer_timeout_ms(100);
  const std::string out = dir / "out", pid_file = dir / "pid";
  set_printer_mapping(0, "|cat > '" + out + "'; echo $$ > '" + pid_file + "'; exec sleep 600");
  EXPECT_EQ(print(0, "listing"), kPrnReady);
  const auto t0 = std::chrono::steady_clock::now();
  printer_end_job(0);
  // A hang check, not a speed test: the command itself runs for 10 minutes.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));
  const pid_t pid = pid_written_to(pid_file);
  EXPECT_GT(pid, 0) << "the command did not get past its input";
  EXPECT_EQ(slurp(out), "listing");
  end_command(pid);
  EXPECT_EQ(print(0, "next"), kPrnReady) << "the port is usable again";
  printer_end_job(0);
  end_command(pid_written_to(pid_file, pid));
}

}  // namespace
}  // namespace pc
