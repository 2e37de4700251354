#include "plugedit/app.h"

#include <string>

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
#include "plugedit/printout.h"
#include "plugedit/state.h"
#include "plugedit/toolkit/toolkit.h"

namespace plugedit {
namespace {

using namespace toolkit::colour;

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// One operation of the dispatcher's table. The error trap catches what an
// operation did not catch itself, so the dispatcher carries on regardless.
void run_operation(const std::string& key) {
  State& s = state();
  if (key == "F1") {
    attempt(run_channel_editor);
  } else if (key == "F2") {
    attempt(encode_image);
    attempt(show_memory);
  } else if (key == "F3") {
    attempt(load_binary_file);
    attempt(decode_image);
    s.key_name = "F1";
  } else if (key == "F4") {
    attempt(encode_image);
    attempt(save_binary_file);
  } else if (key == "F5") {
    attempt(show_entry_keys);
  } else if (key == "F6") {
    attempt(show_defaults);
  } else if (key == "SF7") {
    attempt(show_memory);
  } else if (key == "F8") {
    attempt(print_channel_table);
  } else if (key == "F9") {
    attempt(zero_memory_confirmation);
    attempt(reset_channel_table);
  } else if (key == "F10") {
    attempt(quit_program);
  } else if (key == "SF1" || key == "SF3" || key == "SF4" || key == "Q" || key == "q") {
    // listed, and deliberately nothing
  } else {
    s.key_name.clear();
  }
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
  // 1. The error trap is attempt(): every operation runs through it.
  // 2. Constants.
  s.printer_width = 100;
  s.band_limit = 1'620'000;
  // 3. The background; the bar follows the title.
  pc::screen().cursor_shape = pc::CursorShape::Hidden;
  // Light backgrounds (the title and quit windows) are meant as colours, not
  // as blinking text: switch bit 7 to bright backgrounds, as the PC's video
  // BIOS could. Blinking markers then show on a dark grey background instead.
  pc::screen().blink_enabled = false;
  draw_background();
  // 4.
  s.current_channel = 1;
  s.help_box = -1;
  s.file_name = "PROM.2BI";
  // 5.
  s.escape_flag = 0;
  reset_channel_table();
  // 6.
  toolkit::initialise(toolkit::kMaxHandles);
  // 7-9.
  title_window();
  draw_function_bar();
  return main_key_loop();
}

}  // namespace plugedit
