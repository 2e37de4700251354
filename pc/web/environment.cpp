// The page's environment: what the C library holds (the page sets the few
// variables it means to, such as MODGEN_TRACE).
#include "pc/environment.h"

#include <cstdlib>

namespace pc {

const char* env(const char* name) { return std::getenv(name); }

}  // namespace pc
