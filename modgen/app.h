// modgen's frame: start-up and the command line, title and disclaimer, the
// status bar and the main menu, which calls each screen directly.
#pragma once
#include <cstdint>
#include <string>

namespace modgen {

// ---------------------------------------------------------------------------
// State of the frame (one instance; reset_app gives program-load state).
struct AppState {
  int norun = 0;           // the command line asked only for the version window
  int quince = 0;          // which credits order the title chose (1 or 0); the status bar follows it
  uint32_t rand_next = 1;  // the title's draw; 32 bits, so it is the same on every machine
};
AppState& app();
// Program-load state of the frame and the window library (part of
// reset_program, program.h).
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
// Start-up: reset_program(), the screen cleared, the break handler, the mouse.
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

// The seeded draw of the title (a fixed linear congruential generator, so the
// credits order for a given time of day is the same on every machine).
void seed_random(unsigned seed);
int next_random();  // 0-32767

}  // namespace modgen
