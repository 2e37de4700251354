#include "plugedit/help.h"

#include <string>

#include "pc/console.h"
#include "plugedit/layouts.h"
#include "plugedit/toolkit/toolkit.h"

namespace plugedit {
namespace {

using namespace toolkit::colour;

void open_help_window(const std::string& title) {
  toolkit::close_all();
  toolkit::WindowLayout w = layouts::kHelp;
  w.title = title;
  toolkit::open_window(toolkit::first_free_handle(), w);
}

void line_at(int row, int col, int fg, const std::string& text) {
  toolkit::set_colour(fg, blue);
  toolkit::locate(row, col);
  toolkit::print(text);
}

void centred_at(int row, int fg, const std::string& text) {
  toolkit::set_colour(fg, blue);
  toolkit::locate(row, 1);
  toolkit::print_centred(text);
}

// The key that ends the wait stays pending for the main key loop.
void wait_and_close() {
  pc::wait_key_pending();
  toolkit::close_all();
}

}  // namespace

void show_entry_keys() {
  open_help_window("Entry Keys");
  static const char* const kLines[] = {
      " 1. Up and Down keys change Channels",
      " 2. Tab and Shift Tab change entry to next (or previous) column",
      " 3. Right + Left arrow keys change TOT (Turn Off Timer) values",
      " 4. Right + Left arrow keys change Priority 1 and Priority 2 Chnls",
      " 5. Spacebar toggles on and off Scanned Channels",
      "    while right+left arrow keys move from channel to channel",
      " 6. Use the Escape keys at any time to leave Screens",
      " 7. Save entered data to harddisk using (F3) SAVE FILE",
      " 8. The Home key returns data entry to Receive Frequency",
      " 9. A box showing keys for each situation  will appear at the bottom ",
      "    ",
      "",
      "  Escape to abort an activity",
      "  F6 to display default values",
      "  ",
  };
  int row = 2;
  for (const char* l : kLines) line_at(row++, 3, yellow, l);
  wait_and_close();
}

void show_defaults() {
  open_help_window("Defaults");
  line_at(2, 3, yellow, "Reference is FIXED at 5 kHz  (program will read files using 6.25 kHz)");
  line_at(3, 7, light_cyan, "Therefore, all frequencies entered are nearest multiple of 5 kHz.");
  line_at(4, 3, yellow, "Operator Select Scan and PL are NOT selected");
  line_at(5, 7, light_cyan, "These require special control heads.");
  line_at(6, 3, yellow, "Talkback Mode IS selected");
  line_at(7, 7, light_cyan, "Talkback provides the ability to talk back to the station ");
  line_at(8, 7, light_cyan, "heard during scan.");
  line_at(9, 3, yellow, "'AND' squelch IS selected");
  line_at(10, 7, light_cyan, "PL ONLY squelch, without an adequate receive signal level,");
  line_at(11, 7, light_cyan, "results in a noisy squelch tail.");
  centred_at(15, yellow, "This program will not change these defaults ");
  centred_at(16, yellow, "You are welcome to change by the bits by hand before programming.");
  wait_and_close();
}

}  // namespace plugedit
