// The main screen between functions: the dotted blue background, the
// function-key bar on the top two rows, and F10's quit question with the
// goodbye window.
#pragma once

namespace plugedit {

// White on blue, cleared, a centred dot (250) on every odd row at columns 2,
// 6, 10 ... 78, except where the seconds of the time of day, read again for
// every position, equal row x column.
void draw_background();
// The eight function-key labels, written straight to the screen.
void draw_function_bar();
void draw_main_screen();

// F10: asks "Quit Program?". Enter or "Y" shows the goodbye window and sets
// state().quitting; any other key is left in the shared key name (through
// the key-name decoder) and the question closes.
void quit_program();

}  // namespace plugedit
