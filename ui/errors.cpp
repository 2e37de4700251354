#include "ui/errors.h"

#include "pc/console.h"
#include "ui/sound.h"
#include "ui/windows.h"

namespace ui {

namespace {
const char kFatalNotice[] =
    "This error is a so-called 'FATAL ERROR.'  There is no way the program\n"
    "can continue functioning.  You are being returned to DOS.  After the\n"
    "error has been corrected, run the program again.\n";
}

std::string error_text(int num) {
  switch (num) {
    case 0: return "UNKNOWN ERROR!\n";
    case 1:
      return "MAKE_WINDOW(): MINOR. TOO MANY WINDOWS.\n"
             "Recommendation: Increase MAX_FRAME or close a window before\n"
             "                opening this one.\n";
    case 2:
      return "MAKE_WINDOW(): MINOR. WINDOW RANGE ERROR.\n"
             "Recommendation: Edit WDEFS to produce a legally sized window.\n";
    case 3:
      return "MAKE_WINDOW(): MINOR. WINDOW WILL NOT FIT ON SCREEN.\n"
             "Recommendation: Edit WDEFS to resize window.\n";
    case 4:
      return "MAKE_WINDOW(): FATAL. CAN NOT ALLOCATE REQUESTED MEMORY.\n"
             "Recommendation: Close windows before opening this one.\n";
    case 5:
      return "MAKE_WINDOW(): SEVERITY UNKNOWN. GENERAL PROBLEM OPENING WINDOW.\n"
             "Recommendation: Recheck source and manually trace.\n";
    case 6:
      return "OPEN_WINDOW(): MINOR. STACK OVERFLOW IN WSTACK[].\n"
             "Recommendation: This error should never occur.\n"
             "                Check source code.\n";
    case 7:
      return "INITIALIZE(): MINOR. VIDEO MODE MUST BE SET TO TEXT MODE.\n"
             "Recommendation: Use the DOS command MODE CO80 or MODE MONO\n"
             "                to set the proper video mode.\n";
    case 8:
      return "MOUSE_RESET(): MINOR. MOUSE MUST BE INSTALLED.\n"
             "Recommendation: Get a mouse, or install the mouse driver.\n";
    case 9:
      return "MOUSE_RESET(): MINOR. MOUSE MUST HAVE 2 BUTTONS.\n"
             "Recommendation: Get a 2 button mouse.\n";
    case 10:
      return "READ_FILE(): MINOR. FILE NOT FOUND.\n"
             "Recommendation: Create the requested file.\n";
    case 11:
      return "ORDER_UP(): MINOR. ACTION NOT FOUND.\n"
             "Recommendation: Check source code.\n";
    case 12:
      return "Unable to open the file.  Check your hard disk and make\n"
             "sure that there is space available.  If there is space\n"
             "available, contact your computer service center for assistance.\n";
    case 13:
      return "FATAL ERROR: Read beyond End-of-file marker.\n"
             "Recommendation:  get out the debugger.\n";
    case 14:
      return "FATAL ERROR: Attempt to display hotzones when none\n"
             "specified.  Solution:  Debug.\n";
    default:
      return "GENERAL ERROR.  THIS IS THE DEFAULT.\n"
             "Recommendation: If this error appears, make a specific one\n"
             "                in ERRORS\n";
  }
}

void doerror(int num) {
  pc::dos_print("\nERROR.   " + error_text(num));
  if (num == 12) fatal_error();
}

void fatal_error() {
  beep();
  pc::dos_print(kFatalNotice);
}

void c_break() {
  cleanup();
  cls();
  pc::dos_print("Quillmoth control-break handler activated.\n");
  pc::dos_print("Program terminated by operator.\n");
  pc::exit_program(1);
}

void install_break_handler() {
  pc::set_break_handler([] { c_break(); });
}

}  // namespace ui
