#include "pc/posix/serial_device.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <string>

#include "pc/clock.h"
#include "pc/console.h"
#include "pc/testing/ports_testing.h"

namespace pc {
namespace {

using ports_testing::TempDir;

// A pseudo-terminal: the port under test opens the slave by its path, the
// test plays the device on the master.
struct Pty {
  int master = -1;
  std::string path;
  Pty() {
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
      path = ttyname(slave);
      close(slave);
    }
  }
  ~Pty() { hang_up(); }
  void hang_up() {
    if (master >= 0) close(master);
    master = -1;
  }
  void send(const std::string& s) const {
    ASSERT_EQ(write(master, s.data(), s.size()), static_cast<ssize_t>(s.size()));
  }
  // Reads n bytes, waiting up to 10 s for each (a busy machine passes them late).
  std::string receive(size_t n) const {
    std::string got;
    while (got.size() < n) {
      pollfd pf{master, POLLIN, 0};
      if (poll(&pf, 1, 10000) <= 0) break;
      char buf[256];
      ssize_t r = read(master, buf, std::min(sizeof buf, n - got.size()));
      if (r <= 0) break;
      got.append(buf, static_cast<size_t>(r));
    }
    return got;
  }
};

// Reads up to n bytes of what the port sent, without waiting for more.
size_t drain_now(int master, size_t n) {
  size_t got = 0;
  pollfd pf{master, POLLIN, 0};
  char buf[4096];
  while (got < n && poll(&pf, 1, 0) > 0) {
    ssize_t r = read(master, buf, std::min(sizeof buf, n - got));
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  return got;
}

// Reads n bytes from the port, waiting as needed.
std::string take(SerialPort& p, size_t n) {
  std::string got;
  while (got.size() < n) {
    if (p.wait_readable(10000) != WaitResult::Readable) break;
    char buf[256];
    long r = p.read(buf, std::min(sizeof buf, n - got.size()));
    if (r < 0) break;
    got.append(buf, static_cast<size_t>(r));
  }
  return got;
}

class Serial : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"PC_COM1", "PC_COM2", "PC_COM3", "PC_COM4"}) unsetenv(v);
    reset_com_ports();
    set_break_handler(nullptr);  // a break here only ends waits
    service_break();
  }
  void TearDown() override {
    reset_com_ports();
    service_break();
  }
};

TEST_F(Serial, PtyRoundTripIsRawAndSettingsComeBack) {
  Pty pty;
  ASSERT_GE(pty.master, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(pty.master, &before), 0);
  auto port = make_serial_device(pty.path);
  ASSERT_TRUE(port->open(2400)) << port->error();

  // The master sees the slave's settings: raw 8N1 at 2400, no flow control.
  termios t{};
  ASSERT_EQ(tcgetattr(pty.master, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B2400));
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);

  // Every byte value crosses unchanged both ways (XON/XOFF, CR, LF, NUL included).
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  pty.send(all);
  EXPECT_EQ(take(*port, all.size()), all);
  ASSERT_TRUE(port->write(all.data(), all.size())) << port->error();
  port->drain();
  EXPECT_EQ(pty.receive(all.size()), all);

  // Nothing waiting: read returns 0 at once; the wait runs out.
  char c;
  EXPECT_EQ(port->read(&c, 1), 0);
  EXPECT_EQ(port->wait_readable(50), WaitResult::Timeout);

  // A pseudo-terminal has no modem lines; asking for them is no error.
  port->set_dtr(true);
  port->set_rts(false);
  (void)port->carrier();
  pty.send("junk");
  ASSERT_EQ(port->wait_readable(10000), WaitResult::Readable);
  port->discard_input();
  EXPECT_EQ(port->read(&c, 1), 0);
  EXPECT_FALSE(port->gone());

  port->close();
  port->close();
  termios after{};
  ASSERT_EQ(tcgetattr(pty.master, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
}

TEST_F(Serial, HangUpIsReportedOnceAndNeverLoops) {
  Pty pty;
  auto port = make_serial_device(pty.path);
  ASSERT_TRUE(port->open(2400)) << port->error();
  pty.send("AB");
  EXPECT_EQ(take(*port, 1), "A");
  pty.hang_up();
  // What arrived before the hang-up may still be read; then the device is gone.
  std::string rest;
  char buf[8];
  WaitResult w;
  int waits = 0;
  while ((w = port->wait_readable(1000)) == WaitResult::Readable && ++waits < 10) {
    long r = port->read(buf, sizeof buf);
    if (r < 0) break;
    rest.append(buf, static_cast<size_t>(r));
  }
  EXPECT_LT(waits, 10) << "readable for ever after the hang-up";
  EXPECT_TRUE(port->gone());
  EXPECT_EQ(port->wait_readable(1000), WaitResult::Gone);
  EXPECT_EQ(port->read(buf, sizeof buf), -1);
  EXPECT_FALSE(port->write("x", 1));
  EXPECT_NE(port->error().find(pty.path), std::string::npos) << port->error();
  EXPECT_TRUE(rest.empty() || rest == "B") << rest;
}

TEST_F(Serial, BreakEndsTheWait) {
  Pty pty;
  auto port = make_serial_device(pty.path);
  ASSERT_TRUE(port->open(2400)) << port->error();
  raise_break();
  EXPECT_EQ(port->wait_readable(5000), WaitResult::Break);
  EXPECT_TRUE(break_pending()) << "the program's handler still has to run";
  service_break();
  EXPECT_EQ(port->wait_readable(20), WaitResult::Timeout);
}

// Output to a device that takes nothing fails once no byte has gone for a
// second, however much was left to send; a device that takes bytes slowly
// is not stalled.
TEST_F(Serial, OutputStallIsNoProgressForASecond) {
  Pty pty;
  auto port = make_serial_device(pty.path);
  ASSERT_TRUE(port->open(2400)) << port->error();
  const std::string mib(1 << 20, 'x');
  uint64_t t0 = os_monotonic_ms();
  EXPECT_FALSE(port->write(mib.data(), mib.size()));
  const uint64_t took = os_monotonic_ms() - t0;
  EXPECT_NE(port->error().find("output stalled"), std::string::npos) << port->error();
  EXPECT_GE(took, 1000u);
  EXPECT_LT(took, 30000u) << "the limit is the stall, not the line time of the whole write";
  EXPECT_FALSE(port->gone());

  // A reader that drains the line a little at a time, for longer in all than
  // the stall limit, with pauses well below it.
  drain_now(pty.master, 1 << 20);
  std::atomic<bool> done{false};
  std::thread reader([&] {
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      drain_now(pty.master, 4096);
    }
  });
  const std::string block(128 * 1024, 'y');
  t0 = os_monotonic_ms();
  const bool ok = port->write(block.data(), block.size());
  const uint64_t slow = os_monotonic_ms() - t0;
  done = true;
  reader.join();
  EXPECT_TRUE(ok) << port->error();
  EXPECT_GT(slow, 1000u) << "the reader drained faster than the test means to";
}

TEST_F(Serial, OpenErrorsSayWhatToDo) {
  TempDir dir;
  Pty pty;
  auto first = make_serial_device(pty.path);
  ASSERT_TRUE(first->open(2400)) << first->error();
  ports_testing::spit(dir / "plain", "x");

  struct Case {
    std::string path;
    int baud;
    std::vector<std::string> says;
  } cases[] = {
      {dir / "ttyUSB9", 2400, {"does not exist", "PC_COM1"}},
      {dir / "plain", 2400, {"not a serial device", "PC_COM1"}},
      {pty.path, 2400, {"already in use"}},
      {pty.path, 12345, {"12345 baud"}},
  };
  for (const auto& c : cases) {
    auto port = make_serial_device(c.path, 0);
    EXPECT_FALSE(port->open(c.baud)) << c.path;
    EXPECT_FALSE(port->is_open());
    EXPECT_NE(port->error().find(c.path), std::string::npos) << port->error();
    for (const auto& s : c.says) EXPECT_NE(port->error().find(s), std::string::npos) << port->error();
  }
  first->close();
  auto again = make_serial_device(pty.path);
  EXPECT_TRUE(again->open(2400)) << "the lock is released on close: " << again->error();
}

TEST_F(Serial, PermissionDeniedNamesTheGroup) {
  TempDir dir;
  std::string dev = dir / "ttyFAKE";
  ports_testing::spit(dev, "");
  // Root reaches the file only through the group; we, unprivileged, not at all.
  const bool root = geteuid() == 0;
  group* dialout = getgrnam("dialout");
  if (root && dialout) {
    ASSERT_EQ(chown(dev.c_str(), 0, dialout->gr_gid), 0);
  }
  chmod(dev.c_str(), root ? 0660 : 0);
  auto text = ports_testing::as_unprivileged([&] {
    auto port = make_serial_device(dev);
    return port->open(2400) ? std::string("opened") : port->error();
  });
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->find("permission denied"), std::string::npos) << *text;
  EXPECT_NE(text->find(dev), std::string::npos) << *text;
  if (root && dialout) {
    EXPECT_NE(text->find("dialout"), std::string::npos) << *text;
  }
}

// A device of group root, or one whose group may not use it: joining the
// group would not help (or is not to be done), so a udev rule is advised.
TEST_F(Serial, PermissionDeniedWithoutAGroupToJoin) {
  if (geteuid() != 0) GTEST_SKIP() << "only root makes a device of group root";
  group* dialout = getgrnam("dialout");
  struct Case {
    gid_t gid;
    mode_t mode;
    const char* says;
  } cases[] = {
      {0, 0660, "It belongs to the group root, not one to join"},
      {dialout ? dialout->gr_gid : 0, 0600, "may not read and write it"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string dev = dir / "ttyFAKE";
    ports_testing::spit(dev, "");
    ASSERT_EQ(chown(dev.c_str(), 0, c.gid), 0);
    chmod(dev.c_str(), c.mode);
    auto text = ports_testing::as_unprivileged([&] {
      auto port = make_serial_device(dev);
      return port->open(2400) ? std::string("opened") : port->error();
    });
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find(c.says), std::string::npos) << *text;
    EXPECT_NE(text->find("udev rule"), std::string::npos) << *text;
    EXPECT_EQ(text->find("usermod -aG root"), std::string::npos) << *text;
  }
}

TEST_F(Serial, MappingOfComPorts) {
  for (int i = 0; i < 4; ++i) EXPECT_EQ(com_device(i), "/dev/ttyS" + std::to_string(i));
  EXPECT_EQ(com_device(4), "none");
  EXPECT_EQ(com_device(-1), "none");
  setenv("PC_COM1", "ttyUSB0", 1);
  setenv("PC_COM2", "/dev/serial/by-id/usb-FTDI-if00", 1);
  setenv("PC_COM3", "None", 1);
  reset_com_ports();
  EXPECT_EQ(com_device(0), "/dev/ttyUSB0");
  EXPECT_EQ(com_device(1), "/dev/serial/by-id/usb-FTDI-if00");
  EXPECT_EQ(com_device(2), "none");
  std::string err;
  EXPECT_EQ(open_com(2, 2400, &err), nullptr);
  EXPECT_NE(err.find("PC_COM3=none"), std::string::npos) << err;
  EXPECT_EQ(open_com(7, 2400, &err), nullptr);
  EXPECT_NE(err.find("COM8"), std::string::npos) << err;

  Pty pty;
  set_com_mapping(3, pty.path);
  auto port = open_com(3, 2400, &err);
  ASSERT_NE(port, nullptr) << err;
  EXPECT_EQ(port->name(), pty.path);
  set_com_mapping(3, "/nonexistent/ttyX");
  EXPECT_EQ(open_com(3, 2400, &err), nullptr);
  EXPECT_NE(err.find("/nonexistent/ttyX does not exist"), std::string::npos) << err;
  EXPECT_NE(err.find("PC_COM4"), std::string::npos) << err;
}

TEST(BaudRates, UsualRatesMap) {
  EXPECT_EQ(baud_to_speed(2400), static_cast<unsigned>(B2400));
  EXPECT_EQ(baud_to_speed(110), static_cast<unsigned>(B110));
  EXPECT_EQ(baud_to_speed(115200), static_cast<unsigned>(B115200));
  EXPECT_EQ(baud_to_speed(9600), static_cast<unsigned>(B9600));
  EXPECT_EQ(baud_to_speed(0), 0u);
  EXPECT_EQ(baud_to_speed(2401), 0u);
  EXPECT_EQ(baud_to_speed(-2400), 0u);
}

}  // namespace
}  // namespace pc
