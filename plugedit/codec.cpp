#include "plugedit/codec.h"

#include <cstdint>

#include "plugedit/error_codes.h"

namespace plugedit {

namespace {

// A tone pair "XX YY" as the two cells it fills.
Cell pair_cell(std::string_view pair, std::size_t first) { return Cell{pair[first], pair[first + 1]}; }

// Record bytes that an empty channel has filled with FFh.
constexpr int kEmptyBytes[] = {4, 5, 6, 7, 9, 10};

}  // namespace

std::string encode_progress_text(int channel) { return std::to_string(channel); }

int encode(ChannelTable& table, Image& image, const EncodeProgress& progress, Fixed4 band_limit) {
  int err = 0;
  for (int n = 1; n <= kChannels; ++n) {
    if (progress) progress(n);
    Channel& ch = table[n];
    // A byte that does not fit is the statement that failed: its cell keeps
    // what it held and the record goes on.
    auto put = [&](int b, std::int64_t v) {
      if (v < 0 || v > 255) {
        err = error::kIllegalFunctionCall;
      } else {
        image.set_byte(cell_index(n, b), static_cast<std::uint8_t>(v));
      }
    };

    // Frequency digits of bytes 11-15: the transmit nibble first, then the
    // receive nibble.
    std::string tx(5, 'F');
    std::string rx(5, 'F');
    if (ch.XmtFreq.units > 0) {
      const FrequencySplit s = split_frequency(ch.XmtFreq);
      if (s.found) ch.Ref = 5000;
      const std::string range = ch.XmtFreq <= band_limit ? "11" : "01";
      tx = bits_to_hex(range + s.code) + bits_to_hex(s.bits.substr(0, 16));
    }
    if (ch.RcvFreq.units > 0) {
      const FrequencySplit s = split_receive(ch.RcvFreq);
      if (s.found) ch.Ref = 5000;
      const std::string range = ch.RcvFreq > band_limit ? "10" : "00";
      rx = bits_to_hex(range + s.code) + bits_to_hex(s.bits.substr(0, 16));
    }
    for (std::size_t k = 0; k < 5; ++k) {
      image.set_cell(cell_index(n, 11 + static_cast<int>(k)), Cell{tx[k], rx[k]});
    }

    // Scan list: channel 1 is bit 7 of byte 0, a clear bit means "in the list".
    for (int b = 0; b < 4; ++b) {
      int v = 0;
      for (int j = 0; j < 8; ++j) {
        const auto idx = static_cast<std::size_t>(8 * b + j);
        const bool listed = idx < ch.ScanList.size() && ch.ScanList[idx] == '0';
        v = v * 2 + (listed ? 0 : 1);
      }
      put(b, v);
    }

    // Scan type and priority channels.
    std::int64_t scan_type;
    std::int64_t p1 = 0;
    std::int64_t p2 = 0;
    if (ch.ScanList.find('0') == std::string::npos) {
      scan_type = 0x80;
      ch.P1 = 0;
      ch.P2 = 0;
    } else {
      scan_type = 0xC0;
      if (ch.P1 > 0) {
        p1 = ch.P1 - 1;
        scan_type = 0x40;
        if (ch.P2 > 0) {
          p2 = ch.P2 - 1;
          scan_type = 0x00;
        }
      }
    }
    put(9, scan_type + p2);
    put(10, 0x80 + p1);

    // Tones: the receive pair at bytes 6-7, the transmit pair at bytes 4-5.
    const ToneRow& rcv_tone = tone_row(ch.RcvPL);
    const ToneRow& xmt_tone = tone_row(ch.XmtPL);
    image.set_cell(cell_index(n, 6), pair_cell(rcv_tone.receive, 0));
    image.set_cell(cell_index(n, 7), pair_cell(rcv_tone.receive, 3));
    image.set_cell(cell_index(n, 4), pair_cell(xmt_tone.transmit, 0));
    image.set_cell(cell_index(n, 5), pair_cell(xmt_tone.transmit, 3));

    // Timer: inverted time-out code in bits 7-3; bits 2-0 set (tones on,
    // 5 kHz reference both ways).
    put(8, (31 - static_cast<std::int64_t>(ch.TOT)) * 8 + 7);

    // Empty channel: its transmit nibbles stay, the rest reads FFh.
    if (ch.RcvFreq.units == 0) {
      for (int b : kEmptyBytes) image.set_byte(cell_index(n, b), 0xFF);
      if (ch.XmtFreq.units == 0) image.set_byte(cell_index(n, 8), 0xFF);
    }
  }
  return err;
}

// ---------------------------------------------------------------------------

namespace {

// The receive offset as the radio's own decoder holds it: 53.9 in single
// precision, 53.900001525878906... It is a whole multiple of 2^-18, which
// lets decoding subtract it exactly.
constexpr float kReceiveOffsetF = 53.9F;
constexpr std::int64_t kOffsetScale = std::int64_t{1} << 18;
constexpr std::int64_t kOffsetNumerator =
    static_cast<std::int64_t>(static_cast<double>(kReceiveOffsetF) * kOffsetScale);
static_assert(static_cast<double>(kOffsetNumerator) ==
              static_cast<double>(kReceiveOffsetF) * kOffsetScale);

// BASIC's MID$: up to len characters from 1-based start; "" past the end.
std::string_view mid(std::string_view s, std::size_t start, std::size_t len) {
  if (start < 1 || start > s.size()) return {};
  return s.substr(start - 1, len);
}

// A string of '0'/'1' read as a binary number ("" reads 0).
int bits_value(std::string_view bits) {
  int v = 0;
  for (char c : bits) v = v * 2 + (c == '1' ? 1 : 0);
  return v;
}

// a / b (b > 0) to the nearest integer, halves away from zero.
std::int64_t div_round_half_away(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  const std::int64_t r = a % b;
  if (2 * (r < 0 ? -r : r) >= b) return a < 0 ? q - 1 : q + 1;
  return q;
}

int residue_value(std::string_view bits) {
  if (bits == "01") return 1;
  if (bits == "10") return 3;
  if (bits == "11") return 2;
  return 0;
}

struct Decoder {
  const Image& image;
  int n = 1;
  std::string last;  // bits of the last hex digit converted

  std::string digit_bits(int b, int digit) {
    last = hex_digit_to_bits(image.cell(cell_index(n, b))[static_cast<std::size_t>(digit)]);
    return last;
  }
  std::string byte_bits(int b) {
    std::string hi = digit_bits(b, 0);
    return hi + digit_bits(b, 1);
  }

  // One direction's frequency from the residue bits and the 16 bits of the
  // coarse and fine counts; `receive` subtracts the receive offset.
  static Fixed4 frequency(Fixed4 old, std::string_view residue_bits, const std::string& bits16,
                          int divisor, bool receive) {
    const int p = bits_value(mid(bits16, 1, 10));
    const int a = bits_value(mid(bits16, 11, 6));
    // The radio's word is a signed 16-bit sum: counts above 32767 wrap.
    const auto t = static_cast<std::int16_t>(static_cast<std::uint16_t>(63 * p + 64 * a));
    Fixed4 f = old;
    if (t > 0) {
      const std::int64_t steps = 3 * static_cast<std::int64_t>(t) + residue_value(residue_bits);
      if (receive) {
        // (steps / d - offset) MHz in 0.0001 units, over the denominator
        // d * 2^18. The single-precision offset is a shade above 53.9, so a
        // result halfway between two steps comes out below the half and
        // rounds down: 146.51875 gives 146.5187.
        const std::int64_t num =
            steps * Fixed4::kScale * kOffsetScale - kOffsetNumerator * Fixed4::kScale * divisor;
        f.units = div_round_half_away(num, divisor * kOffsetScale);
      } else {
        // With the 6.25 kHz reference a step is 62.5 units: a result exactly
        // halfway between two 0.0001 MHz steps rounds half away from zero.
        f.units = div_round_half_away(steps * Fixed4::kScale, divisor);
      }
    }
    if (bits16 == std::string(16, '1') || bits16 == std::string(16, '0')) f.units = 0;
    return f;
  }

  void channel(Channel& ch) {
    const std::string c11 = image.cell(cell_index(n, 11));
    const std::string c12 = image.cell(cell_index(n, 12));
    const std::string joined = c11 + c12;
    if (joined == "0000" || joined == "FFFF") return;

    const std::string xmt_pair = image.cell(cell_index(n, 4)) + " " + image.cell(cell_index(n, 5));
    const std::string rcv_pair = image.cell(cell_index(n, 6)) + " " + image.cell(cell_index(n, 7));
    ch.XmtPL = 1;
    ch.RcvPL = 1;
    for (int row = kToneRows; row >= 1; --row) {  // downwards: the first match wins
      if (tone_row(row).transmit == xmt_pair) ch.XmtPL = row;
      if (tone_row(row).receive == rcv_pair) ch.RcvPL = row;
    }

    if (image.cell(cell_index(n, 8)) == "00") return;

    const std::string timer = byte_bits(8);
    ch.TOT = 31 - bits_value(mid(timer, 1, 5));
    int rx_div = 200;
    int tx_div = 200;
    const std::string_view ref_bits = mid(timer, 7, 2);
    if (ref_bits == "11") {
      ch.Ref = 5000;
    } else if (ref_bits == "00") {
      ch.Ref = 6250;
      rx_div = tx_div = 160;
    } else if (ref_bits == "10") {
      ch.Ref = 6250;
      rx_div = 160;
    } else if (ref_bits == "01") {
      ch.Ref = 6250;
      tx_div = 160;
    }
    if (mid(timer, 6, 1) == "0") {
      ch.XmtPL = 0;
      ch.RcvPL = 0;
    }

    const std::string b9 = byte_bits(9);
    ch.P1 = 0;
    ch.P2 = 0;
    const std::string_view mode = mid(b9, 1, 2);
    if (mode == "00") ch.ScanMode = 0;
    if (mode == "01") ch.ScanMode = 1;
    if (mode == "10") ch.ScanMode = 2;
    if (mode == "11") ch.ScanMode = 3;
    ch.Tback = mid(b9, 3, 1) == "0" ? 0 : 1;
    if (ch.ScanMode == 0) ch.P2 = bits_value(mid(b9, 4, 5)) + 1;

    const std::string b10 = byte_bits(10);
    if (ch.ScanMode == 0 || ch.ScanMode == 1) ch.P1 = bits_value(mid(b10, 4, 5)) + 1;
    ch.Sqch = mid(b10, 2, 1) == "1" ? 1 : 0;

    const std::string tx_nibble = digit_bits(11, 0);
    std::string tx_bits;
    for (int b = 12; b <= 15; ++b) tx_bits += digit_bits(b, 0);
    ch.XmtFreq = frequency(ch.XmtFreq, mid(tx_nibble, 3, 2), tx_bits, tx_div, false);

    const std::string rx_nibble = digit_bits(11, 1);
    std::string rx_bits;
    for (int b = 12; b <= 15; ++b) rx_bits += digit_bits(b, 1);
    ch.RcvFreq = frequency(ch.RcvFreq, mid(rx_nibble, 3, 2), rx_bits, rx_div, true);

    std::string list;
    for (int b = 0; b <= 3; ++b) list += byte_bits(b);
    // Digits that gave no bits would shorten the list; keep it 32 long so
    // that the editor and the scan-mode update can index every channel.
    list.resize(kChannels, '1');
    ch.ScanList = list;
    (void)scan_mode_update(ch);  // P1, P2 lie in 1..32 here: it cannot fail
  }
};

}  // namespace

void decode(const Image& image, ChannelTable& table, const DecodeProgress& progress) {
  Decoder d{image, 1, {}};
  for (int n = 1; n <= kChannels; ++n) {
    d.n = n;
    d.channel(table[n]);
    if (progress) progress(n, "Channel " + std::to_string(n) + " " + d.last);
  }
}

}  // namespace plugedit
