#include "plugedit/files.h"

#include "plugedit/state.h"

namespace plugedit {

// Not built yet. Until then a load loads nothing, which the rest of F3 sees
// as an abandoned load.
void load_binary_file() { state().escape_flag = -1; }

void save_binary_file() {}

}  // namespace plugedit
