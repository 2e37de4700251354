#include "plugedit/channels.h"

#include <cstdint>
#include <cstdio>
#include <limits>

#include "plugedit/error_codes.h"

namespace plugedit {

namespace {

using i128 = __int128;

i128 floor_div(i128 a, i128 b) {
  i128 q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// a / b (b > 0) rounded to the nearest integer, halves to the even one.
i128 div_round_half_even(i128 a, i128 b) {
  i128 q = floor_div(a, b);
  i128 rem2 = 2 * (a - q * b);
  if (rem2 > b || (rem2 == b && (q % 2 != 0))) ++q;
  return q;
}

constexpr ToneRow kTones[kToneRows] = {
    {" csq    ", "FF DF", "FF DF"}, {" 67.0 XZ", "FD AF", "46 BB"}, {" 69.3 WZ", "70 AF", "1C BB"},
    {" 71.9 XA", "D1 AE", "ED BA"}, {" 74.4 WA", "38 AE", "C0 BA"}, {" 77.0 XB", "93 AD", "8F BA"},
    {" 79.9 WB", "E8 AC", "5D BA"}, {" 82.5 YZ", "49 AC", "2E BA"}, {" 85.4 YA", "98 AB", "F9 B9"},
    {" 88.5 YB", "DA AA", "C1 B9"}, {" 91.5 ZZ", "22 AA", "8B B9"}, {" 94.8 ZA", "58 A9", "4F B9"},
    {" 97.4 ZB", "B9 A8", "20 B9"}, {"100.0 1Z", "1A A8", "F1 B8"}, {"103.5 1A", "44 A7", "B2 B8"},
    {"107.2 1B", "62 A6", "6F B8"}, {"110.9 2Z", "80 A5", "2C B8"}, {"114.8 2A", "91 A4", "E6 B7"},
    {"118.8 2B", "9C A3", "9E B7"}, {"123.0 3Z", "9B A2", "52 B7"}, {"127.3 3A", "94 A1", "04 B7"},
    {"131.8 3B", "81 A0", "B3 B6"}, {"136.5 4Z", "62 9F", "5E B6"}, {"141.3 4A", "3C 9E", "07 B6"},
    {"146.2 4B", "10 9D", "AF B5"}, {"151.4 5Z", "D2 9B", "51 B5"}, {"156.7 5A", "8E 9A", "F1 B4"},
    {"162.2 5B", "3D 99", "8E B4"}, {"167.9 6Z", "E1 97", "27 B4"}, {"173.8 6A", "78 96", "BC B3"},
    {"179.9 6B", "03 95", "4E B3"}, {"186.2 7Z", "81 93", "DC B2"}, {"192.8 7A", "ED 91", "65 B2"},
    {"203.5 M1", "5F 8F", "A4 B1"}, {"206.5 8Z", "A7 8E", "6D B1"}, {"210.7 M2", "A6 8D", "22 B1"},
    {"218.1 M3", "E2 8B", "9C B0"}, {"225.7 M4", "11 8A", "13 B0"}, {"229.1 9Z", "41 89", "D6 AF"},
    {"233.6 M5", "2D 88", "84 AF"}, {"241.8 M6", "38 86", "F0 AE"}, {"250.3 M7", "30 84", "57 AE"},
    {"254.7 0Z", "22 83", "07 AE"},
};

constexpr ToneRow kToneBelowRange{" ...   ", "00 00", "00 00"};

constexpr char kHexDigits[] = "0123456789ABCDEF";

// P and A are 10 and 6 bits wide; a coarse count outside this range has no
// encoding.
constexpr int kMaxCoarse = 1023;

FrequencySplit split_units(i128 f_units) {
  FrequencySplit s;
  // T = f x 1000 / 15 in units of 0.0001: f_units x 200 / 3.
  const i128 t4 = div_round_half_even(f_units * 200, 3);
  i128 whole = floor_div(t4, Fixed4::kScale);
  const i128 d4 = (t4 - whole * Fixed4::kScale) * 10;  // D in units of 0.0001
  if (d4 >= 30000 && d4 <= 60000) {
    s.code = "01";
  } else if (d4 > 60000 && d4 <= 90000) {
    s.code = "11";
  } else if (d4 == 0) {
    s.code = "10";
    whole -= 1;
  } else {
    s.code = "00";
  }
  const i128 m = whole;
  // 63P + 64A = M has exactly one solution with A in 1..63, since 64 = 1
  // (mod 63): A = M mod 63, taken as 63 in place of 0.
  i128 a = m - floor_div(m, 63) * 63;
  if (a == 0) a = 63;
  const i128 p = (m - 64 * a) / 63;
  if (p >= 0 && p <= kMaxCoarse) {
    s.found = true;
    s.P = static_cast<int>(p);
    s.A = static_cast<int>(a);
    s.bits = to_bits(s.P, 10) + to_bits(s.A, 6) + s.code;
  } else {
    s.bits = std::string(16, '1') + s.code;
  }
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------

std::string str_text(Fixed4 f) {
  const bool neg = f.units < 0;
  // Magnitude as unsigned so that the most negative count has one too.
  const std::uint64_t mag =
      neg ? 0 - static_cast<std::uint64_t>(f.units) : static_cast<std::uint64_t>(f.units);
  const std::uint64_t whole = mag / Fixed4::kScale;
  std::uint64_t frac = mag % Fixed4::kScale;
  std::string out = neg ? "-" : " ";
  if (whole != 0 || frac == 0) out += std::to_string(whole);
  if (frac != 0) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04u", static_cast<unsigned>(frac));
    std::string digits(buf);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    out += "." + digits;
  }
  return out;
}

std::optional<Fixed4> read_fixed4(std::string_view text, std::size_t* stop) {
  std::size_t i = 0;
  auto skip_blanks = [&] {
    while (i < text.size() && text[i] == ' ') ++i;
  };
  skip_blanks();
  bool neg = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    neg = text[i] == '-';
    ++i;
  }
  constexpr i128 kLimit = std::numeric_limits<std::int64_t>::max();
  i128 units = 0;  // value x 10000, digits past the 4th kept aside
  int frac_digits = 0;
  int first_extra = -1;        // first digit past the 4th decimal
  bool extra_nonzero = false;  // any digit after that one is not 0
  bool seen_point = false;
  bool too_big = false;
  for (;; ++i) {
    skip_blanks();
    if (i >= text.size()) break;
    const char c = text[i];
    if (c == '.' && !seen_point) {
      seen_point = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    const int d = c - '0';
    if (!seen_point) {
      if (!too_big) units = units * 10 + static_cast<i128>(d) * Fixed4::kScale;
      if (units > kLimit) too_big = true;
    } else if (frac_digits < 4) {
      static constexpr int kPlace[4] = {1000, 100, 10, 1};
      units += d * kPlace[frac_digits++];
    } else if (first_extra < 0) {
      first_extra = d;
    } else if (d != 0) {
      extra_nonzero = true;
    }
  }
  if (stop) *stop = i;
  if (too_big) return std::nullopt;
  // Round to 4 places, halves to the even neighbour.
  if (first_extra > 5 || (first_extra == 5 && (extra_nonzero || units % 2 != 0))) ++units;
  if (units > kLimit) return std::nullopt;
  return Fixed4{static_cast<std::int64_t>(neg ? -units : units)};
}

// ---------------------------------------------------------------------------

int scan_mode_update(Channel& ch) {
  int err = 0;
  auto mark = [&](int k) {
    if (k >= 1 && static_cast<std::size_t>(k) <= ch.ScanList.size()) {
      ch.ScanList[static_cast<std::size_t>(k - 1)] = '0';
    } else {
      err = error::kIllegalFunctionCall;
    }
  };
  if (ch.P1 > 0) {
    mark(ch.P1);
    ch.ScanMode = 1;
    if (ch.P2 > 0) {
      mark(ch.P2);
      ch.ScanMode = 0;
    }
  } else {
    ch.P2 = 0;
    ch.ScanMode = ch.ScanList.find('0') == std::string::npos ? 2 : 3;
  }
  return err;
}

// ---------------------------------------------------------------------------

std::string Image::cell(int i) const {
  const Cell& c = at(i);
  return std::string(c.data(), c.size());
}

void Image::set_byte(int i, std::uint8_t v) { at(i) = Cell{kHexDigits[v >> 4], kHexDigits[v & 15]}; }

std::optional<std::uint8_t> Image::byte(int i) const {
  const Cell& c = at(i);
  int hi = -1;
  int lo = -1;
  if (hex_digit_to_bits(c[0], &hi).empty() || hex_digit_to_bits(c[1], &lo).empty()) {
    return std::nullopt;
  }
  return static_cast<std::uint8_t>(hi * 16 + lo);
}

void table_reset(ChannelTable& table, Image& image) {
  table = ChannelTable{};
  image = Image{};
}

// ---------------------------------------------------------------------------

const ToneRow& tone_row(int row) {
  if (row < 1) return kToneBelowRange;
  if (row > kToneRows) return kTones[0];
  return kTones[row - 1];
}

std::string tot_text(int tot) {
  if (tot == 0) return "  -  ";
  if (tot < 1 || tot > 31) return "";
  const int secs = tot * 15;
  char buf[8];
  if (secs < 60) {
    std::snprintf(buf, sizeof buf, "  :%02d", secs);
  } else {
    std::snprintf(buf, sizeof buf, "%2d:%02d", secs / 60, secs % 60);
  }
  return buf;
}

// ---------------------------------------------------------------------------

std::string bits_to_hex(std::string_view bits) {
  std::string out;
  for (std::size_t g = 0; g + 4 <= bits.size(); g += 4) {
    int v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = v * 2 + (bits[g + k] == '1' ? 1 : 0);
    out += kHexDigits[v];
  }
  return out;
}

std::string hex_digit_to_bits(char digit, int* value) {
  int v;
  if (digit >= '0' && digit <= '9') {
    v = digit - '0';
  } else if (digit >= 'A' && digit <= 'F') {
    v = digit - 'A' + 10;
  } else {
    return "";
  }
  if (value) *value = v;
  return to_bits(v, 4);
}

std::string to_bits(std::int64_t v, int width) {
  std::string out(static_cast<std::size_t>(width > 0 ? width : 0), '0');
  const auto u = static_cast<std::uint64_t>(v);
  for (int k = 0; k < width && k < 64; ++k) {
    if ((u >> k) & 1U) out[static_cast<std::size_t>(width - 1 - k)] = '1';
  }
  return out;
}

// ---------------------------------------------------------------------------

int FrequencySplit::residue() const {
  if (code == "01") return 1;
  if (code == "11") return 2;
  if (code == "10") return 3;
  return 0;
}

FrequencySplit split_frequency(Fixed4 f) { return split_units(f.units); }

FrequencySplit split_receive(Fixed4 rcv) {
  return split_units(static_cast<i128>(rcv.units) + kReceiveOffset.units);
}

bool frequency_keeps(Fixed4 f, bool receive) {
  if (f.units == 0) return true;
  if (f.units < 0) return false;  // written as no frequency
  const FrequencySplit s = receive ? split_receive(f) : split_frequency(f);
  return s.found && 63 * s.P + 64 * s.A <= INT16_MAX;
}

}  // namespace plugedit
