/*
 * Returns each part to its load state, then sets the start values; mark_modes_kept() must come
 * last, or modes_changed() would report those values as edits.
 */
#include "modgen/program.h"

#include "modgen/app.h"
#include "modgen/entry.h"
#include "modgen/eprom.h"
#include "modgen/image.h"
#include "modgen/options.h"
#include "modgen/program_image.h"
#include "modgen/protocol.h"
#include "modgen/com_driver.h"

namespace modgen {

void reset_program() {
  reset_com();
  reset_protocol();
  reset_eprom();
  reset_image();
  reset_app();
  reset_options();
  reset_entry();
  init_modes();
  image().max_chan = 15;
  image().band = 2;
  mark_modes_kept();
}

}  // namespace modgen
