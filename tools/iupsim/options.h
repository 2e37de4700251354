// The command line of iupsim, parsed without side effects so that tests can
// check it.
#pragma once
#include <string>
#include <vector>

#include "tools/iupsim/device.h"

namespace iup {

struct Options {
  std::string link;       // where the pseudo-terminal's slave end is linked
  std::string image;      // EPROM contents at start (up to 2048 bytes; the rest stays FFh)
  std::string save;       // EPROM saved here after each "F" and at exit
  std::string log;        // one line per command received
  bool pace = false;      // send at the speed of 2400 baud 8N1, one byte every 4.17 ms
  unsigned sessions = 0;  // end after the host has closed the line this often; 0: never
  bool help = false;
  bool version = false;
  Config config;
};

// Parses the arguments after the program name. Returns an error message, or
// an empty string when `out` holds a usable set of options.
std::string parse_options(const std::vector<std::string>& args, Options& out);

// The text of --help.
std::string usage();

}  // namespace iup
