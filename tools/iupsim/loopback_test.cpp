#include "tools/iupsim/loopback.h"

#include <gtest/gtest.h>

#include "pc/testing/fake_clock.h"

namespace iup {
namespace {

using Bytes = std::vector<uint8_t>;

const Bytes kIdent = {0x20, 0x03, 0x43, 0xBA, 0xFF};
const Bytes kAck = {0x20, 0x03, 0x41, 0xBC, 0xFF};

Bytes take(pc::SerialPort& p) {
  Bytes got(64);
  long n = p.read(got.data(), got.size());
  got.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return got;
}

class LoopbackProgrammerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::set_clock(std::make_unique<pc::FakeClock>());
    pc::set_com_factory(nullptr);
  }
  void TearDown() override { pc::reset_com_ports(); }
};

TEST_F(LoopbackProgrammerTest, HostExchangesThroughTheComFactory) {
  Device dev;
  LoopbackProgrammer sim(dev);
  pc::set_com_factory([&](int) { return sim.connect(); });
  std::string err;
  auto port = pc::open_com(0, 2400, &err);
  ASSERT_TRUE(port) << err;
  ASSERT_TRUE(port->write(kIdent.data(), kIdent.size()));
  ASSERT_EQ(port->wait_readable(100), pc::WaitResult::Readable);
  EXPECT_EQ(take(*port), Bytes{0x04});
  ASSERT_TRUE(port->write(kAck.data(), kAck.size()));
  EXPECT_EQ(take(*port), (Bytes{0x00, 0x43, 0xBD, 0xFF}));
  port->close();

  // A second operation opens the port again and gets a fresh link.
  auto again = pc::open_com(0, 2400, &err);
  ASSERT_TRUE(again) << err;
  ASSERT_TRUE(again->write(kIdent.data(), kIdent.size()));
  EXPECT_EQ(take(*again), Bytes{0x04});
  EXPECT_EQ(sim.connections(), 2u);
}

TEST_F(LoopbackProgrammerTest, SilentDeviceTimesOutOnTheMachineClock) {
  Config c;
  c.faults.silent = true;
  Device dev(c);
  LoopbackProgrammer sim(dev);
  auto port = sim.connect();
  ASSERT_TRUE(port->open(2400));
  ASSERT_TRUE(port->write(kIdent.data(), kIdent.size()));
  uint64_t t0 = pc::monotonic_ms();
  EXPECT_EQ(port->wait_readable(3000), pc::WaitResult::Timeout);
  EXPECT_EQ(pc::monotonic_ms() - t0, 3000u);
}

TEST_F(LoopbackProgrammerTest, PacedAnswersTrickleOnTheMachineClock) {
  Device dev;
  LoopbackProgrammer sim(dev);
  sim.set_pace(true);
  auto port = sim.connect();
  ASSERT_TRUE(port->open(2400));
  const Bytes read0 = {0x20, 0x07, 0x52, 0x00, 0x00, 0x00, 0x10, 0x97, 0xFF};
  uint64_t t0 = pc::monotonic_ms();
  ASSERT_TRUE(port->write(read0.data(), read0.size()));
  EXPECT_TRUE(take(*port).empty()) << "nothing before the host waits";
  ASSERT_EQ(port->wait_readable(3000), pc::WaitResult::Readable);
  EXPECT_EQ(take(*port), Bytes{20});
  ASSERT_TRUE(port->write(kAck.data(), kAck.size()));
  Bytes got;
  while (got.size() < 20 && port->wait_readable(3000) == pc::WaitResult::Readable) {
    Bytes b = take(*port);
    EXPECT_EQ(b.size(), 1u);
    got.insert(got.end(), b.begin(), b.end());
  }
  ASSERT_EQ(got.size(), 20u);
  EXPECT_EQ(got[1], 0x52);
  EXPECT_EQ(pc::monotonic_ms() - t0, 21u * 1000 / 240);  // 21 bytes at 240 a second
}

TEST_F(LoopbackProgrammerTest, HangupLeavesTheHostsEndGone) {
  Config c;
  c.faults.hangup = 1;
  Device dev(c);
  LoopbackProgrammer sim(dev);
  auto port = sim.connect();
  ASSERT_TRUE(port->open(2400));
  ASSERT_TRUE(port->write(kIdent.data(), kIdent.size()));
  EXPECT_EQ(take(*port), Bytes{0x04});
  port->write(kAck.data(), kAck.size());
  take(*port);
  EXPECT_FALSE(port->gone());
  port->write(kIdent.data(), kIdent.size());
  EXPECT_EQ(port->wait_readable(1000), pc::WaitResult::Gone);
  EXPECT_TRUE(port->gone());
  // And it stays hung up for the next operation.
  auto next = sim.connect();
  EXPECT_FALSE(next->open(2400));
}

}  // namespace
}  // namespace iup
