// The page's one way into the code plug: a thin binding over codeplug's core.
// The document is a codeplug Input (a module's bytes in its layout, or a
// CSV's values); opening is read_input, saving is convert, comparing is
// diff, exactly as the command line does them. Edits change the module's
// bytes through the layout's own codecs (modgen's record codecs; plugedit's
// encoder for the one channel edited), or a CSV's values.
//
// Each call answers with JSON text (or bytes, for a save). All state lives
// in one document here, so that undo and redo restore exactly what was.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "codeplug/core.h"
#include "codeplug/csv.h"
#include "codeplug/formats.h"
#include "codeplug/plug.h"
#include "modgen/entry.h"
#include "modgen/freq.h"
#include "modgen/image.h"
#include "modgen/listing.h"
#include "modgen/tone.h"
#include "plugedit/channels.h"
#include "plugedit/codec.h"
#include "plugedit/rowformat.h"
#include "web/json.h"

namespace web {
namespace {

using codeplug::Format;
using codeplug::Layout;
using Rec = modgen::x_channel_rec;
static_assert(sizeof(Rec) == codeplug::kRecordBytes);
constexpr size_t kRec = codeplug::kRecordBytes;

struct Doc {
  codeplug::Input in;
  // As the command line would be given them for this file (--layout).
  codeplug::Options options;
  // modgen's number of modes, for a raw or HEX file (and a new plug): the
  // records its file holds. Records beyond it keep their contents, as in
  // modgen, and come back when the number grows.
  std::vector<uint8_t> beyond;
};

Doc doc;
std::vector<Doc> undo_stack, redo_stack;
constexpr size_t kUndoDepth = 1000;
std::vector<uint8_t> out_bytes;
std::string answer;

bool counted(const Doc& d) { return d.in.format == Format::Raw || d.in.format == Format::Hex; }
// The layout edits follow: the module's, or modgen's for a CSV's values.
Layout edit_layout(const Doc& d) { return d.in.is_module() ? d.in.module.layout : Layout::Modgen; }

int mode_count(const Doc& d) {
  if (counted(d)) return static_cast<int>(std::min<size_t>(d.in.module.bytes.size() / kRec, codeplug::kModes));
  return codeplug::modes_in_use(d.in.values);
}

// The values again after the bytes changed, as read_input reads them.
void decode_again(Doc& d) {
  if (!d.in.is_module()) return;
  const std::vector<uint8_t> img = d.in.module.image();
  const int records = d.in.values.records;
  d.in.values = codeplug::decode_modes(img.data(), codeplug::kRawBytes, d.in.module.layout);
  d.in.values.records = counted(d) ? mode_count(d) : records;
}

// Makes the module at least `end` bytes long. A raw or HEX file grows into
// the records kept beyond its number of modes first, as a larger number
// brings them back; past them it grows with FFh.
void grow_to(Doc& d, size_t end) {
  std::vector<uint8_t>& bytes = d.in.module.bytes;
  if (bytes.size() >= end) return;
  const auto back = static_cast<long>(std::min(end - bytes.size(), d.beyond.size()));
  bytes.insert(bytes.end(), d.beyond.begin(), d.beyond.begin() + back);
  d.beyond.erase(d.beyond.begin(), d.beyond.begin() + back);
  bytes.resize(end, 0xFF);
}

void changed() {
  undo_stack.push_back(doc);
  if (undo_stack.size() > kUndoDepth) undo_stack.erase(undo_stack.begin());
  redo_stack.clear();
}

// modgen at start-up: 16 default records, as modgen saves them.
Doc fresh_doc() {
  Doc d;
  modgen::x_channel_rec rec[codeplug::kModes];
  std::fill(std::begin(rec), std::end(rec), modgen::default_record());
  d.in.name = "PLUG.RAW";
  d.in.format = Format::Raw;
  d.in.module.layout = Layout::Modgen;
  const uint8_t* b = reinterpret_cast<const uint8_t*>(rec);
  d.in.module.bytes.assign(b, b + 16 * kRec);
  d.beyond.assign(b + 16 * kRec, b + codeplug::kRawBytes);
  decode_again(d);
  return d;
}

// ---- what the grid shows ------------------------------------------------------

// A record's 16 bytes as the grid's hex column shows them.
std::string hex_text(const uint8_t* b) {
  std::string hex;
  for (size_t k = 0; k < kRec; ++k) {
    char h[4];
    std::snprintf(h, sizeof h, "%02X", b[k]);
    hex += h;
  }
  return hex;
}

bool all_ff(const Rec& r) {
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&r);
  return std::all_of(b, b + kRec, [](uint8_t x) { return x == 0xFF; });
}

// Record i as modgen's codecs take it: the module's bytes, or for a CSV's
// mode the record modgen's layout writes for it (empty: it cannot).
std::string record_of(const Doc& d, int i, Rec& r) {
  if (d.in.is_module()) {
    uint8_t b[kRec];
    for (size_t k = 0; k < kRec; ++k) b[k] = d.in.module.at(kRec * static_cast<size_t>(i) + k);
    std::memcpy(&r, b, kRec);
    return {};
  }
  const codeplug::Mode& m = d.in.values.modes[static_cast<size_t>(i)];
  if (!m.used) {
    r = modgen::default_record();
    return {};
  }
  uint8_t b[kRec];
  if (std::string why = codeplug::refusal(m, Layout::Modgen); !why.empty()) return why;
  codeplug::mode_to_modgen(m, b);
  std::memcpy(&r, b, kRec);
  return {};
}

std::string trim(std::string s) {
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// modgen's tone text "67.0 (XZ), Auto-Select" split into the value and the
// auto-select part.
void tone_cells(const char* full, std::string& value, std::string& autosel) {
  std::string s = full;
  const size_t comma = s.rfind(", ");
  value = trim(comma == std::string::npos ? s : s.substr(0, comma));
  autosel = comma == std::string::npos ? "" : s.substr(comma + 2);
}

std::string modgen_row(int i) {
  Rec w;
  const std::string why = record_of(doc, i, w);
  Obj o;
  o.num("n", i + 1).str("why", why);
  const bool blank = doc.in.is_module() ? all_ff(w) : !doc.in.values.modes[static_cast<size_t>(i)].used;
  o.boolean("blank", blank);
  // An unused record: nothing to show but that (a CSV has no row for it).
  if (blank && why.empty())
    return o.str("rx", doc.in.is_module() ? "blank (all FFh)" : "").str("scan", std::string(32, '-')).text();
  if (!why.empty()) {
    // A CSV row modgen's layout cannot hold: its values as codeplug names them.
    const codeplug::Mode& m = doc.in.values.modes[static_cast<size_t>(i)];
    return o.str("rx", codeplug::mhz_text(m.rx_hz)).str("tx", codeplug::mhz_text(m.tx_hz))
        .str("rxTone", codeplug::tone_value_text(m.rx_tone)).str("txTone", codeplug::tone_value_text(m.tx_tone))
        .str("totText", codeplug::tot_value_text(m)).str("scan", std::string(32, '-')).text();
  }
  char rx[modgen::kToneTextSize], tx[modgen::kToneTextSize];
  modgen::do_showctcss(w, rx);
  modgen::do_showpl(w, tx);
  std::string rxv, rxa, txv, txa;
  tone_cells(rx, rxv, rxa);
  tone_cells(tx, txv, txa);
  const std::string hex = hex_text(reinterpret_cast<const uint8_t*>(&w));
  return o.str("rx", trim(modgen::freq_text(modgen::decoderxfreq(w))))
      .str("tx", trim(modgen::freq_text(modgen::decodetxfreq(w))))
      .str("rxTone", rxv)
      .str("rxAuto", rxa)
      .str("txTone", txv)
      .str("txAuto", txa)
      .num("tot", modgen::grabtot(w))
      .str("totText", modgen::tot_text(modgen::grabtot(w), "min"))
      .str("squelch", modgen::sqltype_text(w))
      .num("scanType", modgen::grabscantype(w))
      .str("scanTypeText", trim(modgen::scantype_text(w)))
      .str("scanMode", modgen::scan_text(w))
      .str("talkback", modgen::talkback_text(w))
      .num("p1", modgen::grabprio1(w) + 1)
      .num("p2", modgen::grabprio2(w) + 1)
      .str("scan", modgen::scanlist_text(w, '+', '-'))
      .str("step", modgen::synstep_text(w))
      .str("bytes", hex)
      .text();
}

// plugedit's rows: what plugedit shows for the module's bytes.
std::vector<std::string> plugedit_rows(const Doc& d) {
  plugedit::Image img;
  for (int j = 0; j < plugedit::kImageCells; ++j) img.set_byte(j + 1, d.in.module.at(static_cast<size_t>(j)));
  plugedit::ChannelTable table;
  plugedit::decode(img, table);
  // plugedit shows three decimals (146.637 for 146.6375 MHz): an edit starts
  // from the whole frequency, so that Enter on it keeps what is there.
  const auto edit_mhz = [](int64_t hz) { return hz == 0 ? std::string("0") : codeplug::mhz_text(hz); };
  std::vector<std::string> rows;
  for (int n = 1; n <= plugedit::kChannels; ++n) {
    const plugedit::Channel& ch = table[n];
    const codeplug::Mode& m = d.in.values.modes[static_cast<size_t>(n - 1)];
    const plugedit::RowCells c = plugedit::row_cells(ch, n);
    uint8_t b[kRec];
    for (size_t k = 0; k < kRec; ++k) b[k] = d.in.module.at(kRec * static_cast<size_t>(n - 1) + k);
    const std::string hex = hex_text(b);
    rows.push_back(Obj()
                       .num("n", n)
                       .boolean("empty", c.empty)
                       .str("rcv", c.rcv_freq)
                       .str("xmt", c.xmt_freq)
                       .str("rcvEdit", m.used ? edit_mhz(m.rx_hz) : "")
                       .str("xmtEdit", m.used ? edit_mhz(m.tx_hz) : "")
                       .num("rcvRow", ch.RcvPL)
                       .num("xmtRow", ch.XmtPL)
                       .str("rcvPL", c.rcv_pl)
                       .str("xmtPL", c.xmt_pl)
                       .num("tot", ch.TOT)
                       .str("totText", c.tot)
                       .str("scan", ch.ScanList)
                       .str("scanText", c.scan)
                       .num("p1", ch.P1)
                       .num("p2", ch.P2)
                       .str("ref", c.ref)
                       .str("sqch", c.sqch)
                       .str("tback", c.tback)
                       .str("bytes", hex)
                       .text());
  }
  return rows;
}

std::string state_json() {
  std::vector<std::string> rows;
  const Layout l = edit_layout(doc);
  if (l == Layout::Modgen) {
    const int shown = counted(doc) ? mode_count(doc) : codeplug::kModes;
    for (int i = 0; i < shown; ++i) rows.push_back(modgen_row(i));
  } else {
    rows = plugedit_rows(doc);
  }
  return Obj()
      .str("layout", codeplug::layout_name(l))
      .str("format", codeplug::format_name(doc.in.format))
      .str("name", doc.in.name)
      .num("modes", mode_count(doc))
      .boolean("counted", counted(doc))
      .boolean("canUndo", !undo_stack.empty())
      .boolean("canRedo", !redo_stack.empty())
      .raw("rows", array_of(rows))
      .text();
}

// ---- edits in modgen's layout -----------------------------------------------------

struct EditResult {
  std::string reason;  // why the value was not taken ("" when it was)
  std::string notice;  // a message to show (the step notice)
  std::string offer;   // a proposed transmit frequency (the repeater input)
};

const char kRangeReason[] = "outside 140.0000-190.0000 MHz: the synthesizer cannot reach it";

const char* reason_of(modgen::Refusal r, const char* code_reason) {
  switch (r) {
    case modgen::Refusal::kNone: return "";
    case modgen::Refusal::kFrequency: return kRangeReason;
    case modgen::Refusal::kMode: return "a mode number from 1 to 32";
    case modgen::Refusal::kCode: return code_reason;
  }
  return code_reason;
}

// Keeps an edited record (in the module, or as the CSV mode's values), or
// says why not.
EditResult taken(int i, const Rec& w, std::string reason, EditResult r = {}) {
  r.reason = std::move(reason);
  if (!r.reason.empty()) {
    r.offer.clear();
    return r;
  }
  changed();
  uint8_t b[kRec];
  std::memcpy(b, &w, kRec);
  if (doc.in.is_module()) {
    std::vector<uint8_t>& bytes = doc.in.module.bytes;
    const size_t at = kRec * static_cast<size_t>(i);
    grow_to(doc, at + kRec);
    std::memcpy(bytes.data() + at, b, kRec);
    decode_again(doc);
  } else {
    codeplug::Mode& m = doc.in.values.modes[static_cast<size_t>(i)];
    codeplug::Mode next = codeplug::mode_from_modgen(b);
    next.name = m.name;
    next.comment = m.comment;
    next.row = m.row;
    m = next;
  }
  return r;
}

// The record an edit starts from; a blank one starts as modgen's default.
std::string start(int i, Rec& w) {
  if (std::string why = record_of(doc, i, w); !why.empty()) return why;
  if (all_ff(w)) w = modgen::default_record();
  return {};
}

std::string offer_for_rx(const Rec& w) {
  const uint32_t rx = modgen::decoderxfreq(w);
  const int row = modgen::offset_row(rx);
  if (row < 0) return {};
  const uint32_t proposal = static_cast<uint32_t>(static_cast<int64_t>(rx) + modgen::arrloffset[row].offset);
  return trim(modgen::freq_text(proposal));
}

EditResult edit_frequency(int i, Rec w, bool tx, const std::string& text) {
  EditResult r;
  int simplex = 0;
  const int32_t v = modgen::entry_value(text.c_str(), 4, &simplex);
  if (v < static_cast<int32_t>(modgen::kMinFreq) || v > static_cast<int32_t>(modgen::kMaxFreq))
    return taken(i, w, kRangeReason);
  modgen::Refusal why;
  if (tx) {
    why = modgen::domodtxfreq(w, static_cast<uint32_t>(v));
  } else {
    why = modgen::domodrxfreq(w, static_cast<uint32_t>(v));
    if (why == modgen::Refusal::kNone) {
      if (simplex) why = modgen::domodtxfreq(w, modgen::decoderxfreq(w));
      else r.offer = offer_for_rx(w);
    }
  }
  return taken(i, w, reason_of(why, kRangeReason), r);
}

// A tone as typed or chosen: "off", a list code ("XZ"), a list value
// ("67.0"), or a custom value in Hz. The auto-select bit stays as it was.
EditResult edit_tone(int i, Rec w, bool tx, const std::string& text) {
  const uint8_t kind = tx ? modgen::kTxTone : modgen::kRxTone;
  const bool autosel = ((tx ? w.tx_pl : w.rx_pl) & modgen::kToneAutoSel) != 0;
  const std::string t = trim(text);
  if (t.empty() || strcasecmp(t.c_str(), "off") == 0 || strcasecmp(t.c_str(), "disabled") == 0) {
    modgen::set_tone_disabled(w, kind);
    modgen::set_autosel(w, kind, autosel);
    return taken(i, w, "");
  }
  // Two characters that are a list code are that code, digit first or not
  // ("1Z" is 100.0 Hz, never a custom 1 Hz).
  int row = -1;
  if (t.size() == 2)
    for (int k = 0; k < modgen::kListTones; ++k)
      if (strncasecmp(modgen::ctcss[k].PL, t.c_str(), 2) == 0) row = k;
  if (row < 0 && t.find_first_of("0123456789") == std::string::npos)
    return taken(i, w, "not a tone: a list code (XZ), a value in Hz or off");
  const int32_t centi = row >= 0 ? 0 : modgen::entry_value(t.c_str(), 2, nullptr);
  for (int k = 0; row < 0 && k < modgen::kListTones; ++k)
    if (modgen::ctcss[k].tone == centi) row = k;
  if (row >= 0) {
    if (std::string why = reason_of(modgen::set_tone_list(w, kind, row), "no such tone"); !why.empty())
      return taken(i, w, why);
  } else {
    // modgen's entry would store the limit in place of a larger tone: a
    // value the word cannot hold is refused here instead.
    const uint16_t limit = modgen::max_custom_tone(kind);
    if (centi > limit) {
      char b[96];
      std::snprintf(b, sizeof b, "the %s tone word holds at most %.2f Hz", tx ? "transmit" : "receive",
                    limit / 100.0);
      return taken(i, w, b);
    }
    modgen::set_tone_custom(w, kind, centi);
  }
  modgen::set_autosel(w, kind, autosel);
  return taken(i, w, "");
}

// The entry fields read a number up to the first character that cannot go
// on with it: "146,52" as typed where a comma is the decimal sign would be
// 146 MHz, "88,5" a tone of 88 Hz. A comma is refused instead.
const char kCommaReason[] = "a decimal point, not a comma (146.52)";
bool has_comma(const std::string& field, const std::string& value) {
  static const char* const kNumbers[] = {"rx", "tx", "offset", "rxTone", "txTone", "rcv", "xmt"};
  return value.find(',') != std::string::npos &&
         std::any_of(std::begin(kNumbers), std::end(kNumbers), [&](const char* f) { return field == f; });
}

EditResult edit_modgen(int i, const std::string& field, const std::string& value) {
  if (field == "step") {
    EditResult r;
    r.notice = "The synthesizer step is automatically calculated based on the frequency entry.";
    return r;
  }
  Rec w;
  if (std::string why = start(i, w); !why.empty()) return taken(i, w, "modgen's layout cannot hold this mode: " + why);
  if (field == "rx") return edit_frequency(i, w, false, value);
  if (field == "tx") return edit_frequency(i, w, true, value);
  if (field == "rxTone") return edit_tone(i, w, false, value);
  if (field == "txTone") return edit_tone(i, w, true, value);
  const int n = std::atoi(value.c_str());
  modgen::Refusal why = modgen::Refusal::kNone;
  const char* code_reason = "";
  if (field == "offset") {
    // The repeater input, at the mode's current step (the step is not searched again).
    const int32_t v = modgen::entry_value(value.c_str(), 4, nullptr);
    if (v < static_cast<int32_t>(modgen::kMinFreq) || v > static_cast<int32_t>(modgen::kMaxFreq))
      return taken(i, w, kRangeReason);
    modgen::b_encode_freq_x(w, 1, modgen::do_getsynstep(w), static_cast<uint32_t>(v));
  } else if (field == "tot") {
    why = modgen::set_tot(w, n);
    code_reason = "a time-out code from 0 to 31";
  } else if (field == "squelch") {
    modgen::do_togsquelchtype(w);
  } else if (field == "scanMode") {
    modgen::do_togscan(w);
  } else if (field == "talkback") {
    modgen::do_togtalkback(w);
  } else if (field == "scanType") {
    why = modgen::set_scantype(w, n);
    code_reason = "no such scan type";
  } else if (field == "p1" || field == "p2") {
    why = field == "p1" ? modgen::set_prio1(w, n) : modgen::set_prio2(w, n);
  } else if (field == "scan") {
    why = modgen::do_togscanlist(w, n);
  } else {
    return taken(i, w, "no such field");
  }
  return taken(i, w, reason_of(why, code_reason));
}

// ---- edits in plugedit's layout ---------------------------------------------------

// plugedit's priority channels as the Mode's scan type: P1 alone is single
// priority, both dual; with none the list decides (its scan-mode update).
void plugedit_priorities(codeplug::Mode& m, int p1, int p2) {
  if (p1 <= 0) p2 = 0;
  if (p1 > 0) m.scan |= 1u << (p1 - 1);
  if (p2 > 0) m.scan |= 1u << (p2 - 1);
  m.prio1 = p1 > 0 ? p1 : 1;
  m.prio2 = p2 > 0 ? p2 : 1;
  m.scan_type = p2 > 0 ? codeplug::kDualPriority
                : p1 > 0 ? codeplug::kSinglePriority
                : m.scan ? codeplug::kNonPriority : codeplug::kNoScan;
}

// Writes channel i's new values with plugedit's encoder into its record,
// the other records as they were.
std::string store_channel(int i, const codeplug::Mode& m) {
  codeplug::Plug one;
  one.modes[static_cast<size_t>(i)] = m;
  uint8_t rec[codeplug::kRawBytes];
  if (m.used) {
    const std::vector<codeplug::Refusal> refused = codeplug::encode_modes(one, Layout::Plugedit, rec);
    if (!refused.empty()) return refused.front().why;
  } else {
    std::memset(rec, 0xFF, sizeof rec);
  }
  changed();
  std::vector<uint8_t>& bytes = doc.in.module.bytes;
  const size_t at = kRec * static_cast<size_t>(i);
  grow_to(doc, at + kRec);
  std::memcpy(bytes.data() + at, rec + at, kRec);
  decode_again(doc);
  return {};
}

EditResult edit_plugedit(int i, const std::string& field, const std::string& value) {
  EditResult r;
  codeplug::Mode m = doc.in.values.modes[static_cast<size_t>(i)];
  const int n = std::atoi(value.c_str());
  const int p1 = m.scan_type == codeplug::kSinglePriority || m.scan_type == codeplug::kDualPriority ? m.prio1 : 0;
  const int p2 = m.scan_type == codeplug::kDualPriority ? m.prio2 : 0;
  auto refuse = [&](std::string why) {
    r.reason = std::move(why);
    return r;
  };
  if (field == "rcv" || field == "xmt") {
    const std::optional<plugedit::Fixed4> f = plugedit::read_fixed4(value);
    if (!f || f->units < 0) return refuse("not a frequency");
    const int64_t hz = f->units * 100;
    if (hz != 0 && !codeplug::in_band(hz)) return refuse(kRangeReason);
    if (field == "rcv") {
      if (hz == 0) {
        m = codeplug::Mode{};
      } else {
        if (!m.used) {
          m = codeplug::Mode{};
          m.tx_hz = hz;
          m.tot = 0;
          m.scan_type = codeplug::kNoScan;
        }
        m.used = true;
        m.rx_hz = hz;
      }
    } else {
      if (!m.used) return refuse("give the receive frequency first");
      m.tx_hz = hz;
    }
  } else if (!m.used) {
    return refuse("an empty channel: give its receive frequency first");
  } else if (field == "rcvPL" || field == "xmtPL") {
    if (n < 1 || n > plugedit::kToneRows) return refuse("plugedit's tone list has no such row");
    codeplug::Tone t;
    if (n >= 2) {
      t.on = true;
      t.centi = modgen::ctcss[n - 2].tone;
    }
    (field == "rcvPL" ? m.rx_tone : m.tx_tone) = t;
  } else if (field == "tot") {
    if (n < 0 || n > 31) return refuse("a time-out code from 0 to 31");
    m.tot = n;
  } else if (field == "scan") {
    if (n < 1 || n > codeplug::kModes) return refuse("a channel number from 1 to 32");
    m.scan ^= 1u << (n - 1);
    plugedit_priorities(m, p1, p2);
  } else if (field == "p1" || field == "p2") {
    // None is 0, "-" as the column shows it, or nothing; other text is no number.
    const std::string t = trim(value);
    if (!t.empty() && t != "-" && t.find_first_not_of("0123456789") != std::string::npos)
      return refuse("a channel number from 1 to 32, or 0 for none");
    if (n < 0 || n > codeplug::kModes) return refuse("a channel number from 1 to 32, or 0 for none");
    if (field == "p2" && n > 0 && p1 == 0) return refuse("priority 2 needs a priority-1 channel");
    plugedit_priorities(m, field == "p1" ? n : p1, field == "p2" ? n : p2);
  } else {
    return refuse("no such field");
  }
  return refuse(store_channel(i, m));
}

std::string result_json(const codeplug::Result& o) {
  return Obj().boolean("ok", o.ok).str("error", o.error).strs("notes", o.notes).text();
}

// A file's name as the messages name it: its last part, without folders.
std::string base_name(const char* name) {
  std::string s = name && *name ? name : "PLUG";
  const size_t slash = s.find_last_of("/\\");
  if (slash != std::string::npos) s.erase(0, slash + 1);
  if (s.empty() || s == "." || s == "..") s = "PLUG";
  return s;
}

codeplug::Result read_named(const std::string& name, const uint8_t* data, int len, codeplug::Input& in,
                            const codeplug::Options& options = {}) {
  if (static_cast<size_t>(std::max(len, 0)) > codeplug::kMaxInputBytes) {
    codeplug::Result r;
    r.ok = false;
    r.error = name + ": larger than any code-plug file (over 4 MB)";
    return r;
  }
  const std::vector<uint8_t> bytes(data, data + std::max(len, 0));
  return codeplug::read_input(name, bytes, options, in);
}

const char* kFieldKeys[codeplug::kFieldCount] = {"used", "rx", "tx", "rxTone", "txTone", "rxAuto", "txAuto",
                                                 "tot", "scan", "scanType", "p1", "p2", "squelch",
                                                 "scanMode", "talkback"};


}  // namespace
}  // namespace web

using namespace web;

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* web_new() {
  undo_stack.clear();
  redo_stack.clear();
  doc = fresh_doc();
  answer = state_json();
  return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* web_state() {
  answer = state_json();
  return answer.c_str();
}

// Opens a file's bytes as codeplug reads a file of that name (images in
// `layout`, "" for modgen's, as --layout): the answer has the outcome (ok,
// error, notes) and the state.
EMSCRIPTEN_KEEPALIVE const char* web_open(const char* name, const uint8_t* data, int len, const char* layout) {
  codeplug::Input in;
  codeplug::Options options;
  options.layout = codeplug::layout_by_name(layout ? layout : "");
  const codeplug::Result r = read_named(base_name(name), data, len, in, options);
  if (r.ok) {
    undo_stack.clear();
    redo_stack.clear();
    doc = Doc{};
    doc.in = std::move(in);
    doc.options = options;
  }
  answer = Obj().raw("outcome", result_json(r)).raw("state", state_json()).text();
  return answer.c_str();
}

// One edit of mode n (1-32): field and value as the grid gives them.
EMSCRIPTEN_KEEPALIVE const char* web_edit(int n, const char* field, const char* value) {
  EditResult r;
  if (n < 1 || n > codeplug::kModes) r.reason = "no such mode";
  else if (has_comma(field ? field : "", value ? value : "")) r.reason = kCommaReason;
  else if (edit_layout(doc) == Layout::Modgen) r = edit_modgen(n - 1, field, value ? value : "");
  else r = edit_plugedit(n - 1, field, value ? value : "");
  answer = Obj()
               .boolean("ok", r.reason.empty())
               .str("reason", r.reason)
               .str("notice", r.notice)
               .str("offer", r.offer)
               .raw("state", state_json())
               .text();
  return answer.c_str();
}

// NUMBER OF MODES, as modgen's main menu takes it: the records a raw or
// HEX file holds. Records beyond the number keep their contents.
EMSCRIPTEN_KEEPALIVE const char* web_set_modes(const char* text) {
  const int32_t n = modgen::entry_value(text ? text : "", 0, nullptr);
  std::string reason;
  if (!counted(doc)) reason = "only a raw or HEX file has a number of modes; this file holds all 32";
  else if (n < 1 || n > codeplug::kModes) reason = "a number of modes from 1 to 32";
  else if (n != mode_count(doc)) {
    changed();
    std::vector<uint8_t>& bytes = doc.in.module.bytes;
    std::vector<uint8_t> all = bytes;
    all.insert(all.end(), doc.beyond.begin(), doc.beyond.end());
    all.resize(codeplug::kRawBytes, 0xFF);
    const size_t keep = kRec * static_cast<size_t>(n);
    bytes.assign(all.begin(), all.begin() + static_cast<long>(keep));
    doc.beyond.assign(all.begin() + static_cast<long>(keep), all.end());
    decode_again(doc);
  }
  answer = Obj().boolean("ok", reason.empty()).str("reason", reason).raw("state", state_json()).text();
  return answer.c_str();
}

// Undo and redo: the document goes from one stack to the other.
static const char* travel(std::vector<Doc>& from, std::vector<Doc>& to) {
  if (!from.empty()) {
    to.push_back(doc);
    doc = from.back();
    from.pop_back();
  }
  answer = state_json();
  return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* web_undo() { return travel(undo_stack, redo_stack); }
EMSCRIPTEN_KEEPALIVE const char* web_redo() { return travel(redo_stack, undo_stack); }

// Saves in a format ("raw", "hex", "image", "image-hex", "2bi", "csv"):
// codeplug convert's bytes, refusals and notes; then web_out / web_out_len.
EMSCRIPTEN_KEEPALIVE const char* web_save(const char* format, const char* name) {
  codeplug::Result r;
  out_bytes.clear();
  const std::optional<Format> f = codeplug::format_by_name(format ? format : "");
  if (!f) {
    r.ok = false;
    r.error = "no such format";
  } else {
    r = codeplug::convert(doc.in, *f, base_name(name), doc.options, out_bytes);
    if (!r.ok) out_bytes.clear();
  }
  answer = result_json(r);
  return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const uint8_t* web_out() { return out_bytes.data(); }
EMSCRIPTEN_KEEPALIVE int web_out_len() { return static_cast<int>(out_bytes.size()); }

// Compares a second file with the document as codeplug diff does: its
// lines, and the second file's modes with the fields that differ.
EMSCRIPTEN_KEEPALIVE const char* web_compare(const char* name, const uint8_t* data, int len, const char* layout) {
  codeplug::Input other;
  codeplug::Options options;
  options.layout = codeplug::layout_by_name(layout ? layout : "");
  const codeplug::Result r = read_named(base_name(name), data, len, other, options);
  std::vector<std::string> diffs, rows, lines;
  int status = codeplug::kExitTrouble;
  if (r.ok) {
    codeplug::Input mine = doc.in;
    status = codeplug::diff(mine, other, lines);
    const codeplug::FieldSet fa = mine.is_module() ? codeplug::fields_of(mine.module.layout) : codeplug::kAllFields;
    const codeplug::FieldSet fb = other.is_module() ? codeplug::fields_of(other.module.layout) : codeplug::kAllFields;
    for (const codeplug::Difference& d : codeplug::compare(mine.values, other.values, fa & fb))
      diffs.push_back(Obj().num("mode", d.mode).str("field", kFieldKeys[d.field]).str("name", codeplug::field_name(d.field))
                          .str("a", d.a).str("b", d.b).text());
    for (int i = 0; i < codeplug::kModes; ++i) {
      const codeplug::Mode& m = other.values.modes[static_cast<size_t>(i)];
      Obj row;
      row.num("n", i + 1).boolean("used", m.used);
      for (int k = codeplug::kFieldRx; k < codeplug::kFieldCount; ++k)
        row.str(kFieldKeys[k], codeplug::field_text(m, static_cast<codeplug::Field>(k)));
      rows.push_back(row.text());
    }
  }
  answer = Obj()
               .raw("outcome", result_json(r))
               .str("name", other.name)
               .str("format", codeplug::format_name(other.format))
               .num("status", status)
               .strs("lines", lines)
               .raw("diffs", array_of(diffs))
               .raw("rows", array_of(rows))
               .text();
  return answer.c_str();
}

// modgen's full listing of the document, its header dated `date` (the
// calendar text, as modgen's clock gives it): the module's records as modgen
// reads them, or the values in modgen's layout.
EMSCRIPTEN_KEEPALIVE const char* web_listing(const char* date) {
  modgen::Image img{};
  std::memset(img.bytes(), 0xFF, modgen::kImageBytes);
  uint8_t modes[codeplug::kRawBytes];
  if (doc.in.is_module() && doc.in.module.layout == Layout::Modgen)
    for (size_t k = 0; k < codeplug::kRawBytes; ++k) modes[k] = doc.in.module.at(k);
  else
    codeplug::encode_modes(doc.in.values, Layout::Modgen, modes);
  std::memcpy(img.bytes(), modes, sizeof modes);
  img.max_chan = static_cast<uint16_t>(std::max(1, counted(doc) ? mode_count(doc) : codeplug::modes_in_use(doc.in.values)) - 1);
  img.radio = 0;
  answer.clear();
  for (const std::string& l : modgen::listing_lines(img, date ? date : "")) answer += l;
  return answer.c_str();
}

// Modes first..last (1-32) as CHIRP CSV text.
EMSCRIPTEN_KEEPALIVE const char* web_copy_csv(int first, int last) {
  codeplug::Plug some;
  first = std::clamp(first, 1, codeplug::kModes);
  last = std::clamp(last, first, codeplug::kModes);
  for (int i = first; i <= last; ++i)
    some.modes[static_cast<size_t>(i - first)] = doc.in.values.modes[static_cast<size_t>(i - 1)];
  answer = codeplug::plug_to_csv(some);
  return answer.c_str();
}

// CHIRP CSV rows pasted from mode `at` on, each through the layout's writer
// (a row the layout cannot hold is refused, nothing pasted).
EMSCRIPTEN_KEEPALIVE const char* web_paste_csv(int at, const char* text) {
  codeplug::Plug pasted;
  codeplug::CsvOptions o;
  o.in_order = true;  // pasted rows go in one after the other, from mode `at`
  const codeplug::CsvRead c = codeplug::plug_from_csv(text ? text : "", o, pasted);
  std::string reason = c.ok ? "" : c.error;
  const int rows = codeplug::modes_in_use(pasted);
  if (reason.empty() && (at < 1 || at + rows - 1 > codeplug::kModes))
    reason = "the rows do not fit below mode " + std::to_string(at) + " (32 modes at most)";
  const Layout l = edit_layout(doc);
  for (int k = 0; reason.empty() && k < rows; ++k)
    if (std::string why = codeplug::refusal(pasted.modes[static_cast<size_t>(k)], l); !why.empty())
      reason = "row " + std::to_string(k + 1) + ": " + why;
  if (reason.empty()) {
    changed();
    if (doc.in.is_module()) {
      codeplug::Plug placed;
      for (int k = 0; k < rows; ++k) placed.modes[static_cast<size_t>(at - 1 + k)] = pasted.modes[static_cast<size_t>(k)];
      uint8_t recs[codeplug::kRawBytes];
      codeplug::encode_modes(placed, l, recs);
      std::vector<uint8_t>& bytes = doc.in.module.bytes;
      const size_t end = kRec * static_cast<size_t>(at - 1 + rows);
      grow_to(doc, end);
      std::memcpy(bytes.data() + kRec * static_cast<size_t>(at - 1), recs + kRec * static_cast<size_t>(at - 1),
                  kRec * static_cast<size_t>(rows));
      decode_again(doc);
    } else {
      for (int k = 0; k < rows; ++k) doc.in.values.modes[static_cast<size_t>(at - 1 + k)] = pasted.modes[static_cast<size_t>(k)];
    }
  }
  answer = Obj()
               .boolean("ok", reason.empty())
               .str("reason", reason)
               .num("rows", rows)
               .raw("state", state_json())
               .text();
  return answer.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* web_tables() {
  std::vector<std::string> modgen_tones, plug_rows;
  for (int k = 0; k < modgen::kListTones; ++k) {
    char v[16];
    std::snprintf(v, sizeof v, "%.1f", modgen::ctcss[k].tone / 100.0);
    modgen_tones.push_back(Obj().str("value", v).str("code", std::string(modgen::ctcss[k].PL, 2)).text());
  }
  for (int row = 1; row <= plugedit::kToneRows; ++row)
    plug_rows.push_back(json_quoted(plugedit::tone_row(row).name));
  std::vector<std::string> tot;
  for (int k = 0; k < 32; ++k) tot.push_back(json_quoted(modgen::tot_text(static_cast<unsigned>(k), "min")));
  std::vector<std::string> plug_tot;
  for (int k = 0; k < 32; ++k) plug_tot.push_back(json_quoted(plugedit::tot_text(k)));
  std::vector<std::string> scan_types;
  for (int k = 0; k < 4; ++k) {
    std::string s = modgen::gscantype[k];
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    scan_types.push_back(json_quoted(s));
  }
  answer = Obj()
               .raw("tones", array_of(modgen_tones))
               .num("maxRxTone", modgen::max_custom_tone(modgen::kRxTone))
               .num("maxTxTone", modgen::max_custom_tone(modgen::kTxTone))
               .raw("plugTones", array_of(plug_rows))
               .raw("tot", array_of(tot))
               .raw("plugTot", array_of(plug_tot))
               .raw("scanTypes", array_of(scan_types))
               .text();
  return answer.c_str();
}

}  // extern "C"
