#include "modgen/link_trace.h"

#include <cinttypes>
#include <cstdio>

#include "pc/clock.h"
#include "pc/printer_job.h"

namespace modgen {

namespace {

// The system's own end of a line, as a text file there has it.
#ifdef _WIN32
constexpr const char* kEndOfLine = "\r\n";
#else
constexpr const char* kEndOfLine = "\n";
#endif

constexpr int kPutWaitMs = 1000;

// All of text to out; false with *why once a byte is not taken.
bool put_text(pc::PrinterJob& out, const std::string& text, std::string* why) {
  for (char ch : text) {
    const pc::PrinterJob::Put r = out.put(static_cast<uint8_t>(ch), kPutWaitMs, why);
    if (r == pc::PrinterJob::Put::Ok) continue;
    if (r == pc::PrinterJob::Put::Timeout) *why = "nothing was taken for a second";
    return false;
  }
  return true;
}

class TracedPort : public pc::SerialPort {
 public:
  // out has taken the heading already.
  TracedPort(std::unique_ptr<pc::SerialPort> port, std::unique_ptr<pc::PrinterJob> out, uint64_t start,
             std::function<void(const std::string&)> on_stop)
      : port_(std::move(port)), out_(std::move(out)), on_stop_(std::move(on_stop)), start_(start) {}
  ~TracedPort() override {
    if (port_->is_open()) note("closed");
    end_line();
    out_->finish(1000);
  }

  bool open(int baud) override {
    const bool ok = port_->open(baud);
    note(ok ? "opened again at " + std::to_string(baud) + " baud"
            : "cannot open again: " + port_->error());
    return ok;
  }
  void close() override {
    if (port_->is_open()) note("closed");
    port_->close();
  }
  bool is_open() const override { return port_->is_open(); }
  bool write(const void* data, size_t n) override {
    bytes('>', static_cast<const uint8_t*>(data), n);
    const bool ok = port_->write(data, n);
    if (!ok) note("not sent: " + port_->error());
    return ok;
  }
  long read(void* buf, size_t n) override {
    const long r = port_->read(buf, n);
    if (r > 0) bytes('<', static_cast<const uint8_t*>(buf), static_cast<size_t>(r));
    if (r < 0 && !gone_noted_) {
      gone_noted_ = true;
      note("gone: " + (port_->error().empty() ? std::string("the device has gone") : port_->error()));
    }
    return r;
  }
  pc::WaitResult wait_readable(int timeout_ms) override { return port_->wait_readable(timeout_ms); }
  void set_dtr(bool on) override { port_->set_dtr(on); }
  void set_rts(bool on) override { port_->set_rts(on); }
  bool carrier() override { return port_->carrier(); }
  void drain() override { port_->drain(); }
  void discard_input() override { port_->discard_input(); }
  bool gone() const override { return port_->gone(); }
  const std::string& error() const override { return port_->error(); }
  std::string name() const override { return port_->name(); }

 private:
  enum class Run { kNone, kSent, kReceived };

  uint64_t now() const { return pc::monotonic_ms() - start_; }

  // Bytes of one direction: they go on the run of that direction when it
  // is the last one; a packet sent after an answer starts a new line.
  void bytes(char dir, const uint8_t* p, size_t n) {
    if (n == 0) return;
    const Run run = dir == '>' ? Run::kSent : Run::kReceived;
    if (run != run_) {
      if (run == Run::kSent) end_line();
      char stamp[32];
      std::snprintf(stamp, sizeof stamp, "%s%6" PRIu64 " %c", run_ == Run::kNone ? "" : "  ", now(),
                    dir);
      put(stamp);
      run_ = run;
    }
    std::string hex;
    for (size_t i = 0; i < n; ++i) {
      char b[4];
      std::snprintf(b, sizeof b, " %02X", p[i]);
      hex += b;
    }
    put(hex);
  }
  void end_line() {
    if (run_ == Run::kNone) return;
    put(kEndOfLine);
    run_ = Run::kNone;
  }
  void note(const std::string& text) {
    end_line();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%6" PRIu64 " # ", now());
    put(stamp + text + kEndOfLine);
  }
  // Written through at once. A destination that takes no byte within a
  // second or fails (a device, a FIFO whose reader stalls, a full disk) gets
  // no more of the trace, so that the link is not held up by it; the user
  // is told once that the trace is incomplete.
  void put(const std::string& text) {
    if (stopped_) return;
    std::string why;
    if (put_text(*out_, text, &why)) return;
    stopped_ = true;
    if (on_stop_) on_stop_(why);
  }

  std::unique_ptr<pc::SerialPort> port_;
  std::unique_ptr<pc::PrinterJob> out_;
  std::function<void(const std::string&)> on_stop_;
  bool stopped_ = false;
  uint64_t start_ = 0;
  Run run_ = Run::kNone;
  bool gone_noted_ = false;
};

}  // namespace

std::unique_ptr<pc::SerialPort> trace_port(std::unique_ptr<pc::SerialPort> port, const std::string& path,
                                           const std::string& what, std::string* why,
                                           std::function<void(const std::string&)> on_stop) {
  // Opened as a listing file is: appended to, by its UTF-8 name on every
  // system, never through a link another user planted in a shared folder,
  // and a device or FIFO written as it stands, without waiting for a reader.
  std::string reason;
  std::unique_ptr<pc::PrinterJob> out = pc::open_printer_path(path, &reason);
  const uint64_t start = pc::monotonic_ms();
  if (out) {
    // The heading is the probe: a write refused or a flush that fails (a
    // full disk) says now that nothing of the trace would be kept.
    std::string when = pc::clock().calendar_text();
    while (!when.empty() && (when.back() == '\n' || when.back() == '\r')) when.pop_back();
    const std::string heading = "# " + what + " on " + port->name() + ", " + when + kEndOfLine;
    if (!put_text(*out, heading, &reason) || !out->flush(&reason)) {
      out->finish(kPutWaitMs);
      out.reset();
    }
  }
  if (!out) {
    if (why) *why = "The trace file " + path + " (MODGEN_TRACE) cannot be written: " + reason + ".";
    port->close();
    return nullptr;
  }
  return std::make_unique<TracedPort>(std::move(port), std::move(out), start, std::move(on_stop));
}

}  // namespace modgen
