// modgen's keyboard layer, the (inactive) mouse layer over the mouse driver,
// and the Alt maps that turn Alt+letter and Alt+digit into plain commands.
#pragma once

namespace ui {

// Alt key maps, indexed by scan code minus the first code of each range.
extern const char altmap1[];  // 16-25:   Alt+Q .. Alt+P  "QWERTYUIOP"
extern const char altmap2[];  // 30-38:   Alt+A .. Alt+L  "ASDFGHJKL"
extern const char altmap3[];  // 44-50:   Alt+Z .. Alt+M  "ZXCVBNM"
extern const char altmap4[];  // 120-129: Alt+1 .. Alt+0  "1234567890"

// The command character of a waitforkb/waitforio result that carries no command
// (arrow and function keys, and Ctrl+A/Ctrl+B, which would look like mouse buttons).
constexpr char kNoCommand = '\xFF';

// Waits for a key: *scan1 = character code, *scan2 = scan code.
void read_key(int* scan1, int* scan2);
// The command character of a key (character ch, scan code s): see waitforkb.
char command_char(int ch, int s);
// Waits for a key and returns its command character: the character itself,
// the letter or digit of an Alt key, or kNoCommand.
char waitforkb();
// As waitforkb; with a mouse in use also 1 (left button) or 2 (right button).
char waitforio();
int isaltdown();

// --- Mouse layer ------------------------------------------------------------
// The mouse driver's entry: function number in *m1, further values in and out.
// This machine has no mouse driver: a reset reports "not installed" and the
// buttons never go down, so the program runs from the keyboard alone.
void cmousel(int* m1, int* m2, int* m3, int* m4);
void mouse_reset();  // mouse = 0, then the driver reset
void cursor_on();    // show the mouse pointer
void cursor_off();   // hide it
int leftb_pressed();
int rightb_pressed();
void get_mouse_position(int* x, int* y);
void set_mouse_position(int x, int y);
// Motion since the last call: *dx 1 right, 2 left, 0 none; *dy 4 down, 3 up, 0 none.
void mouse_motion(char* dx, char* dy);
// Holds the pointer still while the button (1 left, 2 right) is down.
void wait_on(int button);
// Waits for a button press and release: 1 left, 2 right; 0 at once when no
// mouse driver is installed (there is nothing to wait for).
int return_button();

}  // namespace ui
