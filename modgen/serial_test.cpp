#include "modgen/serial.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "modgen/link_test_util.h"
#include "ui/errors.h"

namespace modgen {
namespace {

using link_testing::LinkTest;
using link_testing::ScreenLog;
using link_testing::Transport;

using SerialDriver = link_testing::LineTest;

TEST_F(SerialDriver, OpenBaudAndClose) {
  plug();
  with_port([&] {
    EXPECT_EQ(com().base, 0x3F8);
    EXPECT_EQ(com().async_irq, 4);
    EXPECT_EQ(cdet(), 0);  // the far end has not raised its DTR
    far_->set_dtr(true);
    EXPECT_EQ(cdet(), 1);
    set_baud(2400);
    EXPECT_EQ(com().divisor, 48);
    closeport();
    EXPECT_EQ(com().base, 0);
    EXPECT_TRUE(far_->gone());
    closeport();  // nothing open: nothing happens
  });
  // COM2 and COM4 share IRQ 3, COM1 and COM3 IRQ 4.
  EXPECT_EQ(port[1].baseaddr, 0x2F8);
  EXPECT_EQ(port[1].isr, 3);
  EXPECT_EQ(port[2].isr, 4);
  EXPECT_EQ(port[3].baseaddr, 0x2E8);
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
    for (int i = 0; i < kComBuffer; ++i) in_order &= static_cast<uint8_t>(getch_com()) == static_cast<uint8_t>(i);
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
    ASSERT_EQ(waitforchar(2040), 0);
    for (int i = 0; i < 2040; ++i) getch_com();
    EXPECT_EQ(com().tail, 2040);
    send(20, 100);
    EXPECT_EQ(waitforchar(20), 0);
    EXPECT_EQ(com().head, 12);
    std::vector<uint8_t> got;
    for (int i = 0; i < 20; ++i) got.push_back(static_cast<uint8_t>(getch_com()));
    std::vector<uint8_t> want(20);
    for (int i = 0; i < 20; ++i) want[i] = static_cast<uint8_t>(100 + i);
    EXPECT_EQ(got, want);
    EXPECT_EQ(com().timeout, 0);
  });
  EXPECT_FALSE(log.seen("Command timeout."));
}

TEST_F(SerialDriver, SilenceTimesOutWithTheMessageForTwoSeconds) {
  plug();
  uint64_t start = 0, end = 0;
  int r = 0;
  with_port([&] {
    start = pc::monotonic_ms();
    r = waitforchar(1);
    end = pc::monotonic_ms();
  });
  EXPECT_EQ(r, -1);
  EXPECT_EQ(com().timeout, 1);
  const int64_t shown = log.first_time("Command timeout.");
  ASSERT_GE(shown, 0);
  EXPECT_GE(shown - static_cast<int64_t>(start), 3000);
  EXPECT_LE(shown - static_cast<int64_t>(start), 4000);
  EXPECT_EQ(end - static_cast<uint64_t>(shown), static_cast<uint64_t>(kTimeoutMessageMs));
  // Window 0's interior starts at (11, 8).
  const std::string screen = log.first("Command timeout.");
  EXPECT_EQ(ScreenLog::row(screen, 9).substr(31, 16), "Command timeout.");
  EXPECT_EQ(ScreenLog::row(screen, 10).substr(28, 22), "Dumping Serial Buffer.");
  // Below them: the device, and what usually keeps a programmer silent.
  EXPECT_EQ(ScreenLog::row(screen, 11).substr(12, 23), "No answer on test line.");
  EXPECT_EQ(ScreenLog::row(screen, 12).substr(12, 55),
            "Programmer off? Wrong port? Another program reading it?");
  EXPECT_EQ(windows_open(), 1);
}

TEST_F(SerialDriver, MoreBytesThanAwaitedTimeOutAndAreDiscarded) {
  plug();
  int r = 0;
  with_port([&] {
    send({1, 2, 3});
    r = waitforchar(2);
    EXPECT_EQ(comhit(), 0);
  });
  EXPECT_EQ(r, -1);
  EXPECT_TRUE(log.seen("Dumping Serial Buffer."));
  // The programmer did answer: the reason must not say it was silent.
  const std::string screen = log.first("Command timeout.");
  EXPECT_EQ(ScreenLog::row(screen, 11).substr(12, 24), "Bad answer on test line.");
  EXPECT_EQ(ScreenLog::row(screen, 12).substr(12, 53), "More or fewer bytes came than the answer should have.");
}

TEST_F(SerialDriver, LostDeviceEndsTheWaitAtOnceAndIsToldOnce) {
  plug();
  uint64_t took = 0;
  int first = 0, second = 0;
  with_port(
      [&] {
        far_->hang_up();
        uint64_t t0 = pc::monotonic_ms();
        first = waitforchar(1);
        took = pc::monotonic_ms() - t0;
        second = waitforchar(1);
        putch_com('x');  // nothing to send to: no harm
      },
      "x");
  EXPECT_EQ(first, -1);
  EXPECT_EQ(second, -1);
  EXPECT_LT(took, 1000u);
  EXPECT_TRUE(link_lost());
  EXPECT_EQ(log.count("Programmer connection lost."), 1);
  EXPECT_TRUE(log.seen("has gone"));
  EXPECT_TRUE(log.seen("Press a key to continue"));
  EXPECT_FALSE(log.seen("Command timeout."));
}

TEST_F(SerialDriver, PortsThatCannotBeOpenedAreReportedWithTheReason) {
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
    link_testing::PtyProgrammer pty(dev);
    int holder = -1;
    if (c.mapping == "in use") {
      holder = ::open(pty.path().c_str(), O_RDWR | O_NOCTTY);
      ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    }
    pc::set_com_mapping(0, c.mapping == "in use" ? pty.path() : c.mapping);
    int r = -1;
    EXPECT_EQ(run_screen("x", [&] { r = initport(0); }), 0) << c.mapping;
    EXPECT_EQ(r, 0) << c.mapping;
    // Shown at once, waiting for a key: no time passed, nothing timed out.
    const std::string screen = log.first("Press a key to continue");
    EXPECT_NE(screen.find("ERROR"), std::string::npos) << c.mapping;
    std::string text;
    for (int y = 8; y <= 11; ++y) text += ScreenLog::row(screen, y).substr(12, 57) + " ";
    std::string flat;
    for (char ch : text) {
      if (ch == ' ' && !flat.empty() && flat.back() == ' ') continue;
      flat += ch;
    }
    EXPECT_NE(flat.find(c.reason), std::string::npos) << flat;
    EXPECT_EQ(pc::monotonic_ms(), 0u);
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

TEST_F(SerialDriver, CtrlBreakDuringAWaitRunsTheBreakHandler) {
  plug();
  ui::install_break_handler();
  int status = with_port([&] {
    pc::raise_break();
    waitforchar(1);
    ADD_FAILURE() << "the wait went on after Ctrl-Break";
  });
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(log.seen("Command timeout."));
  EXPECT_NE(pc::dos_output().find("Program terminated by operator."), std::string::npos);
  pc::set_break_handler(nullptr);
}

// With the real clock and a real pseudo-terminal: the time-out comes no
// sooner than 3 seconds after the wait began. How soon after is the test
// above's, on its own clock; here the upper bound only catches a hang, as
// a busy machine may wake the wait late.
TEST_F(SerialDriver, RealTimeOutOnAPseudoTerminal) {
  iup::Config cfg;
  cfg.faults.silent = true;
  connect(Transport::kPty, cfg);
  struct Timing : pc::Clock {
    std::unique_ptr<pc::Clock> real = pc::make_real_clock();
    uint64_t first_sleep = 0;
    int64_t calendar_seconds() override { return real->calendar_seconds(); }
    int time_of_day_seconds() override { return real->time_of_day_seconds(); }
    std::string calendar_text() override { return real->calendar_text(); }
    uint64_t monotonic_ms() override { return real->monotonic_ms(); }
    void sleep_ms(int ms) override {
      if (!first_sleep) first_sleep = real->monotonic_ms();
      real->sleep_ms(ms);
    }
  };
  auto t = std::make_unique<Timing>();
  Timing* timing = t.get();
  pc::set_clock(std::move(t));
  uint64_t start = 0;
  int r = 0;
  with_port([&] {
    putch_com('C');
    start = timing->monotonic_ms();
    r = waitforchar(1);
  });
  EXPECT_EQ(r, -1);
  ASSERT_NE(timing->first_sleep, 0u);
  EXPECT_GE(timing->first_sleep - start, 3000u);
  EXPECT_LT(timing->first_sleep - start, 30000u);
}

}  // namespace
}  // namespace modgen
