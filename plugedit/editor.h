// F1: the channel editor grid.
#pragma once

namespace plugedit {

// Runs the editor until Escape or a leaving function key; the key that ended
// it, if any, is left in the shared key name for the dispatcher.
void run_channel_editor();

}  // namespace plugedit
