// The look of one screen cell from its PC attribute byte (background in bits
// 4-6, foreground in bits 0-3, blink or bright background in bit 7), for a
// display with 16 colours, 8 colours, or none. Colours keep the PC's numbering
// (blue in bit 0, red in bit 2); ansi_colour() turns them round for terminals.
#pragma once
#include <cstdint>

namespace pc {

enum class ColourDepth {
  Mono = 0,   // attributes only, as the monochrome adapter showed them
  Eight = 8,  // 8 colours: the bright foreground bit becomes bold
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
// display can blink at all. `mark_merges`: on 8 colours, whether a mark (bit 7
// that does not blink) would look like the cells beside it without its bright
// background (mark_merges_in_row); such a mark is reverse video.
CellStyle cell_style(uint8_t attr, ColourDepth depth, bool blink_enabled, bool display_blinks,
                     bool mark_merges = true);

// Bit 7 that does not blink brightens the background. With 8 colours the
// bright background shows as its dark colour: a run of such cells (an entry
// position, a cursor) whose neighbour in the row has that colour without the
// bit would then look like it, while a light window among other colours
// still stands apart. For each of the n cells of a row: whether it is a mark
// in such a run.
void mark_merges_in_row(const uint8_t* attrs, int n, bool blink_enabled, bool display_blinks,
                        bool* merges);

// PC colour numbers have blue in bit 0 and red in bit 2; ANSI the other way.
constexpr int ansi_colour(int pc) { return (pc & 0x0A) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

}  // namespace pc
