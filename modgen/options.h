// The program options: which COM port the EPROM programmer is on, which EPROM
// type it must select, which printer port listings go to, and the options
// screen that shows and changes them. Settings live in memory only.
#pragma once

namespace modgen {

// Names of the supported programmers (one).
extern const char programmer[1][24];

struct Options {
  int burner = 0;                  // row of programmer[]; always 0
  int comport = 0;                 // 0-3: COM1-COM4
  char chiptype[16] = "2716    ";  // "2716    " or "2816    " (eight characters)
  int printerport = 0;             // 0-2: LPT1-LPT3
};
// The one instance; reset_options() gives the start values above.
Options& options();
void reset_options();

// The options screen (window::kProgramOptions); always -1.
int get_options();
// Port choices (windows 21 and 19); Escape keeps the port.
void set_comport();
void set_printerport();
// The printer-port choice (window::kPrinterPort, F1 help under subject), starting on
// bookmark: a choice sets printerport, Escape keeps it. 1 after a choice, -1
// after Escape.
int choose_printer_port(const char* subject, int bookmark);
// The four value fields of the options screen, in text colour 2; each returns
// to colour 0.
void show_burner();
void show_comport();
void show_chiptype();
void show_printerport();
// Toggles chiptype between 2716 and 2816.
void toggle_chiptype();

}  // namespace modgen
