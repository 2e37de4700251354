// The module image: 128 mode records of 16 bytes, exactly as they stand in
// the radio's EPROM, and the editor's place in it. The program's one image
// is modgen's state, not the codec's (program_image.h).
#pragma once
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace modgen {

// One mode. Multi-byte fields are little-endian in the module; the layout
// below is that of the module byte for byte (checked at compile time).
struct x_channel_rec {
  uint32_t scan;    // scan list: bit 31-(n-1) for mode n, set = not in the list
  uint16_t tx_pl;   // transmit tone word
  uint16_t rx_pl;   // receive tone word
  uint8_t timer;    // bits 2-0 step index, bits 7-3 31 - time-out code
  uint8_t prio2;    // bits 4-0 priority-2 mode - 1, bit 5 talkback, bits 7-6 scan type
  uint8_t prio1;    // bits 4-0 priority-1 mode - 1, bit 5 squelch, bit 6 scan mode, bit 7 kept
  uint8_t freq[5];  // receive word in the low nibbles, transmit word in the high nibbles
};
static_assert(sizeof(x_channel_rec) == 16);
static_assert(offsetof(x_channel_rec, tx_pl) == 4 && offsetof(x_channel_rec, rx_pl) == 6);
static_assert(offsetof(x_channel_rec, timer) == 8 && offsetof(x_channel_rec, prio2) == 9);
static_assert(offsetof(x_channel_rec, prio1) == 10 && offsetof(x_channel_rec, freq) == 11);
static_assert(std::endian::native == std::endian::little,
              "records are moved as raw bytes; the module is little-endian");

constexpr int kRecords = 128;
constexpr int kMaxModes = 32;
constexpr int kImageBytes = kRecords * 16;

struct Image {
  x_channel_rec channel[kRecords];
  uint16_t max_chan;  // modes in use - 1 (0-31)
  int curmode;        // record index the editor shows (0-31)
  int band;           // row of radiotype shown as the band
  int radio;          // row of syntortype shown as the radio type

  uint8_t* bytes() { return reinterpret_cast<uint8_t*>(channel); }
  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(channel); }
};

// The number of modes in use, 1-32: what files, listings and the programmer
// take (a count above 32 stands for all of them).
inline int modes_in_use(const Image& img) { return std::min<int>(img.max_chan, kMaxModes - 1) + 1; }

extern const char radiotype[8][24];
extern const char syntortype[6][10];

// modgen's default mode: 144.0000 MHz both ways at 5 kHz, tones disabled,
// time-out 5.00 min, no scan.
x_channel_rec default_record();

// Why a codec did not take a value; the record is then unchanged. The codecs
// only report it: the editor's forms that take a mode answer with refuse().
enum class Refusal : uint8_t {
  kNone,       // taken
  kFrequency,  // outside 140.0000-190.0000 MHz
  kMode,       // a priority or scan-list mode outside 1-32
  kCode,       // a time-out code, list row or scan-type row outside its table
};

}  // namespace modgen
