// The Ctrl-Break wake-up on Windows: a manual-reset event that the console's
// control handler sets and every WaitForMultipleObjects of the back end watches.
#include "pc/win32/break_wake.h"

#include "pc/break_wake.h"

namespace pc {

HANDLE win32::break_event() {
  // Made at the first use, before any wait or control handler can need it.
  static HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

void wake_break_waiters() { SetEvent(win32::break_event()); }

void clear_break_wakes() { ResetEvent(win32::break_event()); }

}  // namespace pc
