#include "modgen/freq.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include "modgen/image.h"
#include "modgen/program_image.h"
#include "modgen/test_support.h"
#include "modgen/refusal.h"
#include "pc/speaker.h"

namespace modgen {
namespace {

using Nibbles = std::array<uint8_t, 5>;

Nibbles nibbles(int mode, uint8_t tx) {
  Nibbles n{};
  for (int i = 0; i < 5; ++i) n[i] = (image().channel[mode].freq[i] >> (tx ? 4 : 0)) & 0xF;
  return n;
}

using Freq = test_support::ModesTest;

TEST_F(Freq, WorkedExamplesGiveTheirNibbles) {
  struct Case {
    uint8_t tx;
    uint32_t q;
    Nibbles want;
  };
  const Case cases[] = {
      {1, 1465200, {0x6, 0x2, 0x6, 0x4, 0x2}},  // N 29304, coarse 153, fine 2
      {0, 1465200, {0x9, 0x3, 0x3, 0xC, 0x5}},
      {1, 1440000, {0x6, 0x2, 0x0, 0x5, 0x7}},
      {0, 1440000, {0x9, 0x2, 0xD, 0xD, 0xA}},
      {1, 1474300, {0x7, 0x1, 0x7, 0x3, 0xF}},  // the fixed nibbles
      {1, 1474250, {0x5, 0x1, 0x7, 0x3, 0xF}},
      {1, 1474350, {0x6, 0x1, 0x7, 0x3, 0xF}},
  };
  for (const Case& c : cases) {
    std::memset(rec().freq, 0, 5);
    b_encode_freq_x(0, c.tx, kStep5k, c.q);
    EXPECT_EQ(nibbles(0, c.tx), c.want) << (c.tx ? "tx " : "rx ") << c.q;
    EXPECT_EQ(b_decode_freq_x(0, c.tx, kStep5k), c.q) << c.q;
  }
}

TEST_F(Freq, FixedNibblesOnlyInsideTheirBandAndOnlyAt5k) {
  // Just outside 147.4250-147.4350 MHz the ordinary division applies.
  for (uint32_t q : {1474249u, 1474351u}) {
    b_encode_freq_x(0, 1, kStep5k, q);
    EXPECT_NE(nibbles(0, 1)[4], 0xF) << q;
    EXPECT_EQ(b_decode_freq_x(0, 1, kStep5k), std::lround(q / 50.0) * 50u) << q;
  }
  // At the other steps the band is divided like any other frequency and
  // decodes to the nearest step, not to 184.2938 MHz.
  b_encode_freq_x(0, 1, kStep6k25, 1474300);
  EXPECT_EQ(b_decode_freq_x(0, 1, kStep6k25), 1474313u);  // 23589 x 6.25 kHz
  b_encode_freq_x(0, 1, kStep4k17, 1474300);
  EXPECT_EQ(b_decode_freq_x(0, 1, kStep4k17), 1474292u);  // 35383 x 4.1666665 kHz
}

TEST_F(Freq, TransmitInFixedBandSurvivesAReceiveThatPicksAnotherStep) {
  ASSERT_EQ(domodtxfreq(0, 1474300), 1474300);
  ASSERT_EQ(do_getsynstep(0), kStep5k);
  ASSERT_EQ(domodrxfreq(0, 1465125), 1465125);
  EXPECT_EQ(do_getsynstep(0), kStep6k25);
  EXPECT_EQ(decoderxfreq(0), 1465125u);
  EXPECT_EQ(decodetxfreq(0), 1474313u);
}

TEST_F(Freq, StepChoice) {
  struct Case {
    uint8_t tx;
    uint32_t q;
    int step;
    uint32_t decoded;
  };
  const Case cases[] = {
      {0, 1465125, kStep6k25, 1465125},  // only 6.25 kHz meets it
      {1, 1465125, kStep6k25, 1465125}, {0, 1465200, kStep5k, 1465200}, {1, 1465200, kStep5k, 1465200},
      {1, 1465001, kStep5k, 1465000},    // all three 100 Hz off: the first tried
      {1, 1465194, kStep5k, 1465200},    // 5 and 6.25 kHz tie at 600 Hz
      {1, 1465046, kStep5k, 1465050},    // 5 and 4.17 kHz tie at 400 Hz
      {1, 1465073, kStep6k25, 1465063},  // 6.25 and 4.17 kHz tie, 5 kHz worse
      {1, 1465057, kStep6k25, 1465063},  // 6.25 kHz nearest
      {1, 1465026, kStep4k17, 1465042},  // 4.17 kHz nearest
  };
  for (const Case& c : cases) {
    fresh_program();
    rec().timer = 0xA8 | kStep4k17;  // the time-out bits must stay
    const int32_t got = c.tx ? domodtxfreq(0, c.q) : domodrxfreq(0, c.q);
    EXPECT_EQ(got, static_cast<int32_t>(c.q));
    EXPECT_EQ(do_getsynstep(0), c.step) << c.q;
    EXPECT_EQ(rec().timer & 0xF8, 0xA8);
    EXPECT_EQ(c.tx ? decodetxfreq(0) : decoderxfreq(0), c.decoded) << c.q;
  }
}

TEST_F(Freq, RangeLimitsBeepAndLeaveTheRecord) {
  struct Case {
    uint32_t q;
    bool accepted;
  };
  const Case cases[] = {
      {1399999, false}, {1400000, true}, {1900000, true}, {1900001, false}, {0, false}};
  for (const Case& c : cases) {
    for (uint8_t tx : {uint8_t{0}, uint8_t{1}}) {
      fresh_program();
      x_channel_rec before = rec();
      const int bells = pc::bells_rung();
      const int32_t got = tx ? domodtxfreq(0, c.q) : domodrxfreq(0, c.q);
      if (c.accepted) {
        EXPECT_EQ(got, static_cast<int32_t>(c.q));
        EXPECT_EQ(pc::bells_rung(), bells);
        EXPECT_EQ(tx ? decodetxfreq(0) : decoderxfreq(0), c.q);
      } else {
        EXPECT_EQ(got, 0) << c.q;
        EXPECT_EQ(pc::bells_rung(), bells + 1) << c.q;
        EXPECT_EQ(std::memcmp(&before, &rec(), sizeof before), 0) << c.q;
      }
    }
  }
}

TEST_F(Freq, RecordFormsRefuseAsAValueAndLeaveTheImage) {
  const x_channel_rec image_before = rec(0);
  const int bells = pc::bells_rung();
  x_channel_rec r = default_record();
  const x_channel_rec before = r;
  EXPECT_EQ(domodrxfreq(r, kMinFreq - 1), Refusal::kFrequency);
  EXPECT_EQ(domodtxfreq(r, kMaxFreq + 1), Refusal::kFrequency);
  EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
  EXPECT_EQ(domodtxfreq(r, 1465125), Refusal::kNone);
  EXPECT_EQ(do_getsynstep(r), kStep6k25);
  EXPECT_EQ(decodetxfreq(r), 1465125u);
  EXPECT_EQ(pc::bells_rung(), bells);
  EXPECT_EQ(std::memcmp(&rec(0), &image_before, sizeof image_before), 0);
}

TEST_F(Freq, NewStepReroundsTheOtherDirection) {
  ASSERT_EQ(domodrxfreq(0, 1465200), 1465200);
  ASSERT_EQ(domodtxfreq(0, 1465125), 1465125);
  EXPECT_EQ(do_getsynstep(0), kStep6k25);
  EXPECT_EQ(decodetxfreq(0), 1465125u);
  EXPECT_EQ(decoderxfreq(0), 1465188u);
  // And back: a 5 kHz receive frequency pulls the step back, the transmit
  // frequency moves to the 5 kHz raster.
  ASSERT_EQ(domodrxfreq(0, 1465200), 1465200);
  EXPECT_EQ(do_getsynstep(0), kStep5k);
  EXPECT_EQ(decodetxfreq(0), 1465150u);
}

TEST_F(Freq, StepChoiceWorksOnAnyRecordOfTheImage) {
  ASSERT_EQ(domodtxfreq(31, 1465125), 1465125);
  EXPECT_EQ(do_getsynstep(31), kStep6k25);
  EXPECT_EQ(decodetxfreq(31), 1465125u);
  EXPECT_EQ(decodetxfreq(30), 1440000u);
}

// Every frequency on a step's raster within 140-190 MHz decodes to itself at
// that step, and encoding one direction leaves the other's nibbles alone.
TEST_F(Freq, RasterRoundTripsInBothDirections) {
  for (int step : {kStep5k, kStep6k25, kStep4k17}) {
    const double unit = static_cast<double>(x_step[step]) * 10.0;  // 100 Hz per step
    for (uint8_t tx : {uint8_t{0}, uint8_t{1}}) {
      const uint32_t off = tx ? 0 : kRxOffset;
      const uint32_t first = static_cast<uint32_t>(std::ceil((kMinFreq + off) / unit));
      const uint32_t last = static_cast<uint32_t>(std::floor((kMaxFreq + off) / unit));
      int checked = 0;
      for (uint32_t n = first; n <= last; ++n) {
        const uint32_t q = static_cast<uint32_t>(std::trunc(n * unit + 0.5)) - off;
        if (q < kMinFreq || q > kMaxFreq) continue;
        // Fill the other direction with a pattern that must survive.
        for (int i = 0; i < 5; ++i) rec().freq[i] = static_cast<uint8_t>(0x5A ^ (n + i * 37));
        uint8_t other[5];
        for (int i = 0; i < 5; ++i) other[i] = rec().freq[i] & (tx ? 0x0F : 0xF0);
        b_encode_freq_x(0, tx, step, q);
        ASSERT_EQ(b_decode_freq_x(0, tx, step), q) << "step " << step << " tx " << +tx;
        for (int i = 0; i < 5; ++i) ASSERT_EQ(rec().freq[i] & (tx ? 0x0F : 0xF0), other[i]);
        ++checked;
      }
      EXPECT_GT(checked, 7000) << "step " << step;
    }
  }
}

// Bits the closed form gives for M: fine A = M mod 63, coarse (M div 63 - A)
// mod 1024, at the positions of the table.
Nibbles closed_form(uint32_t m) {
  const uint32_t a = m % 63;
  const uint32_t coarse = (m / 63 - a) & 0x3FF;
  Nibbles n{};
  for (int i = 0; i < 10; ++i)
    if (coarse & (1u << (9 - i))) n[freqs[i].fcx_byte] |= static_cast<uint8_t>(1u << freqs[i].fc_bit);
  for (int i = 10; i < 16; ++i)
    if (a & (1u << (15 - i))) n[freqs[i].fcx_byte] |= static_cast<uint8_t>(1u << freqs[i].fc_bit);
  return n;
}

// At an index of 0.1 kHz a transmit frequency q gives N = q, so q = 3M + 1
// reaches each M directly.
TEST_F(Freq, TableWalkEqualsClosedFormForEveryM) {
  constexpr int kStep100Hz = 2;
  for (uint32_t m = 0; m <= 64511; ++m) {
    b_encode_freq_x(0, 1, kStep100Hz, 3 * m + 1);
    Nibbles got = nibbles(0, 1);
    ASSERT_EQ(got[0], 0x5u) << m;  // 01 and residue code 1
    got[0] = 0;
    ASSERT_EQ(got, closed_form(m)) << "M " << m;
    // Decoding gives M back wherever coarse does not wrap (M div 63 not
    // below M mod 63), which every frequency from 140 MHz up meets.
    if (m / 63 >= m % 63) {
      ASSERT_EQ(b_decode_freq_x(0, 1, kStep100Hz), 3 * m + 1) << "M " << m;
    }
  }
}

TEST_F(Freq, ResidueCodes) {
  // Residue 0, 1, 2 of N are stored as codes 2, 1, 3; code 0 reads as 2.
  const uint32_t q[3] = {1440000, 1440050, 1440100};  // N 28800, 28801, 28802
  const uint8_t code[3] = {2, 1, 3};
  for (int i = 0; i < 3; ++i) {
    b_encode_freq_x(0, 1, kStep5k, q[i]);
    EXPECT_EQ(nibbles(0, 1)[0], 0x4 | code[i]);
    EXPECT_EQ(decodetxfreq(0), q[i]);
  }
  b_encode_freq_x(0, 1, kStep5k, q[0]);  // M 9599, N = 3M + 3
  rec().freq[0] &= 0xCF;                 // code 0: N = 3M + 2
  EXPECT_EQ(decodetxfreq(0), 1439950u);
}

TEST_F(Freq, ClearHelpersTouchOnlyTheirNibbles) {
  uint8_t f[5] = {0x12, 0x34, 0x56, 0x78, 0x9A};
  clearrx(f);
  EXPECT_EQ(std::memcmp(f, "\x10\x30\x50\x70\x90", 5), 0);
  uint8_t g[5] = {0x12, 0x34, 0x56, 0x78, 0x9A};
  cleartx(g);
  EXPECT_EQ(std::memcmp(g, "\x02\x04\x06\x08\x0A", 5), 0);
}

// Records from files can hold any byte: every step index decodes and
// re-encodes without a fault, the unused ones with their table values.
TEST_F(Freq, ForeignStepIndicesAreHarmless) {
  for (int step = 0; step < 8; ++step) {
    fresh_program();
    rec().timer = static_cast<uint8_t>(0x58 | step);
    (void)decoderxfreq(0);
    (void)decodetxfreq(0);
    b_encode_freq_x(0, 1, step, 1465200);
    b_encode_freq_x(0, 0, step, 1465200);
    EXPECT_EQ(domodrxfreq(0, 1465200), 1465200);
    EXPECT_EQ(decoderxfreq(0), 1465200u);
  }
  fresh_program();
  b_encode_freq_x(0, 1, 0, 1465200);  // no step at index 0
  EXPECT_EQ(b_decode_freq_x(0, 1, 0), 0u);
}

}  // namespace
}  // namespace modgen
