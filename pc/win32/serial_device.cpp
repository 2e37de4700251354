// The serial device on Windows: a COM port opened exclusively with
// CreateFileW, 8N1 without flow control through its DCB, overlapped I/O.
//
// Waiting for bytes is an overlapped read of one byte that the port's
// time-outs let wait for the first byte; the wait itself is
// WaitForMultipleObjects on the read and the Ctrl-Break event, so nothing
// spins. The byte it brings is kept and handed out by the next read().
#include <windows.h>

#include <cstring>

#include "pc/com_ports.h"
#include "pc/console.h"
#include "pc/serial.h"
#include "pc/serial_base.h"
#include "pc/win32/break_wake.h"
#include "pc/win32/wide.h"

namespace pc {
namespace {

// A bare "COMn" is opened through the device namespace, which also reaches
// COM10 and above.
std::wstring open_name(const std::string& path) {
  if (path.rfind("\\\\", 0) == 0) return win32::widen(path);
  return L"\\\\.\\" + win32::widen(path);
}

class Event {
 public:
  Event() : h_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Event() {
    if (h_) CloseHandle(h_);
  }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

class Win32Serial : public SerialDevice {
 public:
  Win32Serial(std::string path, int port)
      : SerialDevice(std::move(path), port, "port", "unplugged, or its driver stopped") {}
  ~Win32Serial() override { close(); }

  bool open(int baud) override {
    if (!begin_open(baud)) return false;
    HANDLE h = CreateFileW(open_name(path_).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail(open_error(GetLastError()));
    DCB orig{};
    orig.DCBlength = sizeof orig;
    if (!GetCommState(h, &orig)) {
      DWORD e = GetLastError();
      CloseHandle(h);
      return fail(path_ + " is not a serial port (" + win32::error_text(e) + "); " + set_hint() + ".");
    }
    DCB d = orig;
    d.BaudRate = static_cast<DWORD>(baud);
    d.ByteSize = 8;
    d.Parity = NOPARITY;
    d.StopBits = ONESTOPBIT;
    d.fBinary = TRUE;
    d.fParity = FALSE;
    d.fOutxCtsFlow = FALSE;
    d.fOutxDsrFlow = FALSE;
    d.fDtrControl = DTR_CONTROL_ENABLE;
    d.fDsrSensitivity = FALSE;
    d.fOutX = FALSE;
    d.fInX = FALSE;
    d.fErrorChar = FALSE;
    d.fNull = FALSE;
    d.fRtsControl = RTS_CONTROL_ENABLE;
    d.fAbortOnError = FALSE;
    if (!SetCommState(h, &d)) {
      DWORD e = GetLastError();
      SetCommState(h, &orig);
      CloseHandle(h);
      return fail(cannot_set(baud, win32::error_text(e) + "."));
    }
    // A read takes what has arrived; one that finds nothing waits for the
    // first byte (the program's own wait decides how long).
    COMMTIMEOUTS t{};
    t.ReadIntervalTimeout = MAXDWORD;
    t.ReadTotalTimeoutMultiplier = MAXDWORD;
    t.ReadTotalTimeoutConstant = MAXDWORD - 1;
    t.WriteTotalTimeoutMultiplier = 0;
    t.WriteTotalTimeoutConstant = 0;
    SetCommTimeouts(h, &t);
    PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR);
    h_ = h;
    baud_ = baud;
    orig_ = orig;
    have_byte_ = false;
    return true;
  }

  void close() override {
    if (h_ == INVALID_HANDLE_VALUE) return;
    SetCommState(h_, &orig_);
    CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
    have_byte_ = false;
  }

  bool is_open() const override { return h_ != INVALID_HANDLE_VALUE; }

  bool write(const void* data, size_t n) override {
    if (refuses_write()) return false;
    const auto* p = static_cast<const uint8_t*>(data);
    while (n > 0) {
      // Room for the bytes at the line rate, plus a second: a port that takes
      // nothing in that time is stuck, and the caller hears of it.
      DWORD chunk = n > 4096 ? 4096 : static_cast<DWORD>(n);
      DWORD limit = 1000 + static_cast<DWORD>(static_cast<uint64_t>(chunk) * 10000u /
                                              static_cast<uint64_t>(baud_));
      OVERLAPPED ov{};
      Event ev;
      ov.hEvent = ev.get();
      DWORD done = 0;
      if (!WriteFile(h_, p, chunk, &done, &ov)) {
        DWORD e = GetLastError();
        if (e != ERROR_IO_PENDING) return hung_up();
        if (WaitForSingleObject(ev.get(), limit) != WAIT_OBJECT_0) {
          CancelIoEx(h_, &ov);
          GetOverlappedResult(h_, &ov, &done, TRUE);
          if (done == 0) return stalled();
        } else if (!GetOverlappedResult(h_, &ov, &done, FALSE)) {
          return hung_up();
        }
      }
      p += done;
      n -= done;
    }
    return true;
  }

  long read(void* buf, size_t n) override {
    if (h_ == INVALID_HANDLE_VALUE || gone_) return -1;
    if (n == 0) return 0;
    auto* out = static_cast<uint8_t*>(buf);
    size_t got = 0;
    if (have_byte_) {
      out[got++] = byte_;
      have_byte_ = false;
    }
    DWORD errors = 0;
    COMSTAT st{};
    if (!ClearCommError(h_, &errors, &st)) {
      if (got) return static_cast<long>(got);
      hung_up();
      return -1;
    }
    DWORD want = static_cast<DWORD>(n - got < st.cbInQue ? n - got : st.cbInQue);
    if (want == 0) return static_cast<long>(got);
    OVERLAPPED ov{};
    Event ev;
    ov.hEvent = ev.get();
    DWORD r = 0;
    // No more than is waiting: the read completes at once.
    if (!ReadFile(h_, out + got, want, &r, &ov)) {
      DWORD e = GetLastError();
      if (e != ERROR_IO_PENDING || !GetOverlappedResult(h_, &ov, &r, TRUE)) {
        if (got) return static_cast<long>(got);
        hung_up();
        return -1;
      }
    }
    return static_cast<long>(got + r);
  }

  WaitResult wait_readable(int timeout_ms) override {
    if (h_ == INVALID_HANDLE_VALUE || gone_) return WaitResult::Gone;
    if (break_pending()) return WaitResult::Break;
    if (have_byte_) return WaitResult::Readable;
    OVERLAPPED ov{};
    Event ev;
    ov.hEvent = ev.get();
    DWORD r = 0;
    if (ReadFile(h_, &byte_, 1, &r, &ov)) return took(r);
    DWORD e = GetLastError();
    if (e != ERROR_IO_PENDING) {
      hung_up();
      return WaitResult::Gone;
    }
    HANDLE handles[2] = {ev.get(), win32::break_event()};
    DWORD w = WaitForMultipleObjects(2, handles, FALSE,
                                     timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms));
    if (w != WAIT_OBJECT_0) CancelIoEx(h_, &ov);
    // A read that completed while it was being cancelled still brought its byte.
    if (GetOverlappedResult(h_, &ov, &r, TRUE)) {
      if (r == 1) return took(r);
    } else if (GetLastError() != ERROR_OPERATION_ABORTED) {
      hung_up();
      return WaitResult::Gone;
    }
    if (w == WAIT_OBJECT_0 + 1) return WaitResult::Break;
    if (w == WAIT_TIMEOUT) return WaitResult::Timeout;
    return w == WAIT_OBJECT_0 ? WaitResult::Timeout : WaitResult::Gone;
  }

  void set_dtr(bool on) override {
    if (h_ != INVALID_HANDLE_VALUE) EscapeCommFunction(h_, on ? SETDTR : CLRDTR);
  }
  void set_rts(bool on) override {
    if (h_ != INVALID_HANDLE_VALUE) EscapeCommFunction(h_, on ? SETRTS : CLRRTS);
  }
  bool carrier() override {
    DWORD bits = 0;
    if (h_ == INVALID_HANDLE_VALUE || !GetCommModemStatus(h_, &bits)) return false;
    return (bits & MS_RLSD_ON) != 0;
  }
  void drain() override {
    if (h_ != INVALID_HANDLE_VALUE && !gone_) FlushFileBuffers(h_);
  }
  void discard_input() override {
    have_byte_ = false;
    if (h_ != INVALID_HANDLE_VALUE) PurgeComm(h_, PURGE_RXCLEAR);
  }

 private:
  WaitResult took(DWORD r) {
    if (r == 1) {
      have_byte_ = true;
      return WaitResult::Readable;
    }
    return WaitResult::Timeout;  // the port's own time-out ran out (about 49 days)
  }
  std::string open_error(DWORD e) const {
    switch (e) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
      case ERROR_INVALID_NAME:
      case ERROR_BAD_NETPATH:
        return missing("(see Device Manager, Ports (COM & LPT), for the adapter's COM number)");
      case ERROR_ACCESS_DENIED:
      case ERROR_SHARING_VIOLATION:
      case ERROR_BUSY:
        // Windows says "access denied" for a port another program holds open.
        return path_ +
               " is in use by another program, or access to it is denied. Close that "
               "program and try again (see Device Manager, Ports (COM & LPT)).";
      default:
        return path_ + ": cannot open: " + win32::error_text(e) +
               " (see Device Manager, Ports (COM & LPT)).";
    }
  }

  HANDLE h_ = INVALID_HANDLE_VALUE;
  DCB orig_{};
  uint8_t byte_ = 0;
  bool have_byte_ = false;
};

}  // namespace

// The rates a COM port's DCB takes.
bool baud_supported(int baud) {
  switch (baud) {
    case 110:
    case 300:
    case 600:
    case 1200:
    case 2400:
    case 4800:
    case 9600:
    case 14400:
    case 19200:
    case 38400:
    case 57600:
    case 115200:
    case 128000:
    case 256000: return true;
    default: return false;
  }
}

// COM1-COM4 by default; a value names a Windows port (COM3, \\.\COM12) as it is.
std::string serial_device_path(int port, const std::string& value) {
  if (value.empty()) return "COM" + std::to_string(port + 1);
  return value;
}

std::string serial_device_example() { return "COM3"; }

std::unique_ptr<SerialPort> make_serial_device(const std::string& path, int port) {
  return std::make_unique<Win32Serial>(path, port);
}

}  // namespace pc
