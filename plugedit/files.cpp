#include "plugedit/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/console.h"
#include "pc/dir.h"
#include "pc/files.h"
#include "pc/keys.h"
#include "plugedit/channels.h"
#include "plugedit/errors.h"
#include "plugedit/keyname.h"
#include "plugedit/layouts.h"
#include "plugedit/operations.h"
#include "plugedit/plug_data.h"
#include "plugedit/state.h"
#include "plugedit/toolkit/toolkit.h"

namespace plugedit {
namespace {

using namespace toolkit::colour;
using toolkit::attr;

constexpr int kMaxListed = 20;
constexpr int kBaseField = 9;  // the padded base name; 8 characters can be typed
constexpr std::size_t kFileBytes = kImageCells + 1;

// The load error alert, and the same box for a save that failed.
void show_error_alert(const std::string& message) { toolkit::alert(10, 15, 12, 62, message, {"OK"}); }

bool name_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// Names reach the file system only as a base name and the extension: the
// dialog lets nothing else be typed, and this refuses what it cannot stop
// (a base of spaces, which no file may have) before any file is touched.
void check_file_name(const std::string& name) {
  std::size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  bool blank = base.find_first_not_of(' ') == std::string::npos;
  bool foreign = name.find_first_of(std::string("/ \0", 3)) != std::string::npos;
  if (blank || foreign) throw Failure{error::kBadFileName};
}

// The file a name stands for. The file list shows the folder's names in any
// case, and the dialog types in upper case only, so a name that is not there
// as typed means the listed file that has it in another case (the first the
// folder gives, should there be several); with none it stays as typed.
std::string on_disk_name(const std::string& name) {
  if (pc::file_exists(name)) return name;
  std::vector<std::string> found = pc::find_files(name);
  return found.empty() ? name : found.front();
}

// A load also takes what has the name in another case but is no file (a
// folder, a pipe, a link to a device), so that its refusal says why rather
// than "File Not Found".
std::string name_to_load(const std::string& name) {
  std::string file = on_disk_name(name);
  if (pc::file_exists(file)) return file;
  std::vector<std::string> found = pc::find_files(name, pc::Entries::Any);
  return found.empty() ? file : found.front();
}

// The byte value of a cell, digit by digit: a digit that is not hexadecimal
// adds nothing (it cannot come from the codec or a load).
uint8_t cell_value(const std::string& cell) {
  int value = 0;
  for (char d : cell) {
    int v = 0;
    hex_digit_to_bits(d, &v);
    value = value * 16 + v;
  }
  return static_cast<uint8_t>(value);
}

void open_dialog_window(DialogLook look) {
  FilesState& f = files_state();
  f.dialog_handle = toolkit::first_free_handle();
  toolkit::open_window(f.dialog_handle,
                       look == DialogLook::Save ? layouts::kSaveName : layouts::kLoadName);
}

void draw_name_field(const std::string& base, const std::string& ext, int p, bool cursor) {
  const uint8_t field = attr(yellow, blue);
  toolkit::set_attr(field);
  toolkit::locate(3, 5);
  toolkit::print(base + ext);
  toolkit::locate(3, p + 4);
  if (cursor) {
    toolkit::set_attr(field | toolkit::kBlink);
    toolkit::print("_");
  } else {
    toolkit::print(" ");
  }
}

void open_progress_window() {
  toolkit::open_window(toolkit::first_free_handle(), layouts::kFileProgress);
}

}  // namespace

FilesState& files_state() {
  static FilesState s;
  return s;
}

void reset_files_state() { files_state() = FilesState{}; }

std::string file_list_mask() {
  const std::string& name = state().file_name;
  std::size_t dot = name.find('.');
  return "*" + (dot == std::string::npos ? std::string() : name.substr(dot, 4));
}

int file_list_top_row(int n) {
  // 13 - n/2 is whole for even n; for odd n it lies halfway between two rows
  // and goes to the even one.
  if (n % 2 == 0) return 13 - n / 2;
  int below = (25 - n) / 2;
  return below % 2 == 0 ? below : below + 1;
}

namespace {

// As a file dialog lists them: without regard to case (the same name in two
// cases in byte order), so the first twenty are the first in the alphabet.
void sort_file_names(std::vector<std::string>& names) {
  auto folded = [](const std::string& s) {
    std::string out = s;
    for (char& c : out)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
  };
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    const std::string fa = folded(a), fb = folded(b);
    return fa != fb ? fa < fb : a < b;
  });
}

}  // namespace

void show_file_list() {
  State& s = state();
  s.error_message.clear();
  const std::string mask = file_list_mask();
  std::vector<std::string> names;
  attempt([&] { names = pc::find_files(mask); });
  sort_file_names(names);
  int n = static_cast<int>(std::min<std::size_t>(names.size(), kMaxListed));

  toolkit::WindowLayout w = layouts::kFileList;
  // No match still shows the window, as one empty row.
  w.top = n == 0 ? 12 : file_list_top_row(n);
  w.bottom = n == 0 ? 12 : w.top + n - 1;
  w.title = mask + " Files";
  FilesState& f = files_state();
  f.list_handle = toolkit::first_free_handle();
  toolkit::open_window(f.list_handle, w);
  for (int i = 0; i < n; ++i) {
    const std::string& name = names[static_cast<std::size_t>(i)];
    std::size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    if (base.size() < 8) base.resize(8, ' ');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot, 4);
    toolkit::locate(i + 1, 1);
    toolkit::print(base + ext);
  }
}

void file_name_dialog(DialogLook look) {
  State& s = state();
  FilesState& f = files_state();
  s.escape_flag = 0;
  show_file_list();
  open_dialog_window(look);
  toolkit::locate(1, 1);
  toolkit::print_centred("Binary Data");
  toolkit::draw_box(2, 3, 4, 19);

  if (f.dialog_name.empty()) f.dialog_name = s.file_name;
  std::size_t dot = f.dialog_name.find('.');
  std::string base = f.dialog_name.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : f.dialog_name.substr(dot);
  int p = static_cast<int>(base.size()) + 1;
  if (base.size() < kBaseField) base.resize(kBaseField, ' ');

  for (;;) {
    draw_name_field(base, ext, p, true);
    pc::Key k = pc::wait_key();
    if (k.ch == 0) {
      // Every named key is remembered, so that one this dialog ignores
      // (F5, F6, F8, Shift-F7) runs once the operation is over.
      std::string name = extended_key_name(key_text(k));
      if (!name.empty()) s.key_name = name;
      if (name == "F1" || name == "F2" || name == "F3" || name == "F4" || name == "F9" ||
          name == "F10") {
        s.escape_flag = -1;
        break;
      }
      continue;
    }
    char c = upper_char(k);
    if (name_char(c)) {
      if (p < kBaseField) base[static_cast<std::size_t>(p++ - 1)] = c;
    } else if (c == '\b') {
      if (p > 1) --p;
      base[static_cast<std::size_t>(p - 1)] = ' ';
    } else if (c == '\r') {
      break;
    } else if (c == 0x1B) {
      s.escape_flag = -1;
      break;
    }
  }
  draw_name_field(base, ext, p, false);
  pc::present();

  // The name ends at the first blank; a blank first position leaves the
  // field as it stands (spaces and the extension).
  std::size_t space = base.find(' ');
  if (space == 0)
    f.dialog_name = base + ext;
  else
    f.dialog_name = base.substr(0, space) + ext;
}

bool overwrite_confirmation(const std::string& name) {
  State& s = state();
  s.error_message.clear();
  // Any name that is there, readable or not, is asked about: only a name
  // that does not exist yet is written without a question.
  if (!pc::file_exists(name)) return true;
  toolkit::open_window(toolkit::first_free_handle(), layouts::kOverwrite);
  toolkit::locate(2, 1);
  toolkit::print_centred("OverWrite File ? ");
  toolkit::locate(4, 1);
  toolkit::print_centred("(Y)es");
  return upper_char(pc::wait_key()) == 'Y';
}

void load_binary_file() {
  State& s = state();
  FilesState& f = files_state();
  file_name_dialog(DialogLook::Load);
  if (s.escape_flag) {
    toolkit::close_all();
    return;
  }
  const std::string name = f.dialog_name;

  // The whole file is read before the table is touched, so a file that
  // fails at any point leaves the table and the image as they were.
  s.error_message.clear();
  std::vector<uint8_t> bytes;
  attempt([&] {
    check_file_name(name);
    bytes = read_for_loading(name_to_load(name), kImageCells);
  });
  if (!s.error_message.empty()) {
    show_error_alert(error_alert_text());
    s.error_message.clear();
    s.escape_flag = -1;
    toolkit::close_all();
    f.dialog_name = s.file_name;
    return;
  }

  toolkit::close_window(f.list_handle);
  reset_channel_table();
  // Byte j into cell j + 1; cells a short file does not reach stay "FF",
  // and the last byte of an odd-length file fills its own cell only.
  Image& image = plug_data().image;
  for (std::size_t j = 0; j < bytes.size() && j < static_cast<std::size_t>(kImageCells); ++j)
    image.set_byte(static_cast<int>(j) + 1, bytes[j]);
  toolkit::close_all();
}

void save_binary_file() {
  State& s = state();
  FilesState& f = files_state();
  if (f.dialog_name.empty()) f.dialog_name = s.file_name;
  file_name_dialog(DialogLook::Save);
  toolkit::close_window(f.list_handle);
  if (s.escape_flag) {
    toolkit::close_all();
    return;
  }
  const std::string name = f.dialog_name;

  s.error_message.clear();
  attempt([&] { check_file_name(name); });
  if (!s.error_message.empty()) {
    // A refused name is nobody's file name: the current one stays, and the
    // dialogs offer it again.
    show_error_alert(error_alert_text());
    s.error_message.clear();
    f.dialog_name = s.file_name;
    toolkit::close_all();
    return;
  }
  s.file_name = name;
  const std::string file = on_disk_name(name);
  if (!overwrite_confirmation(file)) {
    toolkit::close_all();
    return;
  }

  // The new content goes to a file beside the old one and replaces it only
  // once it is all on the disk: a failure keeps the old file whole, and is
  // shown, never passed over.
  s.error_message.clear();
  attempt([&] {
    pc::SaveFile out(file);
    open_progress_window();
    const Image& image = plug_data().image;
    for (int k = 1; k <= kImageCells; ++k) {
      uint8_t v = cell_value(image.cell(k));
      if (out.ok()) out.write(&v, 1);
      std::string shown = " " + std::to_string(v);
      shown.resize(4, ' ');
      toolkit::locate(2, 7);
      toolkit::print(shown);
      pc::present();
    }
    // The high byte of the last 16-bit word of the format.
    const uint8_t zero = 0;
    if (out.ok()) out.write(&zero, 1);
    static_assert(kFileBytes == 513);
    if (!out.commit()) {
      // The save's own words where they say more than the errno (a link
      // planted in a shared folder is refused by rule, not by the system).
      Failure failure = failure_from_errno(out.error_code());
      if (out.error_code() != ENOENT) failure.reason = out.reason();
      throw failure;
    }
  });
  if (!s.error_message.empty()) {
    show_error_alert(error_alert_text());
    s.error_message.clear();
  }
  toolkit::close_all();
}

}  // namespace plugedit
