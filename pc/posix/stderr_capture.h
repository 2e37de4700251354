// While the full screen is up, what the program writes to stderr would land
// in the middle of it: when stderr is the same terminal, it goes to a memory
// file instead, and release_terminal() (signals.h) shows it after leaving.
#pragma once
#include "pc/posix/signals.h"

namespace pc {

// Points stderr at a memory file when it is the terminal out_fd, recording
// both descriptors in r. Leaves r alone when stderr is elsewhere or on failure.
void capture_stderr(int out_fd, TerminalRestore& r);

}  // namespace pc
