// The memory view: both pages of the image, its headers, separators and
// labels, and the keys that leave it.
#include "plugedit/memview.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "pc/testing/headless.h"
#include "pc/screen.h"
#include "plugedit/app.h"
#include "plugedit/channels.h"
#include "plugedit/plug_data.h"
#include "plugedit/state.h"
#include "plugedit/test_fixture.h"
#include "plugedit/toolkit/toolkit.h"
#include "pc/testing/golden_screen.h"

namespace plugedit {
namespace {

using testkit::expect_golden_screen;
using namespace toolkit::colour;
using toolkit::attr;

// Drives the view with typed keys and reads the result back from screen memory, using window
// coordinates so that the numbers match those the view draws with.
class MemViewTest : public testing::ProgramTest {
 protected:
  // Queues the keys before the view starts. The result is 0 when show_memory() returned, and
  // kScriptEndedStatus when the keys ran out while it was still waiting, which leaves the page on
  // the screen to be examined.
  int run_view(const std::string& keys) {
    con->type(keys);
    return pc::run_program([] {
      show_memory();
      return 0;
    });
  }
  // The CP437 characters at a position inside the view window (row and
  // column counted from its first inner cell, screen row 4, column 6).
  static std::string at(int row, int col, int len) {
    // The screen takes the column first and then the row, both counted from 0: at(3, 7, 2) reads
    // columns 11 and 12 of screen row 5.
    std::string out;
    for (int c = col; c < col + len; ++c) out += static_cast<char>(pc::screen().ch(c + 4, row + 2));
    return out;
  }
  static uint8_t attr_at(int row, int col) { return pc::screen().attr(col + 4, row + 2); }
  // Every byte of the image a different value: byte k holds k mod 251.
  static void distinct_image() {
    // A period of 251 keeps the two pages apart: byte 0 holds 0 but byte 256 holds 5. With a
    // period of 256 a view stuck on one page would pass.
    for (int k = 0; k < kImageCells; ++k)
      plug_data().image.set_byte(k + 1, static_cast<uint8_t>(k % 251));
  }
  // Checks the 256 bytes and the 16 row labels of a page against the image.
  static void expect_page(int page) {
    for (int i = 0; i < 16; ++i) {
      char label[16];
      // The first digit is the page counted from 0, the second the row: row 10 of page 2 is "1A_".
      std::snprintf(label, sizeof label, "%d%X_", page - 1, i);
      ASSERT_EQ(at(i + 3, 3, 3), label) << "row " << i;
      for (int j = 0; j < 16; ++j) {
        int k = 256 * (page - 1) + 16 * i + j;
        ASSERT_EQ(at(i + 3, 4 * j + 7, 2), plug_data().image.cell(k + 1)) << "byte " << k;
        ASSERT_EQ(attr_at(i + 3, 4 * j + 7), attr(yellow, blue));
      }
    }
  }
};

TEST_F(MemViewTest, ShiftF7AfterStartUpShowsTheResetImage) {
  EXPECT_EQ(run_keys("{S-F7}"), pc::kScriptEndedStatus);
  expect_golden_screen("plugedit/memview");
  expect_page(1);
  // Headers, separators, hint and their colours.
  EXPECT_EQ(attr_at(1, 8), attr(yellow, blue));
  // The header row starts at column 7, the same column as the first byte below it.
  EXPECT_EQ(attr_at(2, 7), attr(light_green, blue));
  for (int row = 2; row <= 18; ++row)
    for (int col : {22, 38, 54}) {
      EXPECT_EQ(pc::screen().ch(col + 4, row + 2), 179) << row << "," << col;
      EXPECT_EQ(attr_at(row, col), attr(cyan, blue));
    }
  EXPECT_EQ(at(19, 10, 50), "  Use SpaceBar for next page     Escape to abort  ");
  EXPECT_EQ(attr_at(19, 12), attr(cyan, blue));
}

TEST_F(MemViewTest, SpaceSwitchesPages) {
  distinct_image();
  // The script ends with the second page still open. One open window shows that the first page's
  // window was closed before the next was drawn.
  EXPECT_EQ(run_view(" "), pc::kScriptEndedStatus);
  expect_page(2);
  EXPECT_EQ(toolkit::open_count(), 1);
  // The page number is local to show_memory(), so this run starts at page 1 again; two spaces go
  // to page 2 and back.
  EXPECT_EQ(run_view("  "), pc::kScriptEndedStatus);
  expect_page(1);
  EXPECT_EQ(toolkit::open_count(), 1);
}

TEST_F(MemViewTest, OrdinaryKeysLeaveTheView) {
  // The last script leaves from page 2, after a redraw.
  for (const char* key : {"{Esc}", "{Enter}", "a", "Q", " {Esc}"}) {
    SCOPED_TRACE(key);
    reset_program();
    // A name set beforehand shows that character keys leave the shared key name alone.
    state().key_name = "SF7";
    EXPECT_EQ(run_view(key), 0);
    EXPECT_EQ(toolkit::open_count(), 0);
    EXPECT_EQ(state().key_name, "SF7");
    EXPECT_EQ(state().escape_flag, 0);
  }
}

TEST_F(MemViewTest, FunctionKeysAreLeftForTheDispatcher) {
  struct Case {
    const char* key;
    const char* name;
    int escape;
  };
  // F5, F8 and Shift-F7 hand over their names but leave the escape flag at 0; the other three set
  // it to -1.
  const Case cases[] = {{"{F1}", "F1", -1}, {"{F3}", "F3", -1}, {"{F10}", "F10", -1},
                        {"{F5}", "F5", 0},  {"{F8}", "F8", 0},  {"{S-F7}", "SF7", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    reset_program();
    EXPECT_EQ(run_view(c.key), 0);
    EXPECT_EQ(state().key_name, c.name);
    EXPECT_EQ(state().escape_flag, c.escape);
    EXPECT_EQ(toolkit::open_count(), 0);
  }
}

TEST_F(MemViewTest, F3InTheViewRunsTheLoadNext) {
  EXPECT_EQ(run_keys("{S-F7}{F3}"), pc::kScriptEndedStatus);
  EXPECT_EQ(state().dispatched_key, "F3");
  EXPECT_NE(pc::screen().text().find("Load from File"), std::string::npos);
}

TEST_F(MemViewTest, F2EncodesBeforeShowing) {
  Channel& c = plug_data().table[17];
  c.RcvFreq = Fixed4{1465200};
  c.XmtFreq = Fixed4{1465200};
  c.TOT = 20;
  // dispatch() is called directly, so the key name is set by hand instead of typed. The space
  // queued next turns the view to page 2.
  state().key_name = "F2";
  con->type(" ");
  EXPECT_EQ(pc::run_program([] {
              dispatch();
              return 0;
            }),
            pc::kScriptEndedStatus);
  // Channel 17 is the first row of page 2.
  EXPECT_EQ(at(3, 3, 3), "10_");
  // The 62 characters are 16 byte columns 4 apart without the last two spaces, and include the
  // three bars at columns 22, 38 and 54.
  EXPECT_EQ(at(3, 7, 62),
            "FF  FF  FF  FF \xB3"
            "FF  DF  FF  DF \xB3"
            "5F  80  80  E1 \xB3"
            "23  63  4C  25");
  EXPECT_EQ(at(4, 7, 2), "FF");
}

}  // namespace
}  // namespace plugedit
