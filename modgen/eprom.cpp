#include "modgen/eprom.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "modgen/protocol.h"
#include "modgen/com_driver.h"

namespace modgen {

namespace {

// The type names a programmer may offer before we stop asking: it should
// come back to its first one long before this.
constexpr int kMaxTypeSteps = 256;
// How long the time-out and bad-response messages stay up, and the last
// status of an operation.
constexpr int kLinkMessageMs = 2000;
constexpr int kLastStatusMs = 2000;

// Where mode m lies in the EPROM.
byte addr_low(int m) { return static_cast<byte>((16 * m) & 0xFF); }
byte addr_mid(int m) { return static_cast<byte>((16 * m) >> 8); }

// An operation nobody watches (the state between operations).
class NoReport : public EpromReport {
 public:
  void begin(char) override {}
  void end() override {}
  void transfer(char, int) override {}
  void progress(const EpromProgress&) override {}
  void status(const StatusLine&) override {}
  void message(const EpromNotice&) override {}
  int32_t ask_mode(const char*) override { return -1; }
  void backup(const uint8_t*, size_t, const char*) override {}
  void verified(const VerifyResult&) override {}
  void programmer(const std::string&) override {}
  void pause(int) override {}
  void user_break() override {}
};
NoReport g_no_report;

EpromState g_op;

EpromReport& report() { return g_op.report ? *g_op.report : g_no_report; }
uint8_t* record(int m) { return g_op.job.records + static_cast<ptrdiff_t>(kRecordBytes) * m; }

void tell(EpromMessage what, const char* text, MessageWait wait, std::string detail = "") {
  EpromNotice n;
  n.what = what;
  n.text = text;
  n.detail = std::move(detail);
  n.wait = wait;
  report().message(n);
}

// "Command timeout." or "Bad response from programmer.": the input goes as
// the message says ("Dumping Serial Buffer.").
void tell_dumping(EpromMessage what, const char* text) {
  EpromNotice n;
  n.what = what;
  n.text = text;
  const ComState& c = com();
  n.device = c.dev ? c.dev->name() : "the port";
  // Bytes still waiting mean the programmer did answer, with more or fewer
  // bytes than the wait was for.
  n.answered = com_waiting() > 0;
  n.wait = MessageWait::hold;
  n.hold_ms = kLinkMessageMs;
  take_received();
  dump_com();
  report().message(n);
}

// The one place where what the link came to is reported. True when the step
// went through.
bool went_through(LinkStatus s) {
  g_op.link = s;
  switch (s) {
    case LinkStatus::ok: return true;
    case LinkStatus::timeout: tell_dumping(EpromMessage::command_timeout, "Command timeout."); break;
    case LinkStatus::bad_length:
      tell_dumping(EpromMessage::bad_response, "Bad response from programmer.");
      break;
    case LinkStatus::lost:
      // Once per operation: later exchanges of it end at once, silently.
      if (!g_op.lost_shown) {
        g_op.lost_shown = true;
        tell(EpromMessage::connection_lost, "Programmer connection lost.", MessageWait::key_prompt,
             lost_reason());
      }
      break;
    case LinkStatus::brk: report().user_break(); break;  // the user asked to stop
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

// Shows a status byte; true for success.
bool show_status(byte st) {
  const StatusLine line = status_line(st);
  report().status(line);
  return line.ok;
}

// "Mode # to write:" / "Mode # to read:": the mode (0-31), or -1 after
// Escape, or -2 for a number outside 1-32.
int ask_mode(const char* prompt) {
  const int32_t n = report().ask_mode(prompt);
  if (n == -1) return -1;
  if (n < 1 || n > kEpromModes) return -2;
  return n - 1;
}

void backup(const char* what) {
  report().backup(g_op.job.records, static_cast<size_t>(kEpromModes) * kRecordBytes, what);
}

// "F" after a transfer: its status byte, or -1 when it failed.
int finish() {
  resp_buf buf;
  return exchange('F', buf);
}

// One record in from the programmer into dest, as `what` ('R' reading, 'V'
// verifying) says on the status line: true when it came back whole with a
// good status.
bool read_record(uint8_t mode, char what, uint8_t* dest) {
  report().transfer(what, mode + 1);
  const Announced a = send_ru_cmd('R', 0, addr_mid(mode), addr_low(mode), kRecordBytes);
  if (!went_through(a.status)) {
    if (!stopped()) tell(EpromMessage::read_failed, "Read Failed.", MessageWait::key);
    return false;
  }
  const int len = a.len;
  resp_buf buf;
  if (!went_through(get_resp_pkt(len, buf))) return false;
  if (!show_status(buf[0])) return false;
  // The data follow the status and the echo; the last two bytes are not data.
  int n = len - 4;
  if (n > kRecordBytes) n = kRecordBytes;
  if (n < kRecordBytes) {
    // Part of a record is no record: this one stays as it was.
    char why[48];
    std::snprintf(why, sizeof why, "%d of the %d bytes came back.", n < 0 ? 0 : n, kRecordBytes);
    tell(EpromMessage::read_failed, "Read Failed.", MessageWait::key, why);
    return false;
  }
  std::memcpy(dest, buf + 2, kRecordBytes);
  return true;
}

// The watcher asked to stop: the exchange before is over, nothing of the
// next has gone out.
bool cancelled() {
  if (!g_op.cancelled && report().cancel_requested()) g_op.cancelled = true;
  return g_op.cancelled;
}

// Modes 0 to count - 1 one after the other, whatever the outcome of each,
// then "F". When every mode went through, the modes are kept there.
void transfer_whole(int count, void (*transfer)(uint8_t)) {
  g_op.every_mode_ok = true;
  for (int m = 0; m < count && !stopped(); ++m) {
    if (cancelled()) break;
    report().progress({m + 1, count, kRecordBytes * m, kRecordBytes * count});
    transfer(static_cast<uint8_t>(m));
    report().progress({m + 1, count, kRecordBytes * (m + 1), kRecordBytes * count});
  }
  g_op.modes_kept = !stopped() && finish() != -1 && g_op.every_mode_ok && !g_op.cancelled;
}

}  // namespace

std::vector<std::string> verify_lines(const VerifyResult& v) {
  auto modes = [](int n) { return std::to_string(n) + (n == 1 ? " mode" : " modes"); };
  if (v.ok()) return {"Verified: " + modes(v.modes)};
  std::vector<std::string> lines;
  if (v.differ > 0) {
    char first[96];
    std::snprintf(first, sizeof first, "Mode %d, byte %d (address %04Xh): written %02Xh, read %02Xh.",
                  v.mode, v.byte, static_cast<unsigned>(16 * (v.mode - 1) + v.byte), v.written, v.read);
    lines.push_back("Verify failed: " + std::to_string(v.differ) + " of " + modes(v.modes + v.unread) +
                    (v.differ == 1 ? " differs." : " differ."));
    lines.emplace_back(first);
  } else {
    lines.emplace_back("Verify failed.");
  }
  if (v.unread > 0)
    lines.push_back(modes(v.unread) + (v.unread == 1 ? " was" : " were") + " not read back.");
  return lines;
}

std::vector<std::string> timeout_cause(const EpromNotice& n) {
  if (n.answered)
    return {"Bad answer on " + n.device + ".", "More or fewer bytes came than the answer should have."};
  return {"No answer on " + n.device + ".", "Programmer off? Wrong port? Another program reading it?"};
}

std::string transfer_line(char what, int mode) {
  const char* verb = what == 'W' ? "Writing" : what == 'V' ? "Verifying" : "Reading";
  return std::string(verb) + " Mode " + std::to_string(mode);
}

EpromState& eprom_state() { return g_op; }
void reset_eprom() { g_op = EpromState{}; }
void reset_eprom(const EpromJob& job, EpromReport& r) {
  g_op = EpromState{};
  g_op.job = job;
  g_op.report = &r;
}

void init_eprom(int flag, char rwstat, const EpromJob& job, EpromReport& r,
                std::unique_ptr<pc::SerialPort> port) {
  reset_eprom(job, r);
  if (g_op.job.modes < 1) g_op.job.modes = 1;
  if (g_op.job.modes > kEpromModes) g_op.job.modes = kEpromModes;
  // The report is the caller's: it is not kept once the operation is over.
  struct Unwatched {
    ~Unwatched() { g_op.report = nullptr; }
  } unwatched;
  std::string why;
  const bool own = port != nullptr;
  if (!(own ? attach_port(std::move(port), &why) : initport(job.comport, &why))) {
    const std::string where = own ? "The" : "COM" + std::to_string(job.comport + 1) + ": the";
    tell(EpromMessage::port_closed, (where + " programmer's port cannot be opened.").c_str(),
         MessageWait::key_prompt, why);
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
  report().begin(rwstat == 'R' ? 'R' : 'W');
  reset_protocol();
  const int r = rwstat == 'R' ? read_eprom(flag) : rwstat == 'V' ? compare_eprom() : write_eprom(flag);
  if (r != -1) report().pause(kLastStatusMs);
  report().end();
  return r;
}

int write_eprom(int flag) {
  if (checkforsocket(g_op.job.chiptype.c_str()) == -1 || timed_out()) return -1;
  if (flag == 0) {
    backup("write");
    write_whole_eprom();
    if (stopped() || g_op.cancelled || checkforblank() == -1 || timed_out()) return -1;
    verify_eprom(0, g_op.job.modes);
    // What the read-back came to stays readable, as a status does.
    return g_op.verify_ran ? 0 : -1;
  }
  const int m = ask_mode("Mode # to write:");
  if (m < 0) return m == -1 ? -1 : 0;
  backup("write");
  write_eprom_mode(static_cast<uint8_t>(m));
  if (stopped()) return -1;
  const int st = finish();
  if (st != -1) verify_eprom(m, m + 1);
  return st;
}

int read_eprom(int flag) {
  if (checkforsocket(g_op.job.chiptype.c_str()) == -1 || timed_out()) return -1;
  if (checkforblank() == -1 || timed_out()) return -1;
  if (flag == 0) {
    read_whole_eprom();
    if (g_op.records_read > 0) backup("read");
    return stopped() ? -1 : 0;
  }
  const int m = ask_mode("Mode # to read:");
  if (m < 0) return m == -1 ? -1 : 0;
  read_eprom_mode(static_cast<uint8_t>(m));
  const int st = stopped() ? -1 : finish();
  if (g_op.records_read > 0) backup("read");
  return st;
}

int compare_eprom() {
  if (checkforsocket(g_op.job.chiptype.c_str()) == -1 || timed_out()) return -1;
  verify_eprom(0, g_op.job.modes);
  return g_op.verify_ran ? 0 : -1;
}

void write_whole_eprom() { transfer_whole(g_op.job.modes, write_eprom_mode); }
void read_whole_eprom() { transfer_whole(kEpromModes, read_eprom_mode); }

void write_eprom_mode(uint8_t mode) {
  report().transfer('W', mode + 1);
  const bool ok_so_far = g_op.every_mode_ok;
  g_op.every_mode_ok = false;  // until the programmer says it took it
  const Announced a = send_pd_cmd('P', 0, addr_mid(mode), addr_low(mode), record(mode));
  if (!went_through(a.status)) {
    if (!stopped()) tell(EpromMessage::write_failed, "Write Failed.", MessageWait::key);
    return;
  }
  resp_buf buf;
  if (went_through(get_resp_pkt(a.len, buf)) && show_status(buf[0])) g_op.every_mode_ok = ok_so_far;
}

void read_eprom_mode(uint8_t mode) {
  const bool ok_so_far = g_op.every_mode_ok;
  g_op.every_mode_ok = false;  // until the record has come back whole
  if (!read_record(mode, 'R', record(mode))) return;
  ++g_op.records_read;
  g_op.every_mode_ok = ok_so_far;
}

void verify_eprom(int from, int to) {
  VerifyResult v;
  const int count = to - from;
  for (int m = from; m < to && !stopped(); ++m) {
    if (cancelled()) break;
    if (count > 1)
      report().progress({m - from + 1, count, kRecordBytes * (m - from), kRecordBytes * count});
    uint8_t back[kRecordBytes];
    if (!read_record(static_cast<uint8_t>(m), 'V', back)) {
      ++v.unread;
      continue;
    }
    ++v.modes;
    const uint8_t* mine = record(m);
    for (int i = 0; i < kRecordBytes; ++i) {
      if (back[i] == mine[i]) continue;
      if (v.differ == 0) {
        v.mode = m + 1;
        v.byte = i;
        v.written = mine[i];
        v.read = back[i];
      }
      ++v.differ;
      break;
    }
    if (count > 1)
      report().progress({m - from + 1, count, kRecordBytes * (m - from + 1), kRecordBytes * count});
  }
  if (stopped()) return;
  finish();
  if (stopped() || g_op.cancelled) return;
  g_op.verify_ran = true;
  g_op.verify = v;
  if (!v.ok()) g_op.modes_kept = false;
  report().verified(v);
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
    if (have_first && name == first) {
      g_op.type_missing = true;
      return -1;
    }
    if (!have_first) {
      first = name;
      have_first = true;
    }
    if (exchange('S', buf) == -1) return 0;
  }
  g_op.type_missing = true;
  return -1;
}

int checkforblank() {
  resp_buf buf;
  const int st = exchange('B', buf);
  if (st == -1) return 0;
  if ((st & 0x0F) == 5) return 0;
  tell(EpromMessage::prom_blank, "PROM is blank.", MessageWait::key_prompt);
  return -1;
}

void getpgm() {
  resp_buf buf;
  const int st = exchange('C', buf);
  if (st == -1) return;
  const ProgrammerModel* m = programmer_model(static_cast<byte>(st));
  std::string name = "Unknown";
  if (m) name = *m->memory ? std::string(m->name) + " " + m->memory + " RAM" : m->name;
  report().programmer(name + " Programmer");
}

}  // namespace modgen
