#include "modgen/protocol.h"

#include <algorithm>
#include <string>

#include "modgen/com_driver.h"
#include "pc/clock.h"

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

void send_bytes(const byte* s, int n) { put_com(s, n); }

// What the exchanges of this operation left behind.
struct Exchanges {
  // The last exchange did not end regularly: the tail of its answer may
  // still be coming.
  bool irregular = false;
};
Exchanges g_exchanges;

// Stale bytes (the tail of an over-long answer) must not pass for the next
// command's length byte. A regular exchange leaves nothing behind, so the
// next command goes out at once, at the line's pace. After an irregular one,
// or when stale bytes are there now, wait for 20 ms of silence: some five
// byte times at 2400 baud, which also outlasts the 16 ms a USB serial
// adapter may sit on bytes.
constexpr int kQuietMs = 20;
LinkStatus drop_stale_input() {
  take_received();
  const bool irregular = g_exchanges.irregular || com_waiting() > 0 || com().full;
  return discard_until_quiet(irregular ? kQuietMs : 0);
}

// The end of an exchange that went wrong.
LinkStatus failed(LinkStatus s) {
  g_exchanges.irregular = true;
  return s;
}

// The length byte that answers a command just sent. One that announces no
// answer still ends an exchange that the programmer goes on with: it waits
// for the acknowledge, and then sends whatever it has.
Announced take_length() {
  const LinkStatus s = waitforchar(1);
  if (s != LinkStatus::ok) return {failed(s), 0};
  const int len = static_cast<signed char>(getch_com());
  if (len <= 0) {
    send_ack();
    const LinkStatus d = discard_until_quiet(kQuietMs);
    return {failed(d == LinkStatus::ok ? LinkStatus::bad_length : d), len};
  }
  g_exchanges.irregular = false;
  return {LinkStatus::ok, len};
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

bool Packet::operator==(const Packet& o) const {
  if (size != o.size) return false;
  for (int i = 0; i < size; ++i)
    if (bytes[i] != o.bytes[i]) return false;
  return true;
}

Packet cmd_packet(char ch) {
  Packet p;
  gencmd(p.bytes, &ch);
  p.size = kSimplePacket;
  return p;
}

Packet pd_packet(char ch, byte msb, byte mob, byte lsb, const byte* array) {
  Packet p;
  gen_pd_cmd(p.bytes, &ch, lsb, mob, msb, array);
  p.size = kProgramPacket;
  return p;
}

Packet ru_packet(char ch, byte msb, byte mob, byte lsb, byte num) {
  Packet p;
  gen_ru_cmd(p.bytes, &ch, lsb, mob, msb, num);
  p.size = kReadPacket;
  return p;
}

Announced send_packet(const Packet& p) {
  const LinkStatus s = drop_stale_input();
  if (s != LinkStatus::ok) return {failed(s), 0};
  send_bytes(p.bytes, p.size);
  return take_length();
}

Announced send_cmd(char ch) { return send_packet(cmd_packet(ch)); }

Announced send_pd_cmd(char ch, byte msb, byte mob, byte lsb, const byte* array) {
  return send_packet(pd_packet(ch, msb, mob, lsb, array));
}

Announced send_ru_cmd(char ch, byte msb, byte mob, byte lsb, byte num) {
  return send_packet(ru_packet(ch, msb, mob, lsb, num));
}

void send_ack() {
  byte p[kSimplePacket];
  gencmd(p, "A");
  sendstr(p);
}

void reset_protocol() { g_exchanges = Exchanges{}; }

LinkStatus get_resp_pkt(int len, byte* buf) {
  if (len <= 0 || len > kMaxResponse) return failed(LinkStatus::bad_length);
  send_ack();
  const uint64_t start = pc::monotonic_ms();
  const uint64_t deadline = start + kWaitLimitMs;
  LinkStatus s = wait_quiet(len, 0, deadline);
  if (s != LinkStatus::ok) return failed(s);
  // Bytes beyond len that are still coming make the answer over-long. They
  // follow back to back, so the watch lasts two byte times; or as long as
  // the len bytes took to come, when that was shorter: a line that
  // delivered them at once would have delivered more at once too.
  const int took = static_cast<int>(pc::monotonic_ms() - start);
  const int quiet = std::min(answer_guard_ms(), took);
  s = wait_quiet(len, quiet, deadline);
  if (s != LinkStatus::ok) return failed(s);
  for (int i = 0; i < len; ++i) buf[i] = static_cast<byte>(getch_com());
  buf[len] = 0;
  return LinkStatus::ok;
}

StatusLine status_line(byte stat) {
  StatusLine l;
  l.stat = stat;
  const ProgrammerModel* m = programmer_model(stat);
  if (m)
    l.model = "(" + std::string(m->name) + (*m->memory ? std::string(" ") + m->memory : "") + ") OK, ";
  else
    l.model = "ERROR,";
  const int code = stat & 0x0F;
  l.completion = completion_text(code);
  l.ok = code == 0 || code >= 13;
  return l;
}

}  // namespace modgen
