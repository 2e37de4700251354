#include "modgen/serial.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "modgen/shell.h"
#include "modgen/shorten.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "ui/windows.h"

namespace modgen {

const com_port_def port[4] = {
    {0x3F8, 4},
    {0x2F8, 3},
    {0x3E8, 4},
    {0x2E8, 3},
};

namespace {

// Whether the lost link has been reported in this operation.
bool g_lost_shown = false;

// Cuts text at spaces into lines of at most width characters (a word longer
// than a line is cut where the line ends).
std::vector<std::string> wrap(const std::string& text, size_t width) {
  std::vector<std::string> lines;
  std::string line;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t j = text.find(' ', i);
    if (j == std::string::npos) j = text.size();
    std::string word = text.substr(i, j - i);
    i = j;
    if (word.empty()) break;
    while (word.size() > width) {
      if (!line.empty()) lines.push_back(line), line.clear();
      lines.push_back(word.substr(0, width));
      word.erase(0, width);
    }
    if (line.empty()) {
      line = word;
    } else if (line.size() + 1 + word.size() <= width) {
      line += ' ' + word;
    } else {
      lines.push_back(line);
      line = word;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Window 0 with a heading line (left out when the reason needs every row) and
// the reason below it, then the standard key prompt on the last row.
void show_failure(const std::string& heading, const std::string& reason) {
  constexpr size_t kWidth = 57;  // the interior less a margin on each side
  constexpr size_t kRows = 4;    // rows above the key prompt
  ui::open_window(0);
  std::vector<std::string> lines = wrap(reason, kWidth);
  if (lines.size() < kRows) lines.insert(lines.begin(), heading);
  if (lines.size() > kRows) lines.resize(kRows);
  for (size_t i = 0; i < lines.size(); ++i) {
    ui::w_xy(1, static_cast<int>(i));
    ui::w_puts(lines[i].c_str());
  }
  io_prompt("");
  ui::close_window();
}

void report_lost() {
  ComState& c = com();
  c.timeout = 1;
  if (g_lost_shown) return;
  g_lost_shown = true;
  std::string why = c.dev && !c.dev->error().empty() ? c.dev->error() : "The device has gone.";
  show_failure("Programmer connection lost.", why);
}

void show_timeout() {
  ui::open_window(0);
  ui::w_xy(20, 1);
  ui::w_puts("Command timeout.");
  ui::w_xy(17, 2);
  ui::w_puts("Dumping Serial Buffer.");
  // Where the answer should have come from, and why that usually fails. Bytes
  // still waiting mean the programmer did answer, with more or fewer bytes
  // than the wait was for: "No answer" would send the user to the wrong cause.
  const ComState& c = com();
  const std::string where = c.dev ? c.dev->name() : "the port";
  const bool answered = com_waiting() > 0;
  ui::w_xy(1, 3);
  ui::w_puts(shorten_middle((answered ? "Bad answer on " : "No answer on ") + where + ".", 57).c_str());
  ui::w_xy(1, 4);
  ui::w_puts(answered ? "More or fewer bytes came than the answer should have."
                      : "Programmer off? Wrong port? Another program reading it?");
  dump_com();
  pause_ms(kTimeoutMessageMs);
  ui::close_window();
}

void start_over(ComState& c) {
  c.head = c.tail = 0;
  c.full = false;
  c.timeout = 0;
  c.lost = false;
  c.dropped = 0;
  g_lost_shown = false;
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
  c.divisor = 0;
  c.async_irq = 0;
  start_over(c);
  std::memset(c.buffer, 0, sizeof c.buffer);
}

int initport(int port_num) {
  ComState& c = com();
  closeport();
  start_over(c);
  if (port_num < 0 || port_num > 3) port_num = 0;
  std::string error;
  std::unique_ptr<pc::SerialPort> dev = pc::open_com(port_num, 2400, &error);
  const std::string name = "COM" + std::to_string(port_num + 1);
  if (!dev) {
    show_failure(name + ": the programmer's port cannot be opened.", error);
    return 0;
  }
  c.dev = std::move(dev);
  c.port_num = port_num;
  c.base = port[port_num].baseaddr;
  c.async_irq = port[port_num].isr;
  c.divisor = 115200 / 2400;
  dtr(1);
  rts(1);
  return 1;
}

void set_baud(unsigned long rate) {
  ComState& c = com();
  if (rate == 0) return;
  int divisor = static_cast<int>(115200.0 / static_cast<double>(rate));
  if (divisor < 1) divisor = 1;
  if (divisor == c.divisor || !c.dev) {
    c.divisor = divisor;
    return;
  }
  c.divisor = divisor;
  // The device opens at one rate; another rate means opening it again.
  if (!c.dev->open(115200 / divisor)) c.lost = true;
}

void closeport() {
  ComState& c = com();
  if (c.base == 0 && !c.dev) return;
  if (c.dev) {
    // No drain: every command has been answered (or given up on) by now, and
    // a line that takes nothing more must not hold the program here.
    c.dev->close();
    c.dev.reset();
  }
  c.base = 0;
  c.port_num = -1;
}

void com_isr() {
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

void putch_com(char ch) {
  ComState& c = com();
  if (!c.dev || c.lost) return;
  if (!c.dev->write(&ch, 1)) c.lost = true;
}

char getch_com() {
  com_isr();
  ComState& c = com();
  if (com_waiting() == 0) return 0;
  char ch = c.buffer[c.tail];
  c.tail = (c.tail + 1) % kComBuffer;
  c.full = false;
  return ch;
}

char peek1c() {
  com_isr();
  if (com_waiting() == 0) return 0;
  return com().buffer[com().tail];
}

int comhit() {
  com_isr();
  return com_waiting() > 0 ? 1 : 0;
}

void dump_com() {
  ComState& c = com();
  c.head = c.tail = 0;
  c.full = false;
}

void flush_com(int quiet_ms) {
  constexpr int kLimitMs = 200;
  ComState& c = com();
  com_isr();
  dump_com();
  if (!c.dev || c.lost) return;
  if (pc::has_console()) pc::present();
  const uint64_t start = pc::monotonic_ms();
  // Bounded by time and, should the clock stand still (a test's), by rounds.
  for (int round = 0; round < 256 && pc::monotonic_ms() - start < static_cast<uint64_t>(kLimitMs); ++round) {
    pc::WaitResult w = c.dev->wait_readable(quiet_ms);
    if (w == pc::WaitResult::Break) {
      pc::service_break();
      continue;
    }
    if (w == pc::WaitResult::Gone) c.lost = true;
    if (w != pc::WaitResult::Readable) break;
    const int before = com_waiting();
    com_isr();
    const bool got = com_waiting() != before || c.full;
    dump_com();
    if (!got) pc::sleep_ms(1);  // readable yet empty: do not spin on it
  }
}

void dtr(int on) {
  if (com().dev) com().dev->set_dtr(on != 0);
}

void rts(int on) {
  if (com().dev) com().dev->set_rts(on != 0);
}

int cdet() { return com().dev && com().dev->carrier() ? 1 : 0; }

long timer() { return static_cast<long>(pc::clock().calendar_seconds()); }

void pause_ms(int ms) {
  // In slices, so that a Ctrl-Break during the pause is served at once.
  constexpr int kSlice = 50;
  if (pc::has_console()) pc::present();  // what the pause is for must be on the screen
  while (ms > 0) {
    pc::service_break();
    int step = ms < kSlice ? ms : kSlice;
    pc::sleep_ms(step);
    ms -= step;
  }
  pc::service_break();
}

int answer_guard_ms() {
  // A byte that still belongs to an answer follows its last one back to back:
  // one character time later (10 bits at the line's rate, 4.2 ms at 2400
  // baud). A USB serial adapter hands bytes on in 1 ms frames once its
  // latency timer is low (the port asks for that where the driver offers it),
  // and the machine has to wake up for them: a second character time covers
  // both. Longer would cost every exchange as much again at the line's pace.
  const int divisor = com().divisor > 0 ? com().divisor : 115200 / 2400;
  return 2 * 10 * 1000 * divisor / 115200;
}

int waitforchar(int n, int guard_ms) {
  ComState& c = com();
  c.timeout = 0;
  if (c.lost) {
    report_lost();
    return -1;
  }
  const uint64_t start = pc::monotonic_ms();
  const uint64_t limit = start + kWaitLimitMs;
  // While n bytes are waiting: when the guard over them ends.
  uint64_t settled_at = 0;
  bool have_n = false;
  int idle_wakeups = 0;
  while (c.dev) {
    com_isr();
    if (c.lost) {
      report_lost();
      return -1;
    }
    const uint64_t now = pc::monotonic_ms();
    const bool exact = com_waiting() == n;
    if (exact && !have_n) {
      have_n = true;
      const uint64_t took = now - start;
      settled_at = now + (guard_ms > 0 ? std::min<uint64_t>(static_cast<uint64_t>(guard_ms), took) : 0);
    }
    if (!exact) have_n = false;
    if (exact && now >= settled_at) return 0;
    if (now >= limit) break;
    const uint64_t until = exact ? std::min(settled_at, limit) : limit;
    if (pc::has_console()) pc::present();  // what the operation shows stays up to date while it waits
    const int before = com_waiting();
    pc::WaitResult w = c.dev->wait_readable(static_cast<int>(until - now));
    if (w == pc::WaitResult::Break) {
      pc::service_break();
      continue;
    }
    if (w == pc::WaitResult::Gone) {
      c.lost = true;
      continue;
    }
    if (w == pc::WaitResult::Timeout) {
      // Nothing more came over the n bytes: they are the answer.
      if (exact) return 0;
      // The device waited all the time there was.
      break;
    }
    // Readable with nothing to read, again and again: do not spin on it.
    com_isr();
    if (com_waiting() == before && !c.lost && ++idle_wakeups >= 3) {
      pc::sleep_ms(10);
      idle_wakeups = 0;
    }
  }
  show_timeout();
  c.timeout = 1;
  return -1;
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
