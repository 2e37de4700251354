#include "modgen/entry.h"

#include <gtest/gtest.h>

#include <string>

#include "modgen/program_image.h"
#include "modgen/test_support.h"
#include "modgen/freq.h"
#include "modgen/image.h"
#include "modgen/refusal.h"

namespace modgen {
namespace {

using test_support::EditorTest;

// --- The conversion --------------------------------------------------------

TEST(EntryValue, TypedTextToNumber) {
  struct Case {
    const char* text;
    int power;
    int32_t want;
    int simplex;
  } cases[] = {
      {"146.52", 4, 1465200, 0},
      {"146.64", 4, 1466399, 0},  // cut toward zero: the binary 146.64 lies just below it
      {"146.52S", 4, 1465200, 1},
      {"146.52S9", 4, 1465200, 1},  // the text ends at the marker
      {"S146.52", 4, 0, 1},         // nothing before the marker
      {"146.52s", 4, 1465200, 0},   // lower case is no marker, only the end of the number
      {"-146.52", 4, 1465200, 0},   // made positive
      {"+146.04", 4, 1460400, 0},
      {"  146", 4, 1460000, 0},    // leading blanks
      {"146.5x7", 4, 1465000, 0},  // stops at the first character that cannot go on
      {"", 4, 0, 0},
      {"abc", 0, 0, 0},
      {".", 0, 0, 0},
      {"-", 0, 0, 0},
      {".5", 2, 50, 0},
      {"32.9", 0, 32, 0},  // the integer part
      {"67", 2, 6700, 0},
      {"350", 2, 35000, 0},
      {"1e2", 0, 100, 0},
      {"1e", 0, 1, 0},  // no exponent digits: the number ends before the e
      {"1e-9999", 0, 0, 0},
      {"0x10", 0, 0, 0},  // no hexadecimal
      {"inf", 0, 0, 0},
      {"nan", 4, 0, 0},
      // Too large for 32 bits after the scaling: out of every caller's range.
      {"99999999", 4, kEntryTooLarge, 0},
      {"-99999999", 4, kEntryTooLarge, 0},
      {"214748", 4, 2147480000, 0},
      {"214749", 4, kEntryTooLarge, 0},
      {"2147483647", 0, 2147483647, 0},
      {"2147483648", 0, kEntryTooLarge, 0},
      {"1e999999", 0, kEntryTooLarge, 0},
  };
  for (const auto& c : cases) {
    int simplex = -1;
    EXPECT_EQ(entry_value(c.text, c.power, &simplex), c.want) << '"' << c.text << '"';
    EXPECT_EQ(simplex, c.simplex) << '"' << c.text << '"';
  }
}

// --- The field ------------------------------------------------------------------

class Entry : public EditorTest {};

// Window 14's interior starts at screen (28, 10), window 27's at (28, 8),
// window 12's at (26, 12).
TEST_F(Entry, FieldLayoutWhileTyping) {
  EXPECT_EQ(run_screen("146", [] { getlongfreq("RX Freq MHz:", 4); }), pc::kScriptEndedStatus);
  EXPECT_EQ(text_at(34, 9, 15), "FREQUENCY ENTRY");
  EXPECT_EQ(text_at(30, 11, 12), "RX Freq MHz:");
  EXPECT_EQ(attr(30, 11), 0x1F);  // the prompt in colour 2
  EXPECT_EQ(text_at(44, 11, 8), "146     ");
  for (int x = 44; x < 52; ++x) EXPECT_EQ(attr(x, 11), 0x4E) << x;  // the field in colour 1
  EXPECT_EQ(pc::screen().cursor_shape, pc::CursorShape::Underline);
  EXPECT_EQ(pc::screen().cursor_x, 47);
  EXPECT_EQ(pc::screen().cursor_y, 11);
}

TEST_F(Entry, ResultsEscapeAndLength) {
  struct Case {
    std::string keys;
    int32_t want;
    int simplex;
  } cases[] = {
      {"5{Enter}", 5, 0},
      {"1234567890{Enter}", 12345678, 0},  // eight characters at most
      {"12{BS}{BS}{BS}7{Enter}", 7, 0},
      {"20S{Enter}", 20, 1},
      {"20S{Esc}", -1, 0},
      {"{Esc}", -1, 0},
      {"{Enter}", 0, 0},
  };
  for (const auto& c : cases) {
    fresh_program();
    entry().simplex = 1;
    int32_t got = -2;
    EXPECT_EQ(run_screen(c.keys, [&] { got = getlongprio("Jump to mode#:", 0); }), 0) << c.keys;
    EXPECT_EQ(got, c.want) << c.keys;
    EXPECT_EQ(entry().simplex, c.simplex) << c.keys;
    EXPECT_EQ(ui::state().num_onscreen, 1) << "the entry window was closed";
    EXPECT_EQ(pc::screen().cursor_shape, pc::CursorShape::Hidden);
  }
}

TEST_F(Entry, WindowsOfTheThreeEntries) {
  run_screen("", [] { getlongprio("Priority-1 mode#:", 0); });
  EXPECT_EQ(text_at(37, 7, 10), "MODE ENTRY");
  EXPECT_EQ(text_at(30, 9, 17), "Priority-1 mode#:");
  EXPECT_EQ(pc::screen().cursor_x, 49);
  fresh_program();
  run_screen("", [] { getlongmodes("Number of modes:", 0); });
  EXPECT_EQ(text_at(33, 11, 13), "NUMERIC ENTRY");
  EXPECT_EQ(text_at(28, 13, 16), "Number of modes:");
  EXPECT_EQ(attr(28, 13), 0x71);
}

// --- Frequency entries -------------------------------------------------------------

TEST_F(Entry, FrequencyRangeAndRefusal) {
  struct Case {
    const char* keys;
    int32_t want;  // -1 Escape, 0 refused
  } cases[] = {
      {"139.9999{Enter}", 0},  {"190.0001{Enter}", 0},  {"99999999{Enter}", 0},
      {"abc{Enter}", 0},       {"{Enter}", 0},          {"146.52{Esc}", -1},
      {"140{Enter}", 1400000}, {"190{Enter}", 1900000}, {"-146.64{Enter}", 1466399},
  };
  for (bool tx : {false, true}) {
    for (const auto& c : cases) {
      fresh_program();
      int32_t got = -2;
      run_screen(c.keys, [&] { got = tx ? modtxfreq(0) : modrxfreq(0); });
      EXPECT_EQ(got, c.want) << c.keys;
      EXPECT_EQ(bells(), c.want == 0 ? 1 : 0) << c.keys;
      if (c.want <= 0) {
        EXPECT_TRUE(is_default(0)) << c.keys;
      }
    }
  }
  fresh_program();
  run_screen("146.52{Enter}", [] { modrxfreq(0); });
  EXPECT_EQ(decoderxfreq(0), 1465200u);
  EXPECT_EQ(decodetxfreq(0), 1440000u);
  EXPECT_EQ(ui::state().num_onscreen, 1);
}

// --- Number of modes -------------------------------------------------------------

TEST_F(Entry, NumberOfModes) {
  struct Case {
    const char* keys;
    int want_modes;
  } cases[] = {
      {"0{Enter}", 16},        {"33{Enter}", 16}, {"{Esc}", 16},   {"x{Enter}", 16},
      {"99999999{Enter}", 16}, {"32{Enter}", 32}, {"1{Enter}", 1}, {"4.9{Enter}", 4},
  };
  for (const auto& c : cases) {
    fresh_program();
    run_screen(c.keys, getnummodes);
    EXPECT_EQ(image().max_chan + 1, c.want_modes) << c.keys;
    EXPECT_EQ(bells(), c.want_modes == 16 ? 1 : 0) << c.keys;
  }
}

TEST_F(Entry, NumberOfModesFromTheMainMenuRedrawsTheCount) {
  run_modgen("xx{Down}{Down}{Enter}4{Enter}");
  EXPECT_EQ(image().max_chan, 3);
  EXPECT_EQ(text_at(37, 9, 6), "    4 ");
  EXPECT_EQ(attr(41, 9), 0x0A);
  fresh_program();
  run_modgen("xx{Down}{Down}{Enter}33{Enter}");
  EXPECT_EQ(image().max_chan, 15);
  EXPECT_EQ(bells(), 1);
  EXPECT_EQ(text_at(37, 9, 6), "    16");
}

// --- Repeater offset ---------------------------------------------------------------

TEST(OffsetTable, Rows) {
  struct Case {
    uint32_t f;
    int row;
  } cases[] = {
      {295200, 0},   {295800, 0},       {295801, -1},  {520000, 2},   {520100, -1},  {532200, 6},
      {534500, 6},   {1450999, -1},     {1451000, 10}, {1454950, 10}, {1455000, -1}, {1460400, 11},
      {1465200, -1}, {1466400, 12},     {1473950, 13}, {1474000, -1}, {1479950, 14}, {9029875, 17},
      {9029876, -1}, {0xFFFFFFFFu, -1},  // the end row's -1 is no frequency
  };
  for (const auto& c : cases) EXPECT_EQ(offset_row(c.f), c.row) << c.f;
}

class Offset : public EditorTest {};

// Window 30's interior starts at screen (15, 8): the proposal at (51, 9).
TEST_F(Offset, ProposalsFromTheStoredReceiveFrequency) {
  struct Case {
    uint32_t rx;
    const char* proposal;  // nullptr: no window
  } cases[] = {
      {1460400, "146.6400"}, {1466400, "146.0400"}, {1454950, "144.8950"},
      {1470000, "147.6000"}, {1455000, nullptr},    {1465200, nullptr},
  };
  for (const auto& c : cases) {
    fresh_program();
    ASSERT_EQ(domodrxfreq(0, c.rx), static_cast<int32_t>(c.rx));
    const int status = run_screen("", [] { auto_offset(0); });
    if (!c.proposal) {
      EXPECT_EQ(status, 0) << c.rx << ": no window, no key wanted";
      continue;
    }
    EXPECT_EQ(status, pc::kScriptEndedStatus) << c.rx;
    EXPECT_EQ(text_at(18, 8, 37), "The corresponding ARRL repeater input") << c.rx;
    EXPECT_EQ(text_at(18, 9, 33), "frequency for this mode will be: ");
    EXPECT_EQ(text_at(51, 9, 8), c.proposal) << c.rx;
    EXPECT_EQ(attr(51, 9), 0x1F);
    EXPECT_EQ(text_at(18, 11, 10), "frequency?");
    EXPECT_EQ(text_at(25, 13, 15), "      YES      ");
    EXPECT_EQ(attr(25, 13), 0x4E);  // highlighted first
    EXPECT_EQ(text_at(25, 14, 15), "      NO       ");
  }
}

TEST_F(Offset, YesStoresAtTheCurrentStepOtherAnswersDoNot) {
  struct Case {
    const char* keys;
    bool stored;
  } cases[] = {
      {"{Enter}", true}, {"{Down}{Enter}", false}, {"{Esc}", false}, {"+", false}, {"{F8}", false}};
  for (const auto& c : cases) {
    fresh_program();
    domodrxfreq(0, 1460400);
    const x_channel_rec before = rec(0);
    EXPECT_EQ(run_screen(c.keys, [] { auto_offset(0); }), 0) << c.keys;
    EXPECT_EQ(decoderxfreq(0), 1460400u);
    EXPECT_EQ(decodetxfreq(0), c.stored ? 1466400u : 1440000u) << c.keys;
    EXPECT_EQ(rec(0).timer, before.timer);
    EXPECT_EQ(ui::state().num_onscreen, 1);
  }
  // YES encodes with the mode's step as it stands, without searching again:
  // at 6.25 kHz 147.6125 MHz proposes 147.0125 MHz, which that step meets.
  fresh_program();
  domodrxfreq(0, 1476125);
  ASSERT_EQ(do_getsynstep(0), kStep6k25);
  run_screen("{Enter}", [] { auto_offset(0); });
  EXPECT_EQ(do_getsynstep(0), kStep6k25);
  EXPECT_EQ(decodetxfreq(0), 1470125u);
}

}  // namespace
}  // namespace modgen
