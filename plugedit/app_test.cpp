// plugedit's start-up, key loop, dispatcher and the screens of the core, run
// on the headless console with key scripts.
#include "plugedit/app.h"

#include <gtest/gtest.h>

#include "pc/testing/headless.h"
#include "pc/screen.h"
#include "plugedit/channels.h"
#include "plugedit/mainscreen.h"
#include "plugedit/operations.h"
#include "plugedit/plug_data.h"
#include "plugedit/state.h"
#include "plugedit/test_fixture.h"
#include "plugedit/toolkit/toolkit.h"
#include "pc/testing/golden_screen.h"

namespace plugedit {
namespace {

using testkit::expect_golden_screen;

class PlugeditTest : public testing::ProgramTest {
 protected:
  static bool dotted_background() {
    return pc::screen().ch(1, 2) == 250 && pc::screen().ch(5, 24) == 250;
  }

  // A table that differs from the reset one, so that a reset shows.
  static void fill_table() {
    Channel& c = plug_data().table[3];
    c.RcvFreq = Fixed4{1465200};
    c.XmtFreq = Fixed4{1465200};
    c.TOT = 20;
    plug_data().image.set_byte(5, 0x12);
    state().current_channel = 7;
  }
  static bool table_is_reset() {
    PlugData fresh;
    return plug_data().table == fresh.table && plug_data().image == fresh.image;
  }
};

TEST_F(PlugeditTest, TitleWindowWaitsWithTheKeyPending) {
  EXPECT_EQ(run_keys(""), pc::kScriptEndedStatus);
  expect_golden_screen("plugedit/title");
  // yellow on light magenta inside, double frame
  EXPECT_EQ(pc::screen().attr(30, 7), 0xDE);
  EXPECT_EQ(pc::screen().ch(9, 4), 0xC9);
  EXPECT_EQ(state().key_name, "");
}

TEST_F(PlugeditTest, MainScreenAfterTheTitle) {
  // The key that closes the title is read again by the loop: "x" is dropped.
  EXPECT_EQ(run_keys("x"), pc::kScriptEndedStatus);
  expect_golden_screen("plugedit/main");
  EXPECT_EQ(toolkit::open_count(), 0);
  // The bar's chequerboard: black on white and grey on blue.
  const struct {
    int row, col;
    uint8_t a;
  } bar[] = {{1, 1, 0x70},  {1, 19, 0x70}, {1, 20, 0x18}, {1, 41, 0x18}, {1, 42, 0x70}, {1, 61, 0x70},
             {1, 62, 0x18}, {1, 80, 0x18}, {2, 1, 0x18},  {2, 19, 0x18}, {2, 20, 0x70}, {2, 42, 0x18},
             {2, 60, 0x18}, {2, 61, 0x17}, {2, 62, 0x70}, {2, 80, 0x70}, {3, 2, 0x17}};
  for (const auto& b : bar)
    EXPECT_EQ(pc::screen().attr(b.col - 1, b.row - 1), b.a) << b.row << "," << b.col;
  EXPECT_EQ(pc::screen().cursor_shape, pc::CursorShape::Hidden);
}

TEST_F(PlugeditTest, BackgroundDotsFollowTheSecondsOfTheClock) {
  auto missing = [] {
    std::vector<std::pair<int, int>> m;
    for (int k = 2; k <= 78; k += 4)
      for (int r = 1; r <= 25; r += 2)
        if (pc::screen().ch(k - 1, r - 1) != 250) m.push_back({r, k});
    return m;
  };
  draw_background();
  EXPECT_TRUE(missing().empty());  // the fake clock stands at 41 seconds: no product of odd r and even k
  EXPECT_EQ(pc::screen().ch(1, 1), ' ');  // even rows and other columns stay blank
  EXPECT_EQ(pc::screen().attr(40, 10), 0x17);
  pc::fake_clock().advance_ms(49'000);  // 30 seconds
  draw_background();
  auto at30 = missing();
  EXPECT_EQ(at30, (std::vector<std::pair<int, int>>{{15, 2}, {5, 6}, {3, 10}, {1, 30}}));
  draw_background();
  EXPECT_EQ(missing(), at30);           // the same second: the same gaps
  pc::fake_clock().advance_ms(12'000);  // 42 seconds
  draw_background();
  EXPECT_EQ(missing(), (std::vector<std::pair<int, int>>{{21, 2}, {7, 6}, {3, 14}, {1, 42}}));
}

TEST_F(PlugeditTest, HelpWindows) {
  EXPECT_EQ(run_keys("{F5}"), pc::kScriptEndedStatus);
  expect_golden_screen("plugedit/entry_keys");
  EXPECT_EQ(pc::screen().attr(5, 6), 0x1E);   // yellow on blue text
  EXPECT_EQ(pc::screen().attr(2, 5), 0x17);   // white on blue frame
  EXPECT_EQ(pc::screen().attr(37, 4), 0x1B);  // light cyan title

  fresh_program();
  EXPECT_EQ(run_keys("{F6}"), pc::kScriptEndedStatus);
  expect_golden_screen("plugedit/defaults");
  EXPECT_EQ(pc::screen().attr(5, 6), 0x1E);    // statement in yellow (row 2, column 3)
  EXPECT_EQ(pc::screen().attr(9, 7), 0x1B);    // explanation in light cyan (row 3, column 7)
  EXPECT_EQ(pc::screen().attr(30, 20), 0x1E);  // the centred closing lines in yellow
}

TEST_F(PlugeditTest, FunctionKeyInAHelpWindowRunsNext) {
  EXPECT_EQ(run_keys("{F5}{F6}"), pc::kScriptEndedStatus);
  expect_golden_screen("plugedit/defaults");
  fresh_program();
  // A letter closes the window and is then dropped by the main key loop.
  EXPECT_EQ(run_keys("{F6}a"), pc::kScriptEndedStatus);
  expect_golden_screen("plugedit/main");
  EXPECT_EQ(con->keys_left(), 0u);
}

TEST_F(PlugeditTest, KeysThatDoNothing) {
  // The table must survive the start-up reset to show that nothing touched
  // it, so these keys go straight to the loop after start-up.
  EXPECT_EQ(run_keys("x"), pc::kScriptEndedStatus);
  pc::Screen main = pc::screen();
  fill_table();
  PlugData before = plug_data();
  con->type("qQ{F7}abz{S-F2}{C-F5}{Up}{Home}1{F11}");
  EXPECT_THROW(main_key_loop(), pc::ScriptEnded);
  EXPECT_TRUE(std::equal(std::begin(main.mem), std::end(main.mem), std::begin(pc::screen().mem)));
  EXPECT_EQ(plug_data().table, before.table);
  EXPECT_EQ(plug_data().image, before.image);
  EXPECT_EQ(state().key_name, "");
  EXPECT_FALSE(state().quitting);
}

TEST_F(PlugeditTest, ListedAndUnlistedKeysOnlyRedrawTheBar) {
  for (const char* key : {"SF1", "SF3", "SF4", "Q", "q", "F7", "SF2", "CF1", "F"}) {
    fresh_program();
    draw_main_screen();
    fill_table();
    PlugData before = plug_data();
    for (int x = 0; x < 80; ++x) pc::screen().put(x, 0, '#', 0x07);
    state().key_name = key;
    dispatch();
    EXPECT_EQ(screen_text(1, 1, 20), " F1 = Edit Channels ") << key;
    EXPECT_EQ(pc::screen().attr(0, 0), 0x70) << key;
    EXPECT_TRUE(dotted_background()) << key;
    EXPECT_EQ(plug_data().table, before.table) << key;
    EXPECT_EQ(state().key_name, "") << key;
    EXPECT_EQ(state().escape_flag, 0) << key;
  }
}

TEST_F(PlugeditTest, ZeroMemory) {
  struct Case {
    const char* keys;
    bool resets;
    const char* last_run;  // the key the dispatcher ran last
  };
  const Case cases[] = {
      {"y", true, "F9"},
      {"Y", true, "F9"},
      {"N", false, ""},  // "N" chains, is dropped, and the bar is redrawn
      {"{Esc}", false, ""},
      {"{F1}{Esc}", false, "F1"},  // F1 runs next: the channel editor, left by Escape
      {"{F9}", false, "F9"},       // F9 at the question abandons it and is used up
  };
  for (const Case& c : cases) {
    fresh_program();
    draw_main_screen();
    fill_table();
    state().key_name = "F9";
    con->type(c.keys);
    dispatch();
    EXPECT_EQ(table_is_reset(), c.resets) << c.keys;
    EXPECT_EQ(state().current_channel, c.resets ? 1 : 7) << c.keys;
    EXPECT_EQ(state().dispatched_key, c.last_run) << c.keys;
    EXPECT_EQ(state().escape_flag, 0) << c.keys;
    EXPECT_EQ(toolkit::open_count(), 0) << c.keys;
  }
}

TEST_F(PlugeditTest, ZeroMemoryQuestionWindow) {
  draw_main_screen();
  EXPECT_THROW(zero_memory_confirmation(), pc::ScriptEnded);
  EXPECT_EQ(screen_text(13, 24, 30), std::string(6, ' ') + "Zero Memory Bits? " + std::string(6, ' '));
  EXPECT_EQ(screen_text(15, 24, 30), std::string(12, ' ') + "(Y)es" + std::string(13, ' '));
  EXPECT_EQ(pc::screen().attr(30, 13), 0x8E);  // yellow on grey
  EXPECT_EQ(pc::screen().ch(22, 10), 0xC9);
}

TEST_F(PlugeditTest, QuitQuestion) {
  EXPECT_EQ(run_keys("{F10}"), pc::kScriptEndedStatus);
  expect_golden_screen("plugedit/quit");
  EXPECT_EQ(pc::screen().attr(30, 14), 0xDE);  // yellow on light magenta
  EXPECT_EQ(pc::screen().attr(18, 12), 0xDB);  // light cyan frame
}

TEST_F(PlugeditTest, QuitWithEnterOrY) {
  for (const char* keys : {"{F10}{Enter}", "{F10}y", "{F10}Y", "x{F10}{Enter}"}) {
    fresh_program();
    EXPECT_EQ(run_keys(std::string(keys) + "more keys"), 0) << keys;
    EXPECT_EQ(screen_text(13, 30, 19), " Bye from Zorvane  ") << keys;
    EXPECT_EQ(pc::screen().attr(35, 12), 0x07) << keys;  // white on black
    EXPECT_EQ(pc::screen().attr(28, 12), 0x0B) << keys;  // light cyan frame
    EXPECT_TRUE(dotted_background()) << keys;            // over the background, no bar
    EXPECT_NE(screen_text(1, 1, 5), " F1 =") << keys;
    EXPECT_TRUE(state().quitting);
    // The window and its frame stay on the screen after the end.
    const auto kept = con->kept();
    EXPECT_EQ(kept.x, 28);
    EXPECT_EQ(kept.y, 10);
    EXPECT_EQ(kept.w, 21);
    EXPECT_EQ(kept.h, 5);
  }
}

TEST_F(PlugeditTest, QuitDeclined) {
  for (const char* keys : {"{F10}{Esc}", "{F10}n", "{F10} "}) {
    fresh_program();
    EXPECT_EQ(run_keys(keys), pc::kScriptEndedStatus) << keys;
    expect_golden_screen("plugedit/main");
    EXPECT_FALSE(state().quitting);
  }
  fresh_program();
  EXPECT_EQ(run_keys("{F10}{F1}"), pc::kScriptEndedStatus);
  EXPECT_EQ(state().dispatched_key, "F1");  // the channel editor ran instead
  EXPECT_FALSE(state().quitting);
  fresh_program();
  EXPECT_EQ(run_keys("{F10}{F5}"), pc::kScriptEndedStatus);
  expect_golden_screen("plugedit/entry_keys");
}

TEST_F(PlugeditTest, EncodeRunsBehindTheThinkingWindow) {
  draw_main_screen();
  pc::Screen before = pc::screen();
  Channel& c = plug_data().table[1];
  c.RcvFreq = Fixed4{1465200};
  c.XmtFreq = Fixed4{1465200};
  c.TOT = 20;
  state().current_channel = 9;
  int presents = con->presents();
  state().key_name = "F2";
  con->type("{Esc}");  // leaves the memory view
  dispatch();
  const char* record = "FFFFFFFFFFDFFFDF5F8080E123634C25";
  std::string got;
  for (int i = 1; i <= 16; ++i) got += plug_data().image.cell(i);
  EXPECT_EQ(got, record);
  EXPECT_EQ(plug_data().image.cell(17), "FF");
  EXPECT_EQ(state().current_channel, 1);
  EXPECT_GE(con->presents() - presents, 32);  // one showing per channel
  EXPECT_TRUE(std::equal(std::begin(before.mem), std::end(before.mem), std::begin(pc::screen().mem)));
  EXPECT_EQ(toolkit::open_count(), 0);
}

TEST_F(PlugeditTest, DecodeRebuildsTheTableAndClearsTheScreen) {
  Channel& c = plug_data().table[2];
  c.RcvFreq = Fixed4{1465200};
  c.XmtFreq = Fixed4{1470000};
  c.TOT = 4;
  encode_image();
  plug_data().table = ChannelTable{};
  draw_main_screen();
  state().current_channel = 5;
  decode_image();
  EXPECT_EQ(plug_data().table[2].RcvFreq, Fixed4{1465200});
  EXPECT_EQ(plug_data().table[2].XmtFreq, Fixed4{1470000});
  EXPECT_EQ(plug_data().table[2].TOT, 4);
  EXPECT_EQ(state().current_channel, 1);
  EXPECT_EQ(toolkit::open_count(), 0);
  for (int y = 0; y < pc::kRows; ++y)
    for (int x = 0; x < pc::kCols; ++x) {
      ASSERT_EQ(pc::screen().ch(x, y), ' ');
      ASSERT_EQ(pc::screen().attr(x, y), 0x10);
    }
  // After an abandoned load nothing is decoded: the screen is only cleared.
  plug_data().table = ChannelTable{};
  draw_main_screen();
  state().escape_flag = -1;
  decode_image();
  EXPECT_EQ(plug_data().table, ChannelTable{});
  EXPECT_EQ(pc::screen().ch(1, 2), ' ');
}

TEST_F(PlugeditTest, F2StraightFromTheTitle) {
  EXPECT_EQ(run_keys("{F2}{Esc}"), pc::kScriptEndedStatus);
  EXPECT_EQ(state().dispatched_key, "F2");
  EXPECT_TRUE(table_is_reset());  // the image encoded from the reset table: all FF
  expect_golden_screen("plugedit/main");
}

TEST_F(PlugeditTest, LoadAlwaysEndsInTheEditor) {
  EXPECT_EQ(run_keys("{F3}{Esc}"), pc::kScriptEndedStatus);
  EXPECT_EQ(state().dispatched_key, "F1");
  EXPECT_EQ(state().escape_flag, 0);
  EXPECT_TRUE(table_is_reset());
}

}  // namespace
}  // namespace plugedit
