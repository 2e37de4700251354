// Stand-in until the programmer link is built: the data menus' programmer
// items do nothing yet.
#include "modgen/eprom.h"

namespace modgen {
void program_raw_data(int) {}
void read_programmer(int) {}
}  // namespace modgen
