// The Ctrl-Break wake-up on POSIX: a self-pipe that raise_break() writes to.
#pragma once
#include "pc/break_wake.h"

namespace pc {

// Read end of the wake pipe (opened at the first call): readable while a
// break is pending, drained by service_break().
int break_wake_fd();

}  // namespace pc
