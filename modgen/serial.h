// modgen's COM port driver for the EPROM programmer: the port table, a
// 2048-byte receive ring filled by the receive step, byte output, the
// wait-for-n-bytes with its time-out message, and the modem lines.
//
// The port is a pc::SerialPort (the device PC_COMn maps to, or what a test
// plugged in through pc::set_com_factory). Where the PC took bytes in from the
// UART's receive interrupt, com_isr() now moves whatever the device has into
// `buffer`; it alone advances `head`, the readers alone advance `tail`. Every
// reader (comhit, peek1c, getch_com, waitforchar) runs it first, so received
// bytes show up exactly where the interrupt would have delivered them.
//
// Typical operation:
//   if (!initport(options().comport)) return;  // failure already shown in window 0
//   set_baud(2400);
//   putch_com(...); if (waitforchar(1) == 0) c = getch_com();
//   closeport();
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "pc/serial.h"

namespace modgen {

struct com_port_def {
  uint16_t baseaddr;  // I/O base of the UART
  uint8_t isr;        // its IRQ line
};
extern const com_port_def port[4];

constexpr int kComBuffer = 2048;
// A wait for bytes gives up this long after it began (the programmer answers
// within milliseconds; a silent one is reported after 3 to 4 seconds).
constexpr int kWaitLimitMs = 3500;
// How long the time-out message stays up.
constexpr int kTimeoutMessageMs = 2000;

struct ComState {
  int base = 0;       // base address of the open port; 0 when none is open
  int async_irq = 0;  // its IRQ line
  char buffer[kComBuffer] = {};
  int head = 0;       // next write position, advanced by com_isr alone
  int tail = 0;       // next read position, advanced by the readers alone
  bool full = false;  // head caught up with tail: 2048 bytes unread
  int timeout = 0;    // 1 when the last wait ended by time-out (or the link failed)
  int divisor = 0;    // the baud-rate divisor set_baud programmed

  std::unique_ptr<pc::SerialPort> dev;  // the open device
  int port_num = -1;                    // which COM port dev is
  bool lost = false;                    // the device went away during this operation
  uint64_t dropped = 0;                 // bytes a full buffer had no room for
};
ComState& com();
// Closes any open port and gives program-load state.
void reset_com();

// Opens COM port port_num + 1 (0-3). When the device cannot be opened the
// reason (no such device, permission denied, in use) is shown in window 0
// with a key prompt, and the result is 0; else 1.
int initport(int port_num);
// Programs the divisor 115200 / rate (2400 gives 48).
void set_baud(unsigned long rate);
// Closes the open port; nothing when none is open.
void closeport();

// The receive step: moves what the device has into `buffer`. A full buffer
// drops further bytes (they never make it look empty). A device that has
// gone sets `lost`.
void com_isr();

void putch_com(char ch);
char getch_com();  // the next byte, or 0 at once when none is waiting
char peek1c();     // the same without taking it
int comhit();      // 1 when a byte is waiting
void dump_com();   // discards everything received
// Discards everything received and whatever more comes in until the line has
// been quiet for quiet_ms (at most a fifth of a second in all): the tail of an
// answer that was longer than it said is still on its way when the next
// command is due.
void flush_com(int quiet_ms);
// Bytes waiting in `buffer`.
int com_waiting();

void dtr(int on);
void rts(int on);
int cdet();   // 1 when the modem status shows carrier detect
long timer();  // calendar time in whole seconds
// Waits ms milliseconds on the machine clock; a Ctrl-Break cuts in at once.
void pause_ms(int ms);

// Waits until exactly n bytes are waiting: 0, or -1 after a time-out (window
// 0 "Command timeout." / "Dumping Serial Buffer." for 2 s, buffer discarded,
// `timeout` = 1). The wait blocks in poll() and is measured on the monotonic
// clock. A device that goes away ends the wait at once with "Programmer
// connection lost." in window 0 (shown once per operation; later waits of the
// same operation return -1 silently). Ctrl-C runs the program's break handler.
//
// With guard_ms > 0 the n bytes count only once the line has brought nothing
// more for guard_ms after the n-th (or for as long as the n bytes took to
// come, when that was shorter: a line that delivered them at once would have
// delivered more at once too). A longer answer is thus not accepted: the wait
// goes on to its time-out, which discards it.
int waitforchar(int n, int guard_ms = 0);

// How long an answer is guarded (waitforchar's guard_ms) at the open port's
// rate: two character times (see serial.cpp).
int answer_guard_ms();

// True once the device has gone during this operation: the callers stop.
inline bool link_lost() { return com().lost; }

// Sends s on COM port port + 1 at 2400 baud 8N1, opening the port for the
// purpose unless it is the one already open. 1 when every byte went out.
int comout(const char* s, int port);

}  // namespace modgen
