#include "pc/cell_style.h"

namespace pc {

namespace {

bool is_mark(uint8_t at, bool blink_enabled, bool display_blinks) {
  return (at & 0x80) && !(blink_enabled && display_blinks);
}

}  // namespace

void mark_merges_in_row(const uint8_t* attrs, int n, bool blink_enabled, bool display_blinks,
                        bool* merges) {
  int x = 0;
  while (x < n) {
    merges[x] = false;
    if (!is_mark(attrs[x], blink_enabled, display_blinks)) {
      ++x;
      continue;
    }
    // The run of marks with this background, and the cells beside it.
    const int bg = attrs[x] & 0x70;
    int end = x;
    while (end < n && is_mark(attrs[end], blink_enabled, display_blinks) && (attrs[end] & 0x70) == bg)
      ++end;
    auto alike = [&](int at) {
      return at >= 0 && at < n && !is_mark(attrs[at], blink_enabled, display_blinks) &&
             (attrs[at] & 0x70) == bg;
    };
    const bool merge = alike(x - 1) || alike(end);
    for (; x < end; ++x) merges[x] = merge;
  }
}

CellStyle cell_style(uint8_t at, ColourDepth depth, bool blink_enabled, bool display_blinks,
                     bool mark_merges) {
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
    if (bg == 7 || (bg != 0 && (fg & 7) == 0))
      s.reverse = true;
    else if ((fg & 7) == 1)
      s.underline = true;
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
  if (blinks)
    s.blink = true;
  else if (mark)
    bg |= 8;  // as the VGA did with blinking off
  if (depth == ColourDepth::Sixteen) {
    // Text in its own bright background's colour would not be read: black.
    if (mark && fg == bg) fg = 0;
  } else {
    if (fg & 8) s.bold = true;
    fg &= 7;
    bg &= 7;
    // 8 colours have no bright background: a mark that would look like the
    // cells beside it is reverse video; its text is lightened where it would
    // take its background's colour (dark text on black, or fg the same as bg).
    if (mark) {
      s.reverse = mark_merges;
      if (fg == bg) fg = bg == 7 ? 0 : 7;
    }
  }
  s.fg = fg;
  s.bg = bg;
  return s;
}

}  // namespace pc
