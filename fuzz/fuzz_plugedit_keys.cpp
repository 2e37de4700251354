// Key streams through the whole of plugedit on the headless console, from
// program load: after every key the current channel lies in 1-32, the
// toolkit's window handles and stack agree, the editor's remembered handles
// name open windows, and every field of the channel table lies within the
// range the editor gives it. Files stay in a scratch folder that is emptied
// for every input. The set-up byte picks the printer (bits 0-1: none,
// /dev/null, a scratch file) and the screen (bit 2: monochrome).
#include <limits.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "fuzz/common.h"
#include "fuzz/keystream.h"
#include "fuzz/plugedit_checks.h"
#include "pc/console.h"
#include "pc/printer.h"
#include "plugedit/app.h"

namespace checks = fuzz::plugedit_checks;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::KeyInput in = fuzz::parse_input(data, size);
  fuzz::clear_scratch();
  fuzz::InScratch in_scratch;  // every name the program takes as typed lands there

  // Listings go out a byte per call; a missing port (the trouble alert) is fast.
  static const char* const kPrinter[] = {"none", "/dev/null", "LPT1.TXT", "none"};
  const int mode = in.setup & 4 ? pc::kModeMono : pc::kModeColour;
  fuzz::KeyStreamConsole& con = fuzz::install_key_stream(std::move(in.keys), checks::check_state, mode);
  plugedit::reset_program();
  pc::reset_printers();
  pc::set_printer_mapping(0, kPrinter[in.setup & 3]);

  const int status = pc::run_program(plugedit::run);
  fuzz::show_run(status, con);
  FUZZ_CHECK_MSG(status == 0 || status == pc::kScriptEndedStatus, std::to_string(status));
  checks::check_state();
  char cwd[PATH_MAX];
  FUZZ_CHECK(getcwd(cwd, sizeof cwd) && fuzz::scratch_dir() == cwd);
  pc::reset_printers();
  return 0;
}
