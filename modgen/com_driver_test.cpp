#include "modgen/com_driver.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "modgen/datamenu.h"
#include "modgen/eprom.h"
#include "modgen/program_image.h"
#include "modgen/status_window.h"
#include "modgen/test_support.h"
#include "ui/errors.h"

namespace modgen {
namespace {

using test_support::LinkTest;
using test_support::ScreenLog;
using test_support::Transport;

using SerialDriver = test_support::LineTest;

TEST_F(SerialDriver, OpenBaudAndClose) {
  plug();
  with_port([&] {
    EXPECT_EQ(com().port_num, 0);
    EXPECT_EQ(cdet(), 0);  // the far end has not raised its DTR
    far_->set_dtr(true);
    EXPECT_EQ(cdet(), 1);
    set_baud(2400);
    EXPECT_EQ(com().baud, 2400);
    EXPECT_EQ(answer_guard_ms(), 6) << "a character time and a half";
    closeport();
    EXPECT_EQ(com().dev, nullptr);
    EXPECT_TRUE(far_->gone());
    closeport();  // nothing open: nothing happens
  });
}

TEST_F(SerialDriver, ModemLinesReachTheDevice) {
  plug();
  pc::LoopbackSerial* near = nullptr;
  pc::set_com_factory([&](int) -> std::unique_ptr<pc::SerialPort> {
    auto [n, f] = pc::LoopbackSerial::make_pair("test line");
    far_ = std::move(f);
    near = n.get();
    return std::move(n);
  });
  with_port([&] {
    EXPECT_TRUE(near->dtr());  // initport raises DTR and RTS
    EXPECT_TRUE(near->rts());
    dtr(0);
    rts(0);
    EXPECT_FALSE(near->dtr());
    EXPECT_FALSE(near->rts());
  });
}

TEST_F(SerialDriver, BytesOutAndIn) {
  plug();
  with_port([&] {
    putch_com('\x20');
    putch_com('\0');  // a zero byte is sent like any other
    putch_com('\xFF');
    EXPECT_EQ(received(), (std::vector<uint8_t>{0x20, 0x00, 0xFF}));

    EXPECT_EQ(getch_com(), 0);  // empty: 0 at once
    EXPECT_EQ(peek1c(), 0);
    EXPECT_EQ(comhit(), 0);
    send({0x41, 0x42});
    EXPECT_EQ(comhit(), 1);
    EXPECT_EQ(peek1c(), 0x41);
    EXPECT_EQ(getch_com(), 0x41);
    EXPECT_EQ(getch_com(), 0x42);
    EXPECT_EQ(comhit(), 0);
    send({1, 2, 3});
    EXPECT_EQ(comhit(), 1);
    dump_com();
    EXPECT_EQ(comhit(), 0);
    EXPECT_EQ(timer(), pc::clock().calendar_seconds());
  });
}

TEST_F(SerialDriver, FullBufferDropsWhatHasNoRoom) {
  plug();
  with_port([&] {
    send(2049, 0);
    EXPECT_EQ(comhit(), 1) << "a 2049th byte must not make the buffer look empty";
    EXPECT_EQ(com_waiting(), kComBuffer);
    EXPECT_EQ(com().dropped, 1u);
    bool in_order = true;
    for (int i = 0; i < kComBuffer; ++i)
      in_order &= static_cast<uint8_t>(getch_com()) == static_cast<uint8_t>(i);
    EXPECT_TRUE(in_order);
    EXPECT_EQ(comhit(), 0);
    // Room again after reading.
    send({7});
    EXPECT_EQ(getch_com(), 7);
  });
}

TEST_F(SerialDriver, WaitAcrossTheWrapOfTheRing) {
  plug();
  with_port([&] {
    send(2040, 0);
    ASSERT_EQ(waitforchar(2040), LinkStatus::ok);
    for (int i = 0; i < 2040; ++i) getch_com();
    EXPECT_EQ(com().tail, 2040);
    send(20, 100);
    EXPECT_EQ(waitforchar(20), LinkStatus::ok);
    EXPECT_EQ(com().head, 12);
    std::vector<uint8_t> got;
    for (int i = 0; i < 20; ++i) got.push_back(static_cast<uint8_t>(getch_com()));
    std::vector<uint8_t> want(20);
    for (int i = 0; i < 20; ++i) want[i] = static_cast<uint8_t>(100 + i);
    EXPECT_EQ(got, want);
  });
}

// The driver draws nothing: the waits say what they came to.
TEST_F(SerialDriver, WaitsThatFail) {
  plug();
  with_port([&] {
    // Silence: the time-out after 3.5 s, nothing discarded.
    uint64_t t0 = pc::monotonic_ms();
    EXPECT_EQ(waitforchar(1), LinkStatus::timeout);
    EXPECT_EQ(pc::monotonic_ms() - t0, static_cast<uint64_t>(kWaitLimitMs));
    // More bytes than awaited: no match, and they stay for the message to
    // say that the programmer did answer.
    send({1, 2, 3});
    EXPECT_EQ(waitforchar(2), LinkStatus::timeout);
    EXPECT_EQ(com_waiting(), 3);
    dump_com();
    // A byte within the watch after n: not accepted, up to the deadline.
    send({1, 2});
    far_->on_peer_wait([&] {
      if (com_waiting() == 2) send({3});
    });
    t0 = pc::monotonic_ms();
    EXPECT_EQ(wait_quiet(2, 8, t0 + 100), LinkStatus::timeout);
    EXPECT_EQ(pc::monotonic_ms() - t0, 100u);
    far_->on_peer_wait(nullptr);
    dump_com();
    // The far end hangs up: at once, and for every later wait.
    far_->hang_up();
    t0 = pc::monotonic_ms();
    EXPECT_EQ(waitforchar(1), LinkStatus::lost);
    EXPECT_EQ(waitforchar(1), LinkStatus::lost);
    EXPECT_LT(pc::monotonic_ms() - t0, 1000u);
    EXPECT_TRUE(com().lost);
    EXPECT_NE(lost_reason().find("has gone"), std::string::npos) << lost_reason();
    putch_com('x');  // nothing to send to: no harm
  });
  EXPECT_EQ(log.count("Command timeout."), 0);
}

TEST_F(SerialDriver, PortsThatCannotBeOpenedSayWhy) {
  test_support::ScratchDir scratch;
  ASSERT_TRUE(scratch.make_dir("/tmp/mgs.XXXXXX"));
  const std::string& dir = scratch.dir;
  std::ofstream(dir + "/plain") << "x";
  struct Case {
    std::string mapping;
    std::string reason;
  } cases[] = {
      {dir + "/ttyUSB7", dir + "/ttyUSB7 does not exist."},
      {"none", "COM1 is switched off (PC_COM1=none)"},
      {dir + "/plain", dir + "/plain is not a serial device"},
      {"in use", "is already in use by another program."},
  };
  for (const Case& c : cases) {
    fresh_program();
    // "in use": a pseudo-terminal that another program holds locked.
    iup::Device dev;
    test_support::PtyProgrammer pty(dev);
    int holder = -1;
    if (c.mapping == "in use") {
      holder = ::open(pty.path().c_str(), O_RDWR | O_NOCTTY);
      ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    }
    pc::set_com_mapping(0, c.mapping == "in use" ? pty.path() : c.mapping);
    std::string why;
    EXPECT_FALSE(initport(0, &why)) << c.mapping;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_EQ(com().dev, nullptr);
    if (holder >= 0) ::close(holder);
  }
}

TEST_F(SerialDriver, ComoutSendsOnThePort) {
  plug();
  int r = 0;
  run_screen("", [&] { r = comout("AT\r", 0); });
  EXPECT_EQ(r, 1);
  EXPECT_EQ(received(), (std::vector<uint8_t>{'A', 'T', '\r'}));
  // On the port that is open, it uses that port.
  with_port([&] {
    EXPECT_EQ(comout("x", 0), 1);
    EXPECT_EQ(received(), (std::vector<uint8_t>{'x'}));
    EXPECT_NE(com().dev, nullptr);
  });
}

TEST_F(SerialDriver, CtrlBreakDuringAWait) {
  plug();
  // Without a handler that ends the program, the wait ends with brk.
  with_port([&] {
    pc::raise_break();
    EXPECT_EQ(waitforchar(1), LinkStatus::brk);
  });
  // The driver does not run the program's handler: the operation that
  // waited does (EpromReport::user_break).
  ui::install_break_handler();
  with_port([&] {
    pc::raise_break();
    EXPECT_EQ(waitforchar(1), LinkStatus::brk);
    EXPECT_TRUE(pc::break_pending());
    pc::set_break_handler(nullptr);
    pc::service_break();
  });
}

// With the real clock and a real pseudo-terminal: the time-out comes no
// sooner than 3 seconds after the wait began. How soon after is the test
// above's, on its own clock; here the upper bound only catches a hang, as
// a busy machine may wake the wait late.
TEST_F(SerialDriver, RealTimeOutOnAPseudoTerminal) {
  iup::Config cfg;
  cfg.faults.silent = true;
  connect(Transport::kPty, cfg);
  pc::set_clock(pc::make_real_clock());
  uint64_t took = 0;
  LinkStatus r = LinkStatus::ok;
  with_port([&] {
    putch_com('C');
    const uint64_t start = pc::monotonic_ms();
    r = waitforchar(1);
    took = pc::monotonic_ms() - start;
  });
  EXPECT_EQ(r, LinkStatus::timeout);
  EXPECT_GE(took, 3000u);
  EXPECT_LT(took, 30000u);
}

// --- MODGEN_TRACE: the port in a trace ----------------------------------------

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

class LinkTrace : public test_support::LinkTest, protected test_support::ScratchDir {
 protected:
  void SetUp() override {
    ASSERT_TRUE(make_dir("/tmp/mgt.XXXXXX"));
    LinkTest::SetUp();
  }
  void TearDown() override {
    unsetenv("MODGEN_TRACE");
    LinkTest::TearDown();
  }
};

// One mode written at the line's pace: every packet on a line of its own
// with what came back, each run stamped with the milliseconds since the
// port opened; the operation itself as without the trace.
TEST_F(LinkTrace, EveryByteBothWaysOnePacketALine) {
  setenv("MODGEN_TRACE", path("trace.txt").c_str(), 1);
  iup::Device& dev = connect(Transport::kLoopback, {}, true);
  std::memset(image().bytes() + 16 * 2, 0x5C, 16);
  EXPECT_EQ(run_screen("3{Enter}", [] { program_raw_data(1); }), 0);
  EXPECT_EQ(device().take_log(),
            (std::vector<std::string>{"C", "V", "S", "V", "P 0020", "F", "R 0020", "F"}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(dev.eprom().data() + 32), 16),
            std::string(16, '\x5C'));

  const std::vector<std::string> l = lines_of(get("trace.txt"));
  ASSERT_EQ(l.size(), 18u) << "C V S V P F, and the read-back R F, each with its acknowledge";
  EXPECT_EQ(l[0].rfind("# COM1 at 2400 baud on simulated programmer, ", 0), 0u) << l[0];
  EXPECT_NE(l[0].find(pc::clock().calendar_text().substr(0, 10)), std::string::npos) << l[0];
  // C, its length byte one byte time later; then the acknowledge and the
  // four bytes of the answer.
  EXPECT_EQ(l[1], "     0 > 20 03 43 BA FF       4 < 04");
  EXPECT_EQ(l[2], "     4 > 20 03 41 BC FF       8 < 00 43 BD FF");
  EXPECT_EQ(
      l[9],
      "   207 > 20 16 50 20 00 00 5C 5C 5C 5C 5C 5C 5C 5C 5C 5C 5C 5C 5C 5C 5C 5C BA F9     211 < 04");
  // F only once the answer to P (its last byte at 227) has been watched for
  // 6 ms more: nothing of it on the line before.
  EXPECT_EQ(l[11], "   234 > 20 03 46 B7 FF     238 < 04");
  // The mode read back.
  EXPECT_EQ(l[13], "   261 > 20 07 52 20 00 00 10 77 FF     265 < 14");
  EXPECT_EQ(l[17], "  2381 # closed") << "after the 2 s pause";
}

// A trace that cannot be written where the name leads keeps the port shut
// and says why: a missing folder; a FIFO nobody reads (opening it would wait
// for a reader for ever); a device that takes nothing, as a full disk
// (/dev/full: the heading is refused); another user's link in a sticky
// folder that everyone may write (the file it leads to stays as it was).
TEST_F(LinkTrace, AFileThatCannotBeWrittenKeepsThePortShut) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  put("victim", "keep");
  ASSERT_EQ(mkdir(path("shared").c_str(), 0700), 0);
  ASSERT_EQ(chmod(path("shared").c_str(), 01777), 0);
  ASSERT_EQ(symlink(path("victim").c_str(), path("shared/trace.txt").c_str()), 0);
  struct Case {
    const char* name;
    const char* reason;
  } cases[] = {
      {"no/such/folder/trace.txt", "No such file or directory"},
      {"fifo", "No such device or address"},
      {"/dev/full", "No space left on device"},
      {"shared/trace.txt", "another user's"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name).rfind("shared/", 0) == 0) {
      if (geteuid() != 0) continue;  // only root can give the link to another user
      ASSERT_EQ(lchown(path(c.name).c_str(), 65534, 65534), 0);
    }
    const std::string name = c.name[0] == '/' ? c.name : path(c.name);
    setenv("MODGEN_TRACE", name.c_str(), 1);
    iup::Device& dev = connect(Transport::kLoopback);
    EXPECT_EQ(run_screen("x", [] { program_raw_data(0); }), 0);
    EXPECT_TRUE(log.seen("COM1: the programmer's port cannot be opened."));
    // The window's text as one run of words (its lines wrap the message).
    std::string words;
    for (char ch : log.first("MODGEN_TRACE")) {
      const bool blank = ch == ' ' || ch == '\n' || ch == '\xB3';
      if (!blank || (!words.empty() && words.back() != ' ')) words += blank ? ' ' : ch;
    }
    EXPECT_NE(words.find("(MODGEN_TRACE) cannot be written: "), std::string::npos) << words;
    EXPECT_NE(words.find(c.reason), std::string::npos) << words;
    EXPECT_TRUE(dev.take_log().empty());
    EXPECT_EQ(com().dev, nullptr);
    log = ScreenLog{};
  }
  EXPECT_EQ(get("victim"), "keep");
}

// A trace file that fills up during the operation (a file-size limit plays
// the full disk): the operation goes on to its end, and once it is over
// one message says the trace is incomplete and why; the trace keeps what
// was written before.
TEST_F(LinkTrace, AWriteThatFailsLaterIsSaidOnce) {
  setenv("MODGEN_TRACE", path("trace.txt").c_str(), 1);
  iup::Device& dev = connect(Transport::kLoopback);
  struct FileLimit {
    rlimit old{};
    void (*old_xfsz)(int) = SIG_DFL;
    FileLimit() {
      getrlimit(RLIMIT_FSIZE, &old);
      old_xfsz = std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
      rlimit small = old;
      small.rlim_cur = 300;
      setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileLimit() {
      setrlimit(RLIMIT_FSIZE, &old);
      std::signal(SIGXFSZ, old_xfsz);
    }
  };
  {
    FileLimit limit;
    // WRITE DATA's menu: WRITE ALL MODES TO PROGRAMMER, then a key for the message.
    EXPECT_EQ(run_screen("{Down}{Down}{Enter}x", [] { write_data(); }), 0);
  }
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(dev.eprom().data()), 256), image_bytes(16))
      << "every mode written";
  EXPECT_TRUE(log.seen("Writing Mode 16"));
  const std::string said = log.first("The trace is incomplete: File too large.");
  EXPECT_EQ(said.find("Writing Mode"), std::string::npos) << "said after the operation's window:\n"
                                                          << said;
  EXPECT_TRUE(log.seen(path("trace.txt") + " (MODGEN_TRACE)"));
  EXPECT_EQ(take_trace_stopped(), "") << "said once";
  const std::string kept = get("trace.txt");
  EXPECT_EQ(kept.size(), 300u);
  EXPECT_EQ(kept.rfind("# COM1 at 2400 baud", 0), 0u);
}

TEST_F(LinkTrace, ALostDeviceIsNoted) {
  setenv("MODGEN_TRACE", path("trace.txt").c_str(), 1);
  iup::Config cfg;
  cfg.faults.hangup = 2;
  connect(Transport::kLoopback, cfg);
  EXPECT_EQ(run_screen("x", [] { program_raw_data(0); }), 0);
  EXPECT_TRUE(log.seen("Programmer connection lost."));
  const std::vector<std::string> l = lines_of(get("trace.txt"));
  ASSERT_GE(l.size(), 2u);
  EXPECT_NE(l[l.size() - 2].find(" # gone: "), std::string::npos) << l[l.size() - 2];
  EXPECT_NE(l.back().find("# closed"), std::string::npos);
}

}  // namespace
}  // namespace modgen
