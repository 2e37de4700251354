// The terminal device's settings (termios) and the locale's character set.
#pragma once
#include <cstddef>
#include <termios.h>

namespace pc {

// Writes all n bytes, resuming after EINTR; stops at an error.
// Async-signal-safe.
void write_all(int fd, const void* data, size_t n);

// Whether a and b are the same terminal device.
bool same_tty(int a, int b);

// The program's keyboard settings on fd: keys one by one without echo;
// Ctrl-C stays SIGINT (the break); Ctrl-S, Ctrl-Q, Ctrl-V, Ctrl-O and the
// Ctrl-backslash key reach the program as keys; Enter arrives as CR. Returns
// what was set.
termios set_program_modes(int fd);

// Whether the locale's character set is UTF-8.
bool utf8_locale();

// Whether the locale's character set can encode u.
bool locale_can_encode(char32_t u);

// Takes the character type of the user's locale (only that: numbers keep
// printing with a '.'). A plain "C" locale is taken for a UTF-8 terminal, as
// nearly every terminal emulator is, unless TERM names a hardware terminal
// (hardware_terminal); a real non-UTF-8 locale is honoured.
void choose_ctype_locale();

// Whether the terminal type is one of the real terminals (VT100, VT220, ...)
// that show no UTF-8, only their own character sets.
bool hardware_terminal(const char* term);

}  // namespace pc
