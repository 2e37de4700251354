#include "modgen/app.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "modgen/entry.h"
#include "modgen/eprom.h"
#include "modgen/program_image.h"
#include "modgen/test_support.h"
#include "modgen/image.h"
#include "modgen/options.h"
#include "modgen/menu.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "pc/testing/headless.h"
#include "pc/testing/golden_screen.h"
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
  testkit::expect_golden_screen("modgen/title");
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
  testkit::expect_golden_screen("modgen/disclaimer");
  EXPECT_EQ(text_at(9, 4, 52), "This program will create an image file which can be ");
  EXPECT_EQ(text_at(9, 19, 10), "companies.");
  EXPECT_EQ(text_at(29, 20, 23), kPressKey);
  EXPECT_EQ(pc::screen().attr(9, 4), 0x4E);
  EXPECT_EQ(pc::screen().attr(29, 20), 0x4F);
}

TEST_F(App, GoldenMainMenu) {
  EXPECT_EQ(run_modgen("xx"), pc::kScriptEndedStatus);
  testkit::expect_golden_screen("modgen/main_menu");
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
  testkit::expect_golden_screen("modgen/help_main_menu");
  // Four lines of text: window 16 gets dy 8 from row 7.
  EXPECT_EQ(ui::window_row(ui::window::kHelp)[ui::kY], 7);
  EXPECT_EQ(ui::window_row(ui::window::kHelp)[ui::kDy], 8);
  EXPECT_EQ(text_at(32, 8, 16), "MAIN MENU SCREEN");
  EXPECT_EQ(pc::screen().attr(32, 8), 0x1C);
  EXPECT_EQ(text_at(11, 10, 51), " The main menu controls all of the program options.");
  EXPECT_EQ(pc::screen().attr(11, 10), 0x1E);
}

TEST_F(App, GoldenNoHelpNotice) {
  // The notice over the main menu as it stands on PROGRAM OPTIONS.
  EXPECT_EQ(run_modgen("xx{End}{Up}"), pc::kScriptEndedStatus);
  EXPECT_EQ(pc::run_program([] { return help("PROGRAM OPTIONS", ""); }), pc::kScriptEndedStatus);
  testkit::expect_golden_screen("modgen/help_none");
  EXPECT_EQ(ui::window_row(ui::window::kHelp)[ui::kY], 7);
  EXPECT_EQ(ui::window_row(ui::window::kHelp)[ui::kDy], 8);
  EXPECT_EQ(text_at(22, 10, 38), "Sorry, there is no help available for:");
  EXPECT_EQ(text_at(33, 11, 15), "PROGRAM OPTIONS");
  EXPECT_EQ(pc::screen().attr(33, 11), 0x1A);
  EXPECT_EQ(text_at(34, 12, 13), "at this time.");
  EXPECT_EQ(text_at(29, 14, 23), kPressKey);
}

// --- The main menu ----------------------------------------------------------------

// The real screens behind the main menu, with listings going to a scratch file.
class MainMenu : public test_support::FilesTest {
 protected:
  void fresh_program() override {
    FilesTest::fresh_program();
    pc::set_printer_mapping(0, path("listing.prn"));
  }
  static int highlighted_main_item() {
    int found = -1;
    for (int i = 0; i < 9; ++i)
      if (pc::screen().attr(17 + 5, 5 + 2 * i) == 0x1F) found = found == -1 ? i : -2;
    return found;
  }
};

TEST_F(MainMenu, WrapEndAndTheKeysThatDoNothing) {
  struct Case {
    const char* keys;
    int highlighted;
  };
  const Case cases[] = {
      {"xx{Up}", 8},         // Up on BAND: QUIT
      {"xx{End}{Down}", 0},  // Down on QUIT: BAND
      {"xx{End}", 8},
      {"xx{End}{Home}", 0},
      {"xx{Down}{Left}{Right}{F6}", 1},  // one column: no sideways moves
      // "+", "-", PgUp and PgDn run nothing; the menu starts again on the item last used.
      {"xx{Down}+-{PgUp}{PgDn}", 0},
      {"xx{Down}{Enter}{Down}{Down}{PgDn}", 1},  // RADIO TYPE does nothing either
  };
  for (const auto& c : cases) {
    fresh_program();
    EXPECT_EQ(run_modgen(c.keys), pc::kScriptEndedStatus) << c.keys;
    EXPECT_EQ(highlighted_main_item(), c.highlighted) << c.keys;
    EXPECT_EQ(windows_open(), 1) << c.keys;  // no screen opened
  }
  EXPECT_FALSE(exists("listing.prn"));
}

TEST_F(MainMenu, EachItemRunsItsScreen) {
  struct Case {
    const char* keys;
    int window;
  };
  const Case cases[] = {
      {"xx{Down}{Down}{Enter}", 12},                    // NUMBER OF MODES: the count prompt
      {"xx{Down}{Down}{Down}{Enter}", 6},               // EDIT MODE DATA: the editor
      {"xx{Down}{Down}{Down}{Down}{Enter}", 28},        // WRITE DATA: the output menu
      {"xx{Down}{Down}{Down}{Down}{Down}{Enter}", 29},  // READ DATA: the input menu
      {"xx{End}{Up}{Enter}", 11},                       // PROGRAM OPTIONS
  };
  for (const auto& c : cases) {
    fresh_program();
    EXPECT_EQ(run_modgen(c.keys), pc::kScriptEndedStatus) << c.keys;
    EXPECT_EQ(top_id(), c.window) << c.keys;
  }
}

TEST_F(MainMenu, PrintDataAndF8PrintTheirListingsAndKeepTheHighlight) {
  EXPECT_EQ(run_modgen("xx{End}{Up}{Up}{Enter}"), pc::kScriptEndedStatus);
  const std::string full = get("listing.prn");
  EXPECT_NE(full.find("MODULE DATA CREATED"), std::string::npos);
  EXPECT_EQ(highlighted_main_item(), 6);
  EXPECT_EQ(run_modgen("xx{Down}{Enter}{F8}"), pc::kScriptEndedStatus);
  const std::string both = get("listing.prn");
  ASSERT_GT(both.size(), full.size());
  EXPECT_EQ(both.substr(full.size(), 28), "Mode  1: RX Freq: 144.0000\r\n");
  EXPECT_EQ(highlighted_main_item(), 1);  // F8 leaves the highlight where it was
  EXPECT_EQ(windows_open(), 1);
}

TEST_F(MainMenu, HighlightComesBackOnTheItemJustUsed) {
  // The editor opens its window over the menu; the menu starts again on its item.
  EXPECT_EQ(run_modgen("xx{Down}{Down}{Down}{Enter}{Esc}"), pc::kScriptEndedStatus);
  EXPECT_EQ(highlighted_main_item(), 3);
  EXPECT_EQ(windows_open(), 1);
}

TEST_F(MainMenu, TheCountIsRedrawnAfterNumberOfModes) {
  EXPECT_EQ(run_modgen("xx{Down}{Down}{Enter}4{Enter}"), pc::kScriptEndedStatus);
  EXPECT_EQ(text_at(37, 9, 7), "    4  ");  // no stale digit from "16"
  EXPECT_EQ(pc::screen().attr(41, 9), 0x0A);
  fresh_program();
  EXPECT_EQ(run_modgen("xx{Down}{Down}{Enter}32{Enter}"), pc::kScriptEndedStatus);
  EXPECT_EQ(text_at(37, 9, 7), "    32 ");
}

TEST_F(MainMenu, QuitAndEscapeEndWithStatusZeroAndTheScreenRestored) {
  for (const char* keys : {"xx{Up}{Enter}", "xx{Esc}", "xx{End}{Enter}"}) {
    fresh_program();
    EXPECT_EQ(run_modgen(keys), 0) << keys;
    EXPECT_EQ(ui::state().num_onscreen, 0);
    EXPECT_EQ(pc::screen().cursor_shape, pc::CursorShape::Underline);
    pc::Screen blank;
    blank.clear(0x07);
    EXPECT_EQ(std::memcmp(pc::screen().mem, blank.mem, pc::kVideoBytes), 0) << keys;
    EXPECT_EQ(pc::dos_output(), "");
  }
}

// QUIT and Escape ask first when the modes changed since they were last
// saved or read; Y or Enter quits, any other key goes back to the menu.
TEST_F(MainMenu, QuitAsksOnlyWhenTheModesWereNotKept) {
  const std::string file = path("M.BIN");
  const std::string change = "xx{Down}{Down}{Enter}4{Enter}";  // NUMBER OF MODES: 4
  const std::string save = "{Home}{Down}{Down}{Down}{Down}{Enter}{Enter}" + file + "{Enter}";
  const std::string read = "{Home}{Down}{Down}{Down}{Down}{Down}{Enter}{Enter}" + file + "{Enter}";
  struct Case {
    std::string keys;
    int status;
    bool asking;
  };
  const Case cases[] = {
      {"xx{End}{Enter}", 0, false},  // nothing changed: at once
      {change + "{End}{Enter}", pc::kScriptEndedStatus, true},
      {change + "{Esc}", pc::kScriptEndedStatus, true},
      {change + "{End}{Enter}n", pc::kScriptEndedStatus, false},  // back in the menu
      {change + "{Esc}{Esc}", pc::kScriptEndedStatus, false},
      {change + "{End}{Enter}y", 0, false},
      {change + "{End}{Enter}Y", 0, false},
      {change + "{Esc}{Enter}", 0, false},
      {change + save + "{End}{Enter}", 0, false},  // saved: nothing to lose
      {change + save + "{Home}{Down}{Down}{Enter}8{Enter}" + read + "{Esc}", 0, false},  // read back
      {change + save + "{Home}{Down}{Down}{Enter}8{Enter}{Esc}", pc::kScriptEndedStatus, true},
  };
  for (const auto& c : cases) {
    fresh_program();
    EXPECT_EQ(run_modgen(c.keys), c.status) << c.keys;
    if (c.status != 0) {
      EXPECT_EQ(top_id() == 18, c.asking) << c.keys;
      EXPECT_EQ(windows_open(), c.asking ? 2 : 1) << c.keys;
      if (c.asking) {
        EXPECT_EQ(text_at(15, 10, 50), "Modes changed since last saved. Quit anyway? (Y/N)") << c.keys;
      }
    }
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

// Start-up begins from program-load state (reset_program), whatever a run
// before left in any part of it.
TEST_F(App, StartUpState) {
  image().max_chan = 3;
  image().curmode = 7;
  image().channel[40].timer = 1;
  ui::state().mouse = 1;
  options().comport = 3;
  options().printerport = 2;
  options().chiptype[1] = '8';
  entry().simplex = 1;
  eprom_state().records_read = 5;
  eprom_state().lost_shown = true;
  EXPECT_EQ(run_modgen("xx"), pc::kScriptEndedStatus);
  EXPECT_EQ(options().comport, 0);
  EXPECT_EQ(options().printerport, 0);
  EXPECT_STREQ(options().chiptype, "2716    ");
  EXPECT_EQ(entry().simplex, 0);
  EXPECT_EQ(eprom_state().records_read, 0);
  EXPECT_FALSE(eprom_state().lost_shown);
  EXPECT_EQ(image().curmode, 0);
  EXPECT_EQ(image().channel[40].timer, 0);
  EXPECT_FALSE(modes_changed()) << "the start's modes count as kept";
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
    fresh_program();
    EXPECT_EQ(run_modgen("xx", {word, "LCD"}), pc::kScriptEndedStatus) << word;
    EXPECT_EQ(ui::state().curscreen, 10);
    EXPECT_EQ(text_at(8, 6, 15), "Version number:");
    EXPECT_EQ(text_at(45, 6, 9), "(VERSION)");
    EXPECT_EQ(text_at(29, 16, 23), kPressKey);
    EXPECT_EQ(ui::state().lcdscreen, 0);  // only the first word counts
    fresh_program();
    EXPECT_EQ(run_modgen("xxx{F8}", {word}), 1) << word;
    EXPECT_EQ(ui::state().num_onscreen, 0);
    EXPECT_EQ(con->keys_left(), 1u);  // the main menu never read a key
    EXPECT_EQ(pc::screen().cursor_shape, pc::CursorShape::Underline);
  }
}

TEST_F(App, OnlyTheFirstWordSelectsTheColourSet) {
  struct Case {
    std::vector<std::string> words;
    int lcd, mono;
  };
  const Case cases[] = {
      {{"LCD", "MONO"}, 1, 0},
      {{"mono", "lcd"}, 0, 1},
      {{"Lcd"}, 1, 0},
      {{"monochrome"}, 0, 0},
      {{}, 0, 0},
      {{"x", "MONO"}, 0, 0},
  };
  for (const auto& c : cases) {
    fresh_program();
    EXPECT_EQ(run_modgen("xx", c.words), pc::kScriptEndedStatus);
    EXPECT_EQ(ui::state().lcdscreen, c.lcd);
    EXPECT_EQ(ui::state().monoscreen, c.mono);
    EXPECT_EQ(con->monochrome(), c.mono == 1) << "MONO asks the display for monochrome";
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
  struct Case {
    int tod, quince;
  };
  const Case cases[] = {{0, 0},     {1, 0},     {3, 1},     {37, 0},   {40, 1},
                        {65539, 1}, {65535, 1}, {65530, 0}, {86399, 1}};
  for (const auto& c : cases) {
    fresh_program();
    set_time_of_day(c.tod);
    EXPECT_EQ(run_modgen("xx"), pc::kScriptEndedStatus);
    EXPECT_EQ(app().quince, c.quince) << c.tod;
    const bool first = c.quince == 1;
    EXPECT_EQ(text_at(1, 1, 6), first ? "EDITOR" : "LINK  ") << c.tod;
    EXPECT_EQ(text_at(73, 1, 6), first ? "LINK  " : "EDITOR") << c.tod;
  }
  fresh_program();
  set_time_of_day(3);
  EXPECT_EQ(run_modgen(""), pc::kScriptEndedStatus);
  EXPECT_EQ(text_at(29, 9, 30), "the EDITOR and LINK developers");
}

}  // namespace
}  // namespace modgen
