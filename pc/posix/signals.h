// The process's signal handlers, and what they need to give the terminal back.
// Handlers only set flags, write to self-pipes and restore the terminal with
// async-signal-safe calls; everything else happens in the program's own waits.
//
//  SIGINT          Ctrl-Break: pc::raise_break(). A third Ctrl-C while the
//                  first is still not serviced (the program is stuck) ends
//                  the program as SIGINT would.
//  SIGTERM SIGHUP  restore the terminal, then end with the signal (128+signo);
//                  a terminal that takes no output delays this only briefly
//  SIGSEGV SIGABRT SIGBUS SIGFPE SIGILL SIGQUIT
//                  restore the terminal, then the handler that was there
//                  before (a sanitizer's) or the default action: core dumps
//                  and sanitizer reports still work. (The terminal's quit key,
//                  Ctrl-\, is a key of the program: the terminal back end
//                  turns it off.)
//  SIGTSTP         leave the full screen, stop; SIGCONT asks for a redraw
//  SIGWINCH        resize flag and the terminal event pipe
//  SIGPIPE         ignored (a printer command may exit early)
#pragma once
#include <string>
#include <termios.h>

namespace pc {

// Installs the handlers once; later calls do nothing.
void install_signal_handlers();

// What the handlers restore while the program has the terminal.
struct TerminalRestore {
  int tty_fd = -1;  // where the terminal settings are set
  termios shell{};  // the user's settings, put back on the way out
  termios prog{};   // the program's settings, put back after a stop
  int out_fd = -1;
  std::string leave;          // bytes that leave the full screen (sgr0, cnorm, rmcup)
  std::string clear_at_exit;  // after leave when the program ends: a terminal with
                              // no second screen is cleared of the program's screen
  int saved_stderr = -1;      // the real stderr while fd 2 goes to capture_fd, else -1
  int capture_fd = -1;        // what was written to stderr meanwhile, shown at the end
};

// Copies r into static storage for the handlers (call before entering the
// full screen). Takes ownership of saved_stderr and capture_fd.
void arm_terminal_restore(const TerminalRestore& r);

// Gives the terminal back: writes `leave` and `clear_at_exit` if asked (the
// program is ending from a handler), sets the user's settings,
// puts stderr back and copies what it captured there. Async-signal-safe; does
// its work once per arm_terminal_restore.
void release_terminal(bool write_leave);

// A temporary file that a signal ending the program removes (a save in
// progress). Returns a slot for unregister_temp_file, or -1 when none is free.
int register_temp_file(const char* path);
void unregister_temp_file(int slot);

// Read end of the self-pipe that SIGWINCH and SIGCONT make readable.
int terminal_event_fd();

struct TerminalEvents {
  bool resized = false;  // SIGWINCH arrived
  bool resumed = false;  // SIGCONT arrived: the screen may be anything now
  bool left = false;     // with it: the stop handler had left the full screen
};
// Takes the pending events and drains the pipe.
TerminalEvents take_terminal_events();

}  // namespace pc
