#include "modgen/freq.h"

#include <cmath>
#include <cstdio>

#include "modgen/image.h"

namespace modgen {

const float x_step[8] = {0.0f, 4.1666665f, 0.1f, 0.1f, 6.25f, 0.1f, 0.1f, 5.0f};

const freq_rec freqs[17] = {
    {32256, 1, 3}, {16128, 1, 2}, {8064, 1, 1}, {4032, 1, 0}, {2016, 2, 3}, {1008, 2, 2},
    {504, 2, 1},   {252, 2, 0},   {126, 3, 3},  {63, 3, 2},   {32, 3, 1},   {16, 3, 0},
    {8, 4, 3},     {4, 4, 2},     {2, 4, 1},    {1, 4, 0},    {0, 0, 0},
};

const uint8_t invert[4] = {2, 1, 3, 0};
const uint8_t rev_invert[4] = {2, 1, 3, 2};

namespace {

constexpr int kFirstFine = 10;
constexpr int kPairDistance = 6;  // fine row i pairs with coarse row i - 6

// Cut toward zero and keep the low 32 bits. A step of 0.0 read from a file
// gives an infinite quotient; it stores 0 rather than anything undefined.
uint32_t trunc_u32(double v) {
  if (!std::isfinite(v)) return 0;
  double t = std::fmod(std::trunc(v), 4294967296.0);
  if (t < 0) t += 4294967296.0;
  return static_cast<uint32_t>(t);
}

double step_khz(int step) { return static_cast<double>(x_step[step & 7]); }

int shift_of(uint8_t rxtx_flag) { return rxtx_flag ? 4 : 0; }
uint32_t offset_of(uint8_t rxtx_flag) { return rxtx_flag ? 0 : kRxOffset; }

uint8_t row_mask(int row, int shift) { return static_cast<uint8_t>(1u << (freqs[row].fc_bit + shift)); }

}  // namespace

void clearrx(uint8_t freqlist[5]) {
  for (int i = 0; i < 5; ++i) freqlist[i] &= 0xF0;
}

void cleartx(uint8_t freqlist[5]) {
  for (int i = 0; i < 5; ++i) freqlist[i] &= 0x0F;
}

void b_encode_freq_x(x_channel_rec& rec, uint8_t rxtx_flag, int step, uint32_t q) {
  const int shift = shift_of(rxtx_flag);

  uint8_t lfreq[5];
  for (int i = 0; i < 5; ++i) lfreq[i] = rec.freq[i];
  if (rxtx_flag)
    cleartx(lfreq);
  else
    clearrx(lfreq);

  const uint32_t vco = q + offset_of(rxtx_flag);
  const uint32_t n = trunc_u32(static_cast<double>(vco) / step_khz(step) / 10.0 + 0.5);
  const uint32_t r = n % 3;
  const uint8_t marker = rxtx_flag ? 4 : 8;
  lfreq[0] |= static_cast<uint8_t>((marker ^ invert[r]) << shift);
  uint32_t m = (r != 0) ? (n - r) / 3 : (n - 3) / 3;

  // 147.4250-147.4350 MHz transmit at 5 kHz: the module carries coarse 92,
  // fine 63 for these, the same division as coarse 156, fine 0.
  if (rxtx_flag && (step & 7) == kStep5k && q >= 1474250 && q <= 1474350) {
    lfreq[1] |= static_cast<uint8_t>(0x1 << shift);
    lfreq[2] |= static_cast<uint8_t>(0x7 << shift);
    lfreq[3] |= static_cast<uint8_t>(0x3 << shift);
    lfreq[4] |= static_cast<uint8_t>(0xF << shift);
  } else {
    for (int i = 0; freqs[i].freq != 0; ++i) {
      if (freqs[i].freq > m) continue;
      lfreq[freqs[i].fcx_byte] ^= row_mask(i, shift);
      m -= freqs[i].freq;
      if (i < kFirstFine) continue;
      // A fine bit is worth 64 of its weight in M; take the 63 back from
      // the coarse count by subtracting 1 at the coarse bit of equal rank.
      for (int j = i - kPairDistance; j >= 0; --j) {
        uint8_t& b = lfreq[freqs[j].fcx_byte];
        b ^= row_mask(j, shift);
        if ((b & row_mask(j, shift)) == 0) break;  // no further borrow
      }
    }
  }

  for (int i = 0; i < 5; ++i) rec.freq[i] = lfreq[i];
}

uint32_t b_decode_freq_x(const x_channel_rec& rec, uint8_t rxtx_flag, int step) {
  const int shift = shift_of(rxtx_flag);

  uint32_t m = 0;
  for (int i = 0; freqs[i].freq != 0; ++i) {
    if ((rec.freq[freqs[i].fcx_byte] & row_mask(i, shift)) == 0) continue;
    m += freqs[i].freq;
    if (i >= kFirstFine) m += freqs[i - kPairDistance].freq;
  }
  const uint32_t n = 3 * m + rev_invert[(rec.freq[0] >> shift) & 3];
  return trunc_u32(static_cast<double>(n) * step_khz(step) * 10.0 + 0.5) - offset_of(rxtx_flag);
}

int do_getsynstep(const x_channel_rec& rec) { return rec.timer & 7; }

uint32_t decoderxfreq(const x_channel_rec& rec) { return b_decode_freq_x(rec, 0, do_getsynstep(rec)); }
uint32_t decodetxfreq(const x_channel_rec& rec) { return b_decode_freq_x(rec, 1, do_getsynstep(rec)); }

std::string freq_text(uint32_t freq) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%8.4f", freq / 10000.0);
  return buf;
}

std::string synstep_text(const x_channel_rec& rec) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%4.2f", static_cast<double>(x_step[do_getsynstep(rec) & 7]));
  return buf;
}

namespace {

Refusal set_with_step_choice(x_channel_rec& rec, uint8_t dir, uint32_t f) {
  if (f < kMinFreq || f > kMaxFreq) return Refusal::kFrequency;
  const uint8_t other = dir ? 0 : 1;
  const uint32_t kept = b_decode_freq_x(rec, other, do_getsynstep(rec));

  static constexpr int kTrial[3] = {kStep5k, kStep6k25, kStep4k17};
  int best = kStep5k;
  uint32_t best_diff = 65535;
  x_channel_rec trial = rec;
  for (int step : kTrial) {
    b_encode_freq_x(trial, dir, step, f);
    const uint32_t got = b_decode_freq_x(trial, dir, step);
    if (got == f) {
      best = step;
      break;
    }
    const uint32_t diff = got > f ? got - f : f - got;
    if (diff < best_diff) {
      best_diff = diff;
      best = step;
    }
  }

  rec.timer = static_cast<uint8_t>((rec.timer & 0xF8) | best);
  b_encode_freq_x(rec, dir, best, f);
  b_encode_freq_x(rec, other, best, kept);
  return Refusal::kNone;
}

}  // namespace

Refusal domodrxfreq(x_channel_rec& rec, uint32_t rxfreq) { return set_with_step_choice(rec, 0, rxfreq); }
Refusal domodtxfreq(x_channel_rec& rec, uint32_t txfreq) { return set_with_step_choice(rec, 1, txfreq); }

}  // namespace modgen
