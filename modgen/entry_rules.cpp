// The rules of a typed number and of the repeater offset, apart from the
// entry fields that take them: codeplug and the page read numbers and
// propose offsets as modgen's own fields do.
#include "modgen/entry_rules.h"

#include <cctype>
#include <charconv>
#include <string>

namespace modgen {

const offset_rec arrloffset[kOffsetRows + 1] = {
    {295200, 295800, 1000},      // 29.5200-29.5800 MHz
    {511200, 514800, 5000},      // 51.1200-51.4800 MHz
    {520000, 520000, 5000},      // 52.0000 MHz only
    {520600, 524800, 5000},      // 52.0600-52.4800 MHz
    {530400, 530800, 5000},      // 53.0400-53.0800 MHz
    {531200, 531800, 5000},      // 53.1200-53.1800 MHz
    {532200, 537200, 5000},      // 53.2200-53.7200 MHz
    {532200, 532800, 5000},      // inside the row above
    {533200, 533800, 5000},      // inside the row above
    {534200, 534800, 5000},      // inside the row above
    {1451000, 1454950, -6000},   // 145.1000-145.4950 MHz
    {1460000, 1463950, 6000},    // 146.0000-146.3950 MHz
    {1466000, 1469950, -6000},   // 146.6000-146.9950 MHz
    {1470000, 1473950, 6000},    // 147.0000-147.3950 MHz
    {1476000, 1479950, -6000},   // 147.6000-147.9950 MHz
    {2220200, 2233800, 16000},   // 222.0200-223.3800 MHz
    {4450000, 4499750, 50000},   // 445.0000-449.9750 MHz
    {9021125, 9029875, 250000},  // 902.1125-902.9875 MHz
    {-1, -1, -1},
};

EntryText read_entry(const char* text, int power) {
  EntryText r;
  std::string t = text ? text : "";
  const size_t marker = t.find('S');
  r.simplex = marker != std::string::npos;
  // After the marker only blanks, for the text to be the number whole.
  bool tail_blank = true;
  if (r.simplex) {
    for (size_t k = marker + 1; k < t.size(); ++k)
      tail_blank = tail_blank && std::isspace(static_cast<unsigned char>(t[k]));
    t.resize(marker);
  }

  // The decimal number at the start, as the C library reads one, but only in
  // plain decimal: no hexadecimal, infinities or NaNs, and no locale.
  size_t i = 0;
  while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) r.negative = t[i++] == '-';
  std::string number;
  size_t digits = 0;
  for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i, ++digits) number += t[i];
  if (i < t.size() && t[i] == '.') {
    number += t[i++];
    for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i, ++digits) number += t[i];
  }
  if (digits == 0) return r;
  r.number = true;
  bool tiny = false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    size_t j = i + 1;
    bool exp_negative = false;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) exp_negative = t[j++] == '-';
    if (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) {
      number += 'e';
      if (exp_negative) number += '-';
      for (; j < t.size() && std::isdigit(static_cast<unsigned char>(t[j])); ++j) number += t[j];
      tiny = exp_negative;
      i = j;
    }
  }
  while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
  r.whole = i == t.size() && tail_blank;
  double d = 0;
  const auto res = std::from_chars(number.data(), number.data() + number.size(), d);
  if (res.ec == std::errc::result_out_of_range) {
    r.value = tiny ? 0 : kEntryTooLarge;
    return r;
  }
  if (res.ec != std::errc()) return r;

  double scale = 1;
  for (int k = 0; k < power && k < 40; ++k) scale *= 10;
  for (int k = 0; k > power && k > -40; --k) scale /= 10;
  double v = d * scale;
  if (v < 0) v = -v;
  if (!(v < 2147483648.0)) {
    r.value = kEntryTooLarge;  // also NaN
    return r;
  }
  r.value = static_cast<int32_t>(v);
  return r;
}

int32_t entry_value(const char* text, int power, int* simplex) {
  const EntryText r = read_entry(text, power);
  if (simplex) *simplex = r.simplex ? 1 : 0;
  return r.value;
}

int offset_row(uint32_t freq) {
  for (int i = 0; arrloffset[i].low != -1; ++i)
    if (static_cast<uint32_t>(arrloffset[i].low) <= freq &&
        freq <= static_cast<uint32_t>(arrloffset[i].high))
      return i;
  return -1;
}

}  // namespace modgen
