// F5 and F6: the "Entry Keys" window that explains the channel editor's keys
// and the "Defaults" window that states what encoding always writes. Both
// wait for a key and leave it pending, so a function key pressed there runs
// next (F6 in "Entry Keys" opens "Defaults").
#pragma once

namespace plugedit {

void show_entry_keys();
void show_defaults();

}  // namespace plugedit
