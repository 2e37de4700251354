#include "modgen/menu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <utility>

#include "modgen/test_support.h"
#include "pc/console.h"
#include "pc/testing/headless.h"
#include "ui/windows.h"

namespace modgen {
namespace {

// --- The selection routine -------------------------------------------------------------------

class Selection : public test_support::ModgenTest {
 protected:
  void SetUp() override {
    ModgenTest::SetUp();
    ui::videoinit();
    ui::open_window(ui::window::kModgen);
    for (int i = 0; i < 45; ++i) std::snprintf(items[i], sizeof items[i], "T%02d", i);
  }
  // Opens window 7 (14 rows per column) and runs get_resp over n items.
  int choose(int n, int bookmark, const std::string& keys) {
    con->type(keys);
    ui::open_window(ui::window::kSubaudibleTone);
    int r = get_resp(1, 0, items, n, 1, bookmark, 10, "TONES", "");
    EXPECT_EQ(ui::state().tcolor, ui::window_row(ui::window::kSubaudibleTone)[ui::kText0]);
    ui::close_window();
    return r;
  }
  char items[45][40];
};

TEST_F(Selection, NavigationAndResults) {
  struct Case {
    int n, bookmark;
    const char* keys;
    int expected;
  };
  const Case cases[] = {
      // Columns 0-13, 14-27, 28-41, 42-44.
      {45, 0, "{End}{Up}{Right}{Enter}", 1},        // Right from 43 wraps to the first column
      {45, 2, "{Left}{Enter}", 44},                 // Left from 2 to the last column, row 2
      {45, 5, "{Left}{Enter}", 44},                 // the last column has no row 5
      {45, 5, "{Right}{Right}{Right}{Enter}", 44},  // 19, 33, then 44 for the short column
      {45, 5, "{F6}{Enter}", 19},
      {45, 13, "{Right}{Right}{Right}{Right}{Enter}", 2},  // 27, 41, 44, then row 2
      {45, 44, "{Left}{Enter}", 30},
      {45, 0, "{Up}{Enter}", 44},
      {45, 0, "{End}{Down}{Enter}", 0},
      {45, 7, "{Home}{Enter}", 0},
      {45, 20, "{Left}{Left}{Enter}", 44},
      {14, 0, "{End}{Enter}", 13},
      {14, 3, "{Right}{Left}{F6}{Enter}", 3},  // one column: sideways does nothing
      {9, 4, "{Esc}", kRespEscape},
      {9, 4, "+", kRespNext},
      {9, 4, "{PgDn}", kRespNext},
      {9, 4, "-", kRespPrev},
      {9, 4, "{PgUp}", kRespPrev},
      {9, 4, "{Down}{F8}", kRespF8},
      {9, 4, "xq {Tab}{BS}{Ins}{F2}{Enter}", 4},  // other keys are ignored
  };
  for (const auto& c : cases) {
    EXPECT_EQ(choose(c.n, c.bookmark, c.keys), c.expected)
        << c.n << " items from " << c.bookmark << ": " << c.keys;
    EXPECT_EQ(con->keys_left(), 0u) << c.keys;
  }
}

TEST_F(Selection, HighlightFollowsTheMoveInPlace) {
  con->type("{End}");
  ui::open_window(ui::window::kSubaudibleTone);  // interior from (11, 5), colours 1E / 4E
  EXPECT_EQ(pc::run_program([&] { return get_resp(1, 0, items, 14, 1, 2, 10, "TONES", ""); }),
            pc::kScriptEndedStatus);
  auto& s = pc::screen();
  EXPECT_EQ(text_at(12, 18, 3), "T13");  // item 13 at row 13 of its own column
  EXPECT_EQ(s.attr(12, 18), 0x4E);
  EXPECT_EQ(s.attr(12, 7), 0x1E);  // item 2 back to colour 0
  for (int i = 0; i < 14; ++i)
    if (i != 13) {
      EXPECT_EQ(s.attr(12, 5 + i), 0x1E) << i;
    }
}

TEST_F(Selection, F1AndF4OpenTheirBoxesAndTheListGoesOn) {
  ui::open_window(ui::window::kSubaudibleTone);
  con->type("{Down}{F1}");
  EXPECT_EQ(pc::run_program([&] { return get_resp(1, 0, items, 45, 1, 0, 10, "TONES", "a\nb\n"); }),
            pc::kScriptEndedStatus);
  // Two lines: window 16 from row 8 with dy 6.
  EXPECT_EQ(ui::top_window()->starty, 8);
  EXPECT_EQ(ui::top_window()->endy, 14);
  EXPECT_EQ(text_at(11, 11, 1), "a");
  EXPECT_EQ(text_at(11, 12, 1), "b");
  ui::cleanup();

  ui::open_window(ui::window::kModgen);
  ui::open_window(ui::window::kSubaudibleTone);
  con->type("{Down}{F4}");
  EXPECT_EQ(pc::run_program([&] { return get_resp(1, 0, items, 45, 1, 0, 10, "TONES", ""); }),
            pc::kScriptEndedStatus);
  EXPECT_TRUE(std::regex_match(text_at(21, 8, 19), std::regex(" [0-9]+ bytes free *")))
      << text_at(21, 8, 19);
  EXPECT_EQ(text_at(25, 10, 12), "Press a key.");
  EXPECT_EQ(pc::screen().attr(25, 10), 0x1E);
  ui::cleanup();

  // Both boxes close before the list goes on, leaving it exactly as it was.
  auto list_after = [&](const std::string& keys) {
    ui::open_window(ui::window::kModgen);
    ui::open_window(ui::window::kSubaudibleTone);
    con->type(keys);
    int r = get_resp(1, 0, items, 45, 1, 0, 10, "TONES", "a\nb\n");
    pc::Screen s = pc::screen();
    ui::cleanup();
    return std::make_pair(r, s);
  };
  auto plain = list_after("{Down}{Down}{Enter}");
  auto boxed = list_after("{Down}{F1}x{F4}y{Down}{Enter}");
  EXPECT_EQ(plain.first, 2);
  EXPECT_EQ(boxed.first, 2);
  EXPECT_EQ(std::memcmp(plain.second.mem, boxed.second.mem, pc::kVideoBytes), 0);
  EXPECT_EQ(con->keys_left(), 0u);
}

TEST_F(Selection, HelpSizesItsWindowToTheText) {
  struct Case {
    int lines, y, dy;
  };
  const Case cases[] = {{0, 9, 4}, {4, 7, 8}, {9, 5, 13}, {19, 0, 23}, {20, 0, 24}};
  for (const auto& c : cases) {
    std::string text(static_cast<size_t>(c.lines), '\n');
    con->type("x");
    EXPECT_EQ(help("S", text.empty() ? "no newline" : text.c_str()), 1);
    EXPECT_EQ(ui::window_row(ui::window::kHelp)[ui::kY], c.y) << c.lines;
    EXPECT_EQ(ui::window_row(ui::window::kHelp)[ui::kDy], c.dy) << c.lines;
    EXPECT_EQ(ui::state().num_onscreen, 1);
  }
  EXPECT_EQ(countcr(""), 0);
  EXPECT_EQ(countcr("a\nb\n\nc\n"), 4);
}

}  // namespace
}  // namespace modgen
