#include "pc/cell_style.h"

namespace pc {

CellStyle cell_style(uint8_t at, ColourDepth depth, bool blink_enabled, bool display_blinks) {
  CellStyle s;
  int fg = at & 0x0F, bg = (at >> 4) & 7;
  const bool blink = at & 0x80;
  if (depth == ColourDepth::Mono) {
    // As the MDA showed attributes: 70h reverse, x1h underline, bit 3 bright;
    // black on black is invisible.
    if (bg == 7 || (bg != 0 && (fg & 7) == 0)) s.reverse = true;
    else if ((fg & 7) == 1) s.underline = true;
    if (fg & 8) s.bold = true;
    if (blink && blink_enabled && display_blinks) s.blink = true;
    if ((fg & 7) == 0 && bg == 0 && !(fg & 8)) s.blank = true;
    return s;
  }
  if (blink) {
    if (blink_enabled && display_blinks) s.blink = true;
    else if (depth == ColourDepth::Sixteen) bg |= 8;  // as the VGA did with blinking off
  }
  if (depth == ColourDepth::Eight) {
    if (fg & 8) s.bold = true;
    fg &= 7;
    bg &= 7;
  }
  s.fg = fg;
  s.bg = bg;
  return s;
}

}  // namespace pc
