// The look of one screen cell from its PC attribute byte (background in bits
// 4-6, foreground in bits 0-3, blink or bright background in bit 7), for a
// display with 16 colours, 8 colours, or none. Colours keep the PC's numbering
// (blue in bit 0, red in bit 2); ansi_colour() turns them round for terminals.
#pragma once
#include <cstdint>

namespace pc {

enum class ColourDepth {
  Mono = 0,      // attributes only, as the monochrome adapter showed them
  Eight = 8,     // 8 colours: the bright foreground bit becomes bold
  Sixteen = 16,
};

struct CellStyle {
  int fg = 7;  // PC colour numbers; 0-15, or 0-7 with 8 colours; unused in Mono
  int bg = 0;
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  bool blink = false;
  bool blank = false;  // black on black on the monochrome adapter: nothing shows
};

// `blink_enabled` is the screen's blink switch; `display_blinks` whether the
// display can blink at all.
CellStyle cell_style(uint8_t attr, ColourDepth depth, bool blink_enabled, bool display_blinks);

// PC colour numbers have blue in bit 0 and red in bit 2; ANSI the other way.
constexpr int ansi_colour(int pc) { return (pc & 0x0A) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

}  // namespace pc
