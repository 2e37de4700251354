#include "plugedit/memview.h"

namespace plugedit {

// Not built yet: F2 encodes and then comes here, Shift-F7 comes here directly.
void show_memory() {}

}  // namespace plugedit
