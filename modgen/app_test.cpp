#include "modgen/app.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "modgen/golden_test_util.h"
#include "modgen/image.h"
#include "modgen/test_util.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "pc/headless.h"
#include "ui/windows.h"

namespace modgen {
namespace {

class App : public test_support::ModgenTest {
 protected:
  // Puts the fake clock at the given local time of day.
  static void set_time_of_day(int seconds) {
    pc::set_clock(std::make_unique<pc::FakeClock>(int64_t{86400} * 20000 + seconds));
  }
  // The main-menu item that is highlighted (white on blue), or -1.
  static int highlighted_main_item() {
    int found = -1;
    for (int i = 0; i < 9; ++i)
      if (pc::screen().attr(17 + 5, 5 + 2 * i) == 0x1F) found = found == -1 ? i : -2;
    return found;
  }
};

constexpr const char* kPressKey = "Press a key to continue";

// --- Golden screens -----------------------------------------------------------

TEST_F(App, GoldenTitle) {
  EXPECT_EQ(run_modgen(""), pc::kScriptEndedStatus);
  golden::expect_screen("modgen/title");
  auto& s = pc::screen();
  EXPECT_EQ(s.attr(36, 0), 0x09);  // "MODGEN" header of the main window
  EXPECT_EQ(text_at(18, 9, 10), "Written by");
  EXPECT_EQ(s.attr(26, 12), 0x1E);  // subtitle and version in colour 2
  EXPECT_EQ(text_at(25, 13, 33), kVersionText);
  EXPECT_EQ(s.attr(26, 15), 0x1C);  // the prompt in colour 1
  EXPECT_EQ(text_at(26, 15, 23), kPressKey);
  EXPECT_EQ(s.attr(63, 10), 0x08);  // shadow
}

TEST_F(App, GoldenDisclaimer) {
  EXPECT_EQ(run_modgen("x"), pc::kScriptEndedStatus);
  golden::expect_screen("modgen/disclaimer");
  EXPECT_EQ(text_at(9, 4, 52), "This program will create an image file which can be ");
  EXPECT_EQ(text_at(9, 19, 10), "companies.");
  EXPECT_EQ(text_at(29, 20, 23), kPressKey);
  EXPECT_EQ(pc::screen().attr(9, 4), 0x4E);
  EXPECT_EQ(pc::screen().attr(29, 20), 0x4F);
}

TEST_F(App, GoldenMainMenu) {
  EXPECT_EQ(run_modgen("xx"), pc::kScriptEndedStatus);
  golden::expect_screen("modgen/main_menu");
  auto& s = pc::screen();
  EXPECT_EQ(text_at(17, 5, 19), "             BAND: ");
  EXPECT_EQ(text_at(47, 5, 21), "VHF Ham (140-190 MHz)");
  EXPECT_EQ(s.attr(47, 5), 0x0A);
  EXPECT_EQ(text_at(47, 7, 8), "SYNTOR/X");
  EXPECT_EQ(text_at(37, 9, 6), "    16");
  EXPECT_EQ(s.attr(41, 9), 0x0A);
  EXPECT_EQ(text_at(17, 21, 19), "              QUIT ");
  EXPECT_EQ(highlighted_main_item(), 0);
  EXPECT_EQ(s.attr(17, 7), 0x0F);
  EXPECT_EQ(text_at(21, 1, 37), "AMATEUR RADIO VERSION (WIDEBAND BETA)");
  EXPECT_EQ(s.attr(21, 1), 0x0A);
  EXPECT_EQ(s.attr(1, 1), 0x1F);  // the tags and the hint in colour 1
  EXPECT_EQ(text_at(7, 23, 42), "Use arrow keys to move cursor up and down.");
  EXPECT_EQ(s.attr(7, 23), 0x1F);
  EXPECT_EQ(s.cursor_shape, pc::CursorShape::Hidden);
}

TEST_F(App, GoldenMainMenuHelp) {
  EXPECT_EQ(run_modgen("xx{F1}"), pc::kScriptEndedStatus);
  golden::expect_screen("modgen/help_main_menu");
  // Four lines of text: window 16 gets dy 8 from row 7.
  EXPECT_EQ(ui::window_row(16)[ui::kY], 7);
  EXPECT_EQ(ui::window_row(16)[ui::kDy], 8);
  EXPECT_EQ(text_at(32, 8, 16), "MAIN MENU SCREEN");
  EXPECT_EQ(pc::screen().attr(32, 8), 0x1C);
  EXPECT_EQ(text_at(11, 10, 51), " The main menu controls all of the program options.");
  EXPECT_EQ(pc::screen().attr(11, 10), 0x1E);
}

TEST_F(App, GoldenNoHelpNotice) {
  menu_actions().program_options = [] { help("PROGRAM OPTIONS", ""); };
  EXPECT_EQ(run_modgen("xx{End}{Up}{Enter}"), pc::kScriptEndedStatus);
  golden::expect_screen("modgen/help_none");
  EXPECT_EQ(ui::window_row(16)[ui::kY], 7);
  EXPECT_EQ(ui::window_row(16)[ui::kDy], 8);
  EXPECT_EQ(text_at(22, 10, 38), "Sorry, there is no help available for:");
  EXPECT_EQ(text_at(33, 11, 15), "PROGRAM OPTIONS");
  EXPECT_EQ(pc::screen().attr(33, 11), 0x1A);
  EXPECT_EQ(text_at(34, 12, 13), "at this time.");
  EXPECT_EQ(text_at(29, 14, 23), kPressKey);
}

// --- get_resp -------------------------------------------------------------------

class Selection : public App {
 protected:
  void SetUp() override {
    App::SetUp();
    ui::videoinit();
    ui::open_window(1);
    for (int i = 0; i < 45; ++i) std::snprintf(items[i], sizeof items[i], "T%02d", i);
  }
  // Opens window 7 (14 rows per column) and runs get_resp over n items.
  int choose(int n, int bookmark, const std::string& keys) {
    con->type(keys);
    ui::open_window(7);
    int r = get_resp(1, 0, items, n, 1, bookmark, 10, "TONES", "");
    EXPECT_EQ(ui::state().tcolor, ui::window_row(7)[ui::kText0]);
    ui::close_window();
    return r;
  }
  char items[45][40];
};

TEST_F(Selection, NavigationAndResults) {
  struct Case { int n, bookmark; const char* keys; int expected; };
  const Case cases[] = {
      // Columns 0-13, 14-27, 28-41, 42-44.
      {45, 0, "{End}{Up}{Right}{Enter}", 1},      // Right from 43 wraps to the first column
      {45, 2, "{Left}{Enter}", 44},               // Left from 2 to the last column, row 2
      {45, 5, "{Left}{Enter}", 44},               // the last column has no row 5
      {45, 5, "{Right}{Right}{Right}{Enter}", 44},  // 19, 33, then 44 for the short column
      {45, 5, "{F6}{Enter}", 19},
      {45, 13, "{Right}{Right}{Right}{Right}{Enter}", 2},  // 27, 41, 44, then row 2
      {45, 44, "{Left}{Enter}", 30},
      {45, 0, "{Up}{Enter}", 44},
      {45, 0, "{End}{Down}{Enter}", 0},
      {45, 7, "{Home}{Enter}", 0},
      {45, 20, "{Left}{Left}{Enter}", 44},
      {14, 0, "{End}{Enter}", 13},
      {14, 3, "{Right}{Left}{F6}{Enter}", 3},     // one column: sideways does nothing
      {9, 4, "{Esc}", -1},
      {9, 4, "+", -2},
      {9, 4, "{PgDn}", -2},
      {9, 4, "-", -3},
      {9, 4, "{PgUp}", -3},
      {9, 4, "{Down}{F8}", 20},
      {9, 4, "xq {Tab}{BS}{Ins}{F2}{Enter}", 4},  // other keys are ignored
  };
  for (const auto& c : cases) {
    EXPECT_EQ(choose(c.n, c.bookmark, c.keys), c.expected) << c.n << " items from " << c.bookmark
                                                            << ": " << c.keys;
    EXPECT_EQ(con->keys_left(), 0u) << c.keys;
  }
}

TEST_F(Selection, HighlightFollowsTheMoveInPlace) {
  con->type("{End}");
  ui::open_window(7);  // interior from (11, 5), colours 1E / 4E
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
  ui::open_window(7);
  con->type("{Down}{F1}");
  EXPECT_EQ(pc::run_program([&] { return get_resp(1, 0, items, 45, 1, 0, 10, "TONES", "a\nb\n"); }),
            pc::kScriptEndedStatus);
  // Two lines: window 16 from row 8 with dy 6.
  EXPECT_EQ(ui::top_window()->starty, 8);
  EXPECT_EQ(ui::top_window()->endy, 14);
  EXPECT_EQ(text_at(11, 11, 1), "a");
  EXPECT_EQ(text_at(11, 12, 1), "b");
  ui::cleanup();

  ui::open_window(1);
  ui::open_window(7);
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
    ui::open_window(1);
    ui::open_window(7);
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
  struct Case { int lines, y, dy; };
  const Case cases[] = {{0, 9, 4}, {4, 7, 8}, {9, 5, 13}, {19, 0, 23}, {20, 0, 24}};
  for (const auto& c : cases) {
    std::string text(static_cast<size_t>(c.lines), '\n');
    con->type("x");
    EXPECT_EQ(help("S", text.empty() ? "no newline" : text.c_str()), 1);
    EXPECT_EQ(ui::window_row(16)[ui::kY], c.y) << c.lines;
    EXPECT_EQ(ui::window_row(16)[ui::kDy], c.dy) << c.lines;
    EXPECT_EQ(ui::state().num_onscreen, 1);
  }
  EXPECT_EQ(countcr(""), 0);
  EXPECT_EQ(countcr(kMainMenuHelp), 4);
}

// --- The main menu ----------------------------------------------------------------

struct Calls {
  int modes = 0, edit = 0, write = 0, read = 0, print = 0, options = 0, secret = 0;
};

class MainMenu : public App {
 protected:
  void SetUp() override {
    App::SetUp();
    MenuActions& a = menu_actions();
    a.number_of_modes = [this] { ++calls.modes; };
    a.edit_mode_data = [this] { ++calls.edit; };
    a.write_data = [this] { ++calls.write; };
    a.read_data = [this] { ++calls.read; };
    a.print_data = [this] { ++calls.print; };
    a.program_options = [this] { ++calls.options; };
    a.secretprint = [this] { ++calls.secret; };
  }
  Calls calls;
};

TEST_F(MainMenu, WrapEndAndTheKeysThatDoNothing) {
  struct Case { const char* keys; int highlighted; };
  const Case cases[] = {
      {"xx{Up}", 8},                                    // Up on BAND: QUIT
      {"xx{End}{Down}", 0},                             // Down on QUIT: BAND
      {"xx{End}", 8},
      {"xx{End}{Home}", 0},
      {"xx{Down}{Left}{Right}{F6}", 1},                 // one column: no sideways moves
      // "+", "-", PgUp and PgDn run nothing; the menu starts again on the item last used.
      {"xx{Down}+-{PgUp}{PgDn}", 0},
      {"xx{Down}{Enter}{Down}{Down}{PgDn}", 1},         // RADIO TYPE does nothing either
  };
  for (const auto& c : cases) {
    SetUp();
    calls = Calls{};
    EXPECT_EQ(run_modgen(c.keys), pc::kScriptEndedStatus) << c.keys;
    EXPECT_EQ(highlighted_main_item(), c.highlighted) << c.keys;
    EXPECT_EQ(ui::state().num_onscreen, 1);
    Calls none;
    EXPECT_EQ(std::memcmp(&calls, &none, sizeof calls), 0) << c.keys;
  }
}

TEST_F(MainMenu, EachItemRunsItsScreenAndKeepsTheHighlight) {
  EXPECT_EQ(run_modgen("xx{Enter}{Down}{Enter}{Down}{Enter}{Down}{Enter}{Down}{Enter}"
                       "{Down}{Enter}{Down}{Enter}{Down}{Enter}{F8}{F8}"),
            pc::kScriptEndedStatus);
  EXPECT_EQ(calls.modes, 1);
  EXPECT_EQ(calls.edit, 1);
  EXPECT_EQ(calls.write, 1);
  EXPECT_EQ(calls.read, 1);
  EXPECT_EQ(calls.print, 1);
  EXPECT_EQ(calls.options, 1);
  EXPECT_EQ(calls.secret, 2);
  EXPECT_EQ(highlighted_main_item(), 7);  // F8 leaves the highlight where it was
}

TEST_F(MainMenu, HighlightComesBackOnTheItemJustUsed) {
  // Each screen opens a window over the menu; the menu starts again on its item.
  menu_actions().edit_mode_data = [] {
    ui::open_window(6);
    ui::w_puts("editor");
    ui::close_window();
  };
  EXPECT_EQ(run_modgen("xx{Down}{Down}{Down}{Enter}"), pc::kScriptEndedStatus);
  EXPECT_EQ(highlighted_main_item(), 3);
  EXPECT_EQ(ui::state().num_onscreen, 1);
}

TEST_F(MainMenu, TheCountIsRedrawnAfterNumberOfModesAndReadData) {
  menu_actions().number_of_modes = [] { image().max_chan = 3; };
  menu_actions().read_data = [] { image().max_chan = 31; };
  EXPECT_EQ(run_modgen("xx{Down}{Down}{Enter}"), pc::kScriptEndedStatus);
  EXPECT_EQ(text_at(37, 9, 7), "    4  ");  // no stale digit from "16"
  EXPECT_EQ(pc::screen().attr(41, 9), 0x0A);
  reset_app();
  SetUp();
  menu_actions().read_data = [] { image().max_chan = 31; };
  EXPECT_EQ(run_modgen("xx{Down}{Down}{Down}{Down}{Down}{Enter}"), pc::kScriptEndedStatus);
  EXPECT_EQ(text_at(37, 9, 7), "    32 ");
}

TEST_F(MainMenu, QuitAndEscapeEndWithStatusZeroAndTheScreenRestored) {
  for (const char* keys : {"xx{Up}{Enter}", "xx{Esc}", "xx{End}{Enter}"}) {
    SetUp();
    EXPECT_EQ(run_modgen(keys), 0) << keys;
    EXPECT_EQ(ui::state().num_onscreen, 0);
    EXPECT_EQ(pc::screen().cursor_shape, pc::CursorShape::Underline);
    pc::Screen blank;
    blank.clear(0x07);
    EXPECT_EQ(std::memcmp(pc::screen().mem, blank.mem, pc::kVideoBytes), 0) << keys;
    EXPECT_EQ(pc::dos_output(), "");
  }
}

TEST_F(MainMenu, F4ShowsFreeMemory) {
  EXPECT_EQ(run_modgen("xx{F4}"), pc::kScriptEndedStatus);
  EXPECT_EQ(ui::state().curscreen, 22);
  EXPECT_TRUE(std::regex_match(text_at(21, 8, 19), std::regex(" [0-9]+ bytes free *")))
      << text_at(21, 8, 19);
  EXPECT_EQ(text_at(24, 7, 11), "FREE MEMORY");
}

TEST_F(MainMenu, CtrlBreakInsideHelpEndsWithTheTwoLines) {
  EXPECT_EQ(run_modgen("xx{F1}{Break}"), 1);
  EXPECT_EQ(pc::dos_output(),
            "Quillmoth control-break handler activated.\nProgram terminated by operator.\n");
  EXPECT_EQ(ui::state().num_onscreen, 0);
  EXPECT_EQ(row(0), std::string(80, ' '));
  EXPECT_EQ(row(12), std::string(80, ' '));
}

// --- Start-up and the command line ------------------------------------------------

TEST_F(App, StartUpState) {
  image().max_chan = 3;
  ui::state().mouse = 1;
  EXPECT_EQ(run_modgen("xx"), pc::kScriptEndedStatus);
  EXPECT_EQ(image().max_chan, 15);
  EXPECT_EQ(image().band, 2);
  EXPECT_EQ(image().radio, 0);
  EXPECT_EQ(ui::state().mouse, 0);
  static const uint8_t kDefault[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                       0x5F, 0x80, 0x60, 0x69, 0x22, 0x0D, 0x5D, 0x7A};
  EXPECT_EQ(std::memcmp(image().bytes(), kDefault, 16), 0);
  EXPECT_EQ(std::memcmp(image().bytes() + 31 * 16, kDefault, 16), 0);
  EXPECT_EQ(ui::state().num_onscreen, 1);
  EXPECT_EQ(ui::state().wstack[1], 1);
}

TEST_F(App, InfoInAnyCaseShowsTheVersionWindowAndEndsWithStatusOne) {
  for (const char* word : {"INFO", "info", "Info"}) {
    SetUp();
    bool menu_ran = false;
    menu_actions().secretprint = [&] { menu_ran = true; };
    EXPECT_EQ(run_modgen("xx", {word, "LCD"}), pc::kScriptEndedStatus) << word;
    EXPECT_EQ(ui::state().curscreen, 10);
    EXPECT_EQ(text_at(8, 6, 15), "Version number:");
    EXPECT_EQ(text_at(45, 6, 9), "(VERSION)");
    EXPECT_EQ(text_at(29, 16, 23), kPressKey);
    EXPECT_EQ(ui::state().lcdscreen, 0);  // only the first word counts
    SetUp();
    EXPECT_EQ(run_modgen("xxx{F8}", {word}), 1) << word;
    EXPECT_EQ(ui::state().num_onscreen, 0);
    EXPECT_EQ(con->keys_left(), 1u);  // the main menu never read a key
    EXPECT_FALSE(menu_ran);
    EXPECT_EQ(pc::screen().cursor_shape, pc::CursorShape::Underline);
  }
}

TEST_F(App, OnlyTheFirstWordSelectsTheColourSet) {
  struct Case { std::vector<std::string> words; int lcd, mono; };
  const Case cases[] = {
      {{"LCD", "MONO"}, 1, 0}, {{"mono", "lcd"}, 0, 1}, {{"Lcd"}, 1, 0},
      {{"monochrome"}, 0, 0},  {{}, 0, 0},             {{"x", "MONO"}, 0, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    EXPECT_EQ(run_modgen("xx", c.words), pc::kScriptEndedStatus);
    EXPECT_EQ(ui::state().lcdscreen, c.lcd);
    EXPECT_EQ(ui::state().monoscreen, c.mono);
    // The main window's normal text: 0Fh in both sets; its header shows the set.
    EXPECT_EQ(pc::screen().attr(36, 0), c.lcd || c.mono ? 0x1F : 0x09);
  }
}

TEST_F(App, HelpAndVersionPrintBeforeAnyScreen) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(run_modgen("", {"--help"}), 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, usage_text());
  EXPECT_NE(out.find("Usage: modgen [LCD | MONO | INFO]"), std::string::npos);
  testing::internal::CaptureStdout();
  EXPECT_EQ(run_modgen("", {"--version"}), 0);
  out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(kVersionText), std::string::npos);
  EXPECT_EQ(con->presents(), 0);
  EXPECT_EQ(ui::state().num_onscreen, 0);
}

TEST_F(App, NotATextModeReportsTheVideoErrorAndStatusOne) {
  con = &pc::install_headless(pc::kModeNotText);
  EXPECT_EQ(run_modgen("xx"), 1);
  EXPECT_EQ(pc::dos_output(),
            "\nERROR.   INITIALIZE(): MINOR. VIDEO MODE MUST BE SET TO TEXT MODE.\n"
            "Recommendation: Use the DOS command MODE CO80 or MODE MONO\n"
            "                to set the proper video mode.\n");
  EXPECT_EQ(con->presents(), 0);
}

TEST_F(App, CreditsOrderFollowsTheTimeOfDay) {
  // The seed is the low 16 bits of the time of day as a signed number, remainder 37.
  struct Case { int tod, quince; };
  const Case cases[] = {{0, 0}, {1, 0}, {3, 1}, {37, 0}, {40, 1}, {65539, 1},
                        {65535, 1}, {65530, 0}, {86399, 1}};
  for (const auto& c : cases) {
    SetUp();
    set_time_of_day(c.tod);
    EXPECT_EQ(run_modgen("xx"), pc::kScriptEndedStatus);
    EXPECT_EQ(app().quince, c.quince) << c.tod;
    const bool first = c.quince == 1;
    EXPECT_EQ(text_at(1, 1, 6), first ? "EDITOR" : "LINK  ") << c.tod;
    EXPECT_EQ(text_at(73, 1, 6), first ? "LINK  " : "EDITOR") << c.tod;
  }
  SetUp();
  set_time_of_day(3);
  EXPECT_EQ(run_modgen(""), pc::kScriptEndedStatus);
  EXPECT_EQ(text_at(29, 9, 30), "the EDITOR and LINK developers");
}

}  // namespace
}  // namespace modgen
