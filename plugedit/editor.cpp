#include "plugedit/editor.h"

namespace plugedit {

// Not built yet: the dispatcher's F1 (and the end of every F3) come here.
void run_channel_editor() {}

}  // namespace plugedit
