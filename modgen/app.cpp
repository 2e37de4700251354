#include "modgen/app.h"

#include <malloc.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "modgen/image.h"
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

enum MainItem { kBand, kRadioType, kNumberOfModes, kEditModeData, kWriteData, kReadData,
                kPrintData, kProgramOptions, kQuit };

AppState g_app;
uint32_t g_rand_next = 1;  // 32 bits, so the draw is the same on every machine

void call(const std::function<void()>& f) {
  if (f) f();
}

void put_at(int x, int y, const char* s) {
  ui::w_xy(x, y);
  ui::w_puts(s);
}

int text_len(const char* s) { return static_cast<int>(std::strlen(s)); }

}  // namespace

MenuActions& menu_actions() {
  static MenuActions a = wired_menu_actions();
  return a;
}

AppState& app() { return g_app; }

void reset_app() {
  g_app = AppState{};
  g_rand_next = 1;
  ui::reset();
  menu_actions() = wired_menu_actions();
}

void seed_random(unsigned seed) { g_rand_next = seed; }

int next_random() {
  g_rand_next = g_rand_next * 1103515245u + 12345u;
  return static_cast<int>((g_rand_next / 65536u) % 32768u);
}

// --- Start-up -------------------------------------------------------------

std::string version_text() {
  return std::string("modgen (Syntor X module generator) ") + kVersionText + "\n";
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
         "Only the first word counts, in any case. Ports: PC_COM1..PC_COM4 name the serial\n"
         "devices, PC_LPT1..PC_LPT3 the printer destinations.\n";
}

void initialize() {
  ui::cls();
  ui::install_break_handler();
  pc::sleep_ms(10);
  ui::state().mouse = 0;
  ui::mouse_reset();
  init_modes();
  image().max_chan = 15;
  call(menu_actions().printer_port_0);
  image().band = 2;
  ui::text_cursor_off();
}

int run(int argc, char** argv) {
  std::string word = argc > 1 && argv[1] ? argv[1] : "";
  if (word == "--help" || word == "-h") {
    std::cout << usage_text() << std::flush;
    return 0;
  }
  if (word == "--version") {
    std::cout << version_text() << std::flush;
    return 0;
  }

  initialize();
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (word == "LCD") ui::state().lcdscreen = 1;
  if (word == "INFO") app().norun = 1;
  if (word == "MONO") ui::state().monoscreen = 1;

  ui::videoinit();
  ui::open_window(1);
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
  ui::open_window(3);
  put_at(4, 0, kTitleLine);
  // The credits order comes from the time of day, as it always has.
  int16_t low = static_cast<int16_t>(pc::clock().time_of_day_seconds() & 0xFFFF);
  seed_random(static_cast<unsigned>(low % 37));
  bool first = next_random() % 2 == 1;
  app().quince = first ? 1 : 0;
  put_at(5, 1, "Written by ");
  ui::w_puts(first ? kCreditsFirst : kCreditsSecond);
  put_at(3, 2, kCreditsLine2);
  ui::setwcolor(2);
  put_at(13, 4, kSubtitle);
  put_at(3, 5, "Version: ");
  put_at(12, 5, kVersionText);
  ui::setwcolor(0);
  io_prompt("");
  ui::close_window();
}

void disclaimer() {
  static const struct { int row; const char* text; } kLines[] = {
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
  ui::open_window(15);
  for (const auto& l : kLines) put_at(2, l.row, l.text);
  io_prompt("");
  ui::close_window();
}

void show_info() {
  ui::open_window(10);
  ui::setwcolor(0);
  put_at(2, 0, "Version number:                      (VERSION)      ");
  ui::setwcolor(1);
  ui::w_puts(kVersionText);
  ui::setwcolor(0);
  ui::w_xy(2, 1);
  io_prompt("");
  ui::close_window();
}

void status_bar() {
  put_at(0, 22, kStatusHint);
  bool first = app().quince == 1;
  put_at(0, 0, first ? kTagFirst : kTagSecond);
  put_at(72, 0, first ? kTagSecond : kTagFirst);
  ui::setwcolor(2);
  put_at(30, 0, "ALL BAND VERSION");
  put_at(20, 0, "AMATEUR RADIO VERSION (WIDEBAND BETA)");
  ui::setwcolor(0);
}

void displayband(int x, int y) {
  ui::setwcolor(0);
  put_at(x, y, "          ");
  ui::setwcolor(2);
  int b = image().band;
  ui::w_puts(b >= 0 && b < 8 ? radiotype[b] : "");
  ui::setwcolor(0);
}

void displayradio(int x, int y) {
  ui::setwcolor(0);
  put_at(x, y, "          ");
  ui::setwcolor(2);
  int r = image().radio;
  ui::w_puts(r >= 0 && r < 6 ? syntortype[r] : "");
  ui::setwcolor(0);
}

void displaymodes(int x, int y) {
  ui::setwcolor(0);
  put_at(x, y, "    ");
  ui::setwcolor(2);
  char buf[16];
  int n = std::snprintf(buf, sizeof buf, "%d", image().max_chan + 1);
  ui::w_puts(buf);
  ui::setwcolor(0);
  // A count that drops from two digits to one must not leave the old second digit.
  if (n < 2) ui::w_puts(" ");
}

int menu() {
  ui::setwcolor(1);
  status_bar();
  displayband(36, 4);
  displayradio(36, 6);
  displaymodes(36, 8);
  int last = 0;
  MenuActions& a = menu_actions();
  for (;;) {
    int r = get_resp(16, 4, main_items, 9, 2, last, 1, "MAIN MENU", kMainMenuHelp);
    if (r == -1 || r == kQuit) return -1;
    if (r == 20) {
      call(a.secretprint);
      continue;
    }
    if (r < 0 || r > kQuit) continue;
    last = r;
    switch (r) {
      case kNumberOfModes:
        call(a.number_of_modes);
        displaymodes(36, 8);
        break;
      case kEditModeData: call(a.edit_mode_data); break;
      case kWriteData: call(a.write_data); break;
      case kReadData:
        call(a.read_data);
        displaymodes(36, 8);
        break;
      case kPrintData: call(a.print_data); break;
      case kProgramOptions: call(a.program_options); break;
      default: break;  // BAND and RADIO TYPE only show their values
    }
  }
}

// --- The selection routine -------------------------------------------------

namespace {

int select_item(int xoffset, int yoffset, const char (*item)[40], int totalitems, int factor,
                int bookmark, int deltaxval, const char* subject, const char* helptext,
                bool choices_only) {
  const ui::window_frame* f = ui::top_window();
  int rows = f ? f->endy - f->starty - 1 : 1;
  if (rows < 1) rows = 1;
  if (totalitems < 1) return -1;
  if (bookmark < 0 || bookmark >= totalitems) bookmark = 0;
  const int last = totalitems - 1;
  const int columns = (totalitems + rows - 1) / rows;

  auto place = [&](int i, int colour) {
    char text[41];
    std::memcpy(text, item[i], 40);  // an item may fill all 40 bytes
    text[40] = '\0';
    ui::setwcolor(colour);
    ui::w_xy(xoffset + (i / rows) * deltaxval, yoffset + factor * (i % rows));
    ui::w_puts(text);
  };
  // The same row of column c, or the last item when that column is shorter.
  auto in_column = [&](int c, int row) { return c * rows + row > last ? last : c * rows + row; };

  for (int i = 0; i < totalitems; ++i) place(i, 0);
  int cur = bookmark;
  place(cur, 1);

  constexpr int kPending = -1000;
  int result = kPending;
  while (result == kPending) {
    int ch = 0, sc = 0;
    ui::read_key(&ch, &sc);
    if (ch != 0) {
      if (ch == 13) result = cur;
      else if (ch == 27) result = -1;
      else if (ch == '+' && !choices_only) result = -2;
      else if (ch == '-' && !choices_only) result = -3;
      continue;  // any other character is ignored
    }
    int next = cur;
    switch (sc) {
      case pc::scan::F1: help(subject, helptext); break;
      case pc::scan::F4: showmem(); break;
      case pc::scan::F8: if (!choices_only) result = 20; break;
      case pc::scan::PgUp: if (!choices_only) result = -3; break;
      case pc::scan::PgDn: if (!choices_only) result = -2; break;
      case pc::scan::Up: next = cur == 0 ? last : cur - 1; break;
      case pc::scan::Down: next = cur == last ? 0 : cur + 1; break;
      case pc::scan::Home: next = 0; break;
      case pc::scan::End: next = last; break;
      case pc::scan::Right:
      case pc::scan::F6:
        // Columns only matter when the items do not fit in one.
        if (totalitems > rows) next = in_column((cur / rows + 1) % columns, cur % rows);
        break;
      case pc::scan::Left:
        if (totalitems > rows) next = in_column((cur / rows + columns - 1) % columns, cur % rows);
        break;
      default: break;
    }
    if (next != cur) {
      place(cur, 0);
      place(next, 1);
      cur = next;
    }
  }
  ui::setwcolor(0);
  return result;
}

}  // namespace

int get_resp(int xoffset, int yoffset, const char (*item)[40], int totalitems, int factor,
             int bookmark, int deltaxval, const char* subject, const char* helptext) {
  return select_item(xoffset, yoffset, item, totalitems, factor, bookmark, deltaxval, subject,
                     helptext, false);
}

int get_choice(int xoffset, int yoffset, const char (*item)[40], int totalitems, int factor,
               int bookmark, int deltaxval, const char* subject, const char* helptext) {
  return select_item(xoffset, yoffset, item, totalitems, factor, bookmark, deltaxval, subject,
                     helptext, true);
}

// --- Help, prompt, free memory ---------------------------------------------

int countcr(const char* str) {
  int n = 0;
  for (; str && *str; ++str) n += *str == '\n';
  return n;
}

int help(const char* subject, const char* helptext) {
  if (!subject) subject = "";
  const bool has_text = helptext && *helptext;
  const int lines = has_text ? countcr(helptext) : 4;
  // Size window 16 to the text; a very long text must not put it above the screen.
  int* r = ui::window_row(16);
  r[ui::kDy] = lines + 4;
  r[ui::kY] = 9 - lines / 2 < 0 ? 0 : 9 - lines / 2;
  ui::open_window(16);
  const int len = text_len(subject);
  ui::setwcolor(1);
  put_at(25 - len / 2, 0, subject);
  ui::w_puts(" SCREEN");
  ui::setwcolor(0);
  if (has_text) {
    put_at(0, 2, helptext);
    ui::waitforkb();
    ui::close_window();
    return 1;
  }
  put_at(11, 2, "Sorry, there is no help available for:");
  ui::setwcolor(2);
  put_at(29 - len / 2, 3, subject);
  ui::setwcolor(0);
  put_at(23, 4, "at this time.");
  io_prompt("");
  ui::close_window();
  return 0;
}

char io_prompt(const char* str) {
  const ui::window_frame* f = ui::top_window();
  if (f) {
    const int w = (f->endx - f->startx) / 2;
    const int row = f->endy - f->starty - 2;
    ui::setwcolor(1);
    if (str && *str)
      put_at(w - text_len(str) / 2, row, str);
    else
      put_at(w - 12, row, "Press a key to continue");
    ui::setwcolor(0);
  }
  return ui::waitforkb();
}

long free_memory_bytes() {
  struct mallinfo2 mi = mallinfo2();
  return static_cast<long>(mi.fordblks);
}

void showmem() {
  ui::open_window(22);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld", free_memory_bytes());
  ui::w_puts(" ");
  ui::w_puts(buf);
  ui::w_puts(" bytes free\n");
  io_prompt("Press a key.");
  ui::close_window();
}

}  // namespace modgen
