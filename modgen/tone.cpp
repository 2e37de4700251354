#include "modgen/tone.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "modgen/image.h"

namespace modgen {

const ctcss_rec ctcss[kListTones + 1] = {
    {6700, "XZ"},  {6930, "WZ"},  {7190, "XA"},  {7440, "WA"},  {7700, "XB"},  {7970, "WB"},
    {8250, "YZ"},  {8540, "YA"},  {8850, "YB"},  {9150, "ZZ"},  {9480, "ZA"},  {9740, "ZB"},
    {10000, "1Z"}, {10350, "1A"}, {10720, "1B"}, {11090, "2Z"}, {11480, "2A"}, {11880, "2B"},
    {12300, "3Z"}, {12730, "3A"}, {13180, "3B"}, {13650, "4Z"}, {14130, "4A"}, {14620, "4B"},
    {15140, "5Z"}, {15670, "5A"}, {16220, "5B"}, {16790, "6Z"}, {17380, "6A"}, {17990, "6B"},
    {18620, "7Z"}, {19280, "7A"}, {20350, "M1"}, {20650, "8Z"}, {21070, "M2"}, {21810, "M3"},
    {22570, "M4"}, {22910, "9Z"}, {23360, "M5"}, {24180, "M6"}, {25030, "M7"}, {25410, "0Z"},
    {0, "--"},
};

const float pl_tone[3] = {3.7317138f, 61.166668f, 18.058834f};

const char gscantype[4][20] = {"No Scan        ", "Non-Priority   ", "Single Priority",
                               "Dual Priority  "};

namespace {

constexpr uint16_t kCountMask = 0x3FFF;
constexpr uint32_t kMaxCount = 0x3FFF;

// A decoded list tone lies within 0.03 Hz of its list value (both kinds'
// rounding); list tones are at least 2.30 Hz apart.
constexpr uint32_t kMatchTolerance = 5;

// Scan type bits 7-6 of prio2 by gscantype row, and back.
constexpr uint8_t kScanTypeBits[4] = {2, 3, 1, 0};
constexpr uint8_t kScanTypeRow[4] = {3, 2, 0, 1};

uint8_t kind_index(uint8_t x) { return x <= 2 ? x : 0; }

double factor(uint8_t x) { return static_cast<double>(pl_tone[kind_index(x)]); }

// The count before it is cut to the word: trunc(tone x factor / 100 + 0.51).
uint32_t raw_count(uint32_t tone, uint8_t x) {
  return static_cast<uint32_t>(std::trunc(tone * factor(x) / 100.0 + 0.51));
}

// The tone a word stands for, not cut to 16 bits: a foreign word's count can
// stand for more than 655.35 Hz on transmit.
uint32_t word_tone(uint16_t q, uint8_t x) {
  const uint32_t count = (q ^ kCountMask) & kCountMask;
  return static_cast<uint32_t>(std::trunc(count * 100.0 / factor(x) + 0.51));
}

uint16_t& tone_word(x_channel_rec& r, uint8_t kind) { return kind == kTxTone ? r.tx_pl : r.rx_pl; }
uint16_t tone_word(const x_channel_rec& r, uint8_t kind) { return kind == kTxTone ? r.tx_pl : r.rx_pl; }

const char* list_code(uint32_t t) {
  for (int i = 0; ctcss[i].tone != 0; ++i) {
    const uint32_t d = t > ctcss[i].tone ? t - ctcss[i].tone : ctcss[i].tone - t;
    if (d <= kMatchTolerance) return ctcss[i].PL;
  }
  return ctcss[kListTones].PL;
}

void tone_text(const x_channel_rec& r, uint8_t kind, char* spl) {
  const uint16_t w = tone_word(r, kind);
  const bool autosel = (w & kToneAutoSel) != 0;
  if (w & kToneDisabled) {
    std::snprintf(spl, kToneTextSize, "%s",
                  autosel ? "Disabled, Auto-Select" : "Disabled, No Auto-Select");
    return;
  }
  const uint32_t t = word_tone(w, kind);
  const float hz = static_cast<float>(t / 100.0);
  std::snprintf(spl, kToneTextSize, autosel ? "%5.1f (%s), Auto-Select" : "%5.1f (%s), No Auto-Select",
                static_cast<double>(hz), list_code(t));
}

bool valid_member(int n) { return n >= 1 && n <= kMaxModes; }

Refusal set_prio(uint8_t& byte, int n) {
  if (!valid_member(n)) return Refusal::kMode;
  byte = static_cast<uint8_t>((byte & 0xE0) | (n - 1));
  return Refusal::kNone;
}

}  // namespace

uint16_t calc_tone(uint16_t tone, uint8_t x) {
  const uint16_t count = static_cast<uint16_t>(raw_count(tone, x));
  return static_cast<uint16_t>((count ^ kCountMask) & (kind_index(x) == 0 ? 0x3FF : kCountMask));
}

uint16_t calc_pl(uint16_t q, uint8_t x) { return static_cast<uint16_t>(word_tone(q, x)); }

// ---- on a record ---------------------------------------------------------------

void do_showpl(const x_channel_rec& r, char* spl) { tone_text(r, kTxTone, spl); }
void do_showctcss(const x_channel_rec& r, char* spl) { tone_text(r, kRxTone, spl); }

unsigned grabtot(const x_channel_rec& r) { return 31u - (r.timer >> 3); }
uint8_t grabsqltype(const x_channel_rec& r) { return r.prio1 & 0x20; }
uint8_t grabscan(const x_channel_rec& r) { return r.prio1 & 0x40; }
uint8_t grabtalkback(const x_channel_rec& r) { return r.prio2 & 0x20; }
uint8_t grabscantype(const x_channel_rec& r) { return kScanTypeRow[r.prio2 >> 6]; }
uint8_t grabprio1(const x_channel_rec& r) { return r.prio1 & 0x1F; }
uint8_t grabprio2(const x_channel_rec& r) { return r.prio2 & 0x1F; }

uint32_t grabscanlist(const x_channel_rec& r, int n) {
  if (!valid_member(n)) return 0;
  return r.scan & (1u << (31 - (n - 1)));
}

std::string tot_text(unsigned code, const char* unit) {
  if (code == 0) return "Fixed (1 min)";
  char buf[48];
  std::snprintf(buf, sizeof buf, "%4.2f %s", code * 15 / 60.0, unit);
  return buf;
}

namespace {

// The texts of the option bits, by the bit's value, for both forms.
const char* sqltype_name(uint8_t bit) { return bit ? "Carrier and RCS" : "RCS only"; }
const char* scan_name(uint8_t bit) { return bit ? "Fixed" : "Selectable"; }
const char* talkback_name(uint8_t bit) { return bit ? "Disabled" : "Enabled"; }

template <typename Member>
std::string scan_marks(Member in_list, char member, char not_member) {
  std::string marks;
  for (int n = 1; n <= kMaxModes; ++n) marks += in_list(n) ? member : not_member;
  return marks;
}

}  // namespace

const char* sqltype_text(const x_channel_rec& r) { return sqltype_name(grabsqltype(r)); }
const char* scan_text(const x_channel_rec& r) { return scan_name(grabscan(r)); }
const char* scantype_text(const x_channel_rec& r) { return gscantype[grabscantype(r) & 3]; }
const char* talkback_text(const x_channel_rec& r) { return talkback_name(grabtalkback(r)); }

std::string scanlist_text(const x_channel_rec& r, char member, char not_member) {
  return scan_marks([&](int n) { return grabscanlist(r, n) == 0; }, member, not_member);
}

void do_togsquelchtype(x_channel_rec& r) { r.prio1 ^= 0x20; }
void do_togscan(x_channel_rec& r) { r.prio1 ^= 0x40; }
void do_togtalkback(x_channel_rec& r) { r.prio2 ^= 0x20; }

Refusal set_tone_list(x_channel_rec& r, uint8_t kind, int row) {
  if (row < 0 || row >= kListTones) return Refusal::kCode;
  tone_word(r, kind) = calc_tone(ctcss[row].tone, kind);
  return Refusal::kNone;
}

void set_tone_disabled(x_channel_rec& r, uint8_t kind) { tone_word(r, kind) = kDisabledWord; }

uint16_t max_custom_tone(uint8_t kind) {
  uint32_t t = kMaxCustomTone;
  while (t > 0 && raw_count(t, kind) > kMaxCount) --t;
  return static_cast<uint16_t>(t);
}

int32_t set_tone_custom(x_channel_rec& r, uint8_t kind, int32_t t) {
  if (t < 0) return -1;
  const uint16_t limit = max_custom_tone(kind);
  const uint16_t tone = static_cast<uint16_t>(t > limit ? limit : t);
  tone_word(r, kind) = calc_tone(tone, kind);
  return tone;
}

void set_autosel(x_channel_rec& r, uint8_t kind, bool yes) {
  uint16_t& w = tone_word(r, kind);
  w = static_cast<uint16_t>(yes ? (w | kToneAutoSel) : (w & ~kToneAutoSel));
}

Refusal set_tot(x_channel_rec& r, int code) {
  if (code < 0 || code > 31) return Refusal::kCode;
  r.timer = static_cast<uint8_t>((r.timer & 0x07) | ((31 - code) << 3));
  return Refusal::kNone;
}

Refusal set_scantype(x_channel_rec& r, int row) {
  if (row < 0 || row > 3) return Refusal::kCode;
  r.prio2 = static_cast<uint8_t>((r.prio2 & 0x3F) | (kScanTypeBits[row] << 6));
  return Refusal::kNone;
}

Refusal set_prio1(x_channel_rec& r, int n) { return set_prio(r.prio1, n); }
Refusal set_prio2(x_channel_rec& r, int n) { return set_prio(r.prio2, n); }

Refusal do_togscanlist(x_channel_rec& r, int n) {
  if (!valid_member(n)) return Refusal::kMode;
  r.scan ^= 1u << (31 - (n - 1));
  return Refusal::kNone;
}

}  // namespace modgen
