// Key streams through the whole of modgen on the headless console, from
// program load: after every key the mode count and the current mode lie in
// 0-31, the window stack is within its nine slots and consistent, the
// options hold values the screens can show, and the window library never
// reports a stack or range error. The EPROM programmer is the simulated one,
// printers write to /dev/null, a scratch file or nowhere, data files stay in a
// scratch folder that is emptied for every input. The set-up byte picks the
// screen (bit 0), the command-line word (bits 1-2) and the printers (3-4).
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "fuzz/common.h"
#include "fuzz/keystream.h"
#include "fuzz/modgen_checks.h"
#include "modgen/app.h"
#include "modgen/program.h"
#include "modgen/com_driver.h"
#include "pc/console.h"
#include "pc/printer.h"
#include "pc/serial.h"
#include "tools/iupsim/device.h"
#include "tools/iupsim/loopback.h"

namespace checks = fuzz::modgen_checks;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The EPROM menus would leave a backup in the home folder for each input.
  static const bool no_backups = setenv("MODGEN_BACKUPS", "none", 1) == 0;
  (void)no_backups;
  fuzz::KeyInput in = fuzz::parse_input(data, size);
  fuzz::clear_scratch();
  fuzz::InScratch in_scratch;  // every name the program takes as typed lands there
  const uint8_t how = in.setup;
  const int mode = how & 1 ? pc::kModeMono : pc::kModeColour;
  static const char* const kWords[] = {"", "", "LCD", "MONO"};
  std::string word = kWords[(how >> 1) & 3];

  fuzz::KeyStreamConsole& con = fuzz::install_key_stream(std::move(in.keys), checks::check_state, mode);
  modgen::reset_program();
  pc::reset_printers();
  // Listings go out a byte per call: printing to a port that is missing (the
  // printer trouble screens) is fast, so only half the inputs print for real.
  pc::set_printer_mapping(0, how & 8 ? "/dev/null" : "none");
  pc::set_printer_mapping(1, how & 16 ? "LPT2.TXT" : "none");
  pc::set_printer_mapping(2, "none");
  pc::reset_com_ports();
  iup::Device dev;
  iup::LoopbackProgrammer sim(dev);
  pc::set_com_factory([&](int) { return sim.connect(); });

  std::string name = "modgen";
  char* argv[] = {name.data(), word.data(), nullptr};
  const int argc = word.empty() ? 1 : 2;
  const int status = pc::run_program([&] { return modgen::run(argc, argv); });

  fuzz::show_run(status, con);
  FUZZ_CHECK_MSG(status == 0 || status == 1 || status == pc::kScriptEndedStatus, std::to_string(status));
  checks::check_state();
  // The window library reports its errors on the DOS console.
  const std::string& dos = pc::dos_output();
  FUZZ_CHECK_MSG(dos.find("ERROR") == std::string::npos, dos);
  char cwd[PATH_MAX];
  FUZZ_CHECK(getcwd(cwd, sizeof cwd) && fuzz::scratch_dir() == cwd);

  // Leave nothing behind that points at this input's locals.
  modgen::reset_program();
  pc::reset_com_ports();
  pc::reset_printers();
  return 0;
}
