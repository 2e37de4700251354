// The channel editor on the headless console: key scripts into the grid, then
// the channel table, the editor state and the screen are looked at.
#include "plugedit/editor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "pc/testing/headless.h"
#include "pc/printer.h"
#include "pc/screen.h"
#include "pc/speaker.h"
#include "plugedit/app.h"
#include "plugedit/channels.h"
#include "plugedit/plug_data.h"
#include "plugedit/state.h"
#include "plugedit/test_fixture.h"
#include "plugedit/toolkit/toolkit.h"
#include "pc/testing/golden_screen.h"

namespace plugedit {
namespace {

constexpr Fixed4 mhz(std::int64_t units) { return Fixed4{units}; }

class EditorTest : public testing::ProgramTest {
 protected:
  // Runs the editor as the dispatcher does (key name "F1") on a script; the
  // run ends with the editor or when the script runs out inside it.
  int edit(const std::string& keys) {
    con->type(keys);
    state().key_name = "F1";
    return pc::run_program([] {
      run_channel_editor();
      return 0;
    });
  }

  // Screen text / attribute at a grid position (row and column counted
  // inside the grid window, whose first inner cell is screen row 4, col 4).
  static std::string grid(int row, int col, int len) {
    std::string out;
    for (int c = col; c < col + len; ++c) out += static_cast<char>(pc::screen().ch(c + 2, row + 2));
    return out;
  }
  static uint8_t grid_attr(int row, int col) { return pc::screen().attr(col + 2, row + 2); }

  static Channel& ch(int n) { return plug_data().table[n]; }
};

constexpr uint8_t kYellow = 0x0E, kWhite = 0x07, kBlinkWhite = 0x87, kCyan = 0x0B;

// --- Frequency columns ------------------------------------------------------

TEST_F(EditorTest, SixDigitsIntoAnEmptyReceiveFrequency) {
  EXPECT_EQ(edit("14652"), pc::kScriptEndedStatus);
  // Field at column 6: three digits, the point put in by itself, two more,
  // and the cursor on position 7 (a blank, shown as "_").
  EXPECT_EQ(grid(2, 6, 7), "146.52_");
  EXPECT_EQ(grid_attr(2, 12), kBlinkWhite);
  EXPECT_EQ(grid_attr(2, 6), kWhite);
  EXPECT_EQ(ch(1).RcvFreq, mhz(0)) << "stored only when the column is left";

  fresh_program();
  EXPECT_EQ(edit("146520"), pc::kScriptEndedStatus);
  EXPECT_EQ(ch(1).RcvFreq, mhz(1465200));
  EXPECT_EQ(editor_state().column, Column::XmtFreq);
  EXPECT_EQ(grid(2, 5, 8), " 146.52 ");
  // The transmit field is now on, empty, its cursor at column 14.
  EXPECT_EQ(grid(2, 14, 1), "_");
  EXPECT_EQ(grid_attr(2, 14), kBlinkWhite);
}

TEST_F(EditorTest, FrequencyFieldKeys) {
  const struct {
    const char* what;
    Column column;
    Fixed4 before;
    const char* keys;
    Fixed4 after;
    Column then;
    int channel;
    int bells = 0;  // refusal sounds
  } cases[] = {
      {"147 then Tab over 146.52", Column::RcvFreq, mhz(1465200), "147\t", mhz(1475200), Column::XmtFreq,
       1},
      {"1 then Tab over empty", Column::RcvFreq, mhz(0), "1\t", mhz(10000), Column::XmtFreq, 1},
      {"a fourth decimal is cut", Column::RcvFreq, mhz(1465125), "\t", mhz(1465120), Column::XmtFreq, 1},
      {"Backspace at 5 goes to 3", Column::RcvFreq, mhz(1465200), "{Right}{Right}{Right}{BS}9\t",
       mhz(1495200), Column::XmtFreq, 1},
      {"Left in RcvFreq is Backspace", Column::RcvFreq, mhz(1465200), "{Right}{Left}{Left}3\t",
       mhz(3465200), Column::XmtFreq, 1},
      {"Right past the end finishes", Column::RcvFreq, mhz(1465200),
       "{Right}{Right}{Right}{Right}{Right}{Right}", mhz(1465200), Column::XmtFreq, 1},
      {"three decimals typed", Column::RcvFreq, mhz(0), "146525", mhz(1465250), Column::XmtFreq, 1},
      {"Shift-Tab and Home ignored in RcvFreq", Column::RcvFreq, mhz(1465200), "{S-Tab}{Home}3\t",
       mhz(3465200), Column::XmtFreq, 1},
      {"Escape stores and leaves", Column::RcvFreq, mhz(0), "44{Esc}", mhz(440000), Column::RcvFreq, 1},
      {"Down stores first, then moves", Column::RcvFreq, mhz(1465200), "147{Down}{Esc}", mhz(1475200),
       Column::RcvFreq, 2},
      {"transmit: six digits go on to RcvPL", Column::XmtFreq, mhz(0), "147000", mhz(1470000),
       Column::RcvPL, 1},
      {"transmit: Left at 2 goes to RcvFreq", Column::XmtFreq, mhz(1465200), "{Right}{Left}",
       mhz(1465200), Column::RcvFreq, 1},
      {"transmit: Left at 3 stays", Column::XmtFreq, mhz(1465200), "{Right}{Right}{Left}9\t",
       mhz(1965200), Column::RcvPL, 1},
      {"transmit: Shift-Tab", Column::XmtFreq, mhz(1465200), "2{S-Tab}", mhz(2465200), Column::RcvFreq,
       1},
      {"transmit: Home", Column::XmtFreq, mhz(1465200), "3{Home}", mhz(3465200), Column::RcvFreq, 1},
      // A value that a save would not keep (the radio's 16-bit word wraps, or
      // no synthesizer pair gives it) is refused as the field is left: the
      // bell, and the frequency stays as it was.
      {"933 over 146.52 wraps", Column::RcvFreq, mhz(1465200), "933\t", mhz(1465200), Column::XmtFreq, 1,
       1},
      {"933 over empty", Column::RcvFreq, mhz(0), "933\t", mhz(0), Column::XmtFreq, 1, 1},
      {"receive 437.6 still fits", Column::RcvFreq, mhz(0), "4376\t", mhz(4376000), Column::XmtFreq, 1,
       0},
      {"receive 437.7 wraps", Column::RcvFreq, mhz(0), "4377\t", mhz(0), Column::XmtFreq, 1, 1},
      {"transmit 491.5 still fits", Column::XmtFreq, mhz(0), "4915\t", mhz(4915000), Column::RcvPL, 1,
       0},
      {"transmit 491.6 wraps", Column::XmtFreq, mhz(1465200), "4916\t", mhz(1465200), Column::RcvPL, 1,
       1},
      {"transmit 1 MHz has no pair", Column::XmtFreq, mhz(0), "1\t", mhz(0), Column::RcvPL, 1, 1},
      {"refused on Down too", Column::RcvFreq, mhz(1465200), "9{Down}{Esc}", mhz(1465200),
       Column::RcvFreq, 2, 1},
      // A value loaded from a file that a save would lose is not typed: kept.
      {"a loaded value left as it is", Column::RcvFreq, mhz(-500400), "\t", mhz(-500400),
       Column::XmtFreq, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_program();
    editor_state().column = c.column;
    Fixed4& f = c.column == Column::XmtFreq ? ch(1).XmtFreq : ch(1).RcvFreq;
    f = c.before;
    const int bells = pc::bells_rung();
    edit(c.keys);
    EXPECT_EQ(f.units, c.after.units);
    EXPECT_EQ(column_name(editor_state().column), std::string(column_name(c.then)));
    EXPECT_EQ(state().current_channel, c.channel);
    EXPECT_EQ(pc::bells_rung() - bells, c.bells);
  }
}

TEST_F(EditorTest, FrequencyFieldText) {
  EXPECT_EQ(frequency_field(mhz(0), false), "        ");
  EXPECT_EQ(frequency_field(mhz(1465200), false), "146.52  ");
  EXPECT_EQ(frequency_field(mhz(1465125), true), "146.512  ");
  EXPECT_EQ(frequency_field(mhz(1460000), false), "146.0   ");
  EXPECT_EQ(frequency_field(mhz(10000), false), "  1.0   ");
}

// --- Channel moves -------------------------------------------------------------

TEST_F(EditorTest, ChannelDownAndUpChangePages) {
  state().current_channel = 16;
  edit("{Down}");
  EXPECT_EQ(state().current_channel, 17);
  EXPECT_EQ(grid(2, 1, 3), " 17");
  EXPECT_EQ(grid(17, 1, 3), " 32");
  EXPECT_EQ(grid_attr(2, 1), kWhite);  // current
  EXPECT_EQ(grid_attr(3, 1), kYellow);

  fresh_program();
  state().current_channel = 32;
  edit("{Down}");
  EXPECT_EQ(state().current_channel, 1);
  EXPECT_EQ(grid(2, 1, 3), "  1");
  EXPECT_EQ(grid_attr(2, 1), kWhite);
  EXPECT_EQ(grid_attr(17, 1), kYellow);

  fresh_program();
  edit("{Up}");
  EXPECT_EQ(state().current_channel, 32);
  EXPECT_EQ(grid(17, 1, 3), " 32");
  EXPECT_EQ(grid_attr(17, 1), kWhite);

  fresh_program();
  state().current_channel = 17;
  edit("{Up}");
  EXPECT_EQ(state().current_channel, 16);
  EXPECT_EQ(grid(17, 1, 3), " 16");
  EXPECT_EQ(grid_attr(17, 1), kWhite);

  // Within a page only the two rows change colour.
  fresh_program();
  state().current_channel = 5;
  edit("{Down}{Down}{Up}");
  EXPECT_EQ(state().current_channel, 6);
  EXPECT_EQ(grid_attr(7, 1), kWhite);
  EXPECT_EQ(grid_attr(6, 1), kYellow);
  EXPECT_EQ(grid_attr(8, 1), kYellow);
}

// --- Stepped columns -----------------------------------------------------------

TEST_F(EditorTest, SteppedColumnsWrap) {
  const struct {
    Column column;
    int before;
    const char* keys;
    int after;
  } cases[] = {
      {Column::RcvPL, 43, "{Right}", 1},     {Column::RcvPL, 1, "{Left}", 43},
      {Column::XmtPL, 43, "{Right}", 1},     {Column::XmtPL, 2, "{Left}{Left}", 43},
      {Column::TOT, 0, "{Left}", 31},        {Column::TOT, 31, "{Right}", 0},
      {Column::TOT, 3, "{Right}{Right}", 5}, {Column::P1, 0, "{Left}", 32},
      {Column::P1, 32, "{Right}", 0},        {Column::P2, 0, "{Left}", 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(column_name(c.column)) + " " + c.keys);
    fresh_program();
    ch(1).RcvFreq = ch(1).XmtFreq = mhz(1465200);
    editor_state().column = c.column;
    int& v = c.column == Column::RcvPL   ? ch(1).RcvPL
             : c.column == Column::XmtPL ? ch(1).XmtPL
             : c.column == Column::TOT   ? ch(1).TOT
             : c.column == Column::P1    ? ch(1).P1
                                         : ch(1).P2;
    v = c.before;
    edit(c.keys);
    EXPECT_EQ(v, c.after);
  }
}

TEST_F(EditorTest, ValuesFromOutsideTheRangesStepBackIn) {
  Channel& c = ch(1);
  c.RcvFreq = c.XmtFreq = mhz(1465200);
  c.RcvPL = 0;
  c.XmtPL = 50;
  c.TOT = 40;
  c.P1 = 40;
  c.ScanList = "0";  // short: characters past its end count as "1"
  state().key_name = "F1";
  edit("\t\t{Right}\t{Left}\t{Left}\t \t{Left}\t\t{Esc}");
  EXPECT_EQ(c.RcvPL, 1);
  EXPECT_EQ(c.XmtPL, 43);
  EXPECT_EQ(c.TOT, 31);
  EXPECT_EQ(c.P1, 32);
  EXPECT_EQ(c.ScanList, "1" + std::string(30, '1') + "0");
  EXPECT_EQ(c.ScanMode, 1);
  EXPECT_EQ(state().escape_flag, -1);
}

TEST_F(EditorTest, MarkersAroundTheActiveValue) {
  ch(1).RcvFreq = ch(1).XmtFreq = mhz(1465200);
  ch(1).XmtPL = 2;
  editor_state().column = Column::XmtPL;
  edit("");
  // " 67.0 XZ" at 32, "<" in place of the blank before the code letters.
  EXPECT_EQ(grid(2, 31, 9), "> 67.0<XZ");
  EXPECT_EQ(grid_attr(2, 31), kBlinkWhite);
  EXPECT_EQ(grid_attr(2, 37), kBlinkWhite);
  EXPECT_EQ(grid_attr(2, 33), kWhite);

  fresh_program();
  ch(1).RcvFreq = ch(1).XmtFreq = mhz(1465200);
  ch(1).TOT = 4;
  editor_state().column = Column::TOT;
  edit("{Right}");
  EXPECT_EQ(grid(2, 40, 5), " 1:15");
  EXPECT_EQ(grid(2, 38, 1), ">");
  EXPECT_EQ(grid(2, 45, 1), "<");

  // Leaving blanks the markers; two-digit priorities sit one column left.
  fresh_program();
  ch(1).RcvFreq = ch(1).XmtFreq = mhz(1465200);
  ch(1).ScanList[0] = '0';
  ch(1).P1 = 9;
  editor_state().column = Column::P1;
  edit("{Right}");
  EXPECT_EQ(grid(2, 50, 6), "> 10 <");
  fresh_program();
  ch(1).RcvFreq = ch(1).XmtFreq = mhz(1465200);
  ch(1).P1 = 9;
  editor_state().column = Column::P1;
  edit("\t");
  EXPECT_EQ(editor_state().column, Column::P2);
  EXPECT_EQ(grid(2, 50, 4), "   9");
  EXPECT_EQ(grid(2, 54, 6), ">  - <");
}

TEST_F(EditorTest, ReceiveCsqShowsTransmitCsqIsBlank) {
  ch(1).RcvFreq = ch(1).XmtFreq = mhz(1465200);
  editor_state().column = Column::RcvPL;
  edit("");
  EXPECT_EQ(grid(2, 21, 8), ">  csq <");
  fresh_program();
  ch(1).RcvFreq = ch(1).XmtFreq = mhz(1465200);
  editor_state().column = Column::XmtPL;
  edit("");
  EXPECT_EQ(grid(2, 31, 9), ">     <  ");
}

// --- Priorities and the scan-mode update ------------------------------------------

TEST_F(EditorTest, PriorityOneMarksItsChannelScanned) {
  ch(1).RcvFreq = ch(1).XmtFreq = mhz(1465200);
  editor_state().column = Column::P1;
  edit("{Right}{Right}{Right}{Right}{Right}\t");
  EXPECT_EQ(ch(1).P1, 5);
  EXPECT_EQ(ch(1).ScanList, std::string("11110") + std::string(27, '1'));
  EXPECT_EQ(ch(1).ScanMode, 1);
  EXPECT_EQ(grid(2, 46, 4), "list");  // the row is redrawn by P2

  // P1 back to 0 clears P2 as well.
  fresh_program();
  ch(1).RcvFreq = ch(1).XmtFreq = mhz(1465200);
  ch(1).P1 = 1;
  ch(1).P2 = 7;
  editor_state().column = Column::P1;
  edit("{Left}\t");
  EXPECT_EQ(ch(1).P1, 0);
  EXPECT_EQ(ch(1).P2, 0);
  EXPECT_EQ(ch(1).ScanMode, 3);  // channels 1 and 7 stay scanned

  // Leaving by Down updates the channel left behind.
  fresh_program();
  ch(1).RcvFreq = ch(1).XmtFreq = mhz(1465200);
  ch(1).P1 = 3;
  editor_state().column = Column::P2;
  edit("{Right}{Right}{Down}");
  EXPECT_EQ(ch(1).ScanMode, 0);
  EXPECT_EQ(ch(1).ScanList.substr(0, 4), "1001");
  EXPECT_EQ(state().current_channel, 2);
}

// --- Scan list ------------------------------------------------------------------

TEST_F(EditorTest, ScanListWindowTogglesAndMoves) {
  ch(1).RcvFreq = ch(1).XmtFreq = mhz(1465200);
  editor_state().column = Column::ScanList;
  edit("  {Left}{Left}{Left}{Left} ");
  // Window on rows 7-8 (channel 1 is row 1 of its page), columns 26-74.
  ASSERT_NE(editor_state().scan_window, 0);
  EXPECT_EQ(screen_text(6, 25, 1), "\xDA");
  EXPECT_NE(screen_text(6, 25, 50).find(" ScanList "), std::string::npos);
  EXPECT_EQ(screen_text(7, 26, 9), "  1  2  3");
  EXPECT_EQ(screen_text(7, 53, 21), " 10 11 12 13 14 15 16");
  EXPECT_EQ(screen_text(8, 26, 6), " 17 18");
  EXPECT_EQ(screen_text(8, 71, 3), " 32");
  // Space on 1 and 2 (now scanned), back to 31 and Space there: q is 32.
  EXPECT_EQ(ch(1).ScanList, "00" + std::string(28, '1') + "01");
  EXPECT_EQ(pc::screen().attr(27, 6), kWhite);  // "1", scanned
  EXPECT_EQ(pc::screen().attr(30, 6), kWhite);
  EXPECT_EQ(pc::screen().attr(33, 6), 0x08);  // "3", grey
  EXPECT_EQ(pc::screen().attr(71, 7), 0x88);  // "32" blinks, grey
  // The legend in the key-help box's bottom frame.
  EXPECT_EQ(screen_text(25, 58, 10), "Don't Scan");
  EXPECT_EQ(pc::screen().attr(57, 24), 0x18);
  EXPECT_EQ(screen_text(25, 68, 5), "Scan ");
  EXPECT_EQ(pc::screen().attr(67, 24), 0x17);
  // Markers around the Scan cell.
  EXPECT_EQ(grid(2, 45, 6), ">  - <");

  // Tab ends the list: window closed, scan-mode update, then P1 (whose
  // redraw shows "list" and whose box has lost the legend).
  fresh_program();
  ch(1).RcvFreq = ch(1).XmtFreq = mhz(1465200);
  editor_state().column = Column::ScanList;
  edit("{Right}{Right} \t");
  EXPECT_EQ(editor_state().column, Column::P1);
  EXPECT_EQ(editor_state().scan_window, 0);
  EXPECT_EQ(toolkit::open_count(), 2);
  EXPECT_EQ(ch(1).ScanList, "110" + std::string(29, '1'));
  EXPECT_EQ(ch(1).ScanMode, 3);
  EXPECT_EQ(grid(2, 46, 4), "list");
  EXPECT_EQ(screen_text(25, 58, 15), std::string(15, '\xCD'));

  // Shift-Tab goes to TOT; Down reopens the list under the next channel.
  const struct {
    const char* keys;
    Column then;
    int channel;
  } ends[] = {{"{S-Tab}", Column::TOT, 1},
              {"{Home}", Column::RcvFreq, 1},
              {"{Down}", Column::ScanList, 2},
              {"{Up}", Column::ScanList, 32}};
  for (const auto& e : ends) {
    SCOPED_TRACE(e.keys);
    fresh_program();
    editor_state().column = Column::ScanList;
    edit(e.keys);
    EXPECT_EQ(editor_state().column, e.then);
    EXPECT_EQ(state().current_channel, e.channel);
  }
  // Channel 2's list window is one row lower; channel 32's at rows 22-23.
  fresh_program();
  editor_state().column = Column::ScanList;
  edit("{Down}");
  EXPECT_EQ(screen_text(8, 26, 9), "  1  2  3");
  fresh_program();
  editor_state().column = Column::ScanList;
  edit("{Up}");
  EXPECT_EQ(screen_text(22, 26, 9), "  1  2  3");
}

// --- Leaving the editor -------------------------------------------------------------

TEST_F(EditorTest, LeavingKeysAndTheKeyNameLeftBehind) {
  const struct {
    const char* keys;
    const char* key_name;
  } cases[] = {
      {"{Esc}", "F1"},
      {"{F4}", "F4"},
      {"{F2}", "F2"},
      {"{F3}", "F3"},
      {"{F5}", "F5"},
      {"{F6}", "F6"},
      {"{F9}", "F9"},
      {"{F10}", "F10"},
      // Keys without effect; the two-character ones name themselves.
      {"{F8}{Esc}", "F8"},
      {"{S-F7}{Esc}", "SF7"},
      {"{F7}{Enter}x{Esc}", "F7"},
      {"{C-F2}{Esc}", "CF2"},
      {"{F8}{Ins}{Esc}", "F8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    fresh_program();
    ch(1).RcvFreq = ch(1).XmtFreq = mhz(1465200);
    editor_state().column = Column::TOT;
    const ChannelTable before = plug_data().table;
    EXPECT_EQ(edit(c.keys), 0);
    EXPECT_EQ(state().key_name, c.key_name);
    EXPECT_EQ(state().escape_flag, -1);
    EXPECT_EQ(toolkit::open_count(), 0);
    EXPECT_TRUE(plug_data().table == before);
  }
  // In RcvFreq the arrow keys name themselves too.
  fresh_program();
  edit("{F8}{Right}{Esc}");
  EXPECT_EQ(state().key_name, "Right");
  fresh_program();
  editor_state().column = Column::XmtFreq;
  edit("{F8}{Right}{Esc}");
  EXPECT_EQ(state().key_name, "F8");
}

TEST_F(EditorTest, ChannelAndColumnKeptBetweenRuns) {
  edit("\t\t{Down}{Down}{Esc}");
  EXPECT_EQ(editor_state().column, Column::RcvPL);
  EXPECT_EQ(state().current_channel, 3);
  state().escape_flag = 0;
  edit("");
  EXPECT_EQ(grid_attr(4, 1), kWhite);
  EXPECT_EQ(grid(4, 21, 1), ">");
}

// --- The screen -----------------------------------------------------------------------

TEST_F(EditorTest, GridScreen) {
  Channel& a = ch(1);
  a.RcvFreq = a.XmtFreq = mhz(1465200);
  Channel& b = ch(2);
  b.RcvFreq = mhz(1470600);
  b.XmtFreq = mhz(1476600);
  b.RcvPL = 14;
  b.XmtPL = 14;
  b.TOT = 12;
  b.ScanList = "0" + std::string(31, '1');
  b.P1 = 1;
  b.ScanMode = 1;
  b.Sqch = 1;
  Channel& c = ch(3);
  c.RcvFreq = mhz(1465125);
  c.XmtFreq = mhz(1465125);
  c.Ref = 6250;
  c.P1 = 12;
  c.P2 = 3;
  c.ScanMode = 0;
  c.Tback = 1;
  ch(4).XmtFreq = mhz(1460000);  // transmit only: not empty
  edit("");
  testkit::expect_golden_screen("plugedit/editor_grid");
  EXPECT_EQ(grid_attr(1, 1), kCyan);  // header
  EXPECT_EQ(grid_attr(3, 1), kYellow);
  EXPECT_EQ(pc::screen().ch(1, 2), 250);  // the background behind it
  // The key-help box for RcvFreq.
  EXPECT_EQ(screen_text(24, 10, 14), "Esc FKeys     ");
  EXPECT_EQ(pc::screen().attr(9, 23), 0x1E);
  EXPECT_EQ(screen_text(23, 11, 4), "Quit");
  EXPECT_EQ(screen_text(23, 58, 13), "Change Values");
}

TEST_F(EditorTest, KeyHelpLinePerColumn) {
  const struct {
    Column column;
    const char* line;
  } cases[] = {
      {Column::XmtFreq, "Escape        \x18\x19        Tab BackTab Home  \x1B\x1A          0-9"},
      {Column::TOT, "Escape        \x18\x19        Tab BackTab Home               \x1B\x1A"},
      {Column::P2, "Escape        \x18\x19        Tab BackTab Home        \x1B\x1A          "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(column_name(c.column));
    fresh_program();
    editor_state().column = c.column;
    edit("");
    const std::string line = c.line;
    EXPECT_EQ(screen_text(24, 10, static_cast<int>(line.size())), line);
  }
}

// --- Through the dispatcher ------------------------------------------------------------

TEST_F(EditorTest, EditorLeftByF4Encodes) {
  // F1 dismisses the title and opens the editor; F4 leaves it and the
  // dispatcher encodes before saving.
  run_keys("{F1}146520146520{Esc}{F1}\t\t{Right}{F4}");
  EXPECT_EQ(ch(1).RcvFreq, mhz(1465200));
  EXPECT_EQ(ch(1).TOT, 1);
  // The record of 146.52 both ways, no tones, TOT 1.
  const char* want[] = {"FF", "FF", "FF", "FF", "FF", "DF", "FF", "DF",
                        "F7", "80", "80", "E1", "23", "63", "4C", "25"};
  for (int b = 0; b < 16; ++b) EXPECT_EQ(plug_data().image.cell(b + 1), want[b]) << b;
}

TEST_F(EditorTest, F8InTheEditorPrintsOnceItIsLeft) {
  const std::string out = std::string(BINARY_DIR) + "/editor_test_lpt1.txt";
  std::remove(out.c_str());
  pc::set_printer_mapping(0, out);
  // F1 dismisses the title and opens the editor; channel 1 is typed in, and
  // F8 in the TOT column changes nothing there: Escape leaves the editor and
  // the dispatcher carries out the F8.
  run_keys("{F1}146520146520\t\t{F8}{Esc}");
  EXPECT_EQ(editor_state().column, Column::TOT);
  pc::reset_printers();
  EXPECT_EQ(ch(1).TOT, 0);
  std::ifstream in(out, std::ios::binary);
  std::stringstream buf;
  buf << in.rdbuf();
  const std::string text = buf.str();
  EXPECT_NE(text.find("    Chnl RcvFreq"), std::string::npos);
  EXPECT_NE(text.find("      1  146.52  146.52     csq"), std::string::npos);
  std::remove(out.c_str());
}

}  // namespace
}  // namespace plugedit
