#include "pc/posix/colour_pairs.h"

#include <ncursesw/curses.h>

namespace pc {

ColourDepth ColourPairs::start() {
  ColourDepth depth = ColourDepth::Mono;
  if (has_colors() && start_color() == OK) {
    if (COLORS >= 16 && COLOR_PAIRS >= 256)
      depth = ColourDepth::Sixteen;
    else if (COLORS >= 8 && COLOR_PAIRS >= 64)
      depth = ColourDepth::Eight;
  }
  if (depth != ColourDepth::Mono) {
    const int n = static_cast<int>(depth);
    const int combos = n * n;
    for (int i = 0; i < combos; ++i) pair_of_[i] = static_cast<short>(i + 1);
    if (COLOR_PAIRS > combos) {
      // Pair 0 stays the terminal's own colours: the reset after an update is short.
      use_default_colors();
    } else {
      // No pair to spare (8 colours, 64 pairs): pair 0 serves as white on black.
      // (This costs a colour reset after each update, so only here.)
      assume_default_colors(COLOR_WHITE, COLOR_BLACK);
      pair_of_[7] = 0;
      pair_of_[0] = 7;
    }
  }
  return depth;
}

short ColourPairs::pair(int fg, int bg, ColourDepth depth) {
  const int afg = ansi_colour(fg), abg = ansi_colour(bg);
  const int idx = abg * static_cast<int>(depth) + afg;
  const short p = pair_of_[idx];
  if (p != 0 && !ready_[idx]) {
    init_pair(p, static_cast<short>(afg), static_cast<short>(abg));
    ready_[idx] = true;
  }
  return p;
}

}  // namespace pc
