// The data menus (DATA OUTPUT MENU, DATA INPUT MENU), the file name prompt,
// and the screens that save and load the data files of datafile.h and show
// their messages in window::kError.
#pragma once
#include <string>

namespace modgen {

// The data output menu (window::kSelectOutput): raw file, Intel HEX file, programmer.
void write_data();
// The data input menu (window::kSelectInput): file, programmer.
void read_data();

// The prompt's field is 40 cells; a longer line scrolls in it, its first cell
// then showing kScrolledMark ("«"), up to kNameMax characters (more are
// refused with the refusal sound).
constexpr int kStringField = 40;
constexpr int kNameMax = 255;
constexpr unsigned char kScrolledMark = 0xAE;
// Asks for a line of text in window::kCharacterEntry; s gets the characters as typed (code
// page 437). 0, or -1 when the user pressed Escape (s is then empty).
int getstring(const char* prompt, std::string& s);
// The file name a line typed at the prompt stands for: its code page 437
// characters in UTF-8, and a leading "~/" the home folder ($HOME, else the
// user's entry in the password file).
std::string file_name_from_prompt(const std::string& typed);

// Ask for a file name, then save or load; failures are shown in window::kError.
void write_raw_data();
void write_intel_hex();
void read_file_data();

}  // namespace modgen
