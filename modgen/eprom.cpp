#include "modgen/eprom.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "modgen/backup.h"
#include "modgen/shorten.h"
#include "modgen/entry.h"
#include "modgen/image.h"
#include "modgen/options.h"
#include "modgen/protocol.h"
#include "modgen/serial.h"
#include "modgen/menu.h"
#include "ui/keyboard.h"
#include "ui/windows.h"

namespace modgen {

namespace {

// The type names a programmer may offer before we stop asking: it should
// come back to its first one long before this.
constexpr int kMaxTypeSteps = 256;

// Where mode m lies in the EPROM.
byte addr_low(int m) { return static_cast<byte>((16 * m) & 0xFF); }
byte addr_mid(int m) { return static_cast<byte>((16 * m) >> 8); }

constexpr int kRecordBytes = 16;
uint8_t* record(int m) { return image().bytes() + kRecordBytes * m; }

constexpr int kStatusWindow = 31;
constexpr int kProgressRow = 4;
constexpr int kBarCells = 40;

void clear_row(int y) {
  ui::setwcolor(0);
  ui::w_xy(0, y);
  ui::w_puts("                                                           ");
}

EpromState g_op;

int show_status(byte st) {
  const char* text = completion_text(st & 0x0F);
  const char* nl = std::strchr(text, '\n');
  g_op.second_line = nl && nl[1] != '\0';
  clear_row(kProgressRow);
  return printstatusbyte(st);
}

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

// How long the time-out and bad-response messages stay up.
constexpr int kLinkMessageMs = 2000;

// Window 0 with a link failure's text at (x, 1) and what becomes of the
// input below it.
void open_dumping(int x, const char* text) {
  ui::open_window(0);
  ui::w_xy(x, 1);
  ui::w_puts(text);
  ui::w_xy(17, 2);
  ui::w_puts("Dumping Serial Buffer.");
}

// The input goes as the message says; it stays up for 2 s.
void dump_and_close() {
  take_received();
  dump_com();
  pause_ms(kLinkMessageMs);
  ui::close_window();
}

void show_timeout() {
  open_dumping(20, "Command timeout.");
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
  dump_and_close();
}

void show_bad_response() {
  open_dumping(15, "Bad response from programmer.");
  dump_and_close();
}

// Once per operation: later exchanges of it end at once, silently.
void show_lost() {
  if (g_op.lost_shown) return;
  g_op.lost_shown = true;
  show_failure("Programmer connection lost.", lost_reason());
}

// The one place where what the link came to is shown. True when the step
// went through.
bool went_through(LinkStatus s) {
  g_op.link = s;
  switch (s) {
    case LinkStatus::ok: return true;
    case LinkStatus::timeout: show_timeout(); break;
    case LinkStatus::bad_length: show_bad_response(); break;
    case LinkStatus::lost: show_lost(); break;
    case LinkStatus::brk: break;  // the user asked to stop
  }
  return false;
}

// The link is gone or the user stopped: no further command goes out.
bool stopped() { return g_op.link == LinkStatus::lost || g_op.link == LinkStatus::brk; }
// The last exchange failed (what the operation looks at after the type
// selection and the blank check).
bool timed_out() { return g_op.link != LinkStatus::ok; }

// One exchange of a simple command; the status byte, or -1 when it failed
// at either step.
int exchange(char ch, resp_buf buf) {
  const Announced a = send_cmd(ch);
  if (!went_through(a.status)) return -1;
  if (!went_through(get_resp_pkt(a.len, buf))) return -1;
  return buf[0];
}

// A message in window 0 at (x, y), a second line below it when given, then
// a key.
void message_box(int x, int y, const char* text, bool prompt, const char* second = nullptr) {
  ui::open_window(0);
  ui::w_xy(x, y);
  ui::w_puts(text);
  if (second) {
    ui::w_xy(x, y + 1);
    ui::w_puts(second);
  }
  if (prompt)
    io_prompt("");
  else
    ui::waitforio();
  ui::close_window();
}

// The last row of the status window: a bar and "Mode n of m".
void show_progress(int n, int m) {
  const int filled = m > 0 ? n * kBarCells / m : 0;
  std::string bar;
  for (int i = 0; i < kBarCells; ++i) bar += static_cast<char>(i < filled ? 0xDB : 0xB0);
  char count[24];
  std::snprintf(count, sizeof count, " Mode %d of %d ", n, m);
  clear_row(kProgressRow);
  ui::setwcolor(2);
  ui::w_xy(1, kProgressRow);
  ui::w_puts(bar.c_str());
  ui::setwcolor(0);
  ui::w_puts(count);
}

void show_line(int x, int y, const char* format, int value) {
  char line[40];
  std::snprintf(line, sizeof line, format, value);
  ui::setwcolor(0);
  ui::w_xy(x, y);
  ui::w_puts(line);
}

// "Mode # to write:" / "Mode # to read:": the mode (0-31), or -1 after
// Escape, or -2 for a number outside 1-32.
int ask_mode(const char* prompt) {
  const int32_t n = getlongmodes(prompt, 0);
  if (n == -1) return -1;
  if (n < 1 || n > kMaxModes) return -2;
  return n - 1;
}

// The 32 records as a backup file, named on the status window's top row
// (or why there is none); the operation goes on either way.
void backup(const char* what) {
  constexpr size_t kWidth = 57;
  const BackupResult b = save_backup(image().bytes(), kMaxModes * kRecordBytes, what);
  if (b.off) return;
  // The file's own name (date, time, operation) stays whole; a long folder
  // is cut in its middle instead.
  std::string shown = b.path;
  const size_t room = kWidth - 8, slash = shown.rfind('/');
  if (shown.size() > room && slash != std::string::npos && shown.size() - slash + 4 <= room)
    shown = shorten_middle(shown.substr(0, slash), room - (shown.size() - slash)) + shown.substr(slash);
  // Not saved: the reason whole, then the folder, cut in its middle to fit.
  const std::string refused = "Backup not saved: " + b.error;
  const size_t left = kWidth > refused.size() + 3 ? kWidth - refused.size() - 3 : 0;
  const std::string line = b.saved       ? "Backup: " + shorten_middle(shown, room)
                           : b.folder.empty() ? refused
                                              : refused + " (" + shorten_middle(b.folder, left) + ")";
  clear_row(0);
  ui::w_xy(1, 0);
  ui::w_puts(shorten_middle(line, kWidth).c_str());
}

// "F" after a transfer: its status byte, or -1 when it failed.
int finish() {
  resp_buf buf;
  return exchange('F', buf);
}

// The commands of mode m, as a whole transfer names them to come next.
Packet write_packet(int m) { return pd_packet('P', 0, addr_mid(m), addr_low(m), record(m)); }
Packet read_packet(int m) { return ru_packet('R', 0, addr_mid(m), addr_low(m), kRecordBytes); }

}  // namespace

void program_raw_data(int flag) {
  ui::open_window(kStatusWindow);
  ui::w_xy(14, 2);
  ui::w_puts("Writing data to EPROM programmer.");
  init_eprom(flag, 'W');
  ui::close_window();
}

void read_programmer(int flag) { init_eprom(flag, 'R'); }

EpromState& eprom_state() { return g_op; }
void reset_eprom() { g_op = EpromState{}; }

void init_eprom(int flag, char rwstat) {
  std::string why;
  if (!initport(options().comport, &why)) {
    show_failure("COM" + std::to_string(options().comport + 1) + ": the programmer's port cannot be opened.", why);
    return;
  }
  // Closed however the operation ends, Ctrl-Break included.
  struct PortGuard {
    ~PortGuard() { closeport(); }
  } guard;
  set_baud(2400);
  e_menu(flag, rwstat);
}

int e_menu(int flag, char rwstat) {
  ui::open_window(kStatusWindow);
  reset_eprom();
  reset_protocol();
  const int r = rwstat == 'R' ? read_eprom(flag) : write_eprom(flag);
  if (r != -1) pause_ms(2000);
  ui::close_window();
  return r;
}

int write_eprom(int flag) {
  if (checkforsocket(options().chiptype) == -1 || timed_out()) return -1;
  if (flag == 0) {
    backup("write");
    write_whole_eprom();
    if (!stopped()) checkforblank();
    return -1;
  }
  const int m = ask_mode("Mode # to write:");
  if (m < 0) return m == -1 ? -1 : 0;
  backup("write");
  const Packet f = cmd_packet('F');
  write_eprom_mode(static_cast<uint8_t>(m), &f);
  return stopped() ? -1 : finish();
}

int read_eprom(int flag) {
  if (checkforsocket(options().chiptype) == -1 || timed_out()) return -1;
  if (checkforblank() == -1 || timed_out()) return -1;
  if (flag == 0) {
    read_whole_eprom();
    if (g_op.records_read > 0) backup("read");
    return stopped() ? -1 : 0;
  }
  const int m = ask_mode("Mode # to read:");
  if (m < 0) return m == -1 ? -1 : 0;
  const Packet f = cmd_packet('F');
  read_eprom_mode(static_cast<uint8_t>(m), &f);
  const int st = stopped() ? -1 : finish();
  if (g_op.records_read > 0) backup("read");
  return st;
}

namespace {

// Modes 0 to count - 1 one after the other, whatever the outcome of each,
// then "F". Each names the command after it, so that its answer is watched
// while that goes out. When every mode went through, the modes are kept
// there.
void transfer_whole(int count, Packet (*packet_of)(int), void (*transfer)(uint8_t, const Packet*)) {
  g_op.every_mode_ok = true;
  const Packet f = cmd_packet('F');
  for (int m = 0; m < count && !stopped(); ++m) {
    if (!g_op.second_line) show_progress(m + 1, count);
    const Packet next = m + 1 < count ? packet_of(m + 1) : f;
    transfer(static_cast<uint8_t>(m), &next);
    if (!g_op.second_line) show_progress(m + 1, count);
  }
  if (!stopped() && finish() != -1 && g_op.every_mode_ok) mark_modes_kept();
}

}  // namespace

void write_whole_eprom() { transfer_whole(image().max_chan + 1, write_packet, write_eprom_mode); }
void read_whole_eprom() { transfer_whole(kMaxModes, read_packet, read_eprom_mode); }

void write_eprom_mode(uint8_t mode, const Packet* next) {
  show_line(21, 1, "Writing Mode %d", mode + 1);
  const bool ok_so_far = g_op.every_mode_ok;
  g_op.every_mode_ok = false;  // until the programmer says it took it
  const Announced a = send_pd_cmd('P', 0, addr_mid(mode), addr_low(mode), record(mode));
  if (!went_through(a.status)) {
    if (!stopped()) message_box(0, 0, "Write Failed.", false);
    return;
  }
  resp_buf buf;
  if (went_through(get_resp_pkt(a.len, buf, next)) && show_status(buf[0]) == 0) g_op.every_mode_ok = ok_so_far;
}

void read_eprom_mode(uint8_t mode, const Packet* next) {
  show_line(21, 1, "Reading Mode %d", mode + 1);
  const bool ok_so_far = g_op.every_mode_ok;
  g_op.every_mode_ok = false;  // until the record has come back whole
  const Announced a = send_ru_cmd('R', 0, addr_mid(mode), addr_low(mode), kRecordBytes);
  if (!went_through(a.status)) {
    if (!stopped()) message_box(0, 0, "Read Failed.", false);
    return;
  }
  const int len = a.len;
  // An answer too short for a record ends in a message that waits for a
  // key: the next command must not be half on the line meanwhile.
  if (len - 4 < kRecordBytes) next = nullptr;
  resp_buf buf;
  if (!went_through(get_resp_pkt(len, buf, next))) return;
  if (show_status(buf[0]) != 0) return;
  // The data follow the status and the echo; the last two bytes are not data.
  int n = len - 4;
  if (n > kRecordBytes) n = kRecordBytes;
  if (n < kRecordBytes) {
    // Part of a record is no record: this one stays as it was.
    char why[48];
    std::snprintf(why, sizeof why, "%d of the %d bytes came back.", n < 0 ? 0 : n, kRecordBytes);
    message_box(0, 0, "Read Failed.", false, why);
    return;
  }
  std::memcpy(record(mode), buf + 2, kRecordBytes);
  ++g_op.records_read;
  g_op.every_mode_ok = ok_so_far;
}

int checkforsocket(const char* epromtype) {
  std::string wanted(epromtype ? epromtype : "");
  wanted.resize(8, ' ');
  for (char& c : wanted)
    if (c == '\0') c = ' ';
  resp_buf buf;
  if (exchange('C', buf) == -1) return 0;
  std::string first;
  bool have_first = false;
  for (int step = 0; step < kMaxTypeSteps; ++step) {
    const Announced a = send_cmd('V');
    if (!went_through(a.status)) return 0;
    const int len = a.len;
    if (!went_through(get_resp_pkt(len, buf))) return 0;
    // An answer too short to hold a name offers a name we never want; it is
    // still a name, so a programmer that only gives such answers ends the
    // round when the next one comes.
    const std::string name = len >= 10 ? std::string(reinterpret_cast<const char*>(buf + 2), 8) : "";
    if (name == wanted) return 0;
    if (have_first && name == first) return -1;
    if (!have_first) {
      first = name;
      have_first = true;
    }
    if (exchange('S', buf) == -1) return 0;
  }
  return -1;
}

int checkforblank() {
  resp_buf buf;
  const int st = exchange('B', buf);
  if (st == -1) return 0;
  if ((st & 0x0F) == 5) return 0;
  ui::open_window(0);
  ui::w_xy(20, 2);
  ui::w_puts("PROM is blank.");
  io_prompt("");
  ui::close_window();
  return -1;
}

void getpgm() {
  resp_buf buf;
  const int st = exchange('C', buf);
  if (st == -1) return;
  ui::setwcolor(0);
  ui::w_xy(1, 0);
  const ProgrammerModel* m = programmer_model(static_cast<byte>(st));
  std::string name = "Unknown";
  if (m) name = *m->memory ? std::string(m->name) + " " + m->memory + " RAM" : m->name;
  ui::w_puts((name + " Programmer").c_str());
}

}  // namespace modgen
