#include "plugedit/memview.h"

#include <string>

#include "pc/console.h"
#include "pc/keys.h"
#include "plugedit/channels.h"
#include "plugedit/keyname.h"
#include "plugedit/layouts.h"
#include "plugedit/plug_data.h"
#include "plugedit/state.h"
#include "plugedit/toolkit/toolkit.h"

namespace plugedit {
namespace {

using namespace toolkit::colour;
using toolkit::attr;

constexpr int kBytesPerPage = 256;
constexpr char kHexDigits[] = "0123456789ABCDEF";

void text_at(int row, int col, int fg, const std::string& text) {
  toolkit::set_attr(attr(fg, blue));
  toolkit::locate(row, col);
  toolkit::print(text);
}

void draw_page(int page) {
  toolkit::open_window(toolkit::first_free_handle(), layouts::kMemory);

  text_at(2, 7, light_green, "Scan channels   Xmt PL  Rcv PL  TOT P2  P1 VCO  - Freq Bits -");
  text_at(1, 8, yellow, "0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F");
  // Row 19 is the bottom frame line.
  text_at(19, 10, cyan, "  Use SpaceBar for next page     Escape to abort  ");
  const std::string bar(1, static_cast<char>(179));
  for (int row = 2; row <= 18; ++row)
    for (int col : {22, 38, 54}) text_at(row, col, cyan, bar);
  for (int i = 0; i < 16; ++i)
    text_at(i + 3, 3, yellow, std::string{kHexDigits[page - 1], kHexDigits[i], '_'});

  const Image& image = plug_data().image;
  const int first = kBytesPerPage * (page - 1);
  for (int k = first; k < first + kBytesPerPage; ++k)
    text_at((k - first) / 16 + 3, 4 * (k % 16) + 7, yellow, image.cell(k + 1));
}

}  // namespace

void show_memory() {
  State& s = state();
  int page = 1;
  for (;;) {
    draw_page(page);
    pc::Key k = pc::wait_key();
    toolkit::close_all();
    if (k.ch == ' ') {
      page = page == 1 ? 2 : 1;
      continue;
    }
    if (k.ch != 0) return;  // Escape, Enter, any letter: back to the main screen
    // A function key runs next; those that leave a screen also say so.
    set_key_name(k);
    const std::string& name = s.key_name;
    if (name == "F1" || name == "F2" || name == "F3" || name == "F4" || name == "F9" || name == "F10")
      s.escape_flag = -1;
    return;
  }
}

}  // namespace plugedit
