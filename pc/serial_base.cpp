#include "pc/serial_base.h"

#include "pc/com_ports.h"

namespace pc {

bool SerialDevice::begin_open(int baud) {
  close();
  gone_ = false;
  error_.clear();
  if (!baud_supported(baud))
    return fail(path_ + ": " + std::to_string(baud) + " baud is not a rate the port offers.");
  return true;
}

bool SerialDevice::refuses_write() {
  if (is_open() && !gone_) return false;
  fail(is_open() ? error_ : path_ + ": the port is not open.");
  return true;
}

bool SerialDevice::fail(const std::string& text) {
  error_ = text;
  return false;
}

bool SerialDevice::hung_up() {
  gone_ = true;
  return fail(path_ + ": the device has gone (" + gone_why_ + ").");
}

bool SerialDevice::stalled() { return fail(path_ + ": the port takes no more bytes (output stalled)."); }

std::string SerialDevice::set_hint() const {
  const std::string right = std::string("the right ") + kind_;
  return port_ >= 0 ? "set " + com_variable(port_) + " to " + right : "choose " + right;
}

std::string SerialDevice::missing(const std::string& where) const {
  return path_ + " does not exist. Plug in the serial adapter, or " + set_hint() + " " + where + ".";
}

std::string SerialDevice::cannot_set(int baud, const std::string& why) const {
  return path_ + ": cannot set " + std::to_string(baud) + " baud 8N1: " + why;
}

}  // namespace pc
