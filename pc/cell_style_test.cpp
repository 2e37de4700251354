#include "pc/cell_style.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(CellStyle, AttributeBytesOnEachDepth) {
  using D = ColourDepth;
  struct Case {
    uint8_t attr;
    D depth;
    bool blink_enabled;
    CellStyle want;
  } cases[] = {
      // Monochrome, as the MDA: reverse, underline, bright, and black on black shows nothing.
      {0x07, D::Mono, true, {7, 0, false, false, false, false, false}},
      {0x70, D::Mono, true, {7, 0, false, false, true, false, false}},
      {0x10, D::Mono, true, {7, 0, false, false, true, false, false}},  // a background behind black
      {0x01, D::Mono, true, {7, 0, false, true, false, false, false}},
      {0x71, D::Mono, true, {7, 0, false, false, true, false, false}},  // reverse wins over underline
      {0x0F, D::Mono, true, {7, 0, true, false, false, false, false}},
      {0x00, D::Mono, true, {7, 0, false, false, false, false, true}},
      {0x08, D::Mono, true, {7, 0, true, false, false, false, false}},  // dark grey still shows
      {0x87, D::Mono, true, {7, 0, false, false, false, true, false}},
      // Bit 7 that does not blink marks the cell: reverse video, even on black or underlined text.
      {0x87, D::Mono, false, {7, 0, false, false, true, false, false}},
      {0x81, D::Mono, false, {7, 0, false, false, true, false, false}},
      {0x88, D::Mono, false, {7, 0, true, false, true, false, false}},
      // 16 colours: PC numbers as they are; with blinking off bit 7 brightens the background.
      {0x1E, D::Sixteen, true, {14, 1, false, false, false, false, false}},
      {0xDE, D::Sixteen, true, {14, 5, false, false, false, true, false}},
      {0xDE, D::Sixteen, false, {14, 13, false, false, false, false, false}},
      {0x87, D::Sixteen, false, {7, 8, false, false, false, false, false}},
      // Dark grey text on its own marked background would vanish: black.
      {0x88, D::Sixteen, false, {0, 8, false, false, false, false, false}},
      // 8 colours: the bright foreground becomes bold; a mark, whose bright
      // background they lack, is reverse video on any background, its text
      // lightened where it would vanish (dark on black, fg the same as bg).
      {0x1E, D::Eight, true, {6, 1, true, false, false, false, false}},
      {0x9E, D::Eight, false, {6, 1, true, false, true, false, false}},
      {0xDE, D::Eight, false, {6, 5, true, false, true, false, false}},
      {0x99, D::Eight, false, {7, 1, true, false, true, false, false}},
      {0xF7, D::Eight, false, {0, 7, false, false, true, false, false}},
      {0x87, D::Eight, false, {7, 0, false, false, true, false, false}},
      {0x8F, D::Eight, false, {7, 0, true, false, true, false, false}},
      {0x88, D::Eight, false, {7, 0, true, false, true, false, false}},
      {0x87, D::Eight, true, {7, 0, false, false, false, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.attr) << " depth " << std::dec
                                    << static_cast<int>(c.depth) << " blink " << c.blink_enabled);
    const CellStyle s = cell_style(c.attr, c.depth, c.blink_enabled, true);
    if (c.depth != D::Mono) {
      EXPECT_EQ(s.fg, c.want.fg);
      EXPECT_EQ(s.bg, c.want.bg);
    }
    EXPECT_EQ(s.bold, c.want.bold);
    EXPECT_EQ(s.underline, c.want.underline);
    EXPECT_EQ(s.reverse, c.want.reverse);
    EXPECT_EQ(s.blink, c.want.blink);
    EXPECT_EQ(s.blank, c.want.blank);
  }
  // A display that cannot blink never blinks.
  EXPECT_FALSE(cell_style(0x87, D::Sixteen, true, false).blink);
  EXPECT_EQ(ansi_colour(1), 4);  // blue
  EXPECT_EQ(ansi_colour(4), 1);  // red
  EXPECT_EQ(ansi_colour(14), 11);  // yellow stays yellow
}

}  // namespace
}  // namespace pc
