// How a Ctrl-Break wakes the waits at once. The console's break flag is
// shared; each back end gives the wake-up itself (posix/break_wake.h: a pipe
// whose read end every wait polls).
#pragma once

namespace pc {

// Wakes every wait that watches for the break. Async-signal-safe.
void wake_break_waiters();
// Forgets the wake-ups once the break has been taken.
void clear_break_wakes();

}  // namespace pc
