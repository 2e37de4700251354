// The COM port mapping: which device each of COM1-COM4 stands for, and the
// messages that say how to change it.
#include <cstdlib>

#include "pc/environment.h"
#include "pc/com_ports.h"
#include "pc/serial.h"

namespace pc {
namespace {

struct ComMap {
  bool mapped = false;
  std::string device;  // empty: none
};

ComMap g_map[kComPorts];
std::function<std::unique_ptr<SerialPort>(int)>& factory() {
  static std::function<std::unique_ptr<SerialPort>(int)> f;
  return f;
}

void map_port(int port, const char* value) {
  ComMap& m = g_map[port];
  m.mapped = true;
  std::string v = value ? value : "";
  std::string lower;
  for (char c : v) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower == "none") {
    m.device.clear();
  } else {
    m.device = serial_device_path(port, v);
  }
}

const ComMap& mapping(int port) {
  if (!g_map[port].mapped) map_port(port, env(com_variable(port).c_str()));
  return g_map[port];
}

}  // namespace

std::string com_name(int port) { return "COM" + std::to_string(port + 1); }
std::string com_variable(int port) { return "PC_" + com_name(port); }

std::string com_device(int port) {
  if (port < 0 || port >= kComPorts) return "none";
  const ComMap& m = mapping(port);
  return m.device.empty() ? "none" : m.device;
}

void set_com_mapping(int port, const std::string& value) {
  if (port < 0 || port >= kComPorts) return;
  map_port(port, value.c_str());
}

void reset_com_ports() {
  for (auto& m : g_map) m = ComMap{};
  factory() = nullptr;
}

void set_com_factory(std::function<std::unique_ptr<SerialPort>(int port)> f) {
  factory() = std::move(f);
}

std::unique_ptr<SerialPort> open_com(int port, int baud, std::string* error) {
  auto report = [&](const std::string& text) -> std::unique_ptr<SerialPort> {
    if (error) *error = text;
    return nullptr;
  };
  if (port < 0 || port >= kComPorts)
    return report("COM" + std::to_string(port + 1) + " does not exist.");
  std::unique_ptr<SerialPort> p;
  if (factory()) {
    p = factory()(port);
    if (!p) return report(com_name(port) + " has no device.");
  } else {
    const ComMap& m = mapping(port);
    if (m.device.empty()) {
      return report(com_name(port) + " is switched off (" + com_variable(port) +
                    "=none); set it to a serial device such as " + serial_device_example() + ".");
    }
    p = make_serial_device(m.device, port);
  }
  if (!p->open(baud)) return report(p->error());
  if (error) error->clear();
  return p;
}

}  // namespace pc
