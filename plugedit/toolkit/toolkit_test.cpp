#include "plugedit/toolkit/toolkit.h"

#include <gtest/gtest.h>

#include "pc/testing/headless.h"
#include "pc/screen.h"

using namespace toolkit;

namespace {

class ToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    con = &pc::install_headless();
    initialise();
    // A recognisable backdrop, so that restoring can be checked cell by cell.
    for (int y = 0; y < pc::kRows; ++y)
      for (int x = 0; x < pc::kCols; ++x)
        pc::screen().put(x, y, static_cast<uint8_t>('a' + (x + y) % 26), static_cast<uint8_t>(x % 16));
    backdrop = pc::screen();
  }

  static WindowLayout layout(int top, int left, int bottom, int right, FrameStyle f = FrameStyle::Single,
                             const std::string& title = "") {
    WindowLayout s;
    s.top = top;
    s.left = left;
    s.bottom = bottom;
    s.right = right;
    s.text_fg = colour::yellow;
    s.text_bg = colour::blue;
    s.frame_fg = colour::white;
    s.frame_bg = colour::blue;
    s.highlight_fg = colour::light_cyan;
    s.frame = f;
    s.title = title;
    return s;
  }

  static bool same_screen(const pc::Screen& a, const pc::Screen& b) {
    return std::equal(std::begin(a.mem), std::end(a.mem), std::begin(b.mem));
  }

  // Row y of the screen, columns x0..x1 (0-based, inclusive), as UTF-8.
  static std::string cells(int y, int x0, int x1) {
    std::string r = pc::screen().row_text(y);
    // row_text is UTF-8; map back through a plain walk of code points
    std::string out;
    int col = 0;
    for (size_t i = 0; i < r.size();) {
      unsigned char c = static_cast<unsigned char>(r[i]);
      size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      if (col >= x0 && col <= x1) out += r.substr(i, n);
      i += n;
      ++col;
    }
    return out;
  }

  pc::HeadlessConsole* con = nullptr;
  pc::Screen backdrop;
};

TEST_F(ToolkitTest, FramesTheInnerAreaAndClearsIt) {
  ASSERT_TRUE(open_window(1, layout(6, 11, 8, 20, FrameStyle::Double)));
  // inner rows 6-8 (screen y 5-7), frame on y 4 and 8; inner columns 11-20 (x 10-19)
  EXPECT_EQ(cells(4, 9, 20), "╔══════════╗");
  EXPECT_EQ(cells(5, 9, 20), "║          ║");
  EXPECT_EQ(cells(8, 9, 20), "╚══════════╝");
  EXPECT_EQ(pc::screen().attr(10, 5), attr(colour::yellow, colour::blue));
  EXPECT_EQ(pc::screen().attr(9, 5), attr(colour::white, colour::blue));
  EXPECT_EQ(pc::screen().ch(8, 5), backdrop.ch(8, 5));  // nothing outside the frame
  EXPECT_EQ(pc::screen().ch(21, 5), backdrop.ch(21, 5));
}

TEST_F(ToolkitTest, TitleIsCentredOnTheTopLineInTheHighlightColour) {
  open_window(1, layout(6, 4, 8, 13, FrameStyle::Single, "Data"));
  EXPECT_EQ(cells(4, 2, 13), "┌── Data ──┐");
  EXPECT_EQ(pc::screen().attr(6, 4), attr(colour::light_cyan, colour::blue));
  EXPECT_EQ(pc::screen().attr(3, 4), attr(colour::white, colour::blue));
}

TEST_F(ToolkitTest, HandlesAndRefusals) {
  EXPECT_EQ(first_free_handle(), 1);
  open_window(1, layout(2, 2, 3, 3));
  open_window(3, layout(2, 10, 3, 12));
  EXPECT_EQ(first_free_handle(), 2);
  EXPECT_FALSE(open_window(0, layout(2, 2, 3, 3)));
  EXPECT_FALSE(open_window(11, layout(2, 2, 3, 3)));
  EXPECT_FALSE(open_window(2, layout(5, 5, 4, 6)));  // reversed rows
  EXPECT_EQ(open_count(), 2);
  for (int h = 2; h <= 10; ++h)
    if (!is_open(h)) open_window(h, layout(10, 2 * h, 10, 2 * h));
  EXPECT_EQ(first_free_handle(), 0);
  initialise(4);
  EXPECT_EQ(open_count(), 0);
  EXPECT_FALSE(open_window(5, layout(2, 2, 3, 3)));
}

TEST_F(ToolkitTest, ReopeningAHandleClosesTheOldWindowFirst) {
  open_window(1, layout(5, 5, 10, 30));
  open_window(1, layout(15, 40, 16, 50));
  EXPECT_EQ(open_count(), 1);
  EXPECT_EQ(pc::screen().ch(10, 6), backdrop.ch(10, 6));  // old area restored
  close_window(1);
  EXPECT_TRUE(same_screen(pc::screen(), backdrop));
}

TEST_F(ToolkitTest, ClosingInAnyOrderRestoresTheScreen) {
  open_window(1, layout(3, 3, 12, 40));
  print("one");
  open_window(2, layout(8, 20, 18, 60));
  print("two");
  open_window(3, layout(10, 10, 14, 30));
  print("three");
  pc::Screen all_three = pc::screen();

  // Closing the middle window leaves the front one untouched and shows the back one.
  close_window(2);
  EXPECT_EQ(cells(9, 9, 13), "three");
  EXPECT_EQ(cells(2, 2, 4), "one");
  EXPECT_EQ(pc::screen().ch(50, 12), backdrop.ch(50, 12));  // only window 2 lay there
  EXPECT_EQ(pc::screen().ch(41, 7), backdrop.ch(41, 7));
  open_window(2, layout(8, 20, 18, 60));
  print("two");
  bring_to_front(3);  // back to the first stacking order
  EXPECT_TRUE(same_screen(pc::screen(), all_three));

  close_window(1);
  close_window(3);
  close_window(2);
  EXPECT_TRUE(same_screen(pc::screen(), backdrop));
}

TEST_F(ToolkitTest, BringToFrontShowsWhatWasDrawnWhileHidden) {
  open_window(1, layout(3, 3, 12, 40));
  open_window(2, layout(5, 5, 10, 30));
  bring_to_front(1);  // now window 1 covers 2 entirely
  EXPECT_EQ(front_window(), 1);
  bring_to_front(2);
  EXPECT_EQ(front_window(), 2);
  // Draw into window 1 while window 2 covers part of it.
  bring_to_front(1);
  bring_to_front(2);
  open_window(3, layout(20, 3, 21, 10));
  bring_to_front(1);
  locate(3, 1);
  print("hidden?");  // window 1 is in front: visible
  EXPECT_EQ(cells(4, 2, 8), "hidden?");
  bring_to_front(2);  // covers it again
  EXPECT_NE(cells(4, 2, 8), "hidden?");
  // Printing goes to the front window only; window 1 keeps its text under 2.
  close_window(2);
  EXPECT_EQ(cells(4, 2, 8), "hidden?");
  close_all();
  EXPECT_TRUE(same_screen(pc::screen(), backdrop));
}

TEST_F(ToolkitTest, DrawingIntoACoveredWindowDoesNotLeakOverTheFrontOne) {
  open_window(1, layout(3, 3, 12, 40));
  open_window(2, layout(5, 5, 10, 30));
  pc::Screen before = pc::screen();
  // Make window 1 the print target without raising it: only bring_to_front
  // changes the target, so raise 1, draw, and check that lowering 2 back over
  // it hides exactly the covered part.
  bring_to_front(1);
  locate(4, 1);
  print(std::string(38, '#'));  // row 4 of window 1 = screen y 5, x 2..39
  bring_to_front(2);
  // Inside window 2 (x 3..30 at y 5) the screen shows window 2 as before.
  for (int x = 3; x <= 30; ++x) EXPECT_EQ(pc::screen().ch(x, 5), before.ch(x, 5)) << x;
  EXPECT_EQ(pc::screen().ch(2, 5), '#');
  EXPECT_EQ(pc::screen().ch(35, 5), '#');
  close_window(2);
  for (int x = 2; x <= 39; ++x) EXPECT_EQ(pc::screen().ch(x, 5), '#') << x;
}

TEST_F(ToolkitTest, PrintPositionsFrameRowsAndCutting) {
  open_window(1, layout(6, 4, 8, 13));  // 3 rows, 10 columns
  locate(0, 2);
  print("top");
  locate(4, 2);  // the row below the last inner row is the bottom frame line
  print("bot");
  EXPECT_EQ(cells(4, 2, 13), "┌─top──────┐");
  EXPECT_EQ(cells(8, 2, 13), "└─bot──────┘");
  locate(1, 8);
  print("abcdef");  // cut at the inner right edge
  EXPECT_EQ(cells(5, 2, 13), "│       abc│");
  EXPECT_EQ(print_col(), 14);
  locate(2, 1);
  print("x");
  print("y");  // stays on the line
  print_line("z");
  EXPECT_EQ(print_row(), 3);
  EXPECT_EQ(print_col(), 1);
  print_centred("mid");  // (10 - 3) / 2 + 1 = 4
  EXPECT_EQ(cells(6, 2, 13), "│xyz       │");
  EXPECT_EQ(cells(7, 2, 13), "│   mid    │");
  EXPECT_EQ(print_row(), 4);
  locate(9, 1);
  print("gone");  // below the frame: nothing
  EXPECT_EQ(pc::screen().ch(4, 9), backdrop.ch(4, 9));
}

TEST_F(ToolkitTest, ColoursApplyToWhatIsPrintedNext) {
  open_window(1, layout(6, 4, 8, 13));
  locate(1, 1);
  print("a");
  set_colour(colour::light_cyan, colour::blue);
  print("b");
  set_attr(attr(colour::bright_white, colour::black) | kBlink);
  print("c");
  EXPECT_EQ(pc::screen().attr(3, 5), 0x1E);
  EXPECT_EQ(pc::screen().attr(4, 5), 0x1B);
  EXPECT_EQ(pc::screen().attr(5, 5), 0x8F);
}

TEST_F(ToolkitTest, BoxAndSeparator) {
  open_window(1, layout(6, 4, 10, 13, FrameStyle::Double));
  draw_box(2, 2, 4, 6);
  separator(5);
  EXPECT_EQ(cells(6, 2, 13), "║ ┌───┐    ║");
  EXPECT_EQ(cells(7, 2, 13), "║ │   │    ║");
  EXPECT_EQ(cells(8, 2, 13), "║ └───┘    ║");
  EXPECT_EQ(cells(9, 2, 13), "╟──────────╢");
  open_window(2, layout(15, 4, 17, 13, FrameStyle::Single));
  separator(2);
  EXPECT_EQ(cells(15, 2, 13), "├──────────┤");
}

TEST_F(ToolkitTest, AlertChoosesWithArrowsTabAndEnterAndRestores) {
  open_window(1, layout(3, 3, 20, 70));
  pc::Screen before = pc::screen();
  struct Case {
    const char* keys;
    int result;
  };
  const Case cases[] = {
      {"{Enter}", 1},
      {"{Right}{Enter}", 2},
      {"{Tab}{Tab}{Enter}", 3},
      {"{Tab}{Tab}{Tab}{Enter}", 1},  // wraps round
      {"{Left}{Enter}", 3},
      {"{S-Tab}{Enter}", 3},
      {"x{Down}{Up}{Down}{Enter}", 2},
      {"{Esc}", 0},
  };
  for (const Case& c : cases) {
    con->type(c.keys);
    EXPECT_EQ(alert(10, 15, 12, 62, "Something|went wrong", {"Yes", "No", "Cancel"}), c.result)
        << c.keys;
    EXPECT_TRUE(same_screen(pc::screen(), before)) << c.keys;
  }
}

TEST_F(ToolkitTest, AlertLayoutGrowsToFitAndDefaultsToOk) {
  // With no key in the script the wait ends the run while the box is drawn.
  EXPECT_THROW(alert(10, 15, 10, 20, "File Not Found|second line"), pc::ScriptEnded);
  // Rows 10-13 hold two lines, a blank and the button; columns 15-28 the text.
  EXPECT_EQ(cells(9, 14, 27), "File Not Found");
  EXPECT_EQ(cells(10, 14, 27), " second line  ");
  EXPECT_EQ(cells(12, 14, 27), "    < OK >    ");
  EXPECT_EQ(pc::screen().attr(18, 12), attr(colour::black, colour::white));
  EXPECT_EQ(pc::screen().ch(13, 13), 0xC8);  // the grown bottom frame corner
  EXPECT_EQ(pc::screen().ch(28, 13), 0xBC);
}

}  // namespace
