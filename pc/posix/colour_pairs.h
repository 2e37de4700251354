// The ncurses colour pairs that show the PC's colours: one pair for each
// (background, foreground) the display's depth has, set up the first time a
// cell needs it.
#pragma once
#include "pc/cell_style.h"

namespace pc {

class ColourPairs {
 public:
  // After newterm(): starts ncurses's colours and returns the depth the
  // display has (Mono when it has too few colours or pairs).
  ColourDepth start();
  // The pair of fg on bg (PC colour numbers) at depth, which is the depth
  // start() returned; 0 is the terminal's own pair.
  short pair(int fg, int bg, ColourDepth depth);

 private:
  short pair_of_[256] = {};  // colour pair of each (background, foreground)
  bool ready_[256] = {};
};

}  // namespace pc
