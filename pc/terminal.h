// The real terminal as the PC's console. Each platform's back end (posix/:
// ncursesw on a terminal device) defines these.
//
// The full screen (alternate screen, program's terminal settings) begins at
// the first present(), so a program that fails before it draws prints plainly.
// Keys are read from the terminal by the program itself and decoded by
// termkeys.h; waits block in poll() on the terminal, the Ctrl-Break pipe and
// the resize pipe. shutdown() gives the terminal back exactly as it was and
// then prints the text written for the DOS console.
#pragma once
#include <memory>
#include <string>

#include "pc/console.h"

namespace pc {

// Makes standard input and output the console, the real clock the clock, and
// installs the signal handlers (signals.h).
void install_terminal();

struct TerminalOptions {
  int in_fd = 0;
  int out_fd = 1;
  // Terminal type; empty means $TERM, and when that is unset or unknown,
  // "xterm", then "vt100".
  std::string term;
  // While the full screen is up, collect what is written to stderr (when
  // stderr is this terminal) and show it after leaving.
  bool capture_stderr = true;
};

std::unique_ptr<Console> make_terminal_console(const TerminalOptions& opt = {});

}  // namespace pc
