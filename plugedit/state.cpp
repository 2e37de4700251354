#include "plugedit/state.h"

namespace plugedit {

State& state() {
  static State s;
  return s;
}

void reset_state() { state() = State{}; }

}  // namespace plugedit
