// plugedit: the 2 m channel programmer for the Motorola Syntor X code plug.
#include <cstdio>
#include <cstring>

#include "pc/console.h"
#include "pc/terminal.h"
#include "plugedit/app.h"

namespace {

constexpr const char* kVersion = "plugedit 2.1";

void usage(std::FILE* out) {
  std::fputs(
      "Usage: plugedit [--help | --version]\n"
      "\n"
      "The channel programmer of the Motorola Syntor X radio: edits the 32\n"
      "channels of a 512-byte code plug on an 80 x 25 text screen.\n"
      "It takes no command line; everything is done with the function keys:\n"
      "  F1 edit channels    F2 view memory    F3 load binary file\n"
      "  F4 save binary file F5 key assistance F6 defaults\n"
      "  F8 print            F9 zero memory    F10 quit\n"
      "  Shift-F7 view memory without encoding first\n",
      out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
      usage(stdout);
      return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
      std::printf("%s\n", kVersion);
      return 0;
    }
    // No other command line exists: anything else is ignored, as it always was.
  }
  pc::install_terminal();
  if (pc::console().video_mode() == pc::kModeNotText) {
    std::fputs("plugedit: needs a text terminal of at least 80 x 25\n", stderr);
    return 1;
  }
  // Ctrl-C ends the program like any terminal program, with the terminal
  // restored; nothing in memory is saved (as with Ctrl-Break in modgen).
  pc::set_break_handler([] { pc::exit_program(1); });
  // The goodbye window is shown once; ending the program then gives the
  // terminal back at once.
  return pc::run_program(plugedit::run);
}
