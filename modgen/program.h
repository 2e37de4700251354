// modgen's program state: one instance of each part, each reached through
// its own accessor, and the one reset that start-up and the tests share.
//
//   image()        the module image: channel, max_chan, curmode, band, radio (program_image.h)
//   options()      comport, chiptype, printerport (options.h)
//   entry()        the numeric entry fields (entry.h)
//   app()          the frame: the command line's INFO, the title's credits and draw (app.h)
//   ui::state()    the window library (ui/windows.h)
//   com()          the COM port driver (com_driver.h)
//   eprom_state()  the programmer operation under way (eprom.h), with the
//                  protocol's memory of the exchanges before (protocol.h)
#pragma once

namespace modgen {

// Every part at program-load state, then the start-up's own values: the 16
// default modes, kept as they are; the band of the start; no port open.
void reset_program();

}  // namespace modgen
