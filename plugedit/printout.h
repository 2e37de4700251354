// F8: the channel table printed on the first parallel printer.
#pragma once

namespace plugedit {

void print_channel_table();

}  // namespace plugedit
