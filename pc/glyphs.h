// How each code page 437 character is shown on a display that may not carry
// Unicode. Where the character set of the locale cannot encode a glyph, the
// nearest character of the terminal's line-drawing set (named by its VT100
// letter: 'q' horizontal line, 'l' upper left corner...) stands in, else '?'.
// Back ends share this choice; only drawing the line-drawing letter is theirs.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

namespace pc {

// One CP437 character and the line-drawing letter that stands in for it.
struct LineDrawing {
  uint8_t cp437;
  char letter;
};

// The line-drawing letter for a CP437 character, or 0 when there is none.
char line_drawing_letter(uint8_t c);

struct Glyph {
  char32_t ch = U' ';  // the character to show (when `line` is 0)
  char line = 0;       // else: the display's line-drawing character for this letter
};

// The glyph of every CP437 code. With `unicode` the display takes any Unicode
// character; else `can_encode` says which ones the locale still has.
std::array<Glyph, 256> choose_glyphs(bool unicode, const std::function<bool(char32_t)>& can_encode);

}  // namespace pc
