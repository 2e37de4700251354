// The machine's console: shows the screen and delivers keys. Two back ends:
// the real terminal (terminal.h) and the headless console of the tests
// (testing/headless.h). Programs reach it only through the functions below.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pc/keys.h"
#include "pc/screen.h"

namespace pc {

// Video modes as the BIOS reported them.
constexpr int kModeColour = 3;
constexpr int kModeMono = 7;
constexpr int kModeNotText = -1;

class Console {
 public:
  virtual ~Console() = default;
  virtual int video_mode() = 0;
  // Shows what changed on the screen since the last call, with the cursor.
  virtual void present(const Screen& s) = 0;
  // Waits up to timeout_ms (-1: no limit) for a key and returns it without
  // taking it. Returns nothing on time-out or when a Ctrl-Break arrived.
  virtual std::optional<Key> wait_key(int timeout_ms) = 0;
  // Takes the key wait_key reported (or the next pending key).
  virtual void take_key() = 0;
  virtual void bell() = 0;
  // Gives the terminal back to the user (end of the program); idempotent.
  virtual void shutdown() = 0;
  // Asks that the w x h cells at (x, y) of the last screen stay visible after
  // shutdown, as a PC's screen stayed when a program ended. A display whose
  // screen stays anyway, or that has none, need not do anything.
  virtual void keep_after_exit(int x, int y, int w, int h) { (void)x, (void)y, (void)w, (void)h; }
  // Shows the screen as a monochrome display would (the MDA's reverse,
  // underline and bold), also on a display that has colours.
  virtual void set_monochrome(bool on) { (void)on; }
};

void set_console(std::unique_ptr<Console> c);
Console& console();
bool has_console();

// --- Keyboard, as the BIOS keyboard service offered it ---------------------
// Every wait first shows the screen; a Ctrl-Break that arrives during a wait
// runs the installed break handler before the wait returns.
Key wait_key();                 // wait for a key and take it
std::optional<Key> poll_key();  // take a key if one is pending; never waits
std::optional<Key> peek_key();  // the pending key, left pending; never waits
Key wait_key_pending();         // wait for a key and leave it pending
bool alt_held();                // a terminal cannot tell: always false

// Shows the screen now (before a long operation without key waits).
void present();

// Shows the screen now and asks the console to leave the w x h cells at
// (x, y) on the user's screen after the program has ended (Console::keep_after_exit).
void keep_after_exit(int x, int y, int w, int h);

// The program chose its monochrome screen: draw it as a monochrome display
// would, whatever colours the display has (Console::set_monochrome).
void set_monochrome(bool on);

// --- Ctrl-Break -------------------------------------------------------------
// The handler runs from the next wait (never from a signal handler).
void set_break_handler(std::function<void()> handler);
// Marks that Ctrl-Break arrived. Async-signal-safe: the SIGINT handler calls it.
// It also wakes every wait that watches for the break (the terminal's, the
// serial port's, the printer's) at once (break_wake.h).
void raise_break();
// Runs the break handler if a break is pending. Waits call it.
void service_break();
bool break_pending();
// Forgets a pending break (the program's run is over).
void clear_break();

// --- Ending the program ------------------------------------------------------
// Thrown to end the program with a status; run_program catches it.
struct ProgramExit {
  int status;
};
// Thrown by the headless console when its key script has run out.
struct ScriptEnded {};
constexpr int kScriptEndedStatus = -100;

[[noreturn]] void exit_program(int status);

// Runs body, ends the console and prints the text written for the DOS console.
// Returns the exit status: body's result, ProgramExit's status, or
// kScriptEndedStatus when a headless script ran out.
int run_program(const std::function<int()>& body);

// Text written "on the DOS console" (error reports, the break lines). The
// terminal shows it after leaving the full-screen mode; tests read it.
void dos_print(const std::string& text);
const std::string& dos_output();
void clear_dos_output();

}  // namespace pc
