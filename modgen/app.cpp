#include "modgen/app.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "project_version.h"

#include "modgen/datamenu.h"
#include "modgen/editor.h"
#include "modgen/entry.h"
#include "modgen/image.h"
#include "modgen/options.h"
#include "modgen/print.h"
#include "modgen/program.h"
#include "modgen/menu.h"
#include "modgen/program_image.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "pc/keys.h"
#include "ui/errors.h"
#include "ui/keyboard.h"
#include "ui/windows.h"

namespace modgen {

const char kVersionText[] = "07.12.95 BETA/Wideband 2M Patched";

const char main_items[9][40] = {
    "             BAND: ", "       RADIO TYPE: ", "  NUMBER OF MODES: ",
    "    EDIT MODE DATA ", "        WRITE DATA ", "         READ DATA ",
    "        PRINT DATA ", "   PROGRAM OPTIONS ", "              QUIT ",
};

const char kMainMenuHelp[] =
    " The main menu controls all of the program options.\n\n"
    "         OPTIONS:   allows selection of various options.\n"
    "            QUIT:   exits to DOS.\n";

namespace {

// Our own texts for the title and the status bar. The two credit orders swap
// the program's two halves; the status-bar tags follow the same order.
const char kTitleLine[] = "MODGEN: SYNTOR X CODE-PLUG MODULE GENERATOR";
const char kCreditsFirst[] = "the EDITOR and LINK developers";
const char kCreditsSecond[] = "the LINK and EDITOR developers";
const char kCreditsLine2[] = "Builds code-plug EPROMs for Syntor X radios";
const char kSubtitle[] = "Syntor X Module Generator";
const char kTagFirst[] = "EDITOR";
const char kTagSecond[] = "LINK";

const char kStatusHint[] =
    "      Use arrow keys to move cursor up and down.  Select with <ENTER> key.        ";

enum MainItem {
  kBand,
  kRadioType,
  kNumberOfModes,
  kEditModeData,
  kWriteData,
  kReadData,
  kPrintData,
  kProgramOptions,
  kQuit
};

AppState g_app;

}  // namespace

AppState& app() { return g_app; }

void reset_app() {
  g_app = AppState{};
  ui::reset();
}

void seed_random(unsigned seed) { g_app.rand_next = seed; }

int next_random() {
  uint32_t& r = g_app.rand_next;
  r = r * 1103515245u + 12345u;
  return static_cast<int>((r / 65536u) % 32768u);
}

// --- Start-up -------------------------------------------------------------

std::string version_text() {
  return std::string("modgen ") + PROJECT_VERSION + " (Syntor X module generator, " + kVersionText +
         ")\n";
}

std::string usage_text() {
  return "Usage: modgen [LCD | MONO | INFO]\n"
         "       modgen --help | --version\n"
         "\n"
         "Builds the contents of the code-plug EPROM (module) of the Motorola Syntor X\n"
         "radio: edit modes, save and load data files, print listings, and write or read\n"
         "EPROMs through an Intel iUP-200A/201A programmer on a serial port.\n"
         "\n"
         "  LCD    use the LCD colour set\n"
         "  MONO   use the monochrome screen\n"
         "  INFO   show the version window, then end (exit status 1)\n"
         "\n"
         "Only the first word counts, in any case; a word it does not know is ignored.\n"
         "\n"
         "Environment:\n"
         "  PC_COM1..PC_COM4  serial device of each COM port, or none (default /dev/ttyS0..3)\n"
         "  PC_LPT1..PC_LPT3  printer: a file, a device, |command, or none\n"
         "                    (default LPT1.TXT in the current folder; LPT2, LPT3 none)\n"
         "  PC_ESCDELAY       milliseconds a lone Escape waits for the rest of a key\n"
         "  MODGEN_BACKUPS    none: no backups of EPROM reads and writes (default: kept in\n"
         "                    $XDG_STATE_HOME/modgen/backups, ~/.local/state/modgen/backups)\n"
         "  MODGEN_TRACE      a file: every byte to and from the programmer is appended to\n"
         "                    it with the time and direction, one packet sent per line\n"
         "\n"
         "Exit status: 0 after QUIT, 1 after INFO, Ctrl-C or an error, 2 for an unknown\n"
         "option, 128+N when signal N ended it.\n"
         "\n"
         "The terminal must have at least 80 columns and 25 rows (resize -s 25 80).\n";
}

void initialize() {
  reset_program();
  ui::cls();
  ui::install_break_handler();
  pc::sleep_ms(10);
  ui::mouse_reset();
  ui::text_cursor_off();
}

int run(int argc, char** argv) {
  std::string word = argc > 1 && argv[1] ? argv[1] : "";
  // Words are the program's (LCD, MONO, INFO; others ignored); an option it
  // does not have is a mistake worth saying.
  for (int i = 1; i < argc && argv[i]; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << usage_text() << std::flush;
      return 0;
    }
    if (a == "--version") {
      std::cout << version_text() << std::flush;
      return 0;
    }
    if (a.size() > 1 && a[0] == '-') {
      std::cerr << "modgen: unknown option '" << a << "'\n\n" << usage_text() << std::flush;
      return 2;
    }
  }

  initialize();
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (word == "LCD") ui::state().lcdscreen = 1;
  if (word == "INFO") app().norun = 1;
  if (word == "MONO") ui::state().monoscreen = 1;

  ui::videoinit();
  ui::open_window(ui::window::kModgen);
  title();
  disclaimer();
  if (app().norun == 1) {
    show_info();
    ui::close_window();
    ui::text_cursor_on();
    pc::exit_program(1);
  }
  menu();
  ui::cleanup();
  ui::text_cursor_on();
  return 0;
}

void title() {
  ui::open_window(ui::window::kCredits);
  ui::put_at(4, 0, kTitleLine);
  // The credits order follows the time of day, so both halves get their turn.
  int16_t low = static_cast<int16_t>(pc::clock().time_of_day_seconds() & 0xFFFF);
  seed_random(static_cast<unsigned>(low % 37));
  bool first = next_random() % 2 == 1;
  app().quince = first ? 1 : 0;
  ui::put_at(5, 1, "Written by ");
  ui::w_puts(first ? kCreditsFirst : kCreditsSecond);
  ui::put_at(3, 2, kCreditsLine2);
  ui::setwcolor(2);
  ui::put_at(13, 4, kSubtitle);
  ui::put_at(3, 5, "Version: ");
  ui::put_at(12, 5, kVersionText);
  ui::setwcolor(0);
  io_prompt("");
  ui::close_window();
}

void disclaimer() {
  static const struct {
    int row;
    const char* text;
  } kLines[] = {
      {1, "This program will create an image file which can be\n"},
      {2, "used in a Syntor/X module.\n\n"},
      {4, "Depending on the frequencies chosen, the radio in which the\n"},
      {5, "resulting module is placed may need to be re-tuned to operate\n"},
      {6, "within the specified frequencies.\n\n"},
      {8, "The authors of this program make no guarantees as to the\n"},
      {9, "functionality of any given module with any given radio.\n"},
      {10, "The authors also take no responsibility for any damages that\n"},
      {11, "may be incurred by the use of this program directly or\n"},
      {12, "indirectly.\n\n"},
      {14, "Syntor and Syntor/X are trademarks of the Motorola Corporation.\n"},
      {15, "Any other trademarks used are trademarks of their respective\n"},
      {16, "companies.\n"},
  };
  ui::open_window(ui::window::kDisclaimer);
  for (const auto& l : kLines) ui::put_at(2, l.row, l.text);
  io_prompt("");
  ui::close_window();
}

void show_info() {
  ui::open_window(ui::window::kProgrammerInformation);
  ui::setwcolor(0);
  ui::put_at(2, 0, "Version number:                      (VERSION)      ");
  ui::setwcolor(1);
  ui::w_puts(kVersionText);
  ui::setwcolor(0);
  ui::w_xy(2, 1);
  io_prompt("");
  ui::close_window();
}

void status_bar() {
  ui::put_at(0, 22, kStatusHint);
  bool first = app().quince == 1;
  ui::put_at(0, 0, first ? kTagFirst : kTagSecond);
  ui::put_at(72, 0, first ? kTagSecond : kTagFirst);
  ui::setwcolor(2);
  ui::put_at(30, 0, "ALL BAND VERSION");
  ui::put_at(20, 0, "AMATEUR RADIO VERSION (WIDEBAND BETA)");
  ui::setwcolor(0);
}

void displayband(int x, int y) {
  ui::setwcolor(0);
  ui::put_at(x, y, "          ");
  ui::setwcolor(2);
  int b = image().band;
  ui::w_puts(b >= 0 && b < 8 ? radiotype[b] : "");
  ui::setwcolor(0);
}

void displayradio(int x, int y) {
  ui::setwcolor(0);
  ui::put_at(x, y, "          ");
  ui::setwcolor(2);
  int r = image().radio;
  ui::w_puts(r >= 0 && r < 6 ? syntortype[r] : "");
  ui::setwcolor(0);
}

void displaymodes(int x, int y) {
  ui::setwcolor(0);
  ui::put_at(x, y, "    ");
  ui::setwcolor(2);
  char buf[16];
  int n = std::snprintf(buf, sizeof buf, "%d", image().max_chan + 1);
  ui::w_puts(buf);
  ui::setwcolor(0);
  // A count that drops from two digits to one must not leave the old second digit.
  if (n < 2) ui::w_puts(" ");
}

// Modes that nothing holds yet would be lost: ask first. Y or Enter quits.
bool quit_anyway() {
  if (!modes_changed()) return true;
  ui::open_window(ui::window::kReadThis);
  ui::put_at(4, 2, "Modes changed since last saved. Quit anyway? (Y/N)");
  const char c = ui::waitforkb();
  ui::close_window();
  return c == 'Y' || c == 'y' || c == '\r';
}

int menu() {
  ui::setwcolor(1);
  status_bar();
  displayband(36, 4);
  displayradio(36, 6);
  displaymodes(36, 8);
  int last = 0;
  for (;;) {
    int r = get_resp(16, 4, main_items, 9, 2, last, 1, "MAIN MENU", kMainMenuHelp);
    if ((r == kRespEscape || r == kQuit) && quit_anyway()) return -1;
    if (r == kRespEscape || r == kQuit) continue;
    if (r == kRespF8) {
      secretprint();
      continue;
    }
    if (r < 0 || r > kQuit) continue;
    last = r;
    switch (r) {
      case kNumberOfModes:
        getnummodes();
        displaymodes(36, 8);
        break;
      case kEditModeData: editmodule(); break;
      case kWriteData: write_data(); break;
      case kReadData:
        read_data();
        displaymodes(36, 8);
        break;
      case kPrintData: print_data(); break;
      case kProgramOptions: get_options(); break;
      default: break;  // BAND and RADIO TYPE only show their values
    }
  }
}

}  // namespace modgen
