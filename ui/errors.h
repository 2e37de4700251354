// Last-resort paths of the window library: numbered internal errors printed on
// the DOS console, the fatal error notice, and the Ctrl-Break handler.
#pragma once
#include <string>

namespace ui {

// Prints "\nERROR.   " and the lines of error num on the DOS console. Returns;
// the caller decides whether the program ends.
void doerror(int num);
// The text doerror prints for num.
std::string error_text(int num);
// Beeps and prints the fatal error notice; returns.
void fatal_error();
// The Ctrl-Break handler: removes all windows, clears the screen, prints the
// two termination lines and ends the program with status 1.
[[noreturn]] void c_break();
// Installs c_break as the program's Ctrl-Break handler.
void install_break_handler();

}  // namespace ui
