// Receive and transmit frequencies of a mode as synthesizer words, and the
// choice of the mode's synthesizer step.
//
// Frequencies are in units of 100 Hz (1440000 is 144.0000 MHz). Each
// direction holds a divide count N = 3*M + (1, 2 or 3), M = 63*coarse +
// 64*fine; the receive count is taken over the frequency plus 53.9 MHz.
// The receive word lives in the low nibbles of the record's five freq bytes,
// the transmit word in the high nibbles.
//
// Each codec is a function of one record (const where it only reads), and
// a refusal comes back as a value: the codecs make no sound and know no
// screen or program state. The forms that take a mode (an index into the
// program's image) are the editor's thin wrappers; those that sound the
// refusal are in refusal.h.
//
// Used by the screens:
//   frequency entry (RX/TX FREQ, simplex copy): domodrxfreq, domodtxfreq
//   repeater offset YES:      b_encode_freq_x(mode, 1, do_getsynstep(mode), f)
//   field shows and listing:  freq_text of decoderxfreq / decodetxfreq, synstep_text
#pragma once
#include <cstdint>
#include <string>

#include "modgen/image.h"

namespace modgen {

// Synthesizer steps in kHz by step index (bits 2-0 of timer). Only 1, 4 and 7
// are ever written; the others are kept as found in files and EPROMs.
extern const float x_step[8];

struct freq_rec {
  uint32_t freq;     // weight of the bit in M
  uint8_t fcx_byte;  // byte of the record's freq field, 0-4
  uint8_t fc_bit;    // bit within that byte's nibble, 0-3
};
// Coarse bits 9-0 (rows 0-9), fine bits 5-0 (rows 10-15), end row 16.
extern const freq_rec freqs[17];

extern const uint8_t invert[4];      // N mod 3 -> residue code
extern const uint8_t rev_invert[4];  // residue code -> N - 3*M

constexpr uint32_t kRxOffset = 539000;  // receive VCO sits 53.9 MHz above
constexpr uint32_t kMinFreq = 1400000;  // 140.0000 MHz
constexpr uint32_t kMaxFreq = 1900000;  // 190.0000 MHz
constexpr int kStep5k = 7, kStep6k25 = 4, kStep4k17 = 1;

void clearrx(uint8_t freqlist[5]);
void cleartx(uint8_t freqlist[5]);

// rxtx_flag: 0 receive, non-zero transmit. Encoding changes only that
// direction's nibbles and checks no range.
void b_encode_freq_x(x_channel_rec& rec, uint8_t rxtx_flag, int step, uint32_t q);
uint32_t b_decode_freq_x(const x_channel_rec& rec, uint8_t rxtx_flag, int step);

int do_getsynstep(const x_channel_rec& rec);
uint32_t decoderxfreq(const x_channel_rec& rec);
uint32_t decodetxfreq(const x_channel_rec& rec);

// A frequency in MHz as fields and listings show it: "146.5200", right-aligned
// in 8 characters.
std::string freq_text(uint32_t freq);
// The mode's synthesizer step in kHz: "5.00", "6.25", "4.17".
std::string synstep_text(const x_channel_rec& rec);

// Set one direction and choose the mode's step (5, 6.25 or 4.17 kHz, the
// nearest fit, earlier on a tie); the other direction is re-rounded to that
// step. Outside 140.0000-190.0000 MHz: Refusal::kFrequency, record unchanged.
[[nodiscard]] Refusal domodrxfreq(x_channel_rec& rec, uint32_t rxfreq);
[[nodiscard]] Refusal domodtxfreq(x_channel_rec& rec, uint32_t txfreq);

}  // namespace modgen
