// F3 and F4: loading and saving the 513-byte binary data files.
#pragma once

namespace plugedit {

// Load: leaves the escape flag set when nothing was loaded (decoding then
// does nothing); on success the table has been reset and the image holds the
// file's bytes.
void load_binary_file();
// Save: expects the image encoded just before; leaves the escape flag set
// when the dialog was abandoned.
void save_binary_file();

}  // namespace plugedit
