#include "pc/glyphs.h"

#include "pc/cp437.h"

namespace pc {
namespace {

constexpr LineDrawing kLineDrawing[] = {
    {0xC4, 'q'}, {0xCD, 'q'}, {0xB3, 'x'}, {0xBA, 'x'}, {0xDA, 'l'}, {0xC9, 'l'}, {0xD5, 'l'},
    {0xD6, 'l'}, {0xBF, 'k'}, {0xBB, 'k'}, {0xB8, 'k'}, {0xB7, 'k'}, {0xC0, 'm'}, {0xC8, 'm'},
    {0xD4, 'm'}, {0xD3, 'm'}, {0xD9, 'j'}, {0xBC, 'j'}, {0xBE, 'j'}, {0xBD, 'j'}, {0xC3, 't'},
    {0xCC, 't'}, {0xC6, 't'}, {0xC7, 't'}, {0xB4, 'u'}, {0xB9, 'u'}, {0xB5, 'u'}, {0xB6, 'u'},
    {0xC2, 'w'}, {0xCB, 'w'}, {0xD1, 'w'}, {0xD2, 'w'}, {0xC1, 'v'}, {0xCA, 'v'}, {0xCF, 'v'},
    {0xD0, 'v'}, {0xC5, 'n'}, {0xCE, 'n'}, {0xD8, 'n'}, {0xD7, 'n'}, {0xB0, 'a'}, {0xB1, 'a'},
    {0xB2, 'a'},                                                      // shades: checkerboard
    {0xDB, '0'}, {0xDC, '0'}, {0xDD, '0'}, {0xDE, '0'}, {0xDF, '0'},  // blocks
    {0x18, '-'}, {0x1E, '-'},                                         // up arrows
    {0x19, '.'}, {0x1F, '.'},                                         // down
    {0x1A, '+'}, {0x10, '+'},                                         // right
    {0x1B, ','}, {0x11, ','},                                         // left
    {0xF8, 'f'},                                                      // degree
    {0xF1, 'g'},                                                      // plus-minus
    {0xF3, 'y'},                                                      // less or equal
    {0xF2, 'z'},                                                      // greater or equal
    {0xE3, '{'},                                                      // pi
    {0x9C, '}'},                                                      // pound sterling
    {0x07, '~'}, {0xF9, '~'}, {0xFA, '~'},                            // bullets
    {0x04, '`'},                                                      // diamond
};

}  // namespace

char line_drawing_letter(uint8_t c) {
  for (const LineDrawing& d : kLineDrawing)
    if (d.cp437 == c) return d.letter;
  return 0;
}

std::array<Glyph, 256> choose_glyphs(bool unicode, const std::function<bool(char32_t)>& can_encode) {
  std::array<Glyph, 256> out{};
  for (int c = 0; c < 256; ++c) {
    const char32_t u = cp437_to_unicode(static_cast<uint8_t>(c));
    Glyph g;
    if (u == 0) {
      g.ch = U' ';
    } else if (u < 0x7F || unicode) {
      g.ch = u;
    } else if (char a = line_drawing_letter(static_cast<uint8_t>(c))) {
      g.ch = static_cast<char32_t>(a);
      g.line = a;
    } else {
      g.ch = can_encode(u) ? u : U'?';
    }
    out[static_cast<size_t>(c)] = g;
  }
  return out;
}

}  // namespace pc
