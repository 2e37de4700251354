#include "modgen/options.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "modgen/image.h"
#include "modgen/menu.h"
#include "modgen/program_image.h"
#include "modgen/shorten.h"
#include "pc/serial.h"
#include "ui/windows.h"

namespace modgen {

const char programmer[1][24] = {"intel IUP201A"};

namespace {

Options g_options;

const char option_items[6][40] = {
    " EPROM PROGRAMMER TYPE ", "   PROGRAMMER COM PORT ", "       EPROM CHIP TYPE ",
    "          PRINTER PORT ", "  CUSTOM USER ID FIELD ", "    CLEAR CURRENT DATA ",
};
enum OptionItem { kProgrammerType, kComPort, kChipType, kPrinterPort, kUserId, kClearData };

const char com_items[4][40] = {" COM1: ", " COM2: ", " COM3: ", " COM4: "};
const char lpt_items[3][40] = {" LPT1: ", " LPT2: ", " LPT3: "};

constexpr int kValueColumn = 24;

void put_value(int row, const std::string& text) {
  ui::setwcolor(2);
  ui::w_xy(kValueColumn, row);
  ui::w_puts(text.c_str());
  ui::setwcolor(0);
}

// Interior columns from the value column to the right border.
int value_width() {
  const ui::window_frame* f = ui::top_window();
  return f ? f->endx - f->startx - 1 - kValueColumn : 0;
}

// A port choice in window `id`: a choice sets *port, Escape keeps it; the
// paging keys and F8 offer the list again. Returns 1 after a choice, -1 after
// Escape.
int choose_port(int id, const char (*items)[40], int count, int* port, int bookmark,
                const char* subject) {
  ui::open_window(id);
  int r;
  do {
    r = get_resp(0, 0, items, count, 1, bookmark, 1, subject, "");
  } while (r != kRespEscape && (r < 0 || r >= count));
  if (r >= 0) *port = r;
  ui::close_window();
  return r >= 0 ? 1 : -1;
}

}  // namespace

Options& options() { return g_options; }
void reset_options() { g_options = Options{}; }

void show_burner() { put_value(0, programmer[options().burner]); }

void show_comport() {
  // "COMn:", then the device it stands for, so the user sees where the
  // programmer is expected; a path too long for the line is cut in the
  // middle (its start and its end tell the adapters apart). The field is
  // padded to the border so that a shorter value wipes a longer one.
  const int port = options().comport;
  std::string text = "COM" + std::to_string(port + 1) + ":";
  const std::string device = pc::com_device(port);
  const int width = value_width();
  const int room = width - static_cast<int>(text.size()) - 1;
  if (room > 3) text += " " + shorten_middle(device, static_cast<size_t>(room));
  if (static_cast<int>(text.size()) < width) text.resize(static_cast<size_t>(width), ' ');
  put_value(1, text);
}

void show_chiptype() { put_value(2, options().chiptype); }

void show_printerport() { put_value(3, "LPT" + std::to_string(options().printerport + 1) + ":"); }

void toggle_chiptype() {
  char& c = options().chiptype[1];
  c = c == '7' ? '8' : '7';
}

void set_comport() { choose_port(ui::window::kComPort, com_items, 4, &options().comport, 0, "PORT"); }

int choose_printer_port(const char* subject, int bookmark) {
  return choose_port(ui::window::kPrinterPort, lpt_items, 3, &options().printerport, bookmark, subject);
}

void set_printerport() { choose_printer_port("PORT", 0); }

int get_options() {
  ui::open_window(ui::window::kProgramOptions);
  show_comport();
  show_printerport();
  show_chiptype();
  show_burner();
  int last = 0;
  for (bool leave = false; !leave;) {
    int r = get_resp(0, 0, option_items, 6, 1, last, 1, "OPTIONS", "");
    if (r == kRespEscape) break;
    if (r < 0 || r > kClearData) continue;  // paging keys and F8 do nothing here
    last = r;
    switch (r) {
      case kComPort:
        set_comport();
        show_comport();
        break;
      case kChipType:
        toggle_chiptype();
        show_chiptype();
        break;
      case kPrinterPort:
        set_printerport();
        show_printerport();
        break;
      case kClearData:
        init_modes();  // the number of modes stays as it is
        leave = true;
        break;
      default: break;  // one programmer type; no user id field
    }
  }
  ui::close_window();
  return -1;
}

}  // namespace modgen
