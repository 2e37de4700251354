#include "plugedit/printout.h"

namespace plugedit {

// Not built yet: the dispatcher's F8 comes here.
void print_channel_table() {}

}  // namespace plugedit
