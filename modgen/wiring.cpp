// Which screen each main-menu item runs (see MenuActions in modgen/app.h).
// One line per screen; a slot left empty does nothing.
#include "modgen/app.h"
#include "modgen/datamenu.h"
#include "modgen/editor.h"
#include "modgen/entry.h"
#include "modgen/options.h"
#include "modgen/print.h"

namespace modgen {

MenuActions wired_menu_actions() {
  MenuActions a;
  a.number_of_modes = getnummodes;
  a.edit_mode_data = editmodule;
  a.write_data = write_data;
  a.read_data = read_data;
  a.print_data = print_data;
  a.secretprint = secretprint;
  a.program_options = [] { get_options(); };
  a.printer_port_0 = [] { options().printerport = 0; };
  return a;
}

}  // namespace modgen
