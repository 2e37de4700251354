#include "pc/cell_style.h"

#include <gtest/gtest.h>

#include <vector>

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
  // A mark that would not look like the cells beside it keeps its colours
  // on 8 colours (a light window); text in its background's colour is lightened.
  EXPECT_FALSE(cell_style(0xDE, D::Eight, false, true, false).reverse);
  EXPECT_EQ(cell_style(0xDE, D::Eight, false, true, false).bg, 5);
  EXPECT_EQ(cell_style(0x99, D::Eight, false, true, false).fg, 7);
  // A display that cannot blink never blinks.
  EXPECT_FALSE(cell_style(0x87, D::Sixteen, true, false).blink);
  EXPECT_EQ(ansi_colour(1), 4);    // blue
  EXPECT_EQ(ansi_colour(4), 1);    // red
  EXPECT_EQ(ansi_colour(14), 11);  // yellow stays yellow
}

// On 8 colours a run of marks stands out only where a cell beside it has
// the run's background without the bit: the dialog's cursor in its field, a
// digit among a field's; a light window among other colours does not.
TEST(CellStyle, MarksThatMergeWithTheCellsBeside) {
  struct Case {
    std::vector<uint8_t> row;
    bool blink_enabled;
    std::vector<bool> want;
  } cases[] = {
      {{0x1E, 0x9E, 0x1E}, false, {false, true, false}},  // the cursor in its field
      {{0x9E, 0x1E}, false, {true, false}},               // at the row's start
      {{0x17, 0xDE, 0xDE, 0xDF, 0x17}, false, {false, false, false, false, false}},  // a light window
      {{0xDE, 0xDE, 0x5E}, false, {true, true, false}},  // beside its dark colour
      {{0x07, 0x87, 0x8F, 0xD7, 0x07}, false, {false, true, true, false, false}},  // two runs
      {{0x1E, 0x9E, 0x1E}, true, {false, false, false}},                           // blinking: no mark
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> attrs = c.row;
    bool got[8] = {};
    mark_merges_in_row(attrs.data(), static_cast<int>(attrs.size()), c.blink_enabled, true, got);
    for (size_t i = 0; i < attrs.size(); ++i)
      EXPECT_EQ(got[i], c.want[i]) << "cell " << i << " of case " << (&c - cases);
  }
}

}  // namespace
}  // namespace pc
