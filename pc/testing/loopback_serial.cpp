#include "pc/testing/loopback_serial.h"

#include "pc/clock.h"
#include "pc/console.h"

namespace pc {

struct LoopbackSerial::Link {
  std::deque<uint8_t> inbox[2];
  LoopbackSerial* ends[2] = {nullptr, nullptr};
  bool closed[2] = {false, false};
  bool dtr[2] = {false, false};
  bool hung_up = false;
};

std::pair<std::unique_ptr<LoopbackSerial>, std::unique_ptr<LoopbackSerial>> LoopbackSerial::make_pair(
    const std::string& name) {
  auto link = std::make_shared<Link>();
  std::unique_ptr<LoopbackSerial> a(new LoopbackSerial(link, 0, name));
  std::unique_ptr<LoopbackSerial> b(new LoopbackSerial(link, 1, name + " (far end)"));
  return {std::move(a), std::move(b)};
}

LoopbackSerial::LoopbackSerial(std::shared_ptr<Link> link, int side, std::string name)
    : link_(std::move(link)), side_(side), name_(std::move(name)) {
  link_->ends[side_] = this;
}

LoopbackSerial::~LoopbackSerial() {
  link_->closed[side_] = true;
  link_->ends[side_] = nullptr;
}

std::deque<uint8_t>& LoopbackSerial::inbox() { return link_->inbox[side_]; }

bool LoopbackSerial::gone() const { return link_->hung_up || link_->closed[0] || link_->closed[1]; }

bool LoopbackSerial::open(int baud) {
  if (!baud_supported(baud)) {
    error_ = name_ + ": " + std::to_string(baud) + " baud is not a rate the port offers.";
    return false;
  }
  if (gone()) {
    error_ = name_ + ": the link has gone.";
    return false;
  }
  baud_ = baud;
  open_ = true;
  return true;
}

void LoopbackSerial::close() {
  open_ = false;
  link_->closed[side_] = true;
}

bool LoopbackSerial::write(const void* data, size_t n) {
  if (gone()) {
    error_ = name_ + ": the device has gone (hung up or unplugged).";
    return false;
  }
  const int other = 1 - side_;
  const auto* p = static_cast<const uint8_t*>(data);
  link_->inbox[other].insert(link_->inbox[other].end(), p, p + n);
  LoopbackSerial* peer = link_->ends[other];
  if (peer && peer->on_receive_ && n > 0) {
    auto fn = peer->on_receive_;  // the callback may replace itself
    fn();
  }
  return true;
}

long LoopbackSerial::read(void* buf, size_t n) {
  auto& in = inbox();
  if (in.empty()) return gone() ? -1 : 0;
  size_t k = n < in.size() ? n : in.size();
  auto* out = static_cast<uint8_t*>(buf);
  for (size_t i = 0; i < k; ++i) {
    out[i] = in.front();
    in.pop_front();
  }
  return static_cast<long>(k);
}

WaitResult LoopbackSerial::wait_readable(int timeout_ms) {
  if (break_pending()) return WaitResult::Break;
  if (!inbox().empty()) return WaitResult::Readable;
  if (gone()) return WaitResult::Gone;
  LoopbackSerial* peer = link_->ends[1 - side_];
  if (peer && peer->on_peer_wait_) {
    auto fn = peer->on_peer_wait_;
    fn();
    if (break_pending()) return WaitResult::Break;
    if (!inbox().empty()) return WaitResult::Readable;
    if (gone()) return WaitResult::Gone;
  }
  // Nobody else can deliver bytes in this single-threaded link: the wait runs
  // out. Without a limit it would never end, so it ends at once.
  if (timeout_ms > 0) sleep_ms(timeout_ms);
  return WaitResult::Timeout;
}

void LoopbackSerial::set_dtr(bool on) {
  dtr_ = on;
  link_->dtr[side_] = on;
}

void LoopbackSerial::set_rts(bool on) { rts_ = on; }

bool LoopbackSerial::carrier() { return !gone() && link_->dtr[1 - side_]; }

void LoopbackSerial::discard_input() { inbox().clear(); }

void LoopbackSerial::hang_up() { link_->hung_up = true; }

size_t LoopbackSerial::pending() const { return link_->inbox[side_].size(); }

}  // namespace pc
