// F1: the channel editor grid. 16 channels of the channel table at a time,
// one cell of the current channel edited at a time, a key-help box at the
// bottom of the screen and the scan-list window for the ScanList column.
#pragma once
#include <string>

#include "plugedit/channels.h"

namespace plugedit {

// The column being edited; kept from one editor run to the next.
enum class Column { None, RcvFreq, XmtFreq, RcvPL, XmtPL, TOT, ScanList, P1, P2 };

const char* column_name(Column c);

struct EditorState {
  Column column = Column::RcvFreq;
  // Toolkit handles; 0 while the window is not open.
  int grid_window = 0;
  int help_window = 0;
  int scan_window = 0;
};

EditorState& editor_state();
void reset_editor_state();

// Runs the editor until Escape or a leaving function key (F2, F3, F4, F5,
// F6, F9, F10); the key that ended it, if any, is left in the shared key
// name for the dispatcher. Closes all windows before it returns.
void run_channel_editor();

// Move the current channel by one, redrawing the row left behind in yellow
// and the other page when the move crosses one (32 -> 1 and 1 -> 32 wrap).
// The grid window must be in front.
void channel_down();
void channel_up();

// The key-help box of the column: opened the first time, reused after.
// Leaves the grid window in front.
void show_key_help(Column c);

// The frequency field of the editor: 7 characters from three places before
// the point, a fourth decimal cut, then one space (receive) or two
// (transmit); 7 spaces for 0.
std::string frequency_field(Fixed4 f, bool transmit);

// Set during a printout: format_row then builds printer lines instead of
// drawing in the grid window.
bool& print_flag();

// Format row: with the print flag clear, draws channel n at its grid row in
// the front window (the grid) in the current text colour and returns "";
// with the print flag set, draws nothing and returns the printer line.
std::string format_row(int n);

}  // namespace plugedit
