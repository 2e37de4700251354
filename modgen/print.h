// Printed mode listings on the parallel printer ports (pc/printer.h), one
// character at a time with the printer status judged before and after each,
// and the screens that explain printer trouble.
#pragma once
#include <string>
#include <vector>

namespace modgen {

// Result of printline and checkstat when the user aborted the listing.
constexpr int kPrintAborted = 27;

// The full listing of all modes (window::kPrintStatus while it prints).
void print_data();
// The quick listing of the receive frequencies (F8 in the main menu).
void secretprint();

// Prints text on options().printerport; 27 when the user aborted, else 1.
int printline(const char* text);
// Judges a printer status: 1 go on, 0 try again (a new port was chosen),
// 27 abort.
int checkstat(int status);
// The printer problem window; 27 when Escape was pressed, else 1.
int displayerror(int status);
// The port choice after a missing port (window::kPrinterPort); sets printerport.
// 1 after a choice, -1 after Escape (the port is kept).
int get_printerport();
// The "Printing cancelled." box.
void cancel_print();

}  // namespace modgen
