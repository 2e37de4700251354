// The channel table of plugedit, the 512 image cells of the code plug, the
// tone and time-out tables, and the small conversions between bit strings,
// hexadecimal digits and frequencies that encoding and decoding share.
//
// Pure data and arithmetic: nothing here draws or reads keys, and nothing
// here touches the program state of state.h (current channel, escape flag,
// error message). Where an operation of the program also moves that state,
// the comment says what the caller has to do.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plugedit {

// ---------------------------------------------------------------------------
// Fixed-point frequencies: a signed 64-bit count of 0.0001 MHz.

struct Fixed4 {
  std::int64_t units = 0;  // 1 unit = 0.0001 MHz = 100 Hz

  static constexpr std::int64_t kScale = 10000;
  friend constexpr auto operator<=>(Fixed4, Fixed4) = default;
};

// The value's shortest decimal text in the form the grid and the printout
// build on: a leading space for values >= 0 (a "-" for negative ones), no
// trailing zeros, no point for whole numbers, and no zero before the point
// of a value below 1: " 146.52", " 146.5125", " 146", " .5", "-53.8", " 0".
std::string str_text(Fixed4 f);

// Reads a decimal number the way the editor reads its frequency field:
// spaces anywhere are skipped, an optional sign, digits with at most one
// point; reading stops at the first character that cannot continue the
// number, and an empty or blank text reads 0. The value is rounded to 4
// decimal places, halves to the even neighbour. A number too large for the
// fixed-point type gives nullopt (the error trap's overflow, code 6: the
// caller keeps the old value). `stop`, when given, gets the index where
// reading stopped (the text's length when all of it was read).
std::optional<Fixed4> read_fixed4(std::string_view text, std::size_t* stop = nullptr);

// Band limit that selects the synthesizer range bits (162.0000 MHz).
inline constexpr Fixed4 kBandLimit{1620000};
// Offset added to every receive frequency before it is split (53.9 MHz).
inline constexpr Fixed4 kReceiveOffset{539000};

// ---------------------------------------------------------------------------
// The channel table: 32 channels numbered 1 to 32. Default member values are
// the reset values, so Channel{} is a freshly reset channel.

inline constexpr int kChannels = 32;

struct Channel {
  Fixed4 RcvFreq{};  // receive MHz; 0 = channel empty
  Fixed4 XmtFreq{};  // transmit MHz; 0 = no transmit
  int RcvPL = 1;     // tone-table row of the receive (decode) tone; 1 = none
  int XmtPL = 1;     // tone-table row of the transmit (encode) tone
  int TOT = 0;       // time-out code 0-31, k x 15 seconds; 0 = none
  // Character k belongs to channel k: '0' = in this channel's scan list,
  // '1' = not. Always 32 characters when written by this code; readers
  // here treat a missing or foreign character as '1'.
  std::string ScanList = std::string(kChannels, '1');
  int ScanMode = 2;  // 0 dual priority, 1 single priority, 2 no scan, 3 scan
  int P1 = 0;        // priority-1 channel, 0 = none
  int P2 = 0;        // priority-2 channel, 0 = none
  int Ref = 5000;    // synthesizer reference in Hz (display only)
  int Sqch = 0;      // 0 = carrier and tone squelch, else tone only
  int Tback = 0;     // 0 = talkback on, 1 = off

  friend bool operator==(const Channel&, const Channel&) = default;
};

struct ChannelTable {
  std::array<Channel, kChannels> channels{};

  // 1-based, n in 1..32 (out of range throws std::out_of_range).
  Channel& operator[](int n) { return channels.at(static_cast<std::size_t>(n - 1)); }
  const Channel& operator[](int n) const { return channels.at(static_cast<std::size_t>(n - 1)); }
  friend bool operator==(const ChannelTable&, const ChannelTable&) = default;
};

// The scan-mode update of the channel editor (also run by decoding): with
// P1 > 0 character P1 of ScanList becomes '0' and ScanMode 1, and with P2 > 0
// as well character P2 becomes '0' and ScanMode 0; with P1 = 0, P2 becomes 0
// and ScanMode becomes 2 when ScanList is all '1', else 3.
// A priority channel that names no character of ScanList (above its length)
// leaves the list alone and returns error::kIllegalFunctionCall for the error
// trap; ScanMode is still set. Returns 0 otherwise.
int scan_mode_update(Channel& ch);

// ---------------------------------------------------------------------------
// Image cells: 512 cells numbered 1 to 512, cell i holding image byte i - 1
// as two upper-case hexadecimal digits. Channel n owns cells 16(n-1)+1 to 16n,
// its record bytes 0 to 15.

inline constexpr int kImageCells = 512;
inline constexpr int kRecordBytes = 16;

using Cell = std::array<char, 2>;

struct Image {
  std::array<Cell, kImageCells> cells = filled('F', 'F');

  // 1-based cell access, i in 1..512 (out of range throws std::out_of_range).
  std::string cell(int i) const;
  void set_cell(int i, Cell c) { at(i) = c; }
  // Writes v as two upper-case hexadecimal digits.
  void set_byte(int i, std::uint8_t v);
  // The byte value of a cell; nullopt when a digit is not 0-9 or A-F.
  std::optional<std::uint8_t> byte(int i) const;

  friend bool operator==(const Image&, const Image&) = default;

 private:
  Cell& at(int i) { return cells.at(static_cast<std::size_t>(i - 1)); }
  const Cell& at(int i) const { return cells.at(static_cast<std::size_t>(i - 1)); }
  static std::array<Cell, kImageCells> filled(char a, char b) {
    std::array<Cell, kImageCells> c{};
    c.fill(Cell{a, b});
    return c;
  }
};

// Cell number of record byte b (0-15) of channel n (1-32).
constexpr int cell_index(int n, int b) { return kRecordBytes * (n - 1) + b + 1; }

// Table reset: every channel to its reset values and every cell "FF".
// The caller skips it when the escape flag is set, and sets the current
// channel to 1 afterwards.
void table_reset(ChannelTable& table, Image& image);

// ---------------------------------------------------------------------------
// Tone table: rows 1 to 43. Pairs are "XX YY", the first byte going to the
// lower address: the receive pair to record bytes 6-7, the transmit pair to
// bytes 4-5.

inline constexpr int kToneRows = 43;

struct ToneRow {
  std::string_view name;      // 8 characters, " 67.0 XZ"; " csq    " for row 1
  std::string_view receive;   // "FD AF"
  std::string_view transmit;  // "46 BB"
};

// Rows below 1 give the name " ...   " and "00 00" pairs; rows above 43 are
// row 1.
const ToneRow& tone_row(int row);

// Time-out text of code 0-31: "  -  " for 0, then "  :15", "  :30", " 1:00"
// and so on up to " 7:45"; any other code gives "".
std::string tot_text(int tot);
inline std::string tot_text(const Channel& ch) { return tot_text(ch.TOT); }

// ---------------------------------------------------------------------------
// Bit strings and hexadecimal digits.

// Each whole group of 4 characters, most significant first, becomes one
// digit "0"-"F" ('1' is a one bit, anything else a zero); a trailing
// partial group is dropped. "1110" -> "E", "01011111" -> "5F".
std::string bits_to_hex(std::string_view bits);

// One hexadecimal digit "0"-"9", "A"-"F" -> its 4 bits ("0000".."1111"), and
// its value into *value. Any other character gives "" and leaves *value as
// it was.
std::string hex_digit_to_bits(char digit, int* value = nullptr);

// v as `width` characters '0'/'1', most significant first (low bits only).
std::string to_bits(std::int64_t v, int width);

// ---------------------------------------------------------------------------
// Frequency split: f -> coarse count P (10 bits), fine count A (6 bits, 1 to
// 63, never 0) and the 2-bit residue code, so that the synthesizer divide
// number N = 3(63P + 64A) + r is f on the 5 kHz raster (r = 1 for "01",
// 2 for "11", 3 for "10", 0 for "00"). Off-raster frequencies follow the
// residue rule (146.5125 gives 146.51, 146.534 gives 146.52).

struct FrequencySplit {
  int P = 1023;
  int A = 63;
  std::string code;    // "00", "01", "10" or "11"
  bool found = false;  // false: P and A did not fit; they are all ones
  std::string bits;    // P (10) + A (6) + code (2): 18 characters

  int residue() const;  // r of the divide number
};

// Exact in the fixed-point type for every value (no overflow). Encode sets
// the channel's Ref to 5000 when a pair is found. A pair is
// found when 0 <= P <= 1023; a frequency whose coarse count falls outside
// that (above about 1027 MHz, or for some values below 60.5 MHz, where P
// would be negative and has no 10-bit form) gives P and A as all ones,
// which decoding reads back as "no frequency".
FrequencySplit split_frequency(Fixed4 f);
// The receive synthesizer word: the split of rcv + 53.9 MHz.
FrequencySplit split_receive(Fixed4 rcv);

// Whether a frequency (receive or transmit) is written as one that a load
// reads back: its split is found and the radio's word 63P + 64A, a signed
// 16-bit sum, does not wrap. 0 (no frequency) is kept too; a negative
// one is written as no frequency.
bool frequency_keeps(Fixed4 f, bool receive);

}  // namespace plugedit
