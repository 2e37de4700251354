// The Win32 console back end, for the program's start (install_terminal in
// terminal.h) and for tests that give it the handles of a console of their own.
#pragma once
#include <windows.h>

#include <memory>

#include "pc/console.h"

namespace pc::win32 {

struct ConsoleHandles {
  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE out = INVALID_HANDLE_VALUE;
};
ConsoleHandles standard_console();
std::unique_ptr<Console> make_console(const ConsoleHandles& h);

}  // namespace pc::win32
