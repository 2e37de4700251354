// modgen's frame: start-up and the command line, title and disclaimer, the
// main menu, and the shell pieces every screen uses: the selection routine
// get_resp, the F1 help window, the F4 free-memory box and the key prompt.
#pragma once
#include <functional>
#include <string>

namespace modgen {

// ---------------------------------------------------------------------------
// Screens reached from the main menu.
//
// The main menu calls its items through this table. At program load (and
// after reset_app) it holds wired_menu_actions(), which lives in
// modgen/wiring.cpp: to wire a screen, include its header there and assign
// it to its slot, one line per screen, e.g.
//
//     a.edit_mode_data = editmodule;
//
// An empty slot does nothing, so items whose screens are not written yet are
// harmless. Tests may replace a slot (menu_actions().print_data = [&]{...});
// reset_app() puts the wiring back.
struct MenuActions {
  std::function<void()> number_of_modes;  // NUMBER OF MODES  (getnummodes); the count is redrawn after
  std::function<void()> edit_mode_data;   // EDIT MODE DATA   (editmodule)
  std::function<void()> write_data;       // WRITE DATA       (write_data)
  std::function<void()> read_data;        // READ DATA        (read_data); the count is redrawn after
  std::function<void()> print_data;       // PRINT DATA       (print_data)
  std::function<void()> program_options;  // PROGRAM OPTIONS  (get_options)
  std::function<void()> secretprint;      // F8 in the main menu: the quick receive-frequency listing
  std::function<void()> printer_port_0;   // start-up: printer port 0 (the options' printerport)
};
MenuActions& menu_actions();
MenuActions wired_menu_actions();  // modgen/wiring.cpp

// ---------------------------------------------------------------------------
// State of the frame (one instance; reset_app gives program-load state).
struct AppState {
  int norun = 0;   // the command line asked only for the version window
  int quince = 0;  // which credits order the title chose (1 or 0); the status bar follows it
};
AppState& app();
// Program-load state of the frame, the window library and the menu wiring
// (the image is reset separately, with reset_image).
void reset_app();

// Shown in the title, the version window and by --version.
extern const char kVersionText[];
// The main menu's items and help.
extern const char main_items[9][40];
extern const char kMainMenuHelp[];

// ---------------------------------------------------------------------------
// Start-up and the main menu.

// The whole program: command line, start-up, main menu, shut-down. Returns the
// exit status (0 after QUIT or Escape); INFO and the error paths end the
// program through pc::exit_program(1). "--help" and "--version" print to
// standard output and return 0 before anything is drawn.
int run(int argc, char** argv);
void initialize();
void title();
void disclaimer();
void show_info();
int menu();  // until QUIT or Escape; result -1
void status_bar();
void displayband(int x, int y);
void displayradio(int x, int y);
void displaymodes(int x, int y);

std::string usage_text();
std::string version_text();

// ---------------------------------------------------------------------------
// The shell pieces.

// The selection routine of every menu and list. item[] are 40-byte strings,
// laid out in columns of R = interior height of the top window: item i at
// (xoffset + (i / R) * deltaxval, yoffset + factor * (i % R)). bookmark is the
// item highlighted first. Result: the chosen index; -1 Escape; -2 "+" or
// PgDn; -3 "-" or PgUp; 20 F8. F1 shows help(subject, helptext) and F4
// showmem() without leaving the list. Leaves text colour 0 selected.
int get_resp(int xoffset, int yoffset, const char (*item)[40], int totalitems, int factor,
             int bookmark, int deltaxval, const char* subject, const char* helptext);
// As get_resp, for a list whose every result must be one of its items (the
// tone, time-out and scan-type lists): "+", "-", PgUp, PgDn and F8 are ignored
// and the list stays open, so a result of 20 always means item 20.
int get_choice(int xoffset, int yoffset, const char (*item)[40], int totalitems, int factor,
               int bookmark, int deltaxval, const char* subject, const char* helptext);
// The help window for subject; 1 when a text was shown, 0 for the "no help" notice.
int help(const char* subject, const char* helptext);
int countcr(const char* str);
// Writes str (or "Press a key to continue" when it is empty) centred on the last
// interior line of the top window in colour 1, then waits for a key (waitforkb).
char io_prompt(const char* str);
// The free-memory box (window 22).
void showmem();
// The "bytes free" figure of showmem: the free bytes the heap allocator holds
// (glibc mallinfo2's fordblks: freed chunks plus the untouched top of the heap).
long free_memory_bytes();

// The seeded draw of the title (a fixed linear congruential generator, so the
// credits order for a given time of day is the same on every machine).
void seed_random(unsigned seed);
int next_random();  // 0-32767

}  // namespace modgen
