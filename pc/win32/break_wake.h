// The Windows form of the Ctrl-Break wake-up: a manual-reset event that the
// console's control handler sets and every WaitForMultipleObjects watches.
#pragma once
#include <windows.h>

namespace pc::win32 {
HANDLE break_event();
}  // namespace pc::win32
