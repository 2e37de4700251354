// modgen's COM port driver for the EPROM programmer: a 2048-byte receive
// ring, byte output, the wait for n bytes, and the modem lines.
//
// The port is a pc::SerialPort: the device PC_COMn maps to, or what a test
// plugged in through pc::set_com_factory, wrapped in a trace when
// MODGEN_TRACE names a file (initport); or any port handed over whole
// (attach_port: the page's Web Serial port). Where the PC took bytes in from the UART's
// receive interrupt, take_received() moves whatever the device has into
// `buffer`; it alone advances `head`, the readers alone advance `tail`.
// Every reader (comhit, peek1c, getch_com, waitforchar) runs it first, so
// received bytes show up exactly where the interrupt would have put them.
//
// Nothing here draws or reads keys: the waits say what they came to
// (LinkStatus), and the programmer operations report it. It needs only pc's
// serial ports and clock (a Ctrl-Break reaches it as the port's wait says so).
//
// Typical operation:
//   std::string why;
//   if (!initport(options().comport, &why)) { show why; return; }
//   set_baud(2400);
//   putch_com(...); if (waitforchar(1) == LinkStatus::ok) c = getch_com();
//   closeport();
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "pc/serial.h"

namespace modgen {

constexpr int kComBuffer = 2048;
// A wait for bytes gives up this long after it began (the programmer answers
// within milliseconds; a silent one is reported after 3 to 4 seconds).
constexpr int kWaitLimitMs = 3500;

// What a wait on the line, or a command exchange, came to.
enum class LinkStatus {
  ok,
  timeout,     // the bytes awaited did not come, or more came than awaited
  bad_length,  // the length byte announced no answer a buffer can hold
  lost,        // the device went away (for the rest of the operation)
  brk,         // a Ctrl-Break cut the wait short (the operation serves it)
};

struct ComState {
  char buffer[kComBuffer] = {};
  int head = 0;       // next write position, advanced by take_received alone
  int tail = 0;       // next read position, advanced by the readers alone
  bool full = false;  // head caught up with tail: 2048 bytes unread
  int baud = 0;       // the rate set_baud asked for; 0 before

  // Why the trace stopped part-way (MODGEN_TRACE), until it is said. Before
  // dev: its trace may stop as it is destroyed.
  std::string trace_stopped;
  std::unique_ptr<pc::SerialPort> dev;  // the open device
  int port_num = -1;                    // which COM port dev is
  bool lost = false;                    // the device went away during this operation
  uint64_t dropped = 0;                 // bytes a full buffer had no room for
};
ComState& com();
// Closes any open port and gives program-load state.
void reset_com();

// Opens COM port port_num + 1 (0-3) at 2400 baud with DTR and RTS on. When
// the device cannot be opened the result is false and *why says why (no such
// device, permission denied, in use, a trace file that cannot be written).
bool initport(int port_num, std::string* why);
// Takes an opened port as the open port (at 2400 baud, DTR and RTS on),
// closing any other; no trace. False, with *why, when dev is null or shut.
bool attach_port(std::unique_ptr<pc::SerialPort> dev, std::string* why);
// Sets the line's rate (the device opens again at another rate).
void set_baud(unsigned long rate);
// Closes the open port; nothing when none is open.
void closeport();

// The receive step: moves what the device has into `buffer`. A full buffer
// drops further bytes (they never make it look empty). A device that has
// gone sets `lost`.
void take_received();

void putch_com(char ch);
// Sends n bytes at once.
void put_com(const uint8_t* s, int n);
char getch_com();  // the next byte, or 0 at once when none is waiting
char peek1c();     // the same without taking it
int comhit();      // 1 when a byte is waiting
void dump_com();   // discards everything received
// Discards everything received and whatever more comes in until the line has
// been quiet for quiet_ms (at most a fifth of a second in all): the tail of an
// answer that was longer than it said is still on its way when the next
// command is due. ok, or lost or brk when the wait was cut short.
LinkStatus discard_until_quiet(int quiet_ms);
// Bytes waiting in `buffer`.
int com_waiting();

void dtr(int on);
void rts(int on);
int cdet();    // 1 when the modem status shows carrier detect
long timer();  // calendar time in whole seconds

// Waits until exactly n bytes are waiting: ok, or timeout when the wait
// limit passed first (with fewer or more bytes than n; they stay in the
// buffer), lost when the device has gone (at once, and for every later wait
// of the operation), brk after a Ctrl-Break whose handler returned. The wait
// blocks in poll() and is measured on the monotonic clock.
LinkStatus waitforchar(int n);

// After waitforchar(n): the n bytes count only once the line has brought
// nothing more for quiet_ms. A longer answer is thus not accepted: the wait
// goes on until deadline (the monotonic clock) and ends with timeout.
LinkStatus wait_quiet(int n, int quiet_ms, uint64_t deadline);

// How long an answer is watched for more bytes (wait_quiet's quiet_ms) at
// the open port's rate: a character time and a half (see com_driver.cpp).
int answer_guard_ms();

// Why the device went away, for the message.
std::string lost_reason();

// Why the trace of the last operation (MODGEN_TRACE) stopped before its end
// ("No space left on device"), or "" when it did not; said once: taking it
// clears it.
std::string take_trace_stopped();

// Sends s on COM port port + 1 at 2400 baud 8N1, opening the port for the
// purpose unless it is the one already open. 1 when every byte went out.
int comout(const char* s, int port);

}  // namespace modgen
