// Which screen each main-menu item runs (see MenuActions in modgen/app.h).
// One line per screen; a slot left empty does nothing.
#include "modgen/app.h"

namespace modgen {

MenuActions wired_menu_actions() {
  MenuActions a;
  // a.number_of_modes = getnummodes;      // modgen/entry.h
  // a.edit_mode_data = editmodule;        // modgen/editor.h
  // a.write_data = write_data;            // modgen/datamenu.h
  // a.read_data = read_data;              // modgen/datamenu.h
  // a.print_data = print_data;            // modgen/print.h
  // a.secretprint = secretprint;          // modgen/print.h
  // a.program_options = get_options;      // modgen/options.h
  // a.printer_port_0 = [] { ... };        // modgen/options.h: printerport = 0
  return a;
}

}  // namespace modgen
