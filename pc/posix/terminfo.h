// What the terminal can do, from its terminfo description.
#pragma once
#include <string>

namespace pc {

struct TerminalCaps {
  bool usable = false;  // a description with cursor addressing was found
  std::string name;     // the terminal type it came from
  int colours = 0;
  int pairs = 0;
  bool blinks = false;
  std::string leave;    // bytes that leave the full screen (sgr0, op, cnorm, rmcup)
};

// Looks up `wanted` (empty: $TERM), falling back to "xterm", then "vt100".
// Says on stderr what it fell back to, or why no full screen is possible.
TerminalCaps probe_terminal(const std::string& wanted, int out_fd);

// A string capability of the current terminal without its padding ($<5>), or "".
std::string terminfo_string(const char* name);

}  // namespace pc
