// An in-memory serial link for tests and simulators.
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "pc/serial.h"

namespace pc {

// An in-memory pair of connected ports, for tests and simulators. Bytes one
// end writes arrive at the other end at once. A wait with nothing to read
// advances the machine clock by the time-out (pc::sleep_ms) instead of
// sleeping, so time-outs run in no real time on the fake clock. An end that is
// closed or destroyed leaves its peer gone.
class LoopbackSerial : public SerialPort {
 public:
  // Makes the two ends of one link.
  static std::pair<std::unique_ptr<LoopbackSerial>, std::unique_ptr<LoopbackSerial>> make_pair(
      const std::string& name = "loopback");
  ~LoopbackSerial() override;

  bool open(int baud) override;
  void close() override;
  bool is_open() const override { return open_; }
  bool write(const void* data, size_t n) override;
  long read(void* buf, size_t n) override;
  WaitResult wait_readable(int timeout_ms) override;
  void set_dtr(bool on) override;
  void set_rts(bool on) override;
  bool carrier() override;  // the peer's DTR, as on a null-modem cable
  void drain() override {}
  void discard_input() override;
  bool gone() const override;
  const std::string& error() const override { return error_; }
  std::string name() const override { return name_; }

  // Called after bytes have arrived at this end (a simulator answers from it).
  void on_receive(std::function<void()> fn) { on_receive_ = std::move(fn); }
  // Called when the other end waits with nothing to read, before the clock
  // moves: a simulator on this end that paces its answers delivers the next
  // bytes here (advancing the clock by the time they took).
  void on_peer_wait(std::function<void()> fn) { on_peer_wait_ = std::move(fn); }
  // Ends the link, as pulling the cable: both ends are gone.
  void hang_up();
  bool dtr() const { return dtr_; }
  bool rts() const { return rts_; }
  int baud() const { return baud_; }
  size_t pending() const;  // bytes waiting at this end

 private:
  struct Link;
  LoopbackSerial(std::shared_ptr<Link> link, int side, std::string name);
  std::deque<uint8_t>& inbox();

  std::shared_ptr<Link> link_;
  int side_;
  std::string name_;
  bool open_ = false;
  bool dtr_ = false;
  bool rts_ = false;
  int baud_ = 0;
  std::string error_;
  std::function<void()> on_receive_;
  std::function<void()> on_peer_wait_;
};

}  // namespace pc
