// The POSIX serial device's own part: termios speeds.
#pragma once
#include "pc/serial.h"

namespace pc {

// The termios speed for a rate in baud (50 ... 115200, 230400), or 0 when
// the rate is not a standard one.
unsigned baud_to_speed(int baud);

}  // namespace pc
