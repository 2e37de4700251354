#include "plugedit/operations.h"

#include <string>
#include <string_view>

#include "pc/console.h"
#include "pc/screen.h"
#include "plugedit/codec.h"
#include "plugedit/channels.h"
#include "plugedit/errors.h"
#include "plugedit/layouts.h"
#include "plugedit/plug_data.h"
#include "plugedit/state.h"
#include "plugedit/toolkit/toolkit.h"

namespace plugedit {
namespace {

using namespace toolkit::colour;

// The small window encoding and decoding show while they run.
void open_progress_window(const std::string& text) {
  int h = toolkit::first_free_handle();
  toolkit::open_window(h ? h : toolkit::kMaxHandles, layouts::kProgress);
  toolkit::locate(1, 1);
  toolkit::print_centred(text);
}

void clear_screen_black_on_blue() { pc::screen().clear(toolkit::attr(black, blue)); }

}  // namespace

void reset_channel_table() {
  if (state().escape_flag) return;
  table_reset();
  state().current_channel = 1;
}

void encode_image() {
  int h = 0;
  open_progress_window("Thinking");
  h = toolkit::front_window();
  int code = encode([](int channel) {
    toolkit::clear_row(2);
    toolkit::locate(2, 1);
    toolkit::print_centred(encode_progress_text(channel));
    pc::present();
  });
  toolkit::close_window(h);
  state().current_channel = 1;
  if (code != 0) trap(code);
}

void decode_image() {
  if (state().escape_flag) {
    toolkit::close_all();
    state().current_channel = 1;
    clear_screen_black_on_blue();
    return;
  }
  open_progress_window("Unsorting");
  decode([](int channel, std::string_view line) {
    state().current_channel = channel;
    toolkit::locate(3, 2);
    toolkit::print(std::string(line));
    pc::present();
  });
  toolkit::close_all();
  state().current_channel = 1;
  clear_screen_black_on_blue();
}

}  // namespace plugedit
