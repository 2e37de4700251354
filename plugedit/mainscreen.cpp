#include "plugedit/mainscreen.h"

#include <string>

#include "pc/clock.h"
#include "pc/console.h"
#include "pc/screen.h"
#include "plugedit/keyname.h"
#include "plugedit/layouts.h"
#include "plugedit/state.h"
#include "plugedit/toolkit/toolkit.h"

namespace plugedit {
namespace {

using namespace toolkit::colour;
using toolkit::attr;

constexpr uint8_t kDot = 250;

// Row and column 1-based, as the bar's table counts them.
void put_text(int row, int col, const std::string& text, uint8_t a) {
  for (size_t i = 0; i < text.size(); ++i)
    pc::screen().put(col - 1 + static_cast<int>(i), row - 1, static_cast<uint8_t>(text[i]), a);
}

}  // namespace

void draw_background() {
  const uint8_t a = attr(white, blue);
  pc::screen().clear(a);
  for (int k = 2; k <= 78; k += 4)
    for (int r = 1; r <= 25; r += 2) {
      int seconds = pc::clock().time_of_day_seconds() % 60;
      if (seconds != r * k) pc::screen().put(k - 1, r - 1, kDot, a);
    }
}

void draw_function_bar() {
  const uint8_t on_white = attr(black, white);
  const uint8_t on_blue = attr(grey, blue);
  // Later labels overlap the last blank of the one before, as they always did.
  put_text(1, 1, " F1 = Edit Channels ", on_white);
  put_text(1, 20, " F3 = Load Binary File", on_blue);
  put_text(1, 42, " F5 = Key Assistance  ", on_white);
  put_text(1, 62, " F9 = Zero Memory  ", on_blue);
  put_text(2, 1, " F2 = View Memory  ", on_blue);
  put_text(2, 20, " F4 = Save Binary File ", on_white);
  put_text(2, 42, " F8 = Print        ", on_blue);
  put_text(2, 62, " F10 = Quit        ", on_white);
}

void draw_main_screen() {
  draw_background();
  draw_function_bar();
}

void quit_program() {
  toolkit::open_window(toolkit::first_free_handle(), layouts::kQuit);
  toolkit::locate(4, 1);
  toolkit::print_centred("Quit Program?");
  toolkit::print_centred("");
  toolkit::print_centred(" Enter = yes");
  toolkit::print_centred(" Anything else aborts");

  pc::Key k = pc::wait_key();
  char c = upper_char(k);
  if (c == '\r' || c == 'Y') {
    toolkit::close_all();
    draw_background();
    toolkit::open_window(toolkit::first_free_handle(), layouts::kGoodbye);
    toolkit::locate(2, 1);
    toolkit::print_centred("Bye from Zorvane");
    // The window with its frame stays on the user's screen after the end,
    // as it stayed on the PC's (layouts count from 1, inside the frame).
    const toolkit::WindowLayout& g = layouts::kGoodbye;
    pc::keep_after_exit(g.left - 2, g.top - 2, g.right - g.left + 3, g.bottom - g.top + 3);
    state().quitting = true;
    return;
  }
  // Letters count as upper case; a function key runs next.
  if (k.ch != 0) k.ch = static_cast<uint8_t>(c);
  set_key_name(k);
  toolkit::close_all();
}

}  // namespace plugedit
