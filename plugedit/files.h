// F3 and F4: loading and saving the 513-byte binary data files, with the
// file-name dialog, the list of existing files beside it and the overwrite
// question.
//
// File format: the 512 image bytes in order, then one 00h byte. A load takes
// at most the first 512 bytes of any file, byte j into image cell j + 1.
#pragma once
#include <string>

namespace plugedit {

// Load: leaves the escape flag set when nothing was loaded (decoding then
// does nothing); on success the table has been reset and the image holds the
// file's bytes.
void load_binary_file();
// Save: expects the image encoded just before; leaves the escape flag set
// when the dialog was abandoned.
void save_binary_file();

// --- The parts, for the tests ---------------------------------------------

// The name the dialog shows and edits; empty until the dialog first opens.
struct FilesState {
  std::string dialog_name;
  int list_handle = 0;    // the file-list window while the dialog runs
  int dialog_handle = 0;  // the dialog window
};
FilesState& files_state();
void reset_files_state();

// "*" and the first four characters of the current file name from its first
// ".": "*.2BI".
std::string file_list_mask();

// The first screen row of the file list for n names (n already cut to 20):
// 13 - n/2, rounded with halves to the even neighbour.
int file_list_top_row(int n);

// Opens the file-list window beside the dialog and lists up to 20 files
// matching the mask, base name padded to 8 and the extension.
void show_file_list();

enum class DialogLook { Load, Save };

// Runs the dialog on the dialog name: returns with the escape flag clear
// (name accepted) or set (abandoned by Escape or by F1-F4, F9, F10, whose
// name is left in the shared key name). Its windows stay open.
void file_name_dialog(DialogLook look);

// "OverWrite File ? ": true when the file does not exist yet, or when it
// does and the answer is "Y" or "y".
bool overwrite_confirmation(const std::string& name);

}  // namespace plugedit
