// The serial ports COM1-COM4. A port is the platform's serial device, driven
// raw at the program's rate, or anything else that implements SerialPort: the
// tests and the in-process programmer simulator plug in their own
// (testing/loopback_serial.h) through set_com_factory.
//
// Mapping (read from the environment when a port is first used):
//   PC_COM1..PC_COM4 = a serial device of the platform (as the back end
//                      names them: serial_device_example()), or none.
// Default: the platform's first four serial ports, those that were COM1-COM4.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pc {

constexpr int kComPorts = 4;

enum class WaitResult {
  Readable,  // bytes are waiting (or the device has something to report: read next)
  Timeout,
  Break,  // Ctrl-Break arrived; the program's handler runs from its next wait
  Gone,   // hung up, unplugged, or closed
};

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // Opens the device raw 8N1 at baud (no flow control). False with error() set.
  virtual bool open(int baud) = 0;
  // Restores the device's own settings and closes it; idempotent.
  virtual void close() = 0;
  virtual bool is_open() const = 0;
  // Sends all n bytes, waiting a bounded time for room. False when the device
  // is gone or took nothing in time (error() says which).
  virtual bool write(const void* data, size_t n) = 0;
  // Takes what has arrived, up to n bytes, without waiting: the count (0 when
  // nothing is waiting), or -1 when the device is gone.
  virtual long read(void* buf, size_t n) = 0;
  // Blocks until bytes are waiting, at most timeout_ms (negative: no limit).
  virtual WaitResult wait_readable(int timeout_ms) = 0;
  // Modem lines. A device without them (a pseudo-terminal) is not an error.
  virtual void set_dtr(bool on) = 0;
  virtual void set_rts(bool on) = 0;
  virtual bool carrier() = 0;
  virtual void drain() = 0;          // waits until everything written has left
  virtual void discard_input() = 0;  // drops what has arrived and not been read
  virtual bool gone() const = 0;
  virtual const std::string& error() const = 0;
  virtual std::string name() const = 0;  // for messages: the device path
};

// The platform's serial device at path. With a port number (0-3) the error
// texts name the PC_COMn variable that picks the device.
std::unique_ptr<SerialPort> make_serial_device(const std::string& path, int port = -1);

// Whether the platform's serial devices take this rate in baud.
bool baud_supported(int baud);

// The port's device path after the mapping, or "none".
std::string com_device(int port);
// Replaces the mapping of a port (same syntax as PC_COMn).
void set_com_mapping(int port, const std::string& value);
// Forgets the mappings (the environment is read again) and the factory.
void reset_com_ports();

// Makes the SerialPort for port (0-3): the factory's when one is set, else the
// mapped device, and opens it at baud. Null on failure, with *error set (the
// text names the device and says what to do).
std::unique_ptr<SerialPort> open_com(int port, int baud, std::string* error);
// Tests and the simulator supply their own ports; nullptr puts the devices back.
void set_com_factory(std::function<std::unique_ptr<SerialPort>(int port)> factory);

}  // namespace pc
