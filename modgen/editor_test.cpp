#include "modgen/editor.h"

#include <gtest/gtest.h>

#include <string>

#include "modgen/program_image.h"
#include "modgen/test_support.h"
#include "modgen/entry.h"
#include "modgen/freq.h"
#include "modgen/image.h"
#include "modgen/tone.h"
#include "pc/testing/golden_screen.h"
#include "ui/windows.h"

namespace modgen {
namespace {

// Window 6's interior starts at screen (10, 4): item rows 4-17, values from
// column 32.
constexpr int kRow0 = 4, kValueX = 32;

std::string repeat(const std::string& key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key;
  return s;
}
// Keys that choose editor item n, wherever the highlight is.
std::string item(int n) { return "{Home}" + repeat("{Down}", n) + "{Enter}"; }

class Editor : public test_support::EditorTest {
 protected:
  int run_editor(const std::string& keys) {
    return run_screen(keys, [] { editmodule(); });
  }
  static std::string value(int row, int n) { return text_at(kValueX, kRow0 + row, n); }
  static int top_window_id() { return ui::state().wstack[ui::state().num_onscreen]; }
  static uint8_t freq_byte(int mode, int i) { return rec(mode).freq[i]; }
};

// --- The screen -------------------------------------------------------------------

TEST_F(Editor, GoldenDefaultModeOne) {
  EXPECT_EQ(run_modgen("xx{Down}{Down}{Down}{Enter}"), pc::kScriptEndedStatus);
  testkit::expect_golden_screen("modgen/editor");
  EXPECT_EQ(text_at(28, 3, 23), "PROGRAMMING INFORMATION");
  EXPECT_EQ(text_at(12, kRow0, 19), "     CURRENT MODE: ");
  EXPECT_EQ(attr(12, kRow0), 0x1E);  // item 0 highlighted on every visit
  EXPECT_EQ(attr(12, kRow0 + 1), 0x70);
  struct Field {
    int row;
    const char* text;
  } fields[] = {
      {0, "1/16 "},
      {1, "144.0000"},
      {2, "144.0000"},
      {3, "Disabled, Auto-Select"},
      {4, "Disabled, Auto-Select"},
      {5, "5.00 min     "},
      {6, "Carrier and RCS"},
      {7, "Fixed     "},
      {8, "No Scan        "},
      {9, "Enabled "},
      {10, "1    "},
      {11, "1    "},
      {12, "________________________________"},
      {13, "5.00"},
  };
  for (const auto& f : fields) {
    EXPECT_EQ(value(f.row, static_cast<int>(std::strlen(f.text))), f.text) << "row " << f.row;
    EXPECT_EQ(attr(kValueX, kRow0 + f.row), 0x71) << "row " << f.row;  // colour 2
  }
  EXPECT_EQ(attr(kValueX + 4, kRow0), 0x70);      // the blank after "1/16" is in colour 0
  EXPECT_EQ(attr(kValueX + 8, kRow0 + 1), 0x71);  // the frequency's blank is in colour 2
  EXPECT_EQ(attr(70, kRow0 + 12), 0x70) << "the scan list's blank runs to the border";
  EXPECT_EQ(pc::screen().ch(71, kRow0 + 12), 0xB3);
}

TEST_F(Editor, HelpAndLeaving) {
  run_editor("{F1}");
  EXPECT_EQ(text_at(30, 6, 19), "PROGRAM MENU SCREEN");
  EXPECT_EQ(text_at(11, 8, 57), " The programming menu displays and allows modification of");
  EXPECT_EQ(ui::window_row(ui::window::kHelp)[ui::kDy], 13);  // nine lines
  fresh_program();
  EXPECT_EQ(run_modgen("xx{Down}{Down}{Down}{Enter}{Esc}"), pc::kScriptEndedStatus);
  EXPECT_EQ(top_window_id(), 1);
  EXPECT_EQ(attr(17, 11), 0x1F) << "EDIT MODE DATA highlighted again in the main menu";
}

TEST_F(Editor, TheUsedItemStaysHighlighted) {
  run_editor(item(5) + "{Esc}");
  EXPECT_EQ(attr(12, kRow0 + 5), 0x1E);
  EXPECT_EQ(attr(12, kRow0), 0x70);
}

// --- Frequencies ----------------------------------------------------------------

TEST_F(Editor, ReceiveAndTransmitFrequency) {
  run_editor(item(1) + "146.52{Enter}" + item(2) + "146.52{Enter}");
  // Receive nibbles 9 3 3 C 5, transmit nibbles 6 2 6 4 2.
  const uint8_t want[5] = {0x69, 0x23, 0x63, 0x4C, 0x25};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(freq_byte(0, i), want[i]) << i;
  EXPECT_EQ(do_getsynstep(0), kStep5k);
  EXPECT_EQ(value(1, 8), "146.5200");
  EXPECT_EQ(value(2, 8), "146.5200");
  EXPECT_EQ(value(13, 4), "5.00");
  EXPECT_EQ(top_window_id(), 6);
  EXPECT_TRUE(is_default(1));
}

TEST_F(Editor, StepChoiceShownAndTheOtherDirectionReRounded) {
  run_editor(item(1) + "146.52{Enter}" + item(2) + "146.5125{Enter}");
  EXPECT_EQ(do_getsynstep(0), kStep6k25);
  EXPECT_EQ(value(13, 4), "6.25");
  EXPECT_EQ(value(2, 8), "146.5125");
  EXPECT_EQ(value(1, 8), "146.5188");
}

TEST_F(Editor, NegativeFrequencyIsTheSame) {
  run_editor(item(1) + "146.52{Enter}");
  const x_channel_rec plain = rec(0);
  fresh_program();
  run_editor(item(1) + "-146.52{Enter}");
  EXPECT_EQ(std::memcmp(&plain, &rec(0), 16), 0);
}

TEST_F(Editor, SimplexCopiesAndProposesNothing) {
  for (const char* f : {"146.04S", "146.52S"}) {
    fresh_program();
    EXPECT_EQ(run_editor(item(1) + f + "{Enter}"), pc::kScriptEndedStatus);
    EXPECT_EQ(top_window_id(), 6) << f << ": no offset window";
    EXPECT_EQ(decodetxfreq(0), decoderxfreq(0)) << f;
    EXPECT_EQ(value(2, 8), value(1, 8)) << f;
  }
  EXPECT_EQ(decoderxfreq(0), 1465200u);
}

TEST_F(Editor, RepeaterOffsetAfterAReceiveFrequency) {
  struct Case {
    const char* rx;
    const char* answer;  // keys in the offset window; nullptr: none opens
    uint32_t want_tx;
  } cases[] = {
      {"146.04", "{Enter}", 1466400}, {"146.04", "{Down}{Enter}", 1440000},
      {"146.64", "{Enter}", 1460400}, {"145.495", "{Enter}", 1448950},
      {"147.0", "{Esc}", 1440000},    {"145.5", nullptr, 1440000},
      {"146.52", nullptr, 1440000},
  };
  for (const auto& c : cases) {
    fresh_program();
    std::string keys = item(1) + c.rx + "{Enter}";
    if (c.answer) keys += c.answer;
    EXPECT_EQ(run_editor(keys), pc::kScriptEndedStatus);
    EXPECT_EQ(top_window_id(), 6) << c.rx;
    EXPECT_EQ(decodetxfreq(0), c.want_tx) << c.rx << " " << (c.answer ? c.answer : "");
    char shown[16];
    std::snprintf(shown, sizeof shown, "%8.4f", c.want_tx / 10000.0);
    EXPECT_EQ(value(2, 8), shown) << c.rx;
  }
}

TEST_F(Editor, EscapeAndRefusalChangeNothing) {
  struct Case {
    std::string keys;
    int bells;
  } cases[] = {
      {item(1) + "146.04{Esc}", 0},     {item(2) + "146.04{Esc}", 0},
      {item(1) + "146.04S{Esc}", 0},    {item(1) + "139.9999{Enter}", 1},
      {item(2) + "139.9999{Enter}", 1}, {item(1) + "190.0001{Enter}", 1},
      {item(1) + "99999999{Enter}", 1}, {item(0) + "{Esc}", 0},
      {item(10) + "{Esc}", 0},          {item(11) + "{Esc}", 0},
      {item(0) + "17{Enter}", 0},       {item(0) + "0{Enter}", 0},
  };
  for (const auto& c : cases) {
    fresh_program();
    EXPECT_EQ(run_editor(c.keys), pc::kScriptEndedStatus) << c.keys;
    EXPECT_EQ(top_window_id(), 6) << c.keys;
    for (int m = 0; m < kMaxModes; ++m) EXPECT_TRUE(is_default(m)) << c.keys << " mode " << m + 1;
    EXPECT_EQ(image().curmode, 0) << c.keys;
    EXPECT_EQ(bells(), c.bells) << c.keys;
  }
}

// --- Tones ------------------------------------------------------------------------

// Window 7's interior starts at screen (11, 5): columns 2, 17, 32 and 47.
TEST_F(Editor, ToneListLayout) {
  run_editor(item(4));
  EXPECT_EQ(text_at(13, 5, 9), " 67.0  XZ");
  EXPECT_EQ(attr(13, 5), 0x4E);
  EXPECT_EQ(text_at(13, 18, 9), "103.5  1A");
  EXPECT_EQ(text_at(28, 5, 9), "107.2  1B");
  EXPECT_EQ(text_at(43, 5, 9), "173.8  6A");
  EXPECT_EQ(text_at(43, 18, 9), "254.1  0Z");
  EXPECT_EQ(text_at(58, 5, 8), "DISABLED");
  EXPECT_EQ(text_at(58, 6, 8), "CUSTOM  ");
  EXPECT_EQ(text_at(58, 7, 8), "DPL     ");
  EXPECT_EQ(attr(28, 5), 0x1E);
}

TEST_F(Editor, ToneChoices) {
  const uint16_t pl67 = 0x3B45, pl693 = calc_tone(6930, kTxTone);
  struct Case {
    std::string keys;  // after choosing PL/TCS/DPL
    uint16_t start;
    uint16_t want;
    const char* text;  // nullptr: not checked
  } cases[] = {
      {"{Enter}{Enter}", 0xFFFF, 0x8000 | pl67, " 67.0 (XZ), Auto-Select"},
      {"{Enter}{Down}{Enter}", 0xFFFF, pl67, " 67.0 (XZ), No Auto-Select"},
      {"{Enter}{Esc}", 0xFFFF, pl67, nullptr},  // Escape keeps bit 15 clear
      {"{End}{Up}{Up}{Enter}{Enter}", pl67, 0xFFDF, "Disabled, Auto-Select"},
      {"{End}{Up}{Up}{Enter}{Down}{Enter}", pl67, 0x7FDF, "Disabled, No Auto-Select"},
      {"{End}{Enter}{Enter}", pl67, 0x8000 | pl67, " 67.0 (XZ), Auto-Select"},  // DPL, still asked
      {"{Esc}", pl67, pl67, " 67.0 (XZ), No Auto-Select"},
      {"{End}{Up}{Enter}350{Enter}{Enter}", pl67,
       static_cast<uint16_t>(0x8000 | calc_tone(30000, kTxTone)), "300.0 (--), Auto-Select"},
      {"{End}{Up}{Enter}{Esc}{Enter}", pl67, 0x8000 | pl67, nullptr},  // custom Escape: still asked
      {"{End}{Up}{Enter}0{Enter}{Down}{Enter}", pl67, calc_tone(0, kTxTone), nullptr},
      {"{End}{Up}{Right}{Enter}{Enter}", 0xFFFF, static_cast<uint16_t>(0x8000 | pl693),
       nullptr},  // 43 -> 1
      // "+", "-", PgUp, PgDn and F8 leave the list open and choose nothing.
      {"{Down}+-{PgUp}{PgDn}{F8}{Enter}{Enter}", 0xFFFF, static_cast<uint16_t>(0x8000 | pl693), nullptr},
      // Item 20 is a tone like any other.
      {"{Right}" + repeat("{Down}", 6) + "{Enter}{Enter}", 0xFFFF,
       static_cast<uint16_t>(0x8000 | calc_tone(13180, kTxTone)), "131.8 (3B), Auto-Select"},
  };
  for (const auto& c : cases) {
    fresh_program();
    rec(0).tx_pl = c.start;
    EXPECT_EQ(run_editor(item(4) + c.keys), pc::kScriptEndedStatus) << c.keys;
    EXPECT_EQ(top_window_id(), 6) << c.keys;
    EXPECT_EQ(rec(0).tx_pl, c.want) << c.keys;
    EXPECT_EQ(rec(0).rx_pl, 0xFFFF) << c.keys;
    if (c.text) {
      EXPECT_EQ(value(4, static_cast<int>(std::strlen(c.text))), c.text) << c.keys;
    }
  }
}

TEST_F(Editor, ReceiveToneList) {
  run_editor(item(3) + "{Enter}{Enter}");
  EXPECT_EQ(rec(0).rx_pl, 0xAFFD);
  EXPECT_EQ(rec(0).tx_pl, 0xFFFF);
  EXPECT_EQ(value(3, 23), " 67.0 (XZ), Auto-Select");
  // A custom receive tone is held to the largest the word can carry.
  fresh_program();
  run_editor(item(3) + "{End}{Up}{Enter}350{Enter}{Down}{Enter}");
  EXPECT_EQ(rec(0).rx_pl, calc_tone(max_custom_tone(kRxTone), kRxTone));
  EXPECT_EQ(calc_pl(rec(0).rx_pl, kRxTone), max_custom_tone(kRxTone));
}

TEST_F(Editor, AutoselectQuestionScreen) {
  run_editor(item(4) + "{Enter}");
  // Window 26's interior starts at screen (15, 8).
  EXPECT_EQ(text_at(16, 8, 23), "Do you want this PL/DPL");
  EXPECT_EQ(text_at(16, 9, 26), "encode to be autoselected?");
  EXPECT_EQ(text_at(25, 10, 5), " YES ");
  EXPECT_EQ(attr(25, 10), 0x4E);
  EXPECT_EQ(text_at(25, 11, 5), " NO  ");
  fresh_program();
  run_editor(item(3) + "{Enter}");
  EXPECT_EQ(text_at(16, 8, 26), "Do you want this CTCSS/DPL");
  EXPECT_EQ(text_at(16, 9, 26), "decode to be autoselected?");
}

// --- Timer, scan type, toggles, priorities ----------------------------------------

TEST_F(Editor, TimeoutList) {
  struct Case {
    std::string keys;
    uint8_t timer;
    const char* text;
  } cases[] = {
      {"{Enter}", 0xFF, "Fixed (1 min)"},
      {"{End}{Enter}", 0x07, "7.75 min     "},
      {"{Esc}", 0x5F, "5.00 min     "},
      {"{Down}{F8}{PgDn}{PgUp}+-{Enter}", 0xF7, "0.25 min     "},
      {"{Right}{Right}{Enter}", 0x4F, "5.50 min     "},  // item 22
  };
  for (const auto& c : cases) {
    fresh_program();
    run_editor(item(5) + c.keys);
    EXPECT_EQ(top_window_id(), 6) << c.keys;
    EXPECT_EQ(rec(0).timer, c.timer) << c.keys;
    EXPECT_EQ(value(5, 13), c.text) << c.keys;
  }
  // Window 13's interior starts at screen (16, 6): three columns at 4, 19, 34.
  fresh_program();
  run_editor(item(5));
  EXPECT_EQ(text_at(20, 6, 14), " FIXED (1 min)");
  EXPECT_EQ(text_at(35, 6, 10), " 2.75 min ");
  EXPECT_EQ(text_at(50, 15, 10), " 7.75 min ");
}

TEST_F(Editor, ScanTypeList) {
  struct Case {
    std::string keys;
    uint8_t prio2;
  } cases[] = {
      {"{Down}{Down}{Enter}", 0x40},
      {"{End}{Enter}", 0x00},
      {"{Esc}", 0x80},
      {"{Down}{F8}-{PgDn}{Enter}", 0xC0},
  };
  for (const auto& c : cases) {
    fresh_program();
    run_editor(item(8) + c.keys);
    EXPECT_EQ(top_window_id(), 6) << c.keys;
    EXPECT_EQ(rec(0).prio2, c.prio2) << c.keys;
    EXPECT_EQ(value(8, 15), gscantype[grabscantype(0)]) << c.keys;
  }
  fresh_program();
  run_editor(item(8));
  // Window 5's interior starts at screen (11, 8).
  EXPECT_EQ(text_at(11, 8, 16), " No Scan        ");
  EXPECT_EQ(text_at(11, 11, 16), " Dual Priority  ");
}

TEST_F(Editor, Toggles) {
  run_editor(item(6) + item(7) + item(9));
  EXPECT_EQ(rec(0).prio1, 0x00);
  EXPECT_EQ(rec(0).prio2, 0xA0);
  EXPECT_EQ(value(6, 15), "RCS only       ");
  EXPECT_EQ(value(7, 10), "Selectable");
  EXPECT_EQ(value(9, 8), "Disabled");
  fresh_program();
  run_editor(item(6) + item(6) + item(9) + item(9));
  EXPECT_TRUE(is_default(0));
  EXPECT_EQ(value(6, 15), "Carrier and RCS");
  EXPECT_EQ(value(9, 8), "Enabled ");
}

TEST_F(Editor, PriorityEntries) {
  struct Case {
    const char* typed;
    uint8_t prio1;
    int bells;
  } cases[] = {
      {"0", 0x60, 1},  {"33", 0x60, 1}, {"99999999", 0x60, 1},
      {"32", 0x7F, 0}, {"17", 0x70, 0}, {"1", 0x60, 0},
  };
  for (const auto& c : cases) {
    fresh_program();
    run_editor(item(10) + c.typed + "{Enter}");
    EXPECT_EQ(rec(0).prio1, c.prio1) << c.typed;
    EXPECT_EQ(rec(0).prio2, 0x80) << c.typed;
    EXPECT_EQ(bells(), c.bells) << c.typed;
    char shown[8];
    std::snprintf(shown, sizeof shown, "%-5d", (c.prio1 & 0x1F) + 1);
    EXPECT_EQ(value(10, 5), shown) << c.typed;
  }
  fresh_program();
  run_editor(item(11) + "32{Enter}");
  EXPECT_EQ(rec(0).prio2, 0x9F);
  EXPECT_EQ(rec(0).prio1, 0x60);
  EXPECT_EQ(value(11, 5), "32   ");
}

// --- Scan list ---------------------------------------------------------------------

// Window 24's interior starts at screen (6, 8); mode k's mark at (5 + 2k, 10).
int mark_x(int k) { return 5 + 2 * k; }

TEST_F(Editor, ScanListScreen) {
  rec(0).scan = 0x7FFFFFFE;  // modes 1 and 32 are members
  run_editor(item(12));
  EXPECT_EQ(text_at(6, 8, 65), "                   1 1 1 1 1 1 1 1 1 1 2 2 2 2 2 2 2 2 2 2 3 3 3 ");
  EXPECT_EQ(text_at(6, 9, 65), " 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 ");
  EXPECT_EQ(attr(7, 9), 0x1F);
  EXPECT_EQ(text_at(6, 12, 68), " Arrow keys move cursor. <SPACEBAR> toggles mode. <ENTER> when done.");
  EXPECT_EQ(pc::screen().ch(mark_x(1), 10), 0xDE);
  EXPECT_EQ(attr(mark_x(1), 10), 0x1C);  // under the cursor
  EXPECT_EQ(pc::screen().ch(mark_x(2), 10), '_');
  EXPECT_EQ(attr(mark_x(2), 10), 0x1E);
  EXPECT_EQ(pc::screen().ch(mark_x(32), 10), 0xDE);
  EXPECT_EQ(pc::screen().ch(mark_x(32) + 1, 10), ' ');
}

TEST_F(Editor, ScanListKeys) {
  struct Case {
    std::string keys;
    uint32_t scan;
    int cursor;  // 0: the editor is back
  } cases[] = {
      {" ", 0x7FFFFFFF, 2},                           // toggles and moves on
      {repeat("{Right}", 31) + " ", 0xFFFFFFFE, 32},  // stays on 32
      {repeat("{Right}", 31) + "  ", 0xFFFFFFFF, 32},
      {repeat("{Right}", 40) + " {Esc}", 0xFFFFFFFE, 0},             // Escape keeps the toggles
      {"{Left}{Up} {Enter}", 0x7FFFFFFF, 0},                         // no move left of 1
      {"{Down}{F6}{Right}{Left} x{Tab}{F8}{Enter}", 0xDFFFFFFF, 0},  // mode 3; other keys ignored
  };
  for (const auto& c : cases) {
    fresh_program();
    run_editor(item(12) + c.keys);
    EXPECT_EQ(rec(0).scan, c.scan) << c.keys;
    if (c.cursor) {
      EXPECT_EQ(top_window_id(), 24) << c.keys;
      for (int k = 1; k <= 32; ++k)
        EXPECT_EQ(attr(mark_x(k), 10), k == c.cursor ? 0x1C : 0x1E) << c.keys << k;
    } else {
      EXPECT_EQ(top_window_id(), 6) << c.keys;
      for (int k = 1; k <= 32; ++k) {
        const char want = grabscanlist(0, k) == 0 ? kScanMember : kScanNotMember;
        EXPECT_EQ(pc::screen().ch(kValueX + k - 1, kRow0 + 12), static_cast<uint8_t>(want))
            << c.keys << k;
      }
    }
  }
  fresh_program();
  run_editor(item(12) + "{F4}");
  EXPECT_EQ(top_window_id(), 22) << "F4 shows the free memory";
}

TEST_F(Editor, StepNotice) {
  run_editor(item(13));
  // Window 23's interior starts at screen (21, 8).
  EXPECT_EQ(text_at(22, 9, 37), "The synthesizer step is automatically");
  EXPECT_EQ(text_at(22, 10, 40), "calculated based on the frequency entry.");
  EXPECT_EQ(text_at(30, 12, 23), "Press a key to continue");
  fresh_program();
  run_editor(item(13) + "x");
  EXPECT_EQ(top_window_id(), 6);
  EXPECT_TRUE(is_default(0));
}

// --- Between modes -------------------------------------------------------------------

TEST_F(Editor, PlusMinusPagesAndJump) {
  struct Case {
    std::string keys;
    int curmode;
  } cases[] = {
      {"+", 1},
      {"{PgDn}{PgDn}", 2},
      {"+-", 0},
      {"-", 0},
      {"{PgUp}", 0},
      {repeat("+", 20), 15},
      {item(0) + "16{Enter}", 15},
      {item(0) + "16{Enter}{PgUp}", 14},
      {item(0) + "5{Enter}", 4},
      {item(0) + "17{Enter}", 0},
      {"+" + item(0) + "{Esc}", 1},
      {"{F8}", 0},
  };
  for (const auto& c : cases) {
    fresh_program();
    run_editor(c.keys);
    EXPECT_EQ(image().curmode, c.curmode) << c.keys;
    EXPECT_EQ(value(0, 5), (std::to_string(c.curmode + 1) + "/16  ").substr(0, 5)) << c.keys;
    EXPECT_EQ(bells(), 0) << c.keys;
  }
}

TEST_F(Editor, EditsGoToTheCurrentModeAndPagingShowsEachMode) {
  run_editor("+" + item(1) + "146.52{Enter}" + "{PgUp}");
  EXPECT_TRUE(is_default(0));
  EXPECT_EQ(decoderxfreq(1), 1465200u);
  EXPECT_EQ(value(0, 5), "1/16 ");
  EXPECT_EQ(value(1, 8), "144.0000");
  fresh_program();
  run_editor("+" + item(1) + "146.52{Enter}" + "{PgUp}{PgDn}");
  EXPECT_EQ(value(0, 5), "2/16 ");
  EXPECT_EQ(value(1, 8), "146.5200");
}

TEST_F(Editor, CurrentModeKeptAndShownAboveTheCount) {
  const std::string to_editor = "{Down}{Enter}";  // from NUMBER OF MODES to EDIT MODE DATA
  const std::string keys = "xx{Down}{Down}{Enter}32{Enter}" + to_editor + item(0) + "20{Enter}{Esc}" +
                           "{Up}{Enter}16{Enter}" + to_editor;
  run_modgen(keys);
  EXPECT_EQ(image().max_chan, 15);
  EXPECT_EQ(image().curmode, 19);
  EXPECT_EQ(value(0, 5), "20/16");
  fresh_program();
  run_modgen(keys + "+");
  EXPECT_EQ(image().curmode, 19);
  EXPECT_EQ(value(0, 5), "20/16");
  fresh_program();
  run_modgen(keys + "+-");
  EXPECT_EQ(image().curmode, 18);
  EXPECT_EQ(value(0, 5), "19/16");
}

}  // namespace
}  // namespace modgen
