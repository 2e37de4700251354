#include "modgen/com_driver.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "modgen/link_trace.h"
#include "pc/clock.h"
#include "pc/environment.h"

namespace modgen {

namespace {

void start_over(ComState& c) {
  c.head = c.tail = 0;
  c.full = false;
  c.lost = false;
  c.dropped = 0;
}

}  // namespace

ComState& com() {
  static ComState s;
  return s;
}

void reset_com() {
  closeport();
  ComState& c = com();
  c.dev.reset();
  c.port_num = -1;
  c.baud = 0;
  c.trace_stopped.clear();
  start_over(c);
  std::memset(c.buffer, 0, sizeof c.buffer);
}

bool initport(int port_num, std::string* why) {
  ComState& c = com();
  closeport();
  start_over(c);
  c.trace_stopped.clear();  // a new operation, a new trace
  if (port_num < 0 || port_num > 3) port_num = 0;
  std::string error;
  std::unique_ptr<pc::SerialPort> dev = pc::open_com(port_num, 2400, &error);
  if (dev) {
    // The trace sits around the opened device: nothing above knows of it.
    const char* trace = pc::env("MODGEN_TRACE");
    if (trace && *trace) {
      dev = trace_port(std::move(dev), trace, "COM" + std::to_string(port_num + 1) + " at 2400 baud",
                       &error, [](const std::string& reason) { com().trace_stopped = reason; });
    }
  }
  if (!dev) {
    if (why) *why = error;
    return false;
  }
  attach_port(std::move(dev), why);
  c.port_num = port_num;
  return true;
}

bool attach_port(std::unique_ptr<pc::SerialPort> dev, std::string* why) {
  ComState& c = com();
  if (c.dev.get() != dev.get()) closeport();
  if (!dev || !dev->is_open()) {
    if (why) *why = dev && !dev->error().empty() ? dev->error() : "The port is not open.";
    return false;
  }
  start_over(c);
  c.dev = std::move(dev);
  c.port_num = -1;
  c.baud = 2400;
  dtr(1);
  rts(1);
  return true;
}

std::string take_trace_stopped() {
  std::string said;
  said.swap(com().trace_stopped);
  return said;
}

void set_baud(unsigned long rate) {
  ComState& c = com();
  if (rate == 0) return;
  const int baud = static_cast<int>(std::min<unsigned long>(rate, 115200));
  if (baud == c.baud || !c.dev) {
    c.baud = baud;
    return;
  }
  c.baud = baud;
  // The device opens at one rate; another rate means opening it again.
  if (!c.dev->open(baud)) c.lost = true;
}

void closeport() {
  ComState& c = com();
  if (!c.dev) return;
  // No drain: every command has been answered (or given up on) by now, and
  // a line that takes nothing more must not hold the program here.
  c.dev->close();
  c.dev.reset();
  c.port_num = -1;
}

void take_received() {
  ComState& c = com();
  if (!c.dev || c.lost) return;
  uint8_t chunk[512];
  // Bounded, so that a device that never stops sending cannot hold us here.
  for (int round = 0; round < 16; ++round) {
    long r = c.dev->read(chunk, sizeof chunk);
    if (r < 0) {
      c.lost = true;
      return;
    }
    for (long i = 0; i < r; ++i) {
      if (c.full) {
        ++c.dropped;
        continue;
      }
      c.buffer[c.head] = static_cast<char>(chunk[i]);
      c.head = (c.head + 1) % kComBuffer;
      if (c.head == c.tail) c.full = true;
    }
    if (r < static_cast<long>(sizeof chunk)) return;
  }
}

int com_waiting() {
  const ComState& c = com();
  if (c.full) return kComBuffer;
  return (c.head - c.tail + kComBuffer) % kComBuffer;
}

void put_com(const uint8_t* s, int n) {
  ComState& c = com();
  if (!c.dev || c.lost || n <= 0) return;
  if (!c.dev->write(s, static_cast<size_t>(n))) c.lost = true;
}

void putch_com(char ch) { put_com(reinterpret_cast<const uint8_t*>(&ch), 1); }

char getch_com() {
  take_received();
  ComState& c = com();
  if (com_waiting() == 0) return 0;
  char ch = c.buffer[c.tail];
  c.tail = (c.tail + 1) % kComBuffer;
  c.full = false;
  return ch;
}

char peek1c() {
  take_received();
  if (com_waiting() == 0) return 0;
  return com().buffer[com().tail];
}

int comhit() {
  take_received();
  return com_waiting() > 0 ? 1 : 0;
}

void dump_com() {
  ComState& c = com();
  c.head = c.tail = 0;
  c.full = false;
}

LinkStatus discard_until_quiet(int quiet_ms) {
  constexpr int kLimitMs = 200;
  ComState& c = com();
  take_received();
  dump_com();
  if (!c.dev || c.lost) return c.lost ? LinkStatus::lost : LinkStatus::ok;
  const uint64_t start = pc::monotonic_ms();
  // Bounded by time and, should the clock stand still (a test's), by rounds.
  for (int round = 0; round < 256 && pc::monotonic_ms() - start < static_cast<uint64_t>(kLimitMs);
       ++round) {
    pc::WaitResult w = c.dev->wait_readable(quiet_ms);
    if (w == pc::WaitResult::Break) return LinkStatus::brk;
    if (w == pc::WaitResult::Gone) c.lost = true;
    if (w != pc::WaitResult::Readable) break;
    const int before = com_waiting();
    take_received();
    const bool got = com_waiting() != before || c.full;
    dump_com();
    if (!got) pc::sleep_ms(1);  // readable yet empty: do not spin on it
  }
  return c.lost ? LinkStatus::lost : LinkStatus::ok;
}

void dtr(int on) {
  if (com().dev) com().dev->set_dtr(on != 0);
}

void rts(int on) {
  if (com().dev) com().dev->set_rts(on != 0);
}

int cdet() { return com().dev && com().dev->carrier() ? 1 : 0; }

long timer() { return static_cast<long>(pc::clock().calendar_seconds()); }

int answer_guard_ms() {
  // A byte that still belongs to an answer follows its last one back to back:
  // one character time later (10 bits at the line's rate, 4.2 ms at 2400
  // baud). A USB serial adapter hands bytes on in 1 ms frames once its
  // latency timer is low (the port asks for that where the driver offers it),
  // and the machine has to wake up for them: half a character time more
  // covers both. Nothing else may go on the line meanwhile (one command
  // outstanding), so every millisecond here is the line's.
  const int baud = com().baud > 0 ? com().baud : 2400;
  return 15 * 1000 / baud;
}

LinkStatus wait_quiet(int n, int quiet_ms, uint64_t deadline) {
  ComState& c = com();
  if (c.lost) return LinkStatus::lost;
  // While n bytes are waiting: when the watch over them ends.
  uint64_t settled_at = 0;
  bool have_n = false;
  int idle_wakeups = 0;
  while (c.dev) {
    take_received();
    if (c.lost) return LinkStatus::lost;
    const uint64_t now = pc::monotonic_ms();
    const bool exact = com_waiting() == n;
    if (exact && !have_n) {
      have_n = true;
      settled_at = now + static_cast<uint64_t>(std::max(quiet_ms, 0));
    }
    if (!exact) have_n = false;
    if (exact && now >= settled_at) return LinkStatus::ok;
    if (now >= deadline) break;
    const uint64_t until = exact ? std::min(settled_at, deadline) : deadline;
    const int before = com_waiting();
    pc::WaitResult w = c.dev->wait_readable(static_cast<int>(until - now));
    // The operation serves the break (the program's handler ends the
    // program; should it return, the user still asked to stop).
    if (w == pc::WaitResult::Break) return LinkStatus::brk;
    if (w == pc::WaitResult::Gone) {
      c.lost = true;
      continue;
    }
    if (w == pc::WaitResult::Timeout) {
      // Nothing more came over the n bytes: they are the answer.
      if (exact) return LinkStatus::ok;
      // The device waited all the time there was.
      break;
    }
    // Readable with nothing to read, again and again: do not spin on it.
    take_received();
    if (com_waiting() == before && !c.lost && ++idle_wakeups >= 3) {
      pc::sleep_ms(10);
      idle_wakeups = 0;
    }
  }
  return LinkStatus::timeout;
}

LinkStatus waitforchar(int n) { return wait_quiet(n, 0, pc::monotonic_ms() + kWaitLimitMs); }

std::string lost_reason() {
  const ComState& c = com();
  return c.dev && !c.dev->error().empty() ? c.dev->error() : "The device has gone.";
}

int comout(const char* s, int port_num) {
  ComState& c = com();
  pc::SerialPort* dev = nullptr;
  std::unique_ptr<pc::SerialPort> own;
  if (c.dev && c.port_num == port_num) {
    dev = c.dev.get();
  } else {
    std::string error;
    own = pc::open_com(port_num, 2400, &error);
    if (!own) return 0;
    dev = own.get();
  }
  bool ok = dev->write(s, std::strlen(s));
  if (own) {
    own->drain();
    own->close();
  }
  return ok ? 1 : 0;
}

}  // namespace modgen
