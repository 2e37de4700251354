// A trace of the programmer link for the user with real hardware: every byte
// sent and received, with the time in milliseconds since the port opened and
// its direction, one packet sent and what came back on each line:
//
//   # COM1 at 2400 baud on /dev/ttyUSB0, Sat Jan  2 15:30:00 2027
//        0 > 20 03 43 BA FF    21 < 04
//       22 > 20 03 41 BC FF    44 < 00 43 BD FF
//     3540 # closed
//
// It is a SerialPort around the opened one, so the driver and everything
// above it work as they would without it. The file is appended to and
// written through at every step, so that it holds what happened even when
// the program is ended in the middle of an operation.
//
// The heading is written and flushed before the port is handed on: a file
// that cannot take it (a full disk, /dev/full) keeps the port shut. One that
// stops taking the trace later does not stop the link: the trace ends there
// and on_stop is told why, once.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "pc/serial.h"

namespace modgen {

// port wrapped in a trace to the file at path, headed by a line that names
// the port as what. Null, with *why set, when the file cannot be written.
// on_stop (may be empty) gets the reason when the trace stops part-way.
std::unique_ptr<pc::SerialPort> trace_port(std::unique_ptr<pc::SerialPort> port, const std::string& path,
                                           const std::string& what, std::string* why,
                                           std::function<void(const std::string&)> on_stop = {});

}  // namespace modgen
