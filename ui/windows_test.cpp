#include "ui/windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pc/console.h"
#include "pc/testing/headless.h"
#include "pc/screen.h"

namespace ui {
namespace {

class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    con = &pc::install_headless();
    reset();
  }
  void TearDown() override { reset(); }

  // Runs body like the program would; returns the exit status (0 when body returns).
  static int run(const std::function<void()>& body) {
    return pc::run_program([&] {
      body();
      return 0;
    });
  }
  // Makes window `id` a plain test window at (x, y) with size dx x dy.
  static void define(int id, int x, int y, int dx, int dy, const char* header = "T") {
    int* r = window_row(id);
    r[kX] = x;
    r[kY] = y;
    r[kDx] = dx;
    r[kDy] = dy;
    std::strncpy(state().headers[id], header, sizeof state().headers[id] - 1);
  }
  // Fills the screen with a pattern that differs in character and attribute per cell.
  static void fill_pattern() {
    for (int y = 0; y < pc::kRows; ++y)
      for (int x = 0; x < pc::kCols; ++x)
        pc::screen().put(x, y, static_cast<uint8_t>('A' + (x + y) % 26),
                         static_cast<uint8_t>((x * 7 + y * 3) & 0xFF));
  }
  static std::string text_at(int x, int y, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(pc::screen().ch(x + i, y));
    return s;
  }

  pc::HeadlessConsole* con = nullptr;
};

TEST_F(Windows, NineWindowsOpenAndTheTenthEndsTheProgram) {
  int status = run([] {
    videoinit();
    for (int i = 0; i < 9; ++i) open_window(22);
    EXPECT_EQ(state().num_onscreen, 9);
    open_window(22);
    ADD_FAILURE() << "the tenth window opened";
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(pc::dos_output(),
            "\nERROR.   OPEN_WINDOW(): MINOR. STACK OVERFLOW IN WSTACK[].\n"
            "Recommendation: This error should never occur.\n"
            "                Check source code.\n");
  EXPECT_EQ(state().num_onscreen, 9);  // the stack stays usable for cleanup
}

TEST_F(Windows, OpenDrawsFrameHeaderAndSelectsTextColourZero) {
  videoinit();
  open_window(22);  // "FREE MEMORY" 20,7 .. 40,11
  auto& s = pc::screen();
  EXPECT_EQ(s.ch(20, 7), 0xDA);
  EXPECT_EQ(s.ch(40, 7), 0xBF);
  EXPECT_EQ(s.ch(20, 11), 0xC0);
  EXPECT_EQ(s.ch(40, 11), 0xD9);
  EXPECT_EQ(s.ch(21, 11), 0xC4);
  EXPECT_EQ(s.ch(20, 8), 0xB3);
  EXPECT_EQ(s.ch(40, 10), 0xB3);
  EXPECT_EQ(s.attr(20, 8), 0x7F);
  // (20 - 11) / 2 = 4: the header starts at column 24, in its own colour.
  EXPECT_EQ(text_at(24, 7, 11), "FREE MEMORY");
  EXPECT_EQ(s.attr(24, 7), 0x70);
  EXPECT_EQ(s.ch(23, 7), 0xC4);
  EXPECT_EQ(s.attr(21, 8), 0x70);  // interior cleared in text colour 0
  EXPECT_EQ(state().tcolor, 0x70);
  EXPECT_EQ(s.cursor_x, 21);
  EXPECT_EQ(s.cursor_y, 8);
}

TEST_F(Windows, ShadowOnlyForWindowsSmallerThanTheScreen) {
  videoinit();
  pc::screen().clear(0x1F);  // bright white on blue, no blink
  pc::screen().put(41, 9, 'q', 0xCE);
  open_window(22);
  auto& s = pc::screen();
  // Column endx+1 from starty+1 to endy+1 and row endy+1 from startx+2: dark grey, blink kept.
  for (int y = 8; y <= 12; ++y) EXPECT_EQ(s.attr(41, y), y == 9 ? 0x88 : 0x08) << y;
  for (int x = 22; x <= 41; ++x) EXPECT_EQ(s.attr(x, 12), 0x08) << x;
  EXPECT_EQ(s.ch(41, 9), 'q');  // the character under the shadow stays
  EXPECT_EQ(s.attr(41, 7), 0x1F);
  EXPECT_EQ(s.attr(21, 12), 0x1F);
  EXPECT_EQ(s.attr(42, 10), 0x1F);
  close_window();

  // As wide as the screen: no shadow below it.
  define(4, 0, 2, 79, 10);
  open_window(4);
  EXPECT_EQ(s.attr(5, 13), 0x1F);
  close_window();
  // One column narrower: the shadow is there.
  define(4, 0, 2, 78, 10);
  open_window(4);
  EXPECT_EQ(s.attr(5, 13), 0x08);
  EXPECT_EQ(s.attr(79, 5), 0x08);
  close_window();
  EXPECT_EQ(s.attr(5, 13), 0x1F);
}

TEST_F(Windows, HeaderPlacement) {
  videoinit();
  auto& s = pc::screen();
  // A frame of 11 columns (30..40).
  define(9, 30, 10, 10, 4, "ABCDEFGHIJK");  // as long as the whole frame: over the corners
  open_window(9);
  EXPECT_EQ(text_at(30, 10, 11), "ABCDEFGHIJK");
  close_window();
  define(9, 30, 10, 10, 4, "ABCDEFGHIJKL");  // one longer: not shown at all
  open_window(9);
  EXPECT_EQ(s.ch(30, 10), 0xDA);
  EXPECT_EQ(s.ch(35, 10), 0xC4);
  EXPECT_EQ(s.ch(40, 10), 0xBF);
  close_window();
  define(9, 30, 10, 10, 4, "ABC");  // (10 - 3) / 2 = 3
  open_window(9);
  EXPECT_EQ(text_at(32, 10, 5),
            "\xC4"
            "ABC\xC4");
  close_window();
}

TEST_F(Windows, OutputClipsAndNeverWraps) {
  videoinit();
  define(9, 30, 10, 10, 4);  // interior 9 x 3 at 31..39, rows 11..13
  open_window(9);
  auto& s = pc::screen();
  EXPECT_EQ(w_puts("0123456789ABC"), 1);
  EXPECT_EQ(text_at(31, 11, 10), std::string("012345678") + "\xB3");
  EXPECT_EQ(s.ch(31, 12), ' ');  // nothing wrapped onto the next line
  EXPECT_EQ(s.cursor_x, 39);     // the cursor stays in the last column
  EXPECT_EQ(s.cursor_y, 11);
  w_puts("\nab\ncd\nef\ngh");
  EXPECT_EQ(text_at(31, 12, 2), "ab");
  EXPECT_EQ(text_at(31, 13, 2), "cd");
  EXPECT_EQ(s.ch(31, 14), 0xC4);  // below the last line: dropped
  // Moves outside the interior are refused and change nothing.
  EXPECT_EQ(w_xy(8, 2), 1);
  EXPECT_EQ(w_xy(9, 0), 0);
  EXPECT_EQ(w_xy(0, 3), 0);
  EXPECT_EQ(w_xy(-1, 0), 0);
  EXPECT_EQ(top_window()->curx, 8);
  EXPECT_EQ(top_window()->cury, 2);
}

TEST_F(Windows, ColourBytesSelectTheWindowsTextColours) {
  videoinit();
  open_window(3);  // colours 1F, 1C, 1E
  w_puts(
      "a\xF9"
      "b\xFA"
      "c\xF8"
      "d");
  auto& s = pc::screen();
  EXPECT_EQ(text_at(13, 8, 4), "abcd");
  EXPECT_EQ(s.attr(13, 8), 0x1F);
  EXPECT_EQ(s.attr(14, 8), 0x1C);
  EXPECT_EQ(s.attr(15, 8), 0x1E);
  EXPECT_EQ(s.attr(16, 8), 0x1F);
}

TEST_F(Windows, WritesOnAWindowNotDisplayedDoNothing) {
  videoinit();
  EXPECT_EQ(w_puts("x"), 0);  // no window at all
  EXPECT_EQ(w_putchar('x'), 0);
  EXPECT_EQ(w_getns(nullptr, 5), -1);
  state().num_onscreen = 1;
  ASSERT_EQ(make_window("M", 10, 10, 20, 14), 1);  // made, never shown
  EXPECT_EQ(w_puts("x"), 0);
  EXPECT_EQ(w_clputs("x"), 0);
  EXPECT_EQ(w_getch(), 0);
  EXPECT_EQ(pc::screen().ch(11, 11), ' ');
}

TEST_F(Windows, MakeWindowRejectsWindowsOffTheScreen) {
  state().num_onscreen = 1;
  EXPECT_EQ(make_window("X", 80, 0, 85, 5), 0);
  EXPECT_EQ(make_window("X", 0, 25, 5, 25), 0);
  EXPECT_EQ(make_window("X", 70, 20, 80, 24), 0);
  EXPECT_EQ(make_window("X", 10, 20, 20, 25), 0);
  EXPECT_EQ(pc::dos_output(),
            "\nERROR.   MAKE_WINDOW(): MINOR. WINDOW RANGE ERROR.\n"
            "Recommendation: Edit WDEFS to produce a legally sized window.\n"
            "\nERROR.   MAKE_WINDOW(): MINOR. WINDOW RANGE ERROR.\n"
            "Recommendation: Edit WDEFS to produce a legally sized window.\n"
            "\nERROR.   MAKE_WINDOW(): MINOR. WINDOW WILL NOT FIT ON SCREEN.\n"
            "Recommendation: Edit WDEFS to resize window.\n"
            "\nERROR.   MAKE_WINDOW(): MINOR. WINDOW WILL NOT FIT ON SCREEN.\n"
            "Recommendation: Edit WDEFS to resize window.\n");
  // open_window then gives up with code 5 and status 1.
  pc::clear_dos_output();
  state().num_onscreen = 0;
  define(9, 70, 10, 10, 4);
  EXPECT_EQ(run([] { open_window(9); }), 1);
  EXPECT_NE(pc::dos_output().find("GENERAL PROBLEM OPENING WINDOW.\n"
                                  "Recommendation: Recheck source and manually trace.\n"),
            std::string::npos);
  EXPECT_EQ(state().num_onscreen, 0);
}

TEST_F(Windows, CloseAndCleanupRestoreTheScreenExactly) {
  videoinit();
  fill_pattern();
  pc::Screen before = pc::screen();
  open_window(1);
  w_puts("main");
  open_window(15);
  w_puts("disclaimer");
  pc::Screen with_two = pc::screen();
  open_window(10);  // reaches column 76 and row 18 with its shadow
  open_window(16);
  setwcolor(2);
  w_puts("help");
  close_window();
  open_window(22);
  close_window();
  close_window();
  EXPECT_EQ(std::memcmp(pc::screen().mem, with_two.mem, pc::kVideoBytes), 0);
  EXPECT_EQ(state().tcolor, window_row(15)[kText0]);  // colour 0 of the new top window
  open_window(0);
  cleanup();
  EXPECT_EQ(state().num_onscreen, 0);
  EXPECT_EQ(std::memcmp(pc::screen().mem, before.mem, pc::kVideoBytes), 0);
  for (int i = 1; i < MAX_FRAME; ++i) EXPECT_EQ(state().frame[i].p, nullptr);
}

TEST_F(Windows, ScrollMovesTheInteriorUpOneLine) {
  videoinit();
  define(9, 30, 10, 10, 5);  // interior rows 11..14
  open_window(9);
  w_puts("aa\nbb\ncc\ndd");
  setwcolor(1);
  w_scroll(1);
  auto& s = pc::screen();
  EXPECT_EQ(text_at(31, 11, 2), "bb");
  EXPECT_EQ(text_at(31, 12, 2), "cc");
  EXPECT_EQ(text_at(31, 13, 2), "dd");
  EXPECT_EQ(text_at(31, 14, 2), "  ");
  EXPECT_EQ(s.attr(31, 14), window_row(9)[kText1]);
  EXPECT_EQ(s.ch(30, 14), 0xB3);  // the frame does not move
  EXPECT_EQ(s.ch(31, 15), 0xC4);
  EXPECT_EQ(top_window()->curx, 0);
  EXPECT_EQ(top_window()->cury, 2);
  EXPECT_EQ(s.cursor_y, 13);
}

class LineEntry : public Windows {
 protected:
  void SetUp() override {
    Windows::SetUp();
    videoinit();
    define(9, 30, 10, 10, 4);  // interior 9 x 3: columns 31..39, rows 11..13
    open_window(9);
  }
  // Types script and reads a line of at most n characters.
  int entry(const std::string& script, int n, int x = 0, int y = 0) {
    con->type(script);
    w_xy(x, y);
    std::memset(buf, '#', sizeof buf);
    return w_getns(buf, n);
  }
  char buf[64];
};

TEST_F(LineEntry, EchoesAndReturnsTheCount) {
  setwcolor(1);
  EXPECT_EQ(entry("ab{BS}c{Enter}", 10), 2);
  EXPECT_STREQ(buf, "ac");
  EXPECT_EQ(text_at(31, 11, 3), "ac ");
  EXPECT_EQ(pc::screen().attr(32, 11), window_row(9)[kText1]);
  EXPECT_EQ(top_window()->cury, 0);  // not on the last line: no scroll
}

TEST_F(LineEntry, EnterOnTheLastLineScrollsTheWindow) {
  w_puts("top\nmid");
  EXPECT_EQ(entry("xy{Enter}", 10, 0, 2), 2);
  EXPECT_EQ(text_at(31, 11, 3), "mid");
  EXPECT_EQ(text_at(31, 12, 2), "xy");
  EXPECT_EQ(text_at(31, 13, 2), "  ");
  EXPECT_EQ(top_window()->curx, 0);
  EXPECT_EQ(top_window()->cury, 1);
  EXPECT_EQ(pc::screen().cursor_x, 31);
  EXPECT_EQ(pc::screen().cursor_y, 12);
}

TEST_F(LineEntry, BackspaceAtStartEscapeAndControlKeys) {
  EXPECT_EQ(entry("{BS}{BS}a{Enter}", 10, 2, 0), 1);
  EXPECT_STREQ(buf, "a");
  EXPECT_EQ(text_at(31, 11, 3), "  a");  // the field starts where the cursor was
  EXPECT_EQ(entry("abc{Esc}", 10), -1);
  // Tab and Ctrl+letters arrive as their lower-case letters.
  EXPECT_EQ(entry("{Tab}{C-a}{C-z}{Enter}", 10), 3);
  EXPECT_STREQ(buf, "iaz");
}

TEST_F(LineEntry, StopsStoringAtTheLimit) {
  EXPECT_EQ(entry("abcdef{Enter}", 3), 3);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(text_at(31, 11, 4), "abc ");
}

TEST_F(LineEntry, CharactersPastTheVisibleLineAreStoredNotShown) {
  // Echo stops left of the last interior column: 8 characters show.
  EXPECT_EQ(entry("0123456789AB{Enter}", 20), 12);
  EXPECT_STREQ(buf, "0123456789AB");
  EXPECT_EQ(text_at(31, 11, 9), "01234567 ");
  // Backspace over hidden characters leaves the screen alone; then it erases.
  EXPECT_EQ(entry("0123456789{BS}{BS}{BS}{Enter}", 20), 7);
  EXPECT_STREQ(buf, "0123456");
  EXPECT_EQ(text_at(31, 11, 9), "0123456  ");
  // Backspacing a long hidden tail never walks into the frame.
  EXPECT_EQ(entry("0123456789AB{BS}{BS}{BS}{BS}{BS}{BS}{BS}{BS}{BS}{BS}{BS}{BS}{BS}{Enter}", 20), 0);
  EXPECT_EQ(text_at(30, 11, 10), "\xB3         ");
}

TEST_F(LineEntry, OfferedHelpers) {
  con->type("ab{BS}cd{Enter}");
  char small[3];
  EXPECT_EQ(w_gets(small, sizeof small), 2);  // stops storing at the buffer size
  EXPECT_STREQ(small, "ac");
  w_xy(0, 1);
  w_puts("123456");
  w_xy(2, 1);
  w_cleol();
  EXPECT_EQ(text_at(31, 12, 6), "12    ");
  EXPECT_EQ(top_window()->curx, 2);
  w_bksp();
  EXPECT_EQ(text_at(31, 12, 2), "1 ");
  EXPECT_EQ(top_window()->curx, 1);
  EXPECT_EQ(w_upline(), 1);
  EXPECT_EQ(w_upline(), 0);
  EXPECT_EQ(w_downline(), 1);
  EXPECT_EQ(w_downline(), 1);
  EXPECT_EQ(w_downline(), 0);
  EXPECT_EQ(is_in("ABC", 'C'), 3);
  EXPECT_EQ(is_in("ABC", 'x'), 0);
  EXPECT_EQ(is_in("ABC", '\0'), 0);
}

TEST_F(Windows, VideoModesAndColourSets) {
  // Not a text mode: code 7 and status 1.
  pc::install_headless(pc::kModeNotText);
  reset();
  EXPECT_EQ(run([] { videoinit(); }), 1);
  EXPECT_EQ(pc::dos_output(),
            "\nERROR.   INITIALIZE(): MINOR. VIDEO MODE MUST BE SET TO TEXT MODE.\n"
            "Recommendation: Use the DOS command MODE CO80 or MODE MONO\n"
            "                to set the proper video mode.\n");

  struct Case {
    int mode, mono, lcd;
    bool mono_colours, mono_buffer;
  };
  const Case cases[] = {
      {pc::kModeColour, 0, 0, false, false}, {pc::kModeColour, 1, 0, true, true},
      {pc::kModeColour, 0, 1, true, false},  {pc::kModeMono, 0, 0, true, true},
      {pc::kModeMono, 0, 1, true, true},
  };
  for (const auto& c : cases) {
    pc::install_headless(c.mode);
    reset();
    state().monoscreen = c.mono;
    state().lcdscreen = c.lcd;
    videoinit();
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " mono " << c.mono << " lcd " << c.lcd);
    EXPECT_EQ(state().mono_buffer, c.mono_buffer);
    if (c.mono_colours) {
      for (int id : {0, 1, 16, 31}) {
        const int* r = window_row(id);
        EXPECT_EQ(r[kText0], 0x0F);
        EXPECT_EQ(r[kText1], 0x78);
        EXPECT_EQ(r[kText2], 0x21);
        EXPECT_EQ(r[kBorder], 0x1F);
        EXPECT_EQ(r[kHeaderColour], 0x1F);
      }
    } else {
      EXPECT_EQ(window_row(0)[kText0], 0x4E);
      EXPECT_EQ(window_row(1)[kBorder], 0x00);
      EXPECT_EQ(window_row(16)[kHeaderColour], 0x1F);
      EXPECT_EQ(window_row(31)[kText1], 0x1E);
    }
    // Positions never change with the colour set.
    EXPECT_EQ(window_row(16)[kY], 5);
    EXPECT_EQ(window_row(16)[kDy], 13);
  }
}

}  // namespace
}  // namespace ui
