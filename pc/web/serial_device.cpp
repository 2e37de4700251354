#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>

#include "pc/serial.h"
#include "pc/serial_base.h"

namespace {

// Each call below is a short step of web/serial.js; only those that wait
// for the browser (open, wait, drain, close) suspend the C++.
// The macros' bodies are JavaScript, not for clang-format.
// clang-format off
EM_ASYNC_JS(int, js_serial_open, (int baud), { return await Module.webSerial.open(baud); });
EM_ASYNC_JS(int, js_serial_wait, (int ms), { return await Module.webSerial.wait(ms); });
EM_ASYNC_JS(void, js_serial_drain, (int ms), { await Module.webSerial.drain(ms); });
EM_ASYNC_JS(void, js_serial_close, (), { await Module.webSerial.close(); });
EM_JS(int, js_serial_waiting, (), { return Module.webSerial.waiting(); });
EM_JS(int, js_serial_read, (void* buf, int n), { return Module.webSerial.read(buf, n); });
EM_JS(int, js_serial_write, (const void* data, int n), { return Module.webSerial.write(HEAPU8.slice(data, data + n)); });
EM_JS(void, js_serial_discard, (), { Module.webSerial.discard(); });
EM_JS(void, js_serial_signals, (int dtr, int rts), { Module.webSerial.signals(dtr, rts); });
// 0: the port's name for messages, 1: why the last step failed.
EM_JS(char*, js_serial_text, (int which), {
  const s = which === 0 ? Module.webSerial.name() : Module.webSerial.error();
  const n = lengthBytesUTF8(s) + 1;
  const p = _malloc(n);
  stringToUTF8(s, p, n);
  return p;
});
// clang-format on

std::string js_text(int which) {
  char* p = js_serial_text(which);
  std::string s = p ? p : "";
  std::free(p);
  return s;
}

// What js_serial_open and js_serial_wait answer (web/serial.js).
constexpr int kOpened = 0, kNoPort = 1, kAlreadyOpen = 3;  // 2: it cannot be opened
constexpr int kReadable = 0, kTimedOut = 1;

class WebSerialPort : public pc::SerialDevice {
 public:
  WebSerialPort() : SerialDevice(js_text(0), -1, "port", "unplugged or switched off") {}
  ~WebSerialPort() override { close(); }

  bool open(int baud) override {
    if (!begin_open(baud)) return false;
    const int r = js_serial_open(baud);
    if (r == kOpened) {
      open_ = true;
      baud_ = baud;
      return true;
    }
    const std::string why = js_text(1);
    if (r == kNoPort) return fail("No port has been chosen: choose the programmer's port first.");
    if (r == kAlreadyOpen) return fail(path_ + " is already open (another operation is using it).");
    return fail(path_ + " cannot be opened: another program may be using it, or it was unplugged (" +
                why + ").");
  }
  void close() override {
    if (!open_) return;
    open_ = false;
    js_serial_close();
  }
  bool is_open() const override { return open_; }
  bool write(const void* data, size_t n) override {
    if (refuses_write()) return false;
    if (n > 0 && !js_serial_write(data, static_cast<int>(n))) return gone_now();
    return true;
  }
  long read(void* buf, size_t n) override {
    if (!open_) return -1;
    const int r = js_serial_read(buf, static_cast<int>(n));
    if (r < 0) gone_now();
    return r;
  }
  pc::WaitResult wait_readable(int timeout_ms) override {
    if (!open_) return pc::WaitResult::Gone;
    // Bytes already there, or a device already gone: no need to wait.
    const int waiting = js_serial_waiting();
    if (waiting > 0) return pc::WaitResult::Readable;
    if (waiting < 0) {
      gone_now();
      return pc::WaitResult::Gone;
    }
    if (timeout_ms == 0) return pc::WaitResult::Timeout;
    const int r = js_serial_wait(timeout_ms);
    if (r == kReadable) return pc::WaitResult::Readable;
    if (r == kTimedOut) return pc::WaitResult::Timeout;
    gone_now();
    return pc::WaitResult::Gone;
  }
  void set_dtr(bool on) override {
    dtr_ = on;
    if (open_) js_serial_signals(dtr_ ? 1 : 0, rts_ ? 1 : 0);
  }
  void set_rts(bool on) override {
    rts_ = on;
    if (open_) js_serial_signals(dtr_ ? 1 : 0, rts_ ? 1 : 0);
  }
  bool carrier() override { return false; }
  void drain() override {
    if (open_) js_serial_drain(1000);
  }
  void discard_input() override {
    if (open_) js_serial_discard();
  }

 private:
  bool gone_now() {
    const std::string why = js_text(1);
    gone_ = true;
    return fail(path_ + ": the device has gone (unplugged or switched off" +
                (why.empty() ? "" : ": " + why) + ").");
  }

  bool open_ = false;
  bool dtr_ = false;
  bool rts_ = false;
};

}  // namespace

namespace pc {

std::unique_ptr<SerialPort> make_serial_device(const std::string&, int) {
  return std::make_unique<WebSerialPort>();
}

bool baud_supported(int baud) { return baud > 0 && baud <= 115200; }

std::string serial_device_example() { return "the port chosen in the browser"; }

// Every COM port is the chosen port unless the page maps it otherwise.
std::string serial_device_path(int, const std::string& value) {
  return value.empty() ? "chosen" : value;
}

}  // namespace pc
