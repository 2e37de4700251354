// A page has no environment: no variable is ever set (the programs' defaults
// hold, and nothing is read from the C library's stand-in for one).
#include "pc/environment.h"

namespace pc {

const char* env(const char*) { return nullptr; }

}  // namespace pc
