#include "modgen/datamenu.h"

#include <cstring>
#include <string>

#include "modgen/app.h"
#include "modgen/shell.h"
#include "modgen/datafile.h"
#include "modgen/eprom.h"
#include "ui/windows.h"

namespace modgen {

namespace {

const char output_items[4][40] = {
    " WRITE RAW DATA TO FILE        ",
    " WRITE intel HEX DATA TO FILE  ",
    " WRITE ALL MODES TO PROGRAMMER ",
    " WRITE ONE MODE TO PROGRAMMER  ",
};
const char kOutputHelp[] =
    " The data can be written to either a file\n"
    " or directly to a supported EPROM programmer.\n"
    " Raw data will be written in binary format,\n"
    " intel Hex format will be written as an ASCII\n"
    " file which can be used by most EPROM programmers.\n";

const char input_items[3][40] = {
    " READ DATA FROM FILE              ",
    " READ DATA FROM PROGRAMMER        ",
    " READ SINGLE MODE FROM PROGRAMMER ",
};
const char kInputHelp[] =
    "The data will be read from either a file\n"
    "or a programmer device.\n"
    "This function will automatically determine\n"
    "the data format as it is read.\n";

// Offers the menu in window `id` until an item is chosen or Escape; the
// paging keys and F8 offer it again. Returns the item, or kRespEscape.
int data_menu(int id, const char (*items)[40], int count, const char* title, const char* help) {
  ui::setwcolor(1);
  status_bar();
  ui::open_window(id);
  int r;
  do {
    r = get_resp(0, 0, items, count, 1, 0, 1, title, help);
  } while (r != kRespEscape && (r < 0 || r >= count));
  return r;
}

void show_message(const FileMessage& m) {
  ui::open_window(0);
  ui::w_xy(m.x, m.y);
  ui::w_puts(m.text.c_str());
  if (!m.detail.empty()) {
    // Cut to the window, not wrapped: the prompt's row is below.
    const ui::window_frame* f = ui::top_window();
    const int room = f ? f->endx - f->startx - 1 - m.x : 0;
    ui::w_xy(m.x, m.y + 1);
    if (room > 0) ui::w_puts(m.detail.substr(0, static_cast<size_t>(room)).c_str());
  }
  io_prompt(m.prompt.c_str());
  ui::close_window();
}

void show_result(const DataFileResult& r) {
  if (!r.ok) show_message(r.message);
}

// The name typed at the prompt, or "" after Escape or an empty line.
std::string ask_name(const char* prompt) {
  char name[kStringField + 1] = {};
  if (getstring(prompt, name) == -1) return {};
  return name;
}

}  // namespace

int getstring(const char* prompt, char* s) {
  ui::open_window(25);
  const int len = static_cast<int>(std::strlen(prompt));
  ui::setwcolor(1);
  ui::w_xy(len + 6, 1);
  ui::w_puts(std::string(kStringField, ' ').c_str());
  ui::setwcolor(2);
  ui::w_xy(4, 1);
  ui::w_puts(prompt);
  ui::w_xy(len + 6, 1);
  ui::setwcolor(1);
  ui::text_cursor_on();
  int r = ui::w_getns(s, kStringField);
  ui::text_cursor_off();
  ui::setwcolor(0);
  ui::close_window();
  if (r == -1) {
    s[0] = '\0';  // the editor leaves nothing usable behind an Escape
    return -1;
  }
  return 0;
}

void write_raw_data() {
  std::string name = ask_name("Datafile to write:");
  if (name.empty()) return;
  show_result(write_raw_data(name));
}

void write_intel_hex() {
  std::string name = ask_name("Datafile to write:");
  if (name.empty()) return;
  show_result(write_intel_hex(name));
}

void read_file_data() {
  std::string name = ask_name("Datafile to read:");
  if (name.empty()) return;
  show_result(read_file_data(name));
}

void write_data() {
  switch (data_menu(28, output_items, 4, "DATA OUTPUT MENU", kOutputHelp)) {
    case 0: write_raw_data(); break;
    case 1: write_intel_hex(); break;
    case 2: program_raw_data(0); break;
    case 3: program_raw_data(1); break;
    default: break;
  }
  ui::close_window();
}

void read_data() {
  switch (data_menu(29, input_items, 3, "DATA INPUT MENU", kInputHelp)) {
    case 0: read_file_data(); break;
    case 1: read_programmer(0); break;
    case 2: read_programmer(1); break;
    default: break;
  }
  ui::close_window();
}

}  // namespace modgen
