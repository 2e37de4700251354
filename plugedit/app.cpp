#include "plugedit/app.h"

#include <string>
#include <vector>

#include "pc/console.h"
#include "pc/screen.h"
#include "plugedit/channels.h"
#include "plugedit/editor.h"
#include "plugedit/errors.h"
#include "plugedit/files.h"
#include "plugedit/help.h"
#include "plugedit/keyname.h"
#include "plugedit/layouts.h"
#include "plugedit/mainscreen.h"
#include "plugedit/memview.h"
#include "plugedit/operations.h"
#include "plugedit/plug_data.h"
#include "plugedit/printout.h"
#include "plugedit/state.h"
#include "plugedit/toolkit/toolkit.h"

namespace plugedit {
namespace {

using namespace toolkit::colour;

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// What a function key runs: its steps in order, each through the error trap
// (so a failing step does not stop the next one), and the key that runs after
// them (none: the key stays as the steps left it).
struct Operation {
  const char* key;
  std::vector<void (*)()> steps;
  const char* next = nullptr;
};

const Operation kOperations[] = {
    {"F1", {run_channel_editor}},
    {"F2", {encode_image, show_memory}},
    {"F3", {load_binary_file, decode_image}, "F1"},  // a loaded file opens in the editor
    {"F4", {encode_image, save_binary_file}},
    {"F5", {show_entry_keys}},
    {"F6", {show_defaults}},
    {"SF7", {show_memory}},
    {"F8", {print_channel_table}},
    {"F9", {zero_memory_confirmation, reset_channel_table}},
    {"F10", {quit_program}},
    // Keys the function-key bar knows that have nothing to do.
    {"SF1", {}},
    {"SF3", {}},
    {"SF4", {}},
    {"Q", {}},
    {"q", {}},
};

void run_operation(const std::string& key) {
  for (const Operation& op : kOperations) {
    if (key != op.key) continue;
    for (void (*step)() : op.steps) attempt(step);
    if (op.next) state().key_name = op.next;
    return;
  }
  state().key_name.clear();  // any other key is used up
}

}  // namespace

void reset_program() {
  reset_state();
  reset_plug_data();
  reset_editor_state();
  reset_files_state();
  toolkit::initialise(toolkit::kMaxHandles);
}

void title_window() {
  toolkit::open_window(toolkit::first_free_handle(), layouts::kTitle);
  toolkit::locate(1, 1);
  toolkit::print_centred("");
  toolkit::print_centred("Channel Programmer");
  toolkit::print_centred("for the Motorola Syntor X Radio");
  toolkit::print_centred("High Band VHF  -> Ham Bands   Ver 2.1");
  toolkit::separator(6);
  toolkit::locate(8, 1);
  toolkit::print_centred("plugedit - the Syntor X code plug editor");
  // The key that ends the title is the first command of the main key loop.
  pc::wait_key_pending();
  toolkit::close_all();
}

void zero_memory_confirmation() {
  toolkit::close_all();
  toolkit::open_window(toolkit::first_free_handle(), layouts::kZeroMemory);
  toolkit::locate(2, 1);
  toolkit::print_centred("Zero Memory Bits? ");
  toolkit::locate(4, 1);
  toolkit::print_centred("(Y)es");
  pc::Key k = pc::wait_key();
  if (upper_char(k) == 'Y') {
    state().escape_flag = 0;
  } else {
    state().escape_flag = -1;
    set_key_name(k);  // a function key pressed here runs next
  }
  toolkit::close_all();
}

void dispatch() {
  State& s = state();
  for (;;) {
    s.dispatched_key = s.key_name;
    run_operation(s.dispatched_key);
    s.escape_flag = 0;
    if (s.quitting) return;
    if (s.key_name == s.dispatched_key) {
      s.key_name.clear();
      draw_function_bar();
      return;
    }
    // The operation left another key: run it without going back to the loop.
  }
}

int main_key_loop() {
  State& s = state();
  for (;;) {
    if (s.quitting) return 0;
    if (s.key_name.empty()) {
      // Blocks until a key arrives: an idle program costs nothing.
      pc::Key k = pc::wait_key();
      std::string text = key_text(k);
      if (text.size() == 1) text[0] = upper_char(k);
      s.key_name = decode_key_name(text, text);
      continue;
    }
    if (starts_with(s.key_name, "F") || starts_with(s.key_name, "SF")) {
      dispatch();
      s.escape_flag = 0;
      continue;
    }
    s.key_name.clear();
  }
}

int run() {
  State& s = state();
  s.printer_width = 100;
  s.band_limit = 1'620'000;
  // The background now; the function-key bar waits until the title has gone.
  pc::screen().cursor_shape = pc::CursorShape::Hidden;
  // Light backgrounds (the title and quit windows) are meant as colours, not
  // as blinking text: switch bit 7 to bright backgrounds, as the PC's video
  // BIOS could. Blinking markers then show on a dark grey background instead.
  pc::screen().blink_enabled = false;
  draw_background();
  // A start with an empty channel table on channel 1, the key help shown and
  // the default file name.
  s.current_channel = 1;
  s.help_box = -1;
  s.file_name = "PROM.2BI";
  s.escape_flag = 0;
  reset_channel_table();
  toolkit::initialise(toolkit::kMaxHandles);
  // The key that closes the title is the first command.
  title_window();
  draw_function_bar();
  return main_key_loop();
}

}  // namespace plugedit
