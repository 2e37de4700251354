#include "modgen/protocol.h"

#include <string>

#include "modgen/serial.h"
#include "ui/windows.h"

namespace modgen {

namespace {

const char* const kCompletion[16] = {
    "COMPLETED.\n",
    "PROGRAMMING ERROR.\n  Programmer can not write requested data.\n",
    "CHECKSUM ERROR.\n",
    "MODULE NOT INSTALLED.\n",
    "DEVICE INSTALLED IMPROPERLY.\n  Prom is either installedimproperly or not installed.\n",
    "UNPROGRAMMED ERROR.\n  Prom is not blank.\n",
    "MODULE UPLOAD ERROR.\n  Module -> iUP failed to load.\n",
    "ERROR.\n  System error.  Command should be aborted.\n",
    "FORMAT ERROR.\n  Packet format protocol incorrect.\n",
    "COMMAND NOT SUPPORTED BY DEVICE.\n",
    "DEVICE IS LOCKED.\n",
    "LOCK FAILED.\n",
    "ILLEGAL PARAMETER VALUE.\n",
    "COMPLETED.\n",
    "COMPLETED.\n",
    "COMPLETED.\n",
};

constexpr ProgrammerModel kModels[] = {
    {0x00, "iUP-200A", ""},
    {0x80, "iUP-201A", "16k"},
    {0xC0, "iUP-201A", "32k"},
};

void send_bytes(const byte* s, int n) {
  for (int i = 0; i < n; ++i) putch_com(static_cast<char>(s[i]));
}

// Stale bytes (the tail of an over-long answer) must not pass for the next
// command's length byte. A regular exchange leaves nothing behind, so the
// next command goes out at once, at the line's pace. After an irregular one
// (the last wait timed out or met a bad length) or when stale bytes are
// there now, wait for 20 ms of silence: some five byte times at 2400 baud,
// which also outlasts the 16 ms a USB serial adapter may sit on bytes.
constexpr int kQuietMs = 20;
void discard_input() {
  com_isr();
  const bool irregular = com().timeout != 0 || com_waiting() > 0 || com().full;
  flush_com(irregular ? kQuietMs : 0);
}

void show_bad_response() {
  ui::open_window(0);
  ui::w_xy(15, 1);
  ui::w_puts("Bad response from programmer.");
  ui::w_xy(17, 2);
  ui::w_puts("Dumping Serial Buffer.");
  com_isr();
  dump_com();
  pause_ms(kTimeoutMessageMs);
  ui::close_window();
  com().timeout = 1;
}

// The length byte that answers a command just sent.
int take_length() {
  if (waitforchar(1) == -1) return -1;
  int len = static_cast<signed char>(getch_com());
  if (len <= 0) {
    show_bad_response();
    return -1;
  }
  return len;
}

// One command out and the length byte of its answer.
int exchange_packet(const byte* p, int n) {
  discard_input();
  send_bytes(p, n);
  return take_length();
}

}  // namespace

const ProgrammerModel* programmer_model(byte stat) {
  for (const ProgrammerModel& m : kModels)
    if (m.status == stat) return &m;
  return nullptr;
}

int build_packet(byte* dest, char letter, const byte* params, int nparams) {
  const int n = nparams + 5;
  dest[0] = 0x20;
  dest[1] = static_cast<byte>(nparams + 3);  // letter, parameters and checksum
  dest[2] = static_cast<byte>(letter);
  for (int i = 0; i < nparams; ++i) dest[3 + i] = params[i];
  unsigned sum = 0;
  for (int i = 1; i < n - 2; ++i) sum += dest[i];
  const unsigned cs = (0x10000u - (sum & 0xFFFFu)) & 0xFFFFu;
  dest[n - 2] = static_cast<byte>(cs & 0xFF);
  dest[n - 1] = static_cast<byte>(cs >> 8);
  return n;
}

const char* completion_text(int code) { return kCompletion[code & 0x0F]; }

void gencmd(byte* dest, const char* cmd) { build_packet(dest, *cmd, nullptr, 0); }

void gen_pd_cmd(byte* dest, const char* cmd, byte lsb, byte mob, byte msb, const byte* array) {
  byte params[3 + 16] = {lsb, mob, msb};
  for (int i = 0; i < 16; ++i) params[3 + i] = array[i];
  build_packet(dest, *cmd, params, sizeof params);
}

void gen_ru_cmd(byte* dest, const char* cmd, byte lsb, byte mob, byte msb, byte num) {
  const byte params[4] = {lsb, mob, msb, num};
  build_packet(dest, *cmd, params, sizeof params);
}

void sendstr(const byte* s) { send_bytes(s, kSimplePacket); }
void send_pd_str(const byte* s) { send_bytes(s, kProgramPacket); }
void send_ru_str(const byte* s) { send_bytes(s, kReadPacket); }

int send_cmd(char ch) {
  byte p[kSimplePacket];
  gencmd(p, &ch);
  return exchange_packet(p, kSimplePacket);
}

int send_pd_cmd(char ch, byte msb, byte mob, byte lsb, const byte* array) {
  byte p[kProgramPacket];
  gen_pd_cmd(p, &ch, lsb, mob, msb, array);
  return exchange_packet(p, kProgramPacket);
}

int send_ru_cmd(char ch, byte msb, byte mob, byte lsb, byte num) {
  byte p[kReadPacket];
  gen_ru_cmd(p, &ch, lsb, mob, msb, num);
  return exchange_packet(p, kReadPacket);
}

void send_ack() {
  byte p[kSimplePacket];
  gencmd(p, "A");
  sendstr(p);
}

byte get_resp_pkt(int len, byte* buf) {
  if (len <= 0 || len > kMaxResponse) {
    show_bad_response();
    return 0xFF;
  }
  send_ack();
  // Guarded: bytes beyond len that are still coming make the answer
  // over-long, and it is not accepted.
  if (waitforchar(len, answer_guard_ms()) == -1) return 0xFF;
  for (int i = 0; i < len; ++i) buf[i] = static_cast<byte>(getch_com());
  buf[len] = 0;
  return buf[0];
}

void w_statusbyte(byte stat) {
  ui::w_xy(0, 3);
  ui::w_puts("                     ");
  ui::w_xy(0, 3);
  const ProgrammerModel* m = programmer_model(stat);
  if (!m) {
    ui::w_puts("ERROR,");
    return;
  }
  const std::string memory = *m->memory ? std::string(" ") + m->memory : "";
  ui::w_puts(("(" + std::string(m->name) + memory + ") OK, ").c_str());
}

int w_responsebyte(byte stat) {
  const int code = stat & 0x0F;
  ui::w_puts(completion_text(code));
  return (code == 0 || code >= 13) ? 0 : 1;
}

int printstatusbyte(byte stat) {
  ui::setwcolor(0);
  ui::w_xy(0, 3);
  ui::w_puts("                                                      ");
  ui::w_xy(0, 3);
  w_statusbyte(stat);
  return w_responsebyte(stat);
}

}  // namespace modgen
