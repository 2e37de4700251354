#include "pc/cell_style.h"

namespace pc {

CellStyle cell_style(uint8_t at, ColourDepth depth, bool blink_enabled, bool display_blinks) {
  CellStyle s;
  int fg = at & 0x0F, bg = (at >> 4) & 7;
  const bool blink = at & 0x80;
  const bool blinks = blink && blink_enabled && display_blinks;
  // Bit 7 that does not blink marks its cell (an entry position) by a bright
  // background; where that background cannot be shown, the mark must still
  // be seen.
  const bool mark = blink && !blinks;
  if (depth == ColourDepth::Mono) {
    // As the MDA showed attributes: 70h reverse, x1h underline, bit 3 bright;
    // black on black is invisible.
    if (bg == 7 || (bg != 0 && (fg & 7) == 0)) s.reverse = true;
    else if ((fg & 7) == 1) s.underline = true;
    if (fg & 8) s.bold = true;
    if (blinks) s.blink = true;
    if ((fg & 7) == 0 && bg == 0 && !(fg & 8)) s.blank = true;
    // No background to brighten: the mark is reverse video.
    if (mark && !s.reverse) {
      s.reverse = true;
      s.underline = false;
      s.blank = false;
    }
    return s;
  }
  if (blinks) s.blink = true;
  else if (mark) bg |= 8;  // as the VGA did with blinking off
  if (depth == ColourDepth::Sixteen) {
    // Text in its own bright background's colour would not be read: black.
    if (mark && fg == bg) fg = 0;
  } else {
    if (fg & 8) s.bold = true;
    fg &= 7;
    bg &= 7;
    // 8 colours have no bright background, so the mark would look like the
    // cells around it: reverse video, its text lightened where it would take
    // its background's colour (dark text on black, or fg the same as bg).
    if (mark) {
      s.reverse = true;
      if (fg == bg) fg = bg == 7 ? 0 : 7;
    }
  }
  s.fg = fg;
  s.bg = bg;
  return s;
}

}  // namespace pc
