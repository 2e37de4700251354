#include "modgen/datamenu.h"

#include <cstring>
#include <optional>
#include <string>

#include "modgen/app.h"
#include "modgen/menu.h"
#include "modgen/datafile.h"
#include "modgen/com_driver.h"
#include "modgen/program_image.h"
#include "modgen/shorten.h"
#include "modgen/status_window.h"
#include "pc/cp437.h"
#include "pc/environment.h"
#include "pc/files.h"
#include "pc/home.h"
#include "ui/sound.h"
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
  ui::open_window(ui::window::kError);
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

const char format_items[2][40] = {
    " READ AS intel HEX ",
    " READ AS RAW DATA  ",
};
const char kFormatHelp[] =
    "The format of a file follows its name:\n"
    "a name ending in .HEX is read as intel Hex,\n"
    "any other as raw data. This file's contents\n"
    "say otherwise. The highlighted choice is the\n"
    "format the contents show; Escape reads nothing.\n";

// Asks which way to read a file whose contents disagree with its name, the
// contents' format first. The format chosen, or nothing after Escape.
std::optional<FileFormat> ask_format(FileFormat contents) {
  ui::open_window(ui::window::kFileFormat);
  ui::setwcolor(0);
  ui::w_xy(1, 0);
  ui::w_puts(contents == FileFormat::hex ? "The contents look like intel Hex text,"
                                         : "The contents look like raw binary data,");
  ui::w_xy(1, 1);
  ui::w_puts(contents == FileFormat::hex ? "but the name says raw data. Read it:"
                                         : "but the name says intel Hex. Read it:");
  const int bookmark = contents == FileFormat::hex ? 0 : 1;
  const int r = get_choice(12, 3, format_items, 2, 1, bookmark, 0, "FILE FORMAT", kFormatHelp);
  ui::close_window();
  if (r == 0) return FileFormat::hex;
  if (r == 1) return FileFormat::raw;
  return std::nullopt;
}

// The name typed at the prompt, or "" after Escape or an empty line.
std::string ask_name(const char* prompt) {
  std::string typed;
  if (getstring(prompt, typed) == -1) return {};
  return file_name_from_prompt(typed);
}

}  // namespace

int getstring(const char* prompt, std::string& s) {
  ui::open_window(ui::window::kCharacterEntry);
  const int len = static_cast<int>(std::strlen(prompt));
  const int x0 = len + 6;
  ui::setwcolor(1);
  ui::w_xy(x0, 1);
  ui::w_puts(std::string(kStringField, ' ').c_str());
  ui::setwcolor(2);
  ui::w_xy(4, 1);
  ui::w_puts(prompt);
  ui::w_xy(x0, 1);
  ui::setwcolor(1);
  ui::text_cursor_on();
  // The field shows the whole line while it fits; a longer one scrolls, its
  // end in view and a mark in the first cell for the part out of sight.
  auto show = [&] {
    std::string cells;
    if (static_cast<int>(s.size()) <= kStringField) {
      cells = s;
    } else {
      cells = std::string(1, static_cast<char>(kScrolledMark));
      cells += s.substr(s.size() - (kStringField - 1));
    }
    const int cursor = static_cast<int>(cells.size());
    cells.resize(kStringField, ' ');
    ui::w_xy(x0, 1);
    ui::w_puts(cells.c_str());
    ui::w_xy(x0 + cursor, 1);
  };
  s.clear();
  int r = 0;
  for (;;) {
    const int c = ui::w_getch() & 0xFF;
    if (c == 13) break;
    if (c == 27) {
      r = -1;
      break;
    }
    if (c == 8) {
      if (!s.empty()) s.pop_back();
    } else if (c == 0) {
      continue;  // a key without a character
    } else if (static_cast<int>(s.size()) >= kNameMax) {
      ui::beep();
      continue;
    } else {
      s.push_back(static_cast<char>(c));
    }
    show();
  }
  ui::text_cursor_off();
  ui::setwcolor(0);
  ui::close_window();
  if (r == -1) {
    s.clear();  // nothing usable behind an Escape
    return -1;
  }
  return 0;
}

std::string file_name_from_prompt(const std::string& typed) {
  std::string name;
  size_t from = 0;
  if (typed.compare(0, 2, "~/") == 0) {
    name = pc::home_folder();
    if (!name.empty()) {
      if (name.back() != '/') name += '/';
      from = 2;
    }
  }
  // The screen holds code page 437; the file system takes UTF-8.
  for (size_t i = from; i < typed.size(); ++i) {
    const auto c = static_cast<uint8_t>(typed[i]);
    if (c < 0x80)
      name.push_back(static_cast<char>(c));
    else
      pc::append_utf8(name, pc::cp437_to_unicode(c));
  }
  return name;
}

void write_raw_data() {
  std::string name = ask_name("Datafile to write:");
  if (name.empty()) return;
  const DataFileResult r = write_raw_data(name);
  if (r.ok) mark_modes_kept();
  show_result(r);
}

void write_intel_hex() {
  std::string name = ask_name("Datafile to write:");
  if (name.empty()) return;
  const DataFileResult r = write_intel_hex(name);
  if (r.ok) mark_modes_kept();
  show_result(r);
}

void read_file_data() {
  std::string name = ask_name("Datafile to read:");
  if (name.empty()) return;
  FileFormat format = is_intel_hex_name(name) ? FileFormat::hex : FileFormat::raw;
  // The name decides, unless the contents plainly say otherwise: then the
  // user does. A file that cannot be read is left to the reader's message.
  pc::ReadResult head = pc::read_file(name, kFormatProbeBytes);
  if (head.ok()) {
    std::optional<FileFormat> shown = plain_format(head.data.data(), head.data.size());
    if (shown && *shown != format) {
      std::optional<FileFormat> chosen = ask_format(*shown);
      if (!chosen) return;
      format = *chosen;
    }
  }
  const DataFileResult r = format == FileFormat::hex ? read_hex_data(name) : read_raw_data(name);
  if (r.ok) mark_modes_kept();
  show_result(r);
}

// A trace that stopped part-way is said once the operation is over (the
// operation went on without it): its reason, and the file.
void say_if_trace_stopped() {
  const std::string why = take_trace_stopped();
  if (why.empty()) return;
  constexpr size_t kWidth = 55;
  const char* path = pc::env("MODGEN_TRACE");
  FileMessage m;
  m.x = 1;
  m.y = 1;
  m.text = shorten_middle("The trace is incomplete: " + why + ".", kWidth);
  m.detail = shorten_middle(std::string(path ? path : "") + " (MODGEN_TRACE)", kWidth);
  show_message(m);
}

void write_data() {
  switch (data_menu(ui::window::kSelectOutput, output_items, 4, "DATA OUTPUT MENU", kOutputHelp)) {
    case 0: write_raw_data(); break;
    case 1: write_intel_hex(); break;
    case 2:
      program_raw_data(0);
      say_if_trace_stopped();
      break;
    case 3:
      program_raw_data(1);
      say_if_trace_stopped();
      break;
    default: break;
  }
  ui::close_window();
}

void read_data() {
  switch (data_menu(ui::window::kSelectInput, input_items, 3, "DATA INPUT MENU", kInputHelp)) {
    case 0: read_file_data(); break;
    case 1:
      read_programmer(0);
      say_if_trace_stopped();
      break;
    case 2:
      read_programmer(1);
      say_if_trace_stopped();
      break;
    default: break;
  }
  ui::close_window();
}

}  // namespace modgen
