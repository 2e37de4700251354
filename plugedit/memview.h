// F2 (after encoding) and Shift-F7: the hexadecimal view of the image.
#pragma once

namespace plugedit {

// Shows the image until the user leaves; a function key pressed there is
// left in the shared key name for the dispatcher.
void show_memory();

}  // namespace plugedit
