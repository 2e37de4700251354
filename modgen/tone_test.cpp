#include "modgen/tone.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "modgen/image.h"
#include "modgen/program_image.h"
#include "modgen/test_support.h"
#include "modgen/refusal.h"
#include "pc/speaker.h"

namespace modgen {
namespace {

class Tone : public test_support::ModesTest {
 protected:
  uint16_t& word(uint8_t kind) { return kind == kTxTone ? rec().tx_pl : rec().rx_pl; }
  std::string text(uint8_t kind) {
    char buf[kToneTextSize];
    if (kind == kTxTone)
      do_showpl(0, buf);
    else
      do_showctcss(0, buf);
    return buf;
  }
};

TEST_F(Tone, WorkedToneWords) {
  struct Case {
    uint16_t tone;
    uint8_t kind;
    uint16_t word;
    uint16_t back;
  };
  const Case cases[] = {
      {6700, kTxTone, 0x3B45, 6700},    // count 1210
      {6700, kRxTone, 0x2FFD, 6700},    // count 4098
      {10000, kTxTone, 0x38F1, 10001},  // count 1806
  };
  for (const Case& c : cases) {
    EXPECT_EQ(calc_tone(c.tone, c.kind), c.word) << c.tone;
    EXPECT_EQ(calc_pl(c.word, c.kind), c.back) << c.tone;
    EXPECT_EQ(calc_pl(c.word | 0xC000, c.kind), c.back) << "bits 15-14 play no part";
  }
  EXPECT_EQ(calc_tone(6700, 0), 0x3FF ^ 250) << "kind 0 keeps 10 bits";
}

TEST_F(Tone, WorkedTexts) {
  set_tone_list(0, kTxTone, 0);  // 67.0 Hz
  set_autosel(0, kTxTone, true);
  EXPECT_EQ(text(kTxTone), " 67.0 (XZ), Auto-Select");
  set_tone_list(0, kTxTone, 12);  // 100.0 Hz, reads back as 100.01
  EXPECT_EQ(text(kTxTone), "100.0 (1Z), No Auto-Select");

  struct Case {
    uint16_t w;
    const char* want;
  };
  const Case cases[] = {
      {0xFFDF, "Disabled, Auto-Select"},
      {0x7FDF, "Disabled, No Auto-Select"},
      {0xFFFF, "Disabled, Auto-Select"},
      {0x4000, "Disabled, No Auto-Select"},
  };
  for (const Case& c : cases) {
    for (uint8_t kind : {kTxTone, kRxTone}) {
      word(kind) = c.w;
      EXPECT_EQ(text(kind), c.want) << std::hex << c.w;
    }
  }
}

TEST_F(Tone, CustomToneShowsTheEndRowCode) {
  EXPECT_EQ(set_tone_custom(0, kRxTone, 15000), 15000);
  EXPECT_EQ(calc_pl(rec().rx_pl, kRxTone), 15000);
  EXPECT_EQ(text(kRxTone), "150.0 (--), No Auto-Select");
  set_autosel(0, kRxTone, true);
  EXPECT_EQ(text(kRxTone), "150.0 (--), Auto-Select");
  EXPECT_EQ(rec().tx_pl, 0xFFFF) << "the other word stays";
}

// Every list tone, read back from its word, finds its own row whatever its
// rounding; tones halfway between list tones find none.
TEST_F(Tone, EveryListToneFindsItsOwnCode) {
  for (uint8_t kind : {kTxTone, kRxTone}) {
    for (int i = 0; i < kListTones; ++i) {
      ASSERT_EQ(set_tone_list(0, kind, i), 1);
      const uint16_t back = calc_pl(word(kind), kind);
      EXPECT_LE(back > ctcss[i].tone ? back - ctcss[i].tone : ctcss[i].tone - back, 3) << i;
      char want[kToneTextSize];
      std::snprintf(want, sizeof want, "%5.1f (%s), No Auto-Select",
                    static_cast<double>(static_cast<float>(back / 100.0)), ctcss[i].PL);
      EXPECT_EQ(text(kind), want) << "kind " << +kind << " row " << i;
      if (i + 1 < kListTones) {
        set_tone_custom(0, kind, (ctcss[i].tone + ctcss[i + 1].tone) / 2);
        EXPECT_NE(text(kind).find("(--)"), std::string::npos) << text(kind);
      }
    }
  }
}

TEST_F(Tone, ToneListRowsOutsideTheListChangeNothing) {
  for (int row : {-3, -2, -1, 20 + kListTones, kListTones}) {
    EXPECT_EQ(set_tone_list(0, kTxTone, row), 0) << row;
    EXPECT_EQ(rec().tx_pl, 0xFFFF);
  }
  EXPECT_STREQ(ctcss[kListTones].PL, "--");
  EXPECT_EQ(ctcss[kListTones].tone, 0);
}

TEST_F(Tone, CustomToneLimits) {
  // Transmit: up to 300.00 Hz; receive: up to the last tone whose count fits
  // 14 bits, never a cut count (300.00 Hz cut would read back as 32.14 Hz).
  EXPECT_EQ(max_custom_tone(kTxTone), 30000);
  EXPECT_EQ(max_custom_tone(kRxTone), 26784);
  struct Case {
    uint8_t kind;
    int32_t entered;
    int32_t stored;
    uint16_t back;
  };
  const Case cases[] = {
      {kTxTone, 35000, 30000, 30002}, {kTxTone, 30000, 30000, 30002}, {kRxTone, 30000, 26784, 26784},
      {kRxTone, 26785, 26784, 26784}, {kRxTone, 26784, 26784, 26784}, {kRxTone, 0, 0, 0},
  };
  for (const Case& c : cases) {
    fresh_program();
    EXPECT_EQ(set_tone_custom(0, c.kind, c.entered), c.stored) << c.entered;
    EXPECT_EQ(word(c.kind) & 0xC000, 0);
    EXPECT_EQ(calc_pl(word(c.kind), c.kind), c.back) << c.entered;
  }
  fresh_program();
  EXPECT_EQ(set_tone_custom(0, kTxTone, -1), -1);
  EXPECT_EQ(rec().tx_pl, 0xFFFF) << "Escape keeps the tone";
}

TEST_F(Tone, DisabledAndAutoSelectKeepTheRestOfTheWord) {
  set_tone_list(0, kTxTone, 0);
  set_tone_disabled(0, kTxTone);
  EXPECT_EQ(rec().tx_pl, 0xFFDF);
  set_autosel(0, kTxTone, false);
  EXPECT_EQ(rec().tx_pl, 0x7FDF);
  set_autosel(0, kTxTone, true);
  EXPECT_EQ(rec().tx_pl, 0xFFDF);
  set_tone_list(0, kRxTone, 0);
  set_autosel(0, kRxTone, true);
  EXPECT_EQ(rec().rx_pl, 0xAFFD);
  EXPECT_EQ(rec().tx_pl, 0xFFDF);
}

TEST_F(Tone, DefaultOptionsReadBack) {
  EXPECT_EQ(grabtot(0), 20u);
  EXPECT_NE(grabsqltype(0), 0);
  EXPECT_NE(grabscan(0), 0);
  EXPECT_EQ(grabtalkback(0), 0);
  EXPECT_EQ(grabscantype(0), 0);
  EXPECT_EQ(grabprio1(0), 0);
  EXPECT_EQ(grabprio2(0), 0);
  for (int n = 1; n <= 32; ++n) EXPECT_NE(grabscanlist(0, n), 0u) << n;
}

TEST_F(Tone, TimeOutCodes) {
  struct Case {
    uint8_t timer;
    int code;
    uint8_t want;
  };
  const Case cases[] = {{0x00, 0, 0xF8},  {0x5F, 0, 0xFF},  {0x5F, 31, 0x07},
                        {0xFC, 31, 0x04}, {0x07, 20, 0x5F}, {0x01, 1, 0xF1}};
  for (const Case& c : cases) {
    rec().timer = c.timer;
    EXPECT_EQ(set_tot(0, c.code), 1);
    EXPECT_EQ(rec().timer, c.want) << c.code;
    EXPECT_EQ(grabtot(0), static_cast<unsigned>(c.code));
  }
  for (int bad : {-1, 32}) {
    EXPECT_EQ(set_tot(0, bad), 0);
    EXPECT_EQ(rec().timer, 0xF1);
  }
}

TEST_F(Tone, TogglesFlipOneBitAndRestore) {
  struct Case {
    void (*tog)(int);
    uint8_t x_channel_rec::*field;
    uint8_t bit;
  };
  const Case cases[] = {{do_togsquelchtype, &x_channel_rec::prio1, 0x20},
                        {do_togscan, &x_channel_rec::prio1, 0x40},
                        {do_togtalkback, &x_channel_rec::prio2, 0x20}};
  for (const Case& c : cases) {
    for (uint8_t start : {uint8_t{0x00}, uint8_t{0x9F}, uint8_t{0xFF}, uint8_t{0x6A}}) {
      rec().*c.field = start;
      c.tog(0);
      EXPECT_EQ(rec().*c.field, start ^ c.bit);
      c.tog(0);
      EXPECT_EQ(rec().*c.field, start);
    }
  }
  rec().prio1 = 0x80 | 0x20 | 7;
  do_togsquelchtype(0);
  EXPECT_EQ(grabsqltype(0), 0);
  EXPECT_EQ(grabprio1(0), 7);
  EXPECT_EQ(grabscan(0), 0);
}

TEST_F(Tone, ScanTypeRowsAndBits) {
  const uint8_t bits[4] = {0x80, 0xC0, 0x40, 0x00};  // No Scan, Non-, Single, Dual
  for (int row = 0; row < 4; ++row) {
    rec().prio2 = 0x3F & (0x25 + row);
    EXPECT_EQ(set_scantype(0, row), 1);
    EXPECT_EQ(rec().prio2, bits[row] | (0x3F & (0x25 + row))) << row;
    EXPECT_EQ(grabscantype(0), row);
  }
  EXPECT_STREQ(gscantype[grabscantype(0)], "Dual Priority  ");
  EXPECT_STREQ(gscantype[2], "Single Priority");
  EXPECT_EQ(set_scantype(0, 4), 0);
  EXPECT_EQ(set_scantype(0, -1), 0);
  EXPECT_EQ(grabscantype(0), 3);
}

TEST_F(Tone, PriorityModes) {
  rec().prio1 = 0xE0 | 4;
  rec().prio2 = 0xA0 | 9;
  int bells = pc::bells_rung();
  EXPECT_EQ(set_prio1(0, 32), 1);
  EXPECT_EQ(rec().prio1, 0xFF) << "1Fh, bits 7-5 kept";
  EXPECT_EQ(set_prio2(0, 1), 1);
  EXPECT_EQ(rec().prio2, 0xA0);
  EXPECT_EQ(grabprio1(0), 31);
  EXPECT_EQ(pc::bells_rung(), bells);
  for (int bad : {0, 33, -1}) {
    EXPECT_EQ(set_prio1(0, bad), 0);
    EXPECT_EQ(set_prio2(0, bad), 0);
  }
  EXPECT_EQ(pc::bells_rung(), bells + 6);
  EXPECT_EQ(rec().prio1, 0xFF);
  EXPECT_EQ(rec().prio2, 0xA0);
}

TEST_F(Tone, ScanListBits) {
  const uint8_t* b = image().bytes();
  EXPECT_EQ(do_togscanlist(0, 1), 1);
  EXPECT_EQ(b[3], 0x7F) << "mode 1 is bit 7 of byte 3";
  EXPECT_EQ(grabscanlist(0, 1), 0u);
  EXPECT_NE(grabscanlist(0, 2), 0u);
  EXPECT_EQ(do_togscanlist(0, 32), 1);
  EXPECT_EQ(b[0], 0xFE) << "mode 32 is bit 0 of byte 0";
  EXPECT_EQ(do_togscanlist(0, 9), 1);
  EXPECT_EQ(b[2], 0x7F) << "mode 9 is bit 7 of byte 2";
  EXPECT_EQ(rec().scan, 0x7F7FFFFEu);
  do_togscanlist(0, 1);
  do_togscanlist(0, 9);
  do_togscanlist(0, 32);
  EXPECT_EQ(rec().scan, 0xFFFFFFFFu);
  EXPECT_EQ(do_togscanlist(0, 0), 0);
  EXPECT_EQ(do_togscanlist(0, 33), 0);
  EXPECT_EQ(rec().scan, 0xFFFFFFFFu);
}

TEST_F(Tone, RecordIndexOutsideTheImageIsHarmless) {
  char buf[kToneTextSize] = "x";
  do_showpl(kRecords, buf);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(set_tot(-1, 3), 0);
  EXPECT_EQ(set_tone_list(kRecords, kTxTone, 0), 0);
  EXPECT_EQ(grabscanlist(kRecords, 1), 0u);
  do_togscan(-5);
  // The texts of a mode outside the image are those of every field 0.
  for (int mode : {-1, kRecords}) {
    EXPECT_STREQ(sqltype_text(mode), "RCS only");
    EXPECT_STREQ(scan_text(mode), "Selectable");
    EXPECT_STREQ(scantype_text(mode), gscantype[0]);
    EXPECT_STREQ(talkback_text(mode), "Enabled");
    EXPECT_EQ(scanlist_text(mode, '*', '.'), std::string(kMaxModes, '*'));
    EXPECT_EQ(synstep_text(mode), "0.00");
  }
}

// The codecs on a record of their own: refusals come back as values, with no
// sound, and neither the record nor the program's image changes.
TEST_F(Tone, RecordFormsReportRefusalsWithoutASound) {
  struct Case {
    const char* what;
    Refusal (*write)(x_channel_rec&);
    Refusal want;
  };
  const Case cases[] = {
      {"priority-1 33", [](x_channel_rec& r) { return set_prio1(r, 33); }, Refusal::kMode},
      {"priority-2 0", [](x_channel_rec& r) { return set_prio2(r, 0); }, Refusal::kMode},
      {"scan list 33", [](x_channel_rec& r) { return do_togscanlist(r, 33); }, Refusal::kMode},
      {"time-out 32", [](x_channel_rec& r) { return set_tot(r, 32); }, Refusal::kCode},
      {"scan type 4", [](x_channel_rec& r) { return set_scantype(r, 4); }, Refusal::kCode},
      {"tone row 42", [](x_channel_rec& r) { return set_tone_list(r, kTxTone, kListTones); },
       Refusal::kCode},
      {"priority-1 32", [](x_channel_rec& r) { return set_prio1(r, 32); }, Refusal::kNone},
  };
  const x_channel_rec image_before = rec(0);
  const int bells = pc::bells_rung();
  for (const Case& c : cases) {
    x_channel_rec r = default_record();
    const x_channel_rec before = r;
    EXPECT_EQ(c.write(r), c.want) << c.what;
    if (c.want != Refusal::kNone) {
      EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0) << c.what;
    }
  }
  EXPECT_EQ(pc::bells_rung(), bells);
  EXPECT_EQ(std::memcmp(&rec(0), &image_before, sizeof image_before), 0);

  // What the editor's form shows is the record form's text of the same bytes.
  x_channel_rec r = default_record();
  ASSERT_EQ(set_tone_list(r, kRxTone, 0), Refusal::kNone);
  set_autosel(r, kRxTone, false);
  char buf[kToneTextSize];
  do_showctcss(r, buf);
  EXPECT_STREQ(buf, " 67.0 (XZ), No Auto-Select");
  EXPECT_STREQ(sqltype_text(r), "Carrier and RCS");
  EXPECT_EQ(scanlist_text(r, '+', '-'), std::string(32, '-'));
}

TEST_F(Tone, ForeignWordsShowTheirOwnTone) {
  // Count 16383 on transmit stands for 907.2 Hz, beyond 16 bits of 0.01 Hz.
  rec().tx_pl = 0x0000;
  EXPECT_EQ(text(kTxTone), "907.2 (--), No Auto-Select");
  rec().rx_pl = 0x8000;
  EXPECT_EQ(text(kRxTone), "267.8 (--), Auto-Select");
}

}  // namespace
}  // namespace modgen
