// The page's programmer link: modgen's own EPROM operations (modgen/eprom.h:
// the packets, the exchange, the type selection, the blank check, the
// writes, reads and read-backs) on the serial port the user chose in the
// browser (pc/web/serial_device.h), wrapped in modgen's byte trace. What the
// operations report goes to the page's panel (web/burn.js) as events; what
// they leave (the records, the backup, the trace) the page takes afterwards.
//
//   web_link_run("write-all", 0, records, 16)   -> JSON: what it came to
//   web_link_records(), web_link_backup()       -> 512 bytes each
//   web_link_trace()                            -> the trace's text
#include <emscripten/emscripten.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "modgen/backup_name.h"
#include "modgen/eprom.h"
#include "modgen/eprom_report.h"
#include "modgen/link_trace.h"
#include "pc/clock.h"
#include "pc/real_clock.h"
#include "pc/serial.h"
#include "pc/web/printer_job.h"
#include "web/json.h"

namespace web::link {
namespace {

constexpr size_t kRecords = static_cast<size_t>(modgen::kEpromModes) * modgen::kRecordBytes;
// Where the trace goes while an operation runs (kept in memory by pc/web).
constexpr const char* kTracePath = "programmer-link.trace";

// The macros' bodies are JavaScript, not for clang-format.
// clang-format off
EM_JS(void, js_link_event, (const char* json), {
  if (Module.linkEvent) Module.linkEvent(JSON.parse(UTF8ToString(json)));
});
EM_JS(int, js_link_cancelled, (), { return Module.linkCancel ? 1 : 0; });
// clang-format on

void event(const Obj& o) { js_link_event(o.text().c_str()); }

const char* message_name(modgen::EpromMessage m) {
  switch (m) {
    case modgen::EpromMessage::port_closed: return "port_closed";
    case modgen::EpromMessage::command_timeout: return "command_timeout";
    case modgen::EpromMessage::bad_response: return "bad_response";
    case modgen::EpromMessage::connection_lost: return "connection_lost";
    case modgen::EpromMessage::write_failed: return "write_failed";
    case modgen::EpromMessage::read_failed: return "read_failed";
    case modgen::EpromMessage::prom_blank: return "prom_blank";
    case modgen::EpromMessage::verify_failed: return "verify_failed";
  }
  return "message";
}

// A message as the page shows it: modgen's text, then for a time-out where
// the answer should have come from and the likely causes, then the detail.
std::vector<std::string> notice_lines(const modgen::EpromNotice& n) {
  std::vector<std::string> lines{n.text};
  if (n.what == modgen::EpromMessage::command_timeout)
    for (const std::string& l : modgen::timeout_cause(n)) lines.push_back(l);
  if (!n.detail.empty()) lines.push_back(n.detail);
  return lines;
}

std::string local_stamp_name(const char* what) {
  const std::time_t now = static_cast<std::time_t>(pc::clock().calendar_seconds());
  std::tm tm{};
  pc::local_tm(now, &tm);
  return modgen::backup_name(tm, what);
}

// What one operation reported, for the page now (events) and afterwards
// (the result).
class PageReport : public modgen::EpromReport {
 public:
  explicit PageReport(int mode) : mode_(mode) {}

  // The panel shows a bar per mode from the transfers and statuses; the
  // operation's start, end and byte counts add nothing to it.
  void begin(char) override {}
  void end() override {}
  void transfer(char what, int mode) override {
    event(Obj()
              .str("type", "transfer")
              .str("what", std::string(1, what))
              .num("mode", mode)
              .str("line", modgen::transfer_line(what, mode)));
  }
  void progress(const modgen::EpromProgress&) override {}
  void status(const modgen::StatusLine& line) override {
    last_status_ = line.model + line.completion;
    event(Obj()
              .str("type", "status")
              .str("model", line.model)
              .str("completion", line.completion)
              .boolean("ok", line.ok));
  }
  void message(const modgen::EpromNotice& n) override {
    std::vector<std::string> lines = notice_lines(n);
    failed_ = true;
    for (const std::string& l : lines) lines_.push_back(l);
    event(Obj().str("type", "message").str("what", message_name(n.what)).strs("lines", lines));
  }
  int32_t ask_mode(const char*) override { return mode_; }
  void backup(const uint8_t* records, size_t n, const char* what) override {
    backup_.assign(records, records + std::min(n, kRecords));
    backup_.resize(kRecords, 0xFF);
    backup_name_ = local_stamp_name(what);
  }
  void verified(const modgen::VerifyResult& v) override {
    verified_ = true;
    verify_ok_ = v.ok();
    verify_lines_ = modgen::verify_lines(v);
    event(Obj().str("type", "verified").boolean("ok", v.ok()).strs("lines", verify_lines_));
  }
  void programmer(const std::string& name) override {
    event(Obj().str("type", "programmer").str("name", name));
  }
  // The page keeps the last status in view: nothing to wait for.
  void pause(int) override {}
  void user_break() override {}
  bool cancel_requested() override { return js_link_cancelled() != 0; }

  const std::vector<std::string>& lines() const { return lines_; }
  bool failed() const { return failed_; }
  const std::string& last_status() const { return last_status_; }
  const std::vector<uint8_t>& backup_bytes() const { return backup_; }
  const std::string& backup_name() const { return backup_name_; }
  bool verified() const { return verified_; }
  bool verify_ok() const { return verify_ok_; }
  const std::vector<std::string>& verify_lines() const { return verify_lines_; }

 private:
  int mode_;
  bool failed_ = false;
  std::vector<std::string> lines_;
  std::string last_status_;
  std::vector<uint8_t> backup_;
  std::string backup_name_;
  bool verified_ = false;
  bool verify_ok_ = false;
  std::vector<std::string> verify_lines_;
};

std::vector<uint8_t> g_records(kRecords, 0xFF);
std::vector<uint8_t> g_backup(kRecords, 0xFF);
std::string g_trace;
std::string g_answer;
std::string g_port_error;
std::unique_ptr<PageReport> g_report;
char g_rwstat = 'W';

// The chosen port, opened at 2400 baud 8N1 and wrapped in modgen's trace;
// null with *why when it cannot be opened.
std::unique_ptr<pc::SerialPort> open_port(std::string* why) {
  std::unique_ptr<pc::SerialPort> port = pc::make_serial_device("chosen", -1);
  if (!port->open(2400)) {
    *why = port->error();
    return nullptr;
  }
  pc::take_memory_file(kTracePath);
  return modgen::trace_port(std::move(port), kTracePath, "Web Serial at 2400 baud", why);
}

// What the operation about to run works on (kept apart from operate, so that
// Asyncify has nothing of it to instrument).
struct Run {
  int flag = 0;
  char rwstat = 'W';
  modgen::EpromJob job;
};
__attribute__((noinline)) Run prepare(const char* op, int mode, const uint8_t* records, int modes) {
  const std::string o = op;
  std::memcpy(g_records.data(), records, kRecords);
  Run r;
  r.job.records = g_records.data();
  r.job.modes = modes;
  r.flag = o == "write-one" ? 1 : 0;
  r.rwstat = o == "read-all" ? 'R' : o == "verify" ? 'V' : 'W';
  g_rwstat = r.rwstat;
  g_report = std::make_unique<PageReport>(mode);
  g_port_error.clear();
  return r;
}

// The part that waits on the port, kept small: Asyncify instruments only
// what can be on the stack while it waits.
void operate(const Run& r) {
  std::unique_ptr<pc::SerialPort> port = open_port(&g_port_error);
  if (port) modgen::init_eprom(r.flag, r.rwstat, r.job, *g_report, std::move(port));
}

std::string trace_name(const PageReport& r) {
  std::string name =
      r.backup_name().empty() ? local_stamp_name(g_rwstat == 'R' ? "read" : "write") : r.backup_name();
  return name.substr(0, name.size() - 4) + "-trace.txt";
}

// What the last operation came to, once it is over.
std::string result() {
  const PageReport& report = *g_report;
  g_trace = pc::take_memory_file(kTracePath);
  Obj o;
  if (!g_port_error.empty())
    return o.boolean("ok", false)
        .str("port", "The programmer's port cannot be opened: " + g_port_error)
        .text();
  const modgen::EpromState& st = modgen::eprom_state();
  const bool reading = g_rwstat == 'R';
  const bool ok = !report.failed() && !st.cancelled &&
                  (reading ? st.modes_kept : report.verified() && report.verify_ok());
  std::string summary;
  if (st.cancelled)
    summary = "Cancelled.";
  else if (ok && reading)
    summary = "Read all 32 records.";
  else if (ok)
    summary = report.verify_lines().front();
  else if (st.type_missing)
    summary =
        "The programmer does not offer a 2716: it went round its EPROM types without one. Nothing was "
        "moved.";
  else
    summary = "The operation did not go through: see the messages above.";
  o.boolean("ok", ok)
      .boolean("cancelled", st.cancelled)
      .num("recordsRead", st.records_read)
      .boolean("modesKept", st.modes_kept)
      .boolean("typeMissing", st.type_missing)
      .str("status", report.last_status())
      .str("summary", summary)
      .strs("lines", report.lines())
      .strs("verify", report.verify_lines());
  if (!report.backup_bytes().empty()) {
    g_backup = report.backup_bytes();
    // As modgen marks the backup of a write that read back otherwise.
    std::string name = report.backup_name();
    if (report.verified() && !report.verify_ok())
      name = modgen::marked_name(name, modgen::kVerifyFailedNote);
    o.raw("backup", Obj().str("name", name).text());
  }
  if (!g_trace.empty()) o.raw("trace", Obj().str("name", trace_name(report)).text());
  return o.text();
}

}  // namespace
}  // namespace web::link

extern "C" {

// Runs one operation ("write-all", "write-one" of mode, "read-all", "verify")
// on the 32 records given (written from, read into) with modes in use;
// web_link_result says afterwards what it came to.
EMSCRIPTEN_KEEPALIVE void web_link_run(const char* op, int mode, const uint8_t* records, int modes) {
  web::link::operate(web::link::prepare(op, mode, records, modes));
}
EMSCRIPTEN_KEEPALIVE const char* web_link_result() {
  web::link::g_answer = web::link::result();
  return web::link::g_answer.c_str();
}
EMSCRIPTEN_KEEPALIVE const uint8_t* web_link_records() { return web::link::g_records.data(); }
EMSCRIPTEN_KEEPALIVE const uint8_t* web_link_backup() { return web::link::g_backup.data(); }
EMSCRIPTEN_KEEPALIVE const char* web_link_trace() { return web::link::g_trace.c_str(); }

}  // extern "C"
