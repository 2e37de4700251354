#include "codeplug/plug.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "codeplug/tones.h"
#include "modgen/freq.h"
#include "modgen/image.h"
#include "modgen/tone.h"
#include "plugedit/channels.h"
#include "plugedit/codec.h"

namespace codeplug {

namespace {

using modgen::x_channel_rec;

x_channel_rec record_of(const uint8_t rec[kRecordBytes]) {
  x_channel_rec r;
  std::memcpy(&r, rec, kRecordBytes);
  return r;
}

bool all_ff(const uint8_t* rec) {
  return std::all_of(rec, rec + kRecordBytes, [](uint8_t b) { return b == 0xFF; });
}

// A step as a fraction of Hz: 5000/1, 6250/1, 12500/3; 0 for the indices
// modgen never writes.
struct StepHz {
  int64_t num, den;
};
StepHz step_hz(int step) {
  switch (step & 7) {
    case modgen::kStep5k: return {5000, 1};
    case modgen::kStep6k25: return {6250, 1};
    case modgen::kStep4k17: return {12500, 3};
    default: return {0, 1};
  }
}

// The nearest multiple of the step (the receive offset, 53.9 MHz, is a
// multiple of every step, so this holds for the receive VCO too).
int64_t snap(int64_t hz, int step) {
  const StepHz s = step_hz(step);
  if (s.num == 0) return hz;
  const int64_t k = (hz * s.den * 2 + s.num) / (2 * s.num);
  return (k * s.num * 2 + s.den) / (2 * s.den);
}

int64_t distance(int64_t a, int64_t b) { return a > b ? a - b : b - a; }

uint32_t units100(int64_t hz) { return static_cast<uint32_t>((hz + 50) / 100); }

// The list row of a tone, or -1 for a custom tone.
int list_row(uint16_t centi) { return modgen_row_of(centi); }

// The count of a word (bits 13-0), as both programs' words hold it.
uint16_t word_count(uint16_t w) {
  return w & static_cast<uint16_t>(~(modgen::kToneAutoSel | modgen::kToneDisabled));
}

// plugedit's own word of a tone-table row, kind 1 receive, kind 2 transmit.
uint16_t plugedit_word(int row, uint8_t kind) {
  const plugedit::ToneRow& r = plugedit::tone_row(row);
  const std::string_view pair = kind == modgen::kRxTone ? r.receive : r.transmit;
  auto hex = [](std::string_view two) {
    auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    return digit(two[0]) * 16 + digit(two[1]);
  };
  return static_cast<uint16_t>(hex(pair.substr(3, 2)) << 8 | hex(pair.substr(0, 2)));
}

// A word's tone. A word is a standard tone (modgen's list, CHIRP's list,
// plugedit's table) when it is that tone's own word in either program:
// what modgen writes for its value or plugedit's table holds. Any other word
// is a custom tone, with the value it gives, even within 0.05 Hz of a list
// tone: a tone typed as 67.03 Hz is not 67.0.
Tone tone_from_word(uint16_t w, uint8_t kind) {
  Tone t;
  t.autosel = (w & modgen::kToneAutoSel) != 0;
  t.on = (w & modgen::kToneDisabled) == 0;
  if (!t.on) return t;
  t.centi = modgen::calc_pl(w, kind);
  const uint16_t count = word_count(w);
  for (const StandardTone& s : standard_tones())
    if (distance(t.centi, s.centi) <= 5 &&
        (word_count(modgen::calc_tone(s.centi, kind)) == count ||
         (s.plugedit_row != 0 && word_count(plugedit_word(s.plugedit_row, kind)) == count)))
      t.centi = s.centi;
  return t;
}

std::string tone_too_high(const Tone& t, uint8_t kind) {
  if (!t.on || list_row(t.centi) >= 0 || t.centi <= modgen::max_custom_tone(kind)) return {};
  return tone_value_text(t) + " Hz cannot be encoded (at most " +
         tone_value_text(Tone{true, modgen::max_custom_tone(kind)}) + " Hz)";
}

void set_tone(x_channel_rec& rec, uint8_t kind, const Tone& t) {
  if (!t.on)
    modgen::set_tone_disabled(rec, kind);
  else if (int row = list_row(t.centi); row >= 0)
    (void)modgen::set_tone_list(rec, kind, row);  // a row of the list is always taken
  else
    modgen::set_tone_custom(rec, kind, t.centi);
  modgen::set_autosel(rec, kind, t.autosel);
}

std::string band_check(int64_t hz) {
  if (!in_band(hz)) return mhz_text(hz) + " MHz is outside 140-190 MHz";
  return {};
}

// The modgen step index that holds both frequencies exactly: `preferred`
// when it does, else 5, 6.25 and 4.17 kHz in that order; nullopt when no
// one step holds both.
std::optional<int> common_step(int64_t rx, int64_t tx, int preferred) {
  if (on_raster(rx, preferred) && on_raster(tx, preferred)) return preferred;
  for (int s : {modgen::kStep5k, modgen::kStep6k25, modgen::kStep4k17})
    if (on_raster(rx, s) && on_raster(tx, s)) return s;
  return std::nullopt;
}

// plugedit's scan modes by modgen's scan type, and back.
constexpr int kPlugScanMode[4] = {2, 3, 1, 0};
constexpr int kScanTypeOf[4] = {kDualPriority, kSinglePriority, kNoScan, kNonPriority};

bool uses_prio1(int scan_type) { return scan_type == kSinglePriority || scan_type == kDualPriority; }

int tot_seconds_or(const Mode& m, int fixed, int none, int as_target) {
  if (m.tot != 0) return m.tot * 15;
  switch (m.tot_zero) {
    case TotZero::kFixed: return fixed;
    case TotZero::kNone: return none;
    default: return as_target;
  }
}

}  // namespace

const char* layout_name(Layout l) { return l == Layout::Plugedit ? "plugedit" : "modgen"; }

std::optional<Layout> layout_by_name(std::string_view name) {
  if (name == "modgen") return Layout::Modgen;
  if (name == "plugedit") return Layout::Plugedit;
  return std::nullopt;
}

bool in_band(int64_t hz) { return hz >= kMinHz && hz <= kMaxHz; }

int modes_in_use(const Plug& p) {
  int last = 0;
  for (int i = 0; i < kModes; ++i)
    if (p.modes[static_cast<size_t>(i)].used) last = i + 1;
  return last;
}

const char* field_name(Field f) {
  static const char* const names[kFieldCount] = {"in use",
                                                 "receive",
                                                 "transmit",
                                                 "receive tone",
                                                 "transmit tone",
                                                 "receive auto-select",
                                                 "transmit auto-select",
                                                 "time-out",
                                                 "scan list",
                                                 "scan type",
                                                 "priority-1 mode",
                                                 "priority-2 mode",
                                                 "squelch type",
                                                 "scan mode",
                                                 "talkback"};
  return f >= 0 && f < kFieldCount ? names[f] : "?";
}

FieldSet fields_of(Layout l) {
  if (l == Layout::Modgen) return kAllFields;
  return kAllFields & ~(bit(kFieldRxAutosel) | bit(kFieldTxAutosel) | bit(kFieldScanMode));
}

std::string mhz_text(int64_t hz) {
  if (hz == 0) return "off";
  char buf[40];
  const int64_t u = (hz + 50) / 100;
  std::snprintf(buf, sizeof buf, "%lld.%04lld", static_cast<long long>(u / 10000),
                static_cast<long long>(u % 10000));
  return buf;
}

std::string tone_value_text(const Tone& t) {
  if (!t.on) return "off";
  char buf[16];
  if (t.centi % 10 == 0)
    std::snprintf(buf, sizeof buf, "%u.%u", t.centi / 100u, (t.centi / 10u) % 10u);
  else
    std::snprintf(buf, sizeof buf, "%u.%02u", t.centi / 100u, t.centi % 100u);
  return buf;
}

std::string number_list(const std::vector<int>& numbers) {
  std::string out;
  for (size_t i = 0; i < numbers.size(); ++i) {
    size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    if (!out.empty()) out += ',';
    out += std::to_string(numbers[i]);
    if (j > i) out += (j == i + 1 ? "," : "-") + std::to_string(numbers[j]);
    i = j;
  }
  return out;
}

std::string scan_list_text(uint32_t scan) {
  std::vector<int> in;
  for (int n = 1; n <= kModes; ++n)
    if (scan & (1u << (n - 1))) in.push_back(n);
  return in.empty() ? "none" : number_list(in);
}

std::string tot_value_text(const Mode& m) {
  const int s = tot_seconds_or(m, -1, 0, -2);
  if (s == -1) return "fixed 1 min";
  if (s == 0) return "none";
  if (s == -2) return "code 0";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d:%02d", s / 60, s % 60);
  return buf;
}

std::string field_text(const Mode& m, Field f) {
  switch (f) {
    case kFieldUsed: return m.used ? "in use" : "unused";
    case kFieldRx: return mhz_text(m.rx_hz);
    case kFieldTx: return mhz_text(m.tx_hz);
    case kFieldRxTone: return tone_value_text(m.rx_tone);
    case kFieldTxTone: return tone_value_text(m.tx_tone);
    case kFieldRxAutosel: return m.rx_tone.autosel ? "yes" : "no";
    case kFieldTxAutosel: return m.tx_tone.autosel ? "yes" : "no";
    case kFieldTot: return tot_value_text(m);
    case kFieldScanList: return scan_list_text(m.scan);
    case kFieldScanType: {
      std::string t = modgen::gscantype[m.scan_type & 3];  // padded for modgen's screen
      t.erase(t.find_last_not_of(' ') + 1);
      return t;
    }
    case kFieldPrio1: return std::to_string(m.prio1);
    case kFieldPrio2: return std::to_string(m.prio2);
    case kFieldSquelch: return m.squelch_carrier ? "Carrier and RCS" : "RCS only";
    case kFieldScanMode: return m.scan_fixed ? "Fixed" : "Selectable";
    case kFieldTalkback: return m.talkback_disabled ? "Disabled" : "Enabled";
    default: return "?";
  }
}

namespace {

bool same_tot(const Mode& a, const Mode& b) {
  if (a.tot != b.tot) return false;
  if (a.tot != 0 || a.tot_zero == TotZero::kAsTarget || b.tot_zero == TotZero::kAsTarget) return true;
  return a.tot_zero == b.tot_zero;
}

bool same(const Mode& a, const Mode& b, Field f) {
  switch (f) {
    case kFieldUsed: return a.used == b.used;
    case kFieldRx: return a.rx_hz == b.rx_hz;
    case kFieldTx: return a.tx_hz == b.tx_hz;
    case kFieldRxTone: return a.rx_tone.on == b.rx_tone.on && a.rx_tone.centi == b.rx_tone.centi;
    case kFieldTxTone: return a.tx_tone.on == b.tx_tone.on && a.tx_tone.centi == b.tx_tone.centi;
    case kFieldRxAutosel: return a.rx_tone.autosel == b.rx_tone.autosel;
    case kFieldTxAutosel: return a.tx_tone.autosel == b.tx_tone.autosel;
    case kFieldTot: return same_tot(a, b);
    case kFieldScanList: return a.scan == b.scan;
    case kFieldScanType: return a.scan_type == b.scan_type;
    case kFieldPrio1:
      return a.scan_type != b.scan_type || !uses_prio1(a.scan_type) || a.prio1 == b.prio1;
    case kFieldPrio2:
      return a.scan_type != b.scan_type || a.scan_type != kDualPriority || a.prio2 == b.prio2;
    case kFieldSquelch: return a.squelch_carrier == b.squelch_carrier;
    case kFieldScanMode: return a.scan_fixed == b.scan_fixed;
    case kFieldTalkback: return a.talkback_disabled == b.talkback_disabled;
    default: return true;
  }
}

}  // namespace

std::vector<Difference> compare(const Plug& a, const Plug& b, FieldSet fields) {
  std::vector<Difference> out;
  for (int i = 0; i < kModes; ++i) {
    const Mode& x = a.modes[static_cast<size_t>(i)];
    const Mode& y = b.modes[static_cast<size_t>(i)];
    if (x.used != y.used) {
      out.push_back({i + 1, kFieldUsed, field_text(x, kFieldUsed), field_text(y, kFieldUsed)});
      continue;
    }
    if (!x.used) continue;
    for (int f = kFieldRx; f < kFieldCount; ++f) {
      const Field fd = static_cast<Field>(f);
      if ((fields & bit(fd)) && !same(x, y, fd))
        out.push_back({i + 1, fd, field_text(x, fd), field_text(y, fd)});
    }
  }
  return out;
}

int64_t exact_hz(uint32_t units, int step) { return snap(static_cast<int64_t>(units) * 100, step); }

bool on_raster(int64_t hz, int step) { return step_hz(step).num != 0 && snap(hz, step) == hz; }

std::string where(const Refusal& r) {
  return r.row > 0 ? "row " + std::to_string(r.row) : "mode " + std::to_string(r.mode);
}

// ---- modgen's layout --------------------------------------------------------------

Mode mode_from_modgen(const uint8_t bytes[kRecordBytes]) {
  const x_channel_rec rec = record_of(bytes);
  Mode m;
  m.used = !all_ff(bytes);
  m.step = modgen::do_getsynstep(rec);
  m.rx_hz = exact_hz(modgen::decoderxfreq(rec), m.step);
  m.tx_hz = exact_hz(modgen::decodetxfreq(rec), m.step);
  m.rx_tone = tone_from_word(rec.rx_pl, modgen::kRxTone);
  m.tx_tone = tone_from_word(rec.tx_pl, modgen::kTxTone);
  m.tot = static_cast<int>(modgen::grabtot(rec));
  m.tot_zero = TotZero::kFixed;
  for (int n = 1; n <= kModes; ++n)
    if (modgen::grabscanlist(rec, n) == 0) m.scan |= 1u << (n - 1);
  m.scan_type = modgen::grabscantype(rec) & 3;
  m.prio1 = modgen::grabprio1(rec) + 1;
  m.prio2 = modgen::grabprio2(rec) + 1;
  m.squelch_carrier = modgen::grabsqltype(rec) != 0;
  m.scan_fixed = modgen::grabscan(rec) != 0;
  m.talkback_disabled = modgen::grabtalkback(rec) != 0;
  return m;
}

namespace {

std::string modgen_refusal(const Mode& m) {
  if (m.rx_hz == 0)
    return "transmit only (" + mhz_text(m.tx_hz) +
           " MHz, no receive frequency): modgen's layout has no "
           "transmit-only mode";
  if (m.tx_hz == 0)
    return "receive only (Duplex off): modgen's layout has no receive-only mode; it would transmit on " +
           mhz_text(m.rx_hz) + " MHz";
  if (std::string why = band_check(m.rx_hz); !why.empty()) return why;
  if (std::string why = band_check(m.tx_hz); !why.empty()) return "transmit " + why;
  if (!common_step(m.rx_hz, m.tx_hz, m.step))
    return mhz_text(m.rx_hz) + " and " + mhz_text(m.tx_hz) +
           " MHz are on no one synthesizer step (5, 6.25 or 4.17 kHz) of modgen's layout";
  if (std::string why = tone_too_high(m.rx_tone, modgen::kRxTone); !why.empty())
    return "receive tone " + why;
  if (std::string why = tone_too_high(m.tx_tone, modgen::kTxTone); !why.empty())
    return "transmit tone " + why;
  return {};
}

}  // namespace

std::string mode_to_modgen(const Mode& m, uint8_t out[kRecordBytes]) {
  if (!m.used) {
    std::memset(out, 0xFF, kRecordBytes);
    return {};
  }
  if (std::string why = modgen_refusal(m); !why.empty()) return why;
  x_channel_rec rec = modgen::default_record();
  const int step = *common_step(m.rx_hz, m.tx_hz, m.step);
  rec.timer = static_cast<uint8_t>((rec.timer & 0xF8) | step);
  modgen::b_encode_freq_x(rec, 0, step, units100(m.rx_hz));
  modgen::b_encode_freq_x(rec, 1, step, units100(m.tx_hz));
  set_tone(rec, modgen::kRxTone, m.rx_tone);
  set_tone(rec, modgen::kTxTone, m.tx_tone);
  // Clamped into what each codec takes, so none of them refuses.
  (void)modgen::set_tot(rec, std::clamp(m.tot, 0, 31));
  (void)modgen::set_scantype(rec, m.scan_type & 3);
  (void)modgen::set_prio1(rec, std::clamp(m.prio1, 1, kModes));
  (void)modgen::set_prio2(rec, std::clamp(m.prio2, 1, kModes));
  for (int n = 1; n <= kModes; ++n)
    if (m.scan & (1u << (n - 1))) (void)modgen::do_togscanlist(rec, n);
  if ((modgen::grabsqltype(rec) != 0) != m.squelch_carrier) modgen::do_togsquelchtype(rec);
  if ((modgen::grabscan(rec) != 0) != m.scan_fixed) modgen::do_togscan(rec);
  if ((modgen::grabtalkback(rec) != 0) != m.talkback_disabled) modgen::do_togtalkback(rec);
  std::memcpy(out, &rec, kRecordBytes);
  return {};
}

// ---- plugedit's layout --------------------------------------------------------------

namespace {

Plug plug_from_plugedit(const uint8_t* bytes, size_t n) {
  plugedit::Image img;
  n = std::min<size_t>(n, plugedit::kImageCells);
  for (size_t j = 0; j < n; ++j) img.set_byte(static_cast<int>(j) + 1, bytes[j]);
  plugedit::ChannelTable table;
  plugedit::decode(img, table);
  Plug p;
  p.records = kModes;
  for (int c = 1; c <= kModes; ++c) {
    const plugedit::Channel& ch = table[c];
    Mode& m = p.modes[static_cast<size_t>(c - 1)];
    if (ch.RcvFreq.units <= 0 && ch.XmtFreq.units <= 0) continue;
    auto byte = [&](int b) { return img.byte(plugedit::cell_index(c, b)).value_or(0xFF); };
    const uint8_t timer = byte(8);
    // plugedit's reference bits, as its decoder reads them: bit 0 clear is
    // the receive side at 6.25 kHz, bit 1 clear the transmit side.
    const bool rx6 = !(timer & 1), tx6 = !(timer & 2);
    m.used = true;
    m.step = (rx6 || tx6) ? modgen::kStep6k25 : modgen::kStep5k;
    auto hz = [](plugedit::Fixed4 f, bool six) {
      return f.units > 0 ? snap(f.units * 100, six ? modgen::kStep6k25 : modgen::kStep5k) : 0;
    };
    m.rx_hz = hz(ch.RcvFreq, rx6);
    m.tx_hz = hz(ch.XmtFreq, tx6);
    auto tone = [](int row) {
      Tone t;
      if (auto v = plugedit_row_tone(row)) {
        t.on = true;
        t.centi = *v;  // the row's own value: plugedit's list is not modgen's
      }
      return t;
    };
    m.rx_tone = tone(ch.RcvPL);
    m.tx_tone = tone(ch.XmtPL);
    m.tot = ch.TOT;
    m.tot_zero = TotZero::kNone;
    for (int k = 1; k <= kModes && k <= static_cast<int>(ch.ScanList.size()); ++k)
      if (ch.ScanList[static_cast<size_t>(k - 1)] == '0') m.scan |= 1u << (k - 1);
    m.scan_type = kScanTypeOf[ch.ScanMode & 3];
    m.prio1 = ch.P1 > 0 ? ch.P1 : 1;
    m.prio2 = ch.P2 > 0 ? ch.P2 : 1;
    m.squelch_carrier = ch.Sqch == 0;  // plugedit's "AND" squelch: carrier and tone
    m.talkback_disabled = ch.Tback != 0;
  }
  return p;
}

// The row of plugedit's table for a tone: by value, or the row of the same
// standard tone where plugedit's value differs (79.7 Hz WB is its 79.9).
int plug_tone_row(const Tone& t) {
  if (!t.on) return 1;
  if (int row = plugedit_row_of(t.centi); row != 0) return row;
  if (auto same = plugedit_same_code(t.centi)) return plugedit_row_of(*same);
  return 1;
}

bool needs_6k25(int64_t f) {
  return f != 0 && !on_raster(f, modgen::kStep5k) && on_raster(f, modgen::kStep6k25);
}

std::string plugedit_refusal(const Mode& m) {
  for (int64_t f : {m.rx_hz, m.tx_hz}) {
    if (f == 0) continue;
    const char* dir = f == m.rx_hz ? "" : "transmit ";
    if (std::string why = band_check(f); !why.empty()) return dir + why;
    if (!on_raster(f, modgen::kStep5k) && !on_raster(f, modgen::kStep6k25))
      return dir + mhz_text(f) +
             " MHz is on neither the 5 kHz nor the 6.25 kHz raster of plugedit's layout";
  }
  for (const Tone* t : {&m.rx_tone, &m.tx_tone})
    if (t->on && plug_tone_row(*t) == 1)
      return std::string(t == &m.rx_tone ? "receive" : "transmit") + " tone " + tone_value_text(*t) +
             " Hz is not on plugedit's tone list (the nearest is " +
             tone_value_text(Tone{true, plugedit_nearest(t->centi)}) + " Hz)";
  return {};
}

// Writes one direction of channel c at the 6.25 kHz reference in plugedit's
// form: its range bits and residue code in byte 11, P and A in the digits of
// bytes 12-15 (transmit: the high digits), and the direction's reference bit
// of byte 8 cleared.
void put_6k25(plugedit::Image& img, int c, bool transmit, int64_t hz) {
  const int64_t vco = hz + (transmit ? 0 : plugedit::kReceiveOffset.units * 100);
  const int64_t n6 = vco / 6250;
  const plugedit::FrequencySplit s = plugedit::split_frequency(plugedit::Fixed4{n6 * 50});
  const bool high = hz > plugedit::kBandLimit.units * 100;
  const int range = transmit ? (high ? 1 : 3) : (high ? 2 : 0);
  const int code = (s.code.size() == 2 ? (s.code[0] - '0') * 2 + (s.code[1] - '0') : 0);
  const int pa = (s.P << 6) | s.A;
  auto put = [&](int b, int nibble) {
    const int i = plugedit::cell_index(c, b);
    const uint8_t v = img.byte(i).value_or(0xFF);
    img.set_byte(i, static_cast<uint8_t>(transmit ? (v & 0x0F) | (nibble << 4) : (v & 0xF0) | nibble));
  };
  put(11, range * 4 + code);
  for (int d = 0; d < 4; ++d) put(12 + d, (pa >> (12 - 4 * d)) & 0xF);
  const int t = plugedit::cell_index(c, 8);
  img.set_byte(t, static_cast<uint8_t>(img.byte(t).value_or(0xFF) & ~(transmit ? 2 : 1)));
}

void encode_plugedit(const Plug& p, const std::vector<bool>& take, uint8_t out[kRawBytes]) {
  plugedit::ChannelTable table;
  plugedit::Image img;
  for (int c = 1; c <= kModes; ++c) {
    const Mode& m = p.modes[static_cast<size_t>(c - 1)];
    if (!take[static_cast<size_t>(c - 1)]) continue;
    plugedit::Channel& ch = table[c];
    ch.RcvFreq = plugedit::Fixed4{static_cast<int64_t>(m.rx_hz ? units100(m.rx_hz) : 0)};
    ch.XmtFreq = plugedit::Fixed4{static_cast<int64_t>(m.tx_hz ? units100(m.tx_hz) : 0)};
    ch.RcvPL = plug_tone_row(m.rx_tone);
    ch.XmtPL = plug_tone_row(m.tx_tone);
    ch.TOT = std::clamp(m.tot, 0, 31);
    for (int k = 1; k <= kModes; ++k)
      ch.ScanList[static_cast<size_t>(k - 1)] = (m.scan & (1u << (k - 1))) ? '0' : '1';
    ch.P1 = uses_prio1(m.scan_type) ? std::clamp(m.prio1, 1, kModes) : 0;
    ch.P2 = m.scan_type == kDualPriority ? std::clamp(m.prio2, 1, kModes) : 0;
    ch.ScanMode = kPlugScanMode[m.scan_type & 3];
    plugedit::scan_mode_update(ch);  // as the channel editor leaves every channel
  }
  // The fields are clamped into what the encoder takes: it reports nothing.
  (void)plugedit::encode(table, img);
  for (int c = 1; c <= kModes; ++c) {
    const Mode& m = p.modes[static_cast<size_t>(c - 1)];
    if (!take[static_cast<size_t>(c - 1)]) continue;
    if (needs_6k25(m.rx_hz)) put_6k25(img, c, false, m.rx_hz);
    if (needs_6k25(m.tx_hz)) put_6k25(img, c, true, m.tx_hz);
  }
  for (int i = 1; i <= plugedit::kImageCells; ++i) out[i - 1] = img.byte(i).value_or(0xFF);
}

}  // namespace

// ---- both ------------------------------------------------------------------------

Plug decode_modes(const uint8_t* bytes, size_t n, Layout l) {
  uint8_t module[kRawBytes];
  std::memset(module, 0xFF, sizeof module);
  std::memcpy(module, bytes, std::min<size_t>(n, kRawBytes));
  if (l == Layout::Plugedit) return plug_from_plugedit(module, kRawBytes);
  Plug p;
  p.records = kModes;
  for (int i = 0; i < kModes; ++i)
    p.modes[static_cast<size_t>(i)] = mode_from_modgen(module + kRecordBytes * i);
  return p;
}

std::string refusal(const Mode& m, Layout l) {
  if (!m.used) return {};
  return l == Layout::Modgen ? modgen_refusal(m) : plugedit_refusal(m);
}

std::vector<Refusal> encode_modes(const Plug& p, Layout l, uint8_t out[kRawBytes]) {
  std::vector<Refusal> refused;
  std::vector<bool> take(kModes, false);
  for (int i = 0; i < kModes; ++i) {
    const Mode& m = p.modes[static_cast<size_t>(i)];
    if (!m.used) continue;
    if (std::string why = refusal(m, l); !why.empty())
      refused.push_back({i + 1, m.row, why});
    else
      take[static_cast<size_t>(i)] = true;
  }
  std::memset(out, 0xFF, kRawBytes);
  if (l == Layout::Plugedit) {
    encode_plugedit(p, take, out);
  } else {
    for (int i = 0; i < kModes; ++i)
      if (take[static_cast<size_t>(i)])
        mode_to_modgen(p.modes[static_cast<size_t>(i)], out + kRecordBytes * i);
  }
  return refused;
}

}  // namespace codeplug
