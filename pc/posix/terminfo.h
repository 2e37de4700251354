// What the terminal can do, from its terminfo description.
#pragma once
#include <string>
#include <vector>

#include "pc/key_input.h"

namespace pc {

struct TerminalCaps {
  bool usable = false;  // a description with cursor addressing was found
  std::string name;     // the terminal type it came from
  int colours = 0;
  int pairs = 0;
  bool blinks = false;
  std::string leave;  // bytes that leave the full screen (sgr0, op, cnorm, rmcup)
  // Without a second screen (rmcup) to leave, the program's screen would stay
  // under the shell's prompt: the bytes that clear it at the end (clear).
  std::string clear_at_exit;
  std::vector<TerminalKey> keys;  // the keys the description names (kf1, kcuu1, ...)
};

// Looks up `wanted` (empty: $TERM), falling back to "xterm", then "vt100".
// Says on stderr what it fell back to, or why no full screen is possible.
TerminalCaps probe_terminal(const std::string& wanted, int out_fd);

// A string capability of the current terminal without its padding ($<5>), or "".
std::string terminfo_string(const char* name);

// The key strings of the current terminal for the PC's keys.
std::vector<TerminalKey> terminfo_keys();

}  // namespace pc
