// The EPROM programmer operations the data menus start.
#pragma once

namespace modgen {

// Writes modes to the EPROM in the programmer: flag 0 all modes, 1 one mode
// chosen by number. Shows its own windows and messages.
void program_raw_data(int flag);
// Reads modes from the EPROM: flag 0 all modes, 1 one mode chosen by number.
void read_programmer(int flag);

}  // namespace modgen
