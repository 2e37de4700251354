#include "pc/testing/loopback_serial.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/console.h"
#include "pc/testing/headless.h"

namespace pc {
namespace {

// No factory or pending break is left over from one test to the next; a
// break here only ends waits.
class Loopback : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    reset_com_ports();
    set_break_handler(nullptr);
    service_break();
  }
};

TEST_F(Loopback, ThroughTheFactoryRunsOnTheFakeClock) {
  install_headless();
  LoopbackSerial* far = nullptr;
  std::unique_ptr<LoopbackSerial> far_end;
  int made_for = -1;
  set_com_factory([&](int port) -> std::unique_ptr<SerialPort> {
    made_for = port;
    auto [host, dev] = LoopbackSerial::make_pair("sim");
    far_end = std::move(dev);
    far = far_end.get();
    // The far end answers every byte with its successor.
    far->on_receive([&] {
      char b;
      while (far->read(&b, 1) == 1) {
        char r = static_cast<char>(b + 1);
        far->write(&r, 1);
      }
    });
    return std::unique_ptr<SerialPort>(std::move(host));
  });
  std::string err;
  auto port = open_com(1, 2400, &err);
  ASSERT_NE(port, nullptr) << err;
  EXPECT_EQ(made_for, 1);
  ASSERT_TRUE(port->write("AB", 2));
  EXPECT_EQ(port->wait_readable(3000), WaitResult::Readable);
  char buf[4];
  ASSERT_EQ(port->read(buf, sizeof buf), 2);
  EXPECT_EQ(std::string(buf, 2), "BC");

  uint64_t t0 = fake_clock().monotonic_ms();
  EXPECT_EQ(port->wait_readable(3000), WaitResult::Timeout);
  EXPECT_EQ(fake_clock().monotonic_ms() - t0, 3000u);

  port->set_dtr(true);
  EXPECT_TRUE(far->carrier());
  port->set_dtr(false);
  EXPECT_FALSE(far->carrier());

  raise_break();
  EXPECT_EQ(port->wait_readable(3000), WaitResult::Break);
  service_break();

  // A pacing simulator delivers while the host waits.
  far->on_peer_wait([&] {
    sleep_ms(5);
    far->write("Z", 1);
  });
  t0 = fake_clock().monotonic_ms();
  EXPECT_EQ(port->wait_readable(3000), WaitResult::Readable);
  EXPECT_EQ(fake_clock().monotonic_ms() - t0, 5u);
  ASSERT_EQ(port->read(buf, 1), 1);
  far->on_peer_wait(nullptr);

  far->hang_up();
  EXPECT_EQ(port->wait_readable(3000), WaitResult::Gone);
  EXPECT_EQ(port->read(buf, 1), -1);
  EXPECT_FALSE(port->write("x", 1));

  // Without the factory the mapping is back.
  set_com_factory(nullptr);
  set_com_mapping(1, "/nonexistent/ttyY");
  EXPECT_EQ(open_com(1, 2400, &err), nullptr);
  EXPECT_NE(err.find("/nonexistent/ttyY"), std::string::npos);
}

TEST_F(Loopback, EndThatCloses) {
  auto [a, b] = LoopbackSerial::make_pair();
  ASSERT_TRUE(a->open(2400));
  EXPECT_EQ(a->baud(), 2400);
  EXPECT_FALSE(a->open(12345));
  b->write("hi", 2);
  b.reset();
  // Bytes sent before the far end closed are still there; then it is gone.
  char buf[4];
  EXPECT_EQ(a->read(buf, sizeof buf), 2);
  EXPECT_EQ(a->read(buf, sizeof buf), -1);
  EXPECT_EQ(a->wait_readable(10), WaitResult::Gone);
}

}  // namespace
}  // namespace pc
