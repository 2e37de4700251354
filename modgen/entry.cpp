#include "modgen/entry.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "modgen/shell.h"
#include "modgen/freq.h"
#include "modgen/image.h"
#include "ui/sound.h"
#include "ui/windows.h"

namespace modgen {

const offset_rec arrloffset[kOffsetRows + 1] = {
    {295200, 295800, 1000},        // 29.5200-29.5800 MHz
    {511200, 514800, 5000},        // 51.1200-51.4800 MHz
    {520000, 520000, 5000},        // 52.0000 MHz only
    {520600, 524800, 5000},        // 52.0600-52.4800 MHz
    {530400, 530800, 5000},        // 53.0400-53.0800 MHz
    {531200, 531800, 5000},        // 53.1200-53.1800 MHz
    {532200, 537200, 5000},        // 53.2200-53.7200 MHz
    {532200, 532800, 5000},        // inside the row above
    {533200, 533800, 5000},        // inside the row above
    {534200, 534800, 5000},        // inside the row above
    {1451000, 1454950, -6000},     // 145.1000-145.4950 MHz
    {1460000, 1463950, 6000},      // 146.0000-146.3950 MHz
    {1466000, 1469950, -6000},     // 146.6000-146.9950 MHz
    {1470000, 1473950, 6000},      // 147.0000-147.3950 MHz
    {1476000, 1479950, -6000},     // 147.6000-147.9950 MHz
    {2220200, 2233800, 16000},     // 222.0200-223.3800 MHz
    {4450000, 4499750, 50000},     // 445.0000-449.9750 MHz
    {9021125, 9029875, 250000},    // 902.1125-902.9875 MHz
    {-1, -1, -1},
};

namespace {

EntryState g_entry;

const char kOffsetHelp[] =
    " Auto offset will determine the\n band requested and automatically\n"
    " figure out the ARRL repeater\n offset if the RX frequency is in\n"
    " a reapeater input range.\n";

const char kOffsetItems[2][40] = {"      YES      ", "      NO       "};

void put_at(int x, int y, const char* s) {
  ui::w_xy(x, y);
  ui::w_puts(s);
}

int32_t entry_in(int window, const char* s, int pow) {
  ui::open_window(window);
  const int32_t v = do_getlong(s, pow);
  ui::close_window();
  return v;
}

int32_t frequency_entry(int mode, const char* prompt, int32_t (*set)(int, uint32_t)) {
  const uint32_t v = getlongfreq(prompt, 4);
  if (v == static_cast<uint32_t>(-1)) return -1;
  if (v < kMinFreq || v > kMaxFreq) {
    ui::beep();
    return 0;
  }
  return set(mode, v);
}

}  // namespace

EntryState& entry() { return g_entry; }
void reset_entry() { g_entry = EntryState{}; }

EntryText read_entry(const char* text, int power) {
  EntryText r;
  std::string t = text ? text : "";
  const size_t marker = t.find('S');
  r.simplex = marker != std::string::npos;
  // After the marker only blanks, for the text to be the number whole.
  bool tail_blank = true;
  if (r.simplex) {
    for (size_t k = marker + 1; k < t.size(); ++k) tail_blank = tail_blank && std::isspace(static_cast<unsigned char>(t[k]));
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

int32_t do_getlong(const char* s, int power) {
  if (!s) s = "";
  const int col = static_cast<int>(std::strlen(s)) + 4;
  ui::setwcolor(1);
  put_at(col, 1, "        ");
  ui::setwcolor(2);
  put_at(2, 1, s);
  ui::setwcolor(1);
  ui::w_xy(col, 1);
  ui::text_cursor_on();
  char buf[kEntryChars + 1] = {};
  const int n = ui::w_getns(buf, kEntryChars);
  ui::text_cursor_off();
  ui::setwcolor(0);
  entry().simplex = 0;
  if (n < 0) return -1;  // Escape: the buffer holds nothing worth reading
  buf[n < kEntryChars ? n : kEntryChars] = '\0';
  return entry_value(buf, power, &entry().simplex);
}

int32_t getlongprio(const char* s, int pow) { return entry_in(27, s, pow); }
int32_t getlongmodes(const char* s, int pow) { return entry_in(12, s, pow); }
uint32_t getlongfreq(const char* s, int pow) { return static_cast<uint32_t>(entry_in(14, s, pow)); }

int32_t modrxfreq(int mode) { return frequency_entry(mode, "RX Freq MHz:", domodrxfreq); }
int32_t modtxfreq(int mode) { return frequency_entry(mode, "TX Freq MHz:", domodtxfreq); }

void getnummodes() {
  const int32_t n = getlongmodes("Number of modes:", 0);
  if (n < 1 || n > kMaxModes) {
    ui::beep();
    return;
  }
  image().max_chan = static_cast<uint16_t>(n - 1);
}

int offset_row(uint32_t freq) {
  for (int i = 0; arrloffset[i].low != -1; ++i)
    if (static_cast<uint32_t>(arrloffset[i].low) <= freq && freq <= static_cast<uint32_t>(arrloffset[i].high))
      return i;
  return -1;
}

void auto_offset(int mode) {
  const int step = do_getsynstep(mode);
  const uint32_t rx = decoderxfreq(mode);
  const int row = offset_row(rx);
  if (row < 0) return;
  const uint32_t proposal = static_cast<uint32_t>(static_cast<int64_t>(rx) + arrloffset[row].offset);

  ui::open_window(30);
  put_at(3, 0, "The corresponding ARRL repeater input");
  put_at(3, 1, "frequency for this mode will be: ");
  ui::setwcolor(2);
  put_at(36, 1, freq_text(proposal).c_str());
  ui::setwcolor(0);
  put_at(3, 2, "Do you want to automatically set the input");
  put_at(3, 3, "frequency?");
  const int r = get_resp(10, 5, kOffsetItems, 2, 1, 0, 15, "AUTO OFFSET", kOffsetHelp);
  if (r == 0) b_encode_freq_x(mode, 1, step, proposal);
  ui::close_window();
}

}  // namespace modgen
