// The data menus (DATA OUTPUT MENU, DATA INPUT MENU), the file name prompt,
// and the screens that save and load the data files of datafile.h and show
// their messages in window 0.
#pragma once

namespace modgen {

// The data output menu (window 28): raw file, Intel HEX file, programmer.
void write_data();
// The data input menu (window 29): file, programmer.
void read_data();

// Size of the buffer getstring fills: 40 characters and the NUL.
constexpr int kStringField = 40;
// Asks for a line of text in window 25; s must hold kStringField + 1 bytes.
// 0, or -1 when the user pressed Escape (s is then empty).
int getstring(const char* prompt, char* s);

// Ask for a file name, then save or load; failures are shown in window 0.
void write_raw_data();
void write_intel_hex();
void read_file_data();

}  // namespace modgen
