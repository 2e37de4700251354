#include "codeplug/tones.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "modgen/tone.h"
#include "plugedit/channels.h"

namespace codeplug {
namespace {

// The value a plugedit row names (" 79.9 WB" -> 7990) and its code.
uint16_t row_value(int row) {
  const std::string name(plugedit::tone_row(row).name);
  return static_cast<uint16_t>(std::lround(std::stod(name.substr(0, 5)) * 100));
}

// The table holds each program's list exactly, by value: a change to
// either list (a value, a code, a row moved) fails here.
TEST(Tones, TheTableHoldsBothProgramsListsByValue) {
  int modgen_rows = 0, plugedit_rows = 0;
  uint16_t last = 0;
  for (const StandardTone& t : standard_tones()) {
    EXPECT_GT(t.centi, last) << "rising order";
    last = t.centi;
    if (t.modgen_row >= 0) {
      ++modgen_rows;
      EXPECT_EQ(modgen::ctcss[t.modgen_row].tone, t.centi) << "modgen row " << t.modgen_row;
      EXPECT_STREQ(modgen::ctcss[t.modgen_row].PL, t.code);
    }
    if (t.plugedit_row != 0) {
      ++plugedit_rows;
      EXPECT_EQ(row_value(t.plugedit_row), t.centi) << "plugedit row " << t.plugedit_row;
      EXPECT_EQ(std::string(plugedit::tone_row(t.plugedit_row).name.substr(6, 2)), t.code);
    }
  }
  EXPECT_EQ(modgen_rows, modgen::kListTones);
  EXPECT_EQ(plugedit_rows, plugedit::kToneRows - 1);  // row 1 is no tone
  EXPECT_EQ(plugedit_row_tone(7), 7990);
  EXPECT_EQ(plugedit_row_tone(43), 25470);
  EXPECT_EQ(modgen_row_of(7970), 5);
  EXPECT_EQ(plugedit_row_of(7970), 0);
}

// What plugedit's words give: each row's receive and transmit words, read
// with the radio's tone counts, lie nearer the table's value than any
// other tone of plugedit's: the value a plugedit module is shown with is
// what its bytes give.
TEST(Tones, PlugeditsWordsGiveItsValues) {
  for (int row = 2; row <= plugedit::kToneRows; ++row) {
    const plugedit::ToneRow& r = plugedit::tone_row(row);
    for (auto [pair, kind] :
         {std::pair{r.receive, modgen::kRxTone}, std::pair{r.transmit, modgen::kTxTone}}) {
      const int lo = std::stoi(std::string(pair.substr(0, 2)), nullptr, 16);
      const int hi = std::stoi(std::string(pair.substr(3, 2)), nullptr, 16);
      const uint16_t got = modgen::calc_pl(static_cast<uint16_t>(hi << 8 | lo), kind);
      EXPECT_EQ(plugedit_nearest(got), *plugedit_row_tone(row)) << "row " << row << " gives " << got;
      EXPECT_LE(std::abs(int{got} - int{*plugedit_row_tone(row)}), 10)
          << "row " << row << " gives " << got;
    }
  }
}

TEST(Tones, WhereAToneGoesInPlugedit) {
  EXPECT_EQ(plugedit_same_code(7970), 7990);    // WB
  EXPECT_EQ(plugedit_same_code(25410), 25470);  // 0Z
  EXPECT_EQ(plugedit_same_code(15980), std::nullopt);
  EXPECT_EQ(plugedit_same_code(6700), std::nullopt) << "plugedit has 67.0 itself";
  EXPECT_EQ(plugedit_nearest(15980), 16220);
  EXPECT_EQ(tone_shift_text(25410, 25470), "+0.60 Hz");
  EXPECT_EQ(tone_shift_text(7990, 7970), "-0.20 Hz");
}

}  // namespace
}  // namespace codeplug
