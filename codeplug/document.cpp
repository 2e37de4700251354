#include "codeplug/document.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "codeplug/csv.h"
#include "modgen/entry_rules.h"
#include "modgen/freq.h"
#include "modgen/image.h"
#include "modgen/listing.h"
#include "modgen/tone.h"
#include "plugedit/channels.h"
#include "plugedit/codec.h"
#include "plugedit/rowformat.h"

namespace codeplug {
namespace {

using Rec = modgen::x_channel_rec;
static_assert(sizeof(Rec) == kRecordBytes);
constexpr size_t kRec = kRecordBytes;
constexpr size_t kUndoDepth = 1000;

Rec as_rec(const uint8_t b[kRec]) {
  Rec r;
  std::memcpy(&r, b, kRec);
  return r;
}
void to_bytes(const Rec& r, uint8_t b[kRec]) { std::memcpy(b, &r, kRec); }

bool all_ff(const uint8_t* b) {
  return std::all_of(b, b + kRec, [](uint8_t x) { return x == 0xFF; });
}

// A record's 16 bytes as the grid's hex column shows them.
std::string hex_text(const uint8_t* b) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (size_t k = 0; k < kRec; ++k) {
    hex += kDigits[b[k] >> 4];
    hex += kDigits[b[k] & 15];
  }
  return hex;
}

std::string trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

bool same_text(std::string_view a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t k = 0; k < n; ++k)
    if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k])))
      return false;
  return true;
}

// modgen's tone text "67.0 (XZ), Auto-Select" split into the value and the
// auto-select part.
void tone_cells(const char* full, std::string& value, std::string& autosel) {
  const std::string s = full;
  const size_t comma = s.rfind(", ");
  value = trim(comma == std::string::npos ? s : s.substr(0, comma));
  autosel = comma == std::string::npos ? "" : s.substr(comma + 2);
}

const char kRangeReason[] = "outside 140.0000-190.0000 MHz: the synthesizer cannot reach it";
const char kEmptyReason[] =
    "a receive frequency empties no channel: to empty it, press Delete on its number";

const char* reason_of(modgen::Refusal r, const char* code_reason) {
  switch (r) {
    case modgen::Refusal::kNone: return "";
    case modgen::Refusal::kFrequency: return kRangeReason;
    case modgen::Refusal::kMode: return "a mode number from 1 to 32";
    case modgen::Refusal::kCode: return code_reason;
  }
  return code_reason;
}

// The entry fields read a number up to the first character that cannot go
// on with it: "146,52" as typed where a comma is the decimal sign would be
// 146 MHz, "88,5" a tone of 88 Hz. A comma is refused instead.
const char kCommaReason[] = "a decimal point, not a comma (146.52)";
bool has_comma(std::string_view field, std::string_view value) {
  static const char* const kNumbers[] = {"rx", "tx", "offset", "rxTone", "txTone", "rcv", "xmt"};
  return value.find(',') != std::string_view::npos &&
         std::any_of(std::begin(kNumbers), std::end(kNumbers),
                     [&](const char* f) { return field == f; });
}

// Why a typed tone is CHIRP's DCS code rather than a tone in Hz ("" when
// it is not one): "D023N", or a code's leading zero ("023").
std::string dcs_refusal(const std::string& t) {
  const bool coded = t.size() >= 4 && (t[0] == 'D' || t[0] == 'd') &&
                     std::isdigit(static_cast<unsigned char>(t[1])) != 0;
  const bool leading_zero =
      t.size() >= 2 && t[0] == '0' && std::isdigit(static_cast<unsigned char>(t[1])) != 0;
  if (!coded && !leading_zero) return {};
  return "\"" + t +
         "\" is a DCS code; the module holds CTCSS tones only: a list code (XZ), a value in Hz or off";
}

std::string offer_for_rx(const Rec& w) {
  const uint32_t rx = modgen::decoderxfreq(w);
  const int row = modgen::offset_row(rx);
  if (row < 0) return {};
  const auto proposal = static_cast<uint32_t>(static_cast<int64_t>(rx) + modgen::arrloffset[row].offset);
  return trim(modgen::freq_text(proposal));
}

// plugedit's priority channels as the Mode's scan type: P1 alone is single
// priority, both dual; with none the list decides (its scan-mode update).
void plugedit_priorities(Mode& m, int p1, int p2) {
  if (p1 <= 0) p2 = 0;
  if (p1 > 0) m.scan |= 1u << (p1 - 1);
  if (p2 > 0) m.scan |= 1u << (p2 - 1);
  m.prio1 = p1 > 0 ? p1 : 1;
  m.prio2 = p2 > 0 ? p2 : 1;
  m.scan_type = p2 > 0 ? kDualPriority : p1 > 0 ? kSinglePriority : m.scan ? kNonPriority : kNoScan;
}

bool valid_utf8(std::string_view s) {
  for (size_t k = 0; k < s.size();) {
    const auto c = static_cast<unsigned char>(s[k]);
    const size_t n = c < 0x80                          ? 1
                     : (c & 0xE0) == 0xC0 && c >= 0xC2 ? 2
                     : (c & 0xF0) == 0xE0              ? 3
                     : (c & 0xF8) == 0xF0 && c <= 0xF4 ? 4
                                                       : 0;
    if (n == 0 || k + n > s.size()) return false;
    for (size_t j = 1; j < n; ++j)
      if ((static_cast<unsigned char>(s[k + j]) & 0xC0) != 0x80) return false;
    k += n;
  }
  return true;
}

std::string latin1_to_utf8(std::string_view s) {
  std::string o;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      o += ch;
    } else {
      o += static_cast<char>(0xC0 | (c >> 6));
      o += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return o;
}

// UTF-8 text as Latin-1, when every character has a Latin-1 byte.
std::optional<std::string> utf8_to_latin1(std::string_view s) {
  std::string o;
  for (size_t k = 0; k < s.size(); ++k) {
    const auto c = static_cast<unsigned char>(s[k]);
    if (c < 0x80) {
      o += s[k];
    } else if ((c == 0xC2 || c == 0xC3) && k + 1 < s.size()) {
      o += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(s[++k]) & 0x3F));
    } else {
      return std::nullopt;
    }
  }
  return o;
}

// A text the page shows: UTF-8 (a Latin-1 file's bytes as their characters).
std::string shown_text(const std::string& s) { return valid_utf8(s) ? s : latin1_to_utf8(s); }

// Duplex and Offset as CHIRP shows them for the mode (none for a mode
// CHIRP has no row for).
void chirp_duplex(const Mode& m, std::string& duplex, std::string& offset) {
  duplex.clear();
  offset.clear();
  if (!m.used || !csv_refusal(m).empty()) return;
  const DuplexOffset d = codeplug::chirp_duplex(m);
  duplex = d.duplex;
  offset = d.offset;
}

// The page's button that opens a file again with TSQL-R read as a receive
// tone alone.
constexpr const char* kTsqlRButton = "Read TSQL-R as a receive tone";

// "the Power column is not read: ..." for the columns a CSV read had no use for.
std::string unread_text(const std::vector<std::string>& columns) {
  std::string list;
  for (size_t k = 0; k < columns.size(); ++k)
    list += (k ? (k + 1 == columns.size() ? " and " : ", ") : "") + columns[k];
  const bool one = columns.size() == 1;
  return "the " + list + (one ? " column is" : " columns are") +
         " not read: the radio has no such setting" + (one ? "" : "s");
}

// Why a row of a CHIRP file was left out, as the page says it: TSQL-R with
// the page's own way to read it.
std::string left_out_why(const CsvRowInfo& row) {
  if (!row.tsql_r) return row.why;
  return row.why + ": \"" + std::string(kTsqlRButton) + "\" reads them so";
}

}  // namespace

std::string number_refusal(std::string_view text, int power, bool simplex_allowed) {
  const std::string t = trim(text);
  if (t.empty()) return "no number";
  const modgen::EntryText e = modgen::read_entry(t.c_str(), power);
  if (!e.number) return "not a number: \"" + t + "\"";
  if (e.negative) return "a negative number: \"" + t + "\" (the field takes no sign)";
  if (!e.whole || (e.simplex && !simplex_allowed))
    return "not one number: \"" + t + "\" (digits with one decimal point" +
           std::string(simplex_allowed ? ", and S for simplex" : "") + ")";
  return {};
}

// ---- the document's state ------------------------------------------------------

Document::Document() { fresh(); }

void Document::start_clean() {
  undo_.clear();
  redo_.clear();
  doc_.revision = ++next_revision_;
  saved_revision_ = doc_.revision;
}

void Document::fresh() {
  State d;
  Rec rec[kModes];
  std::fill(std::begin(rec), std::end(rec), modgen::default_record());
  d.in.name = "PLUG.RAW";
  d.in.format = Format::Raw;
  d.in.module.layout = Layout::Modgen;
  const auto* b = reinterpret_cast<const uint8_t*>(rec);
  d.in.module.bytes.assign(b, b + 16 * kRec);
  d.beyond.assign(b + 16 * kRec, b + kRawBytes);
  doc_ = std::move(d);
  decode_again();
  start_clean();
}

// A CHIRP file as the radio holds it in modgen's layout (the one a CSV is
// edited in): the rows it cannot hold are left out, each named; with more
// rows it can hold than its 32 modes and none chosen, the user chooses.
Result Document::open_chirp(const std::string& name, const std::vector<uint8_t>& data,
                            const std::vector<int>& chosen) {
  Result r;
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  CsvOptions co;
  co.tsql_r_as_rx_tone = tsql_r_as_rx_tone_;
  Plug values;
  const CsvOpen o = open_csv(text, co, Layout::Modgen, chosen, values);
  choice_.clear();
  const auto failed = [&](const std::string& why) {
    r.ok = false;
    r.error = name + ": " + why;
    return r;
  };
  if (!o.ok) return failed(o.error);
  if (chosen.empty() && o.can_hold > kModes) {
    for (const CsvRowInfo& row : o.rows)
      choice_.push_back({row.row, row.location, row.name, row.frequency,
                         row.can_hold ? "" : left_out_why(row), row.tsql_r});
    return failed(std::to_string(o.can_hold) +
                  " rows the radio can hold, more than its 32 modes: choose the rows to open");
  }
  size_t opened = 0;
  for (const CsvRowInfo& row : o.rows) {
    if (row.chosen) {
      ++opened;
      continue;
    }
    r.notes.push_back(name + ": row " + std::to_string(row.row) + " (Location " + row.location +
                      (row.name.empty() ? "" : ", " + row.name) + ") left out: " + left_out_why(row));
  }
  if (!o.rows.empty() && opened == 0) {
    // None for modgen's layout: a file codeplug reads whole (receive-only
    // rows, which plugedit's layout holds) opens as it reads it, its rows
    // shown and saved as codeplug would.
    Input in;
    Options options;
    options.from = Format::Csv;
    options.tsql_r_as_rx_tone = tsql_r_as_rx_tone_;
    Result whole = read_input(name, data, options, in);
    if (!whole.ok) return failed("no row of the file is one the radio can hold");
    doc_ = State{};
    doc_.in = std::move(in);
    doc_.options = options;
    start_clean();
    return whole;
  }
  for (const std::string& n : o.notes) r.notes.push_back(name + ": " + n);
  if (!o.renumbered.empty()) r.notes.push_back(name + ": " + o.renumbered);
  if (!o.unread.empty()) r.notes.push_back(name + ": " + unread_text(o.unread));
  if (opened < o.rows.size())
    r.notes.push_back(name + ": " + std::to_string(opened) + " of its " + std::to_string(o.rows.size()) +
                      " rows opened, at the modes of their Locations; a save holds only these");
  doc_ = State{};
  doc_.in.name = name;
  doc_.in.format = Format::Csv;
  doc_.in.values = std::move(values);
  doc_.options.from = Format::Csv;
  start_clean();
  return r;
}

Result Document::open_rows(const std::string& name, const std::vector<uint8_t>& data,
                           const std::vector<int>& rows) {
  if (rows.empty()) {
    Result r;
    r.ok = false;
    r.error = name + ": no rows chosen";
    return r;
  }
  return open_chirp(name, data, rows);
}

Result Document::open(const std::string& name, const std::vector<uint8_t>& data,
                      std::optional<Layout> layout, std::optional<Format> from) {
  Input in;
  Options options;
  options.layout = layout;
  options.from = from;
  Result r;
  if (data.size() > kMaxInputBytes) {
    r.ok = false;
    r.error = name + ": larger than any code-plug file (over 4 MB)";
    return r;
  }
  choice_.clear();
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  if ((!from || from == Format::Csv) && looks_like_csv(text)) return open_chirp(name, data, {});
  r = read_input(name, data, options, in);
  if (!r.ok) return r;
  doc_ = State{};
  doc_.in = std::move(in);
  doc_.options = options;
  start_clean();
  return r;
}

void Document::changed() {
  undo_.push_back(doc_);
  if (undo_.size() > kUndoDepth) undo_.erase(undo_.begin());
  redo_.clear();
  doc_.revision = ++next_revision_;
}

bool Document::undo() {
  if (undo_.empty()) return false;
  redo_.push_back(std::move(doc_));
  doc_ = std::move(undo_.back());
  undo_.pop_back();
  return true;
}

bool Document::redo() {
  if (redo_.empty()) return false;
  undo_.push_back(std::move(doc_));
  doc_ = std::move(redo_.back());
  redo_.pop_back();
  return true;
}

bool Document::counted() const { return doc_.in.format == Format::Raw || doc_.in.format == Format::Hex; }

// The layout edits follow: the module's, or modgen's for a CSV's values.
Layout Document::edit_layout() const {
  return doc_.in.is_module() ? doc_.in.module.layout : Layout::Modgen;
}

int Document::mode_count() const {
  // A last record cut short is a mode, as codeplug show and modgen's reader count it.
  if (counted())
    return static_cast<int>(std::min<size_t>((doc_.in.module.bytes.size() + kRec - 1) / kRec, kModes));
  return modes_in_use(doc_.in.values);
}

// The values again after the bytes changed, as read_input reads them.
void Document::decode_again() {
  if (!doc_.in.is_module()) return;
  const std::vector<uint8_t> img = doc_.in.module.image();
  const int records = doc_.in.values.records;
  // The names and comments are the document's, not the module's: they stay.
  Plug decoded = decode_modes(img.data(), kRawBytes, doc_.in.module.layout);
  for (size_t i = 0; i < decoded.modes.size(); ++i) {
    decoded.modes[i].name = std::move(doc_.in.values.modes[i].name);
    decoded.modes[i].comment = std::move(doc_.in.values.modes[i].comment);
  }
  doc_.in.values = std::move(decoded);
  doc_.in.values.records = counted() ? mode_count() : records;
}

// Makes the module at least `end` bytes long. A raw or HEX file grows into
// the records kept beyond its number of modes first, as a larger number
// brings them back; past them it grows with FFh.
void Document::grow_to(size_t end) {
  std::vector<uint8_t>& bytes = doc_.in.module.bytes;
  if (bytes.size() >= end) return;
  const auto back = static_cast<long>(std::min(end - bytes.size(), doc_.beyond.size()));
  bytes.insert(bytes.end(), doc_.beyond.begin(), doc_.beyond.begin() + back);
  doc_.beyond.erase(doc_.beyond.begin(), doc_.beyond.begin() + back);
  bytes.resize(end, 0xFF);
}

void Document::put_record(int i, const uint8_t rec[kRecordBytes]) {
  const size_t at = kRec * static_cast<size_t>(i);
  grow_to(at + kRec);
  std::memcpy(doc_.in.module.bytes.data() + at, rec, kRec);
  decode_again();
}

// Record i as modgen's codecs take it: the module's bytes, or for a CSV's
// mode the record modgen's layout writes for it ("" or why it cannot).
std::string Document::record_of(int i, uint8_t rec[kRecordBytes]) const {
  if (doc_.in.is_module()) {
    for (size_t k = 0; k < kRec; ++k) rec[k] = doc_.in.module.at(kRec * static_cast<size_t>(i) + k);
    return {};
  }
  const Mode& m = doc_.in.values.modes[static_cast<size_t>(i)];
  if (!m.used) {
    to_bytes(modgen::default_record(), rec);
    return {};
  }
  if (std::string why = refusal(m, Layout::Modgen); !why.empty()) return why;
  mode_to_modgen(m, rec);
  return {};
}

// ---- what the grid shows ------------------------------------------------------

ModgenRow Document::modgen_row(int i, bool duplex) const {
  uint8_t b[kRec];
  ModgenRow o;
  o.n = i + 1;
  o.why = record_of(i, b);
  const Mode& m = doc_.in.values.modes[static_cast<size_t>(i)];
  o.name = shown_text(m.name);
  o.comment = shown_text(m.comment);
  if (duplex) chirp_duplex(m, o.duplex, o.offset);
  o.blank = doc_.in.is_module() ? all_ff(b) : !m.used;
  o.scan = std::string(kModes, '-');
  // An unused record: nothing to show but that (a CSV has no row for it).
  if (o.blank && o.why.empty()) {
    o.rx = doc_.in.is_module() ? "blank (all FFh)" : "";
    return o;
  }
  if (!o.why.empty()) {
    // A CSV row modgen's layout cannot hold: its values as codeplug names them.
    o.rx = mhz_text(m.rx_hz);
    o.tx = mhz_text(m.tx_hz);
    o.rx_tone = tone_value_text(m.rx_tone);
    o.tx_tone = tone_value_text(m.tx_tone);
    o.tot_text = tot_value_text(m);
    return o;
  }
  const Rec w = as_rec(b);
  char rx[modgen::kToneTextSize], tx[modgen::kToneTextSize];
  modgen::do_showctcss(w, rx);
  modgen::do_showpl(w, tx);
  tone_cells(rx, o.rx_tone, o.rx_auto);
  tone_cells(tx, o.tx_tone, o.tx_auto);
  o.rx_autosel = (w.rx_pl & modgen::kToneAutoSel) != 0;
  o.tx_autosel = (w.tx_pl & modgen::kToneAutoSel) != 0;
  o.rx = trim(modgen::freq_text(modgen::decoderxfreq(w)));
  o.tx = trim(modgen::freq_text(modgen::decodetxfreq(w)));
  o.tot = static_cast<int>(modgen::grabtot(w));
  o.tot_text = modgen::tot_text(modgen::grabtot(w), "min");
  o.squelch = modgen::sqltype_text(w);
  o.scan_type = static_cast<int>(modgen::grabscantype(w));
  o.scan_type_text = trim(modgen::scantype_text(w));
  o.scan_mode = modgen::scan_text(w);
  o.talkback = modgen::talkback_text(w);
  o.p1 = static_cast<int>(modgen::grabprio1(w)) + 1;
  o.p2 = static_cast<int>(modgen::grabprio2(w)) + 1;
  o.scan = modgen::scanlist_text(w, '+', '-');
  o.step = modgen::synstep_text(w);
  o.bytes = hex_text(b);
  return o;
}

// plugedit's rows: what plugedit shows for the module's bytes.
std::vector<PlugeditRow> Document::plugedit_rows(bool duplex) const {
  plugedit::Image img;
  for (int j = 0; j < plugedit::kImageCells; ++j)
    img.set_byte(j + 1, doc_.in.module.at(static_cast<size_t>(j)));
  plugedit::ChannelTable table;
  plugedit::decode(img, table);
  // plugedit shows three decimals (146.637 for 146.6375 MHz): an edit starts
  // from the whole frequency, so that Enter on it keeps what is there.
  const auto edit_mhz = [](int64_t hz) { return hz == 0 ? std::string("0") : mhz_text(hz); };
  std::vector<PlugeditRow> rows;
  for (int n = 1; n <= plugedit::kChannels; ++n) {
    const plugedit::Channel& ch = table[n];
    const Mode& m = doc_.in.values.modes[static_cast<size_t>(n - 1)];
    const plugedit::RowCells c = plugedit::row_cells(ch, n);
    uint8_t b[kRec];
    for (size_t k = 0; k < kRec; ++k) b[k] = doc_.in.module.at(kRec * static_cast<size_t>(n - 1) + k);
    PlugeditRow r;
    r.n = n;
    r.empty = c.empty;
    r.rcv = c.rcv_freq;
    r.xmt = c.xmt_freq;
    r.rcv_edit = m.used ? edit_mhz(m.rx_hz) : "";
    r.xmt_edit = m.used ? edit_mhz(m.tx_hz) : "";
    r.rcv_row = ch.RcvPL;
    r.xmt_row = ch.XmtPL;
    r.rcv_pl = c.rcv_pl;
    r.xmt_pl = c.xmt_pl;
    r.tot = ch.TOT;
    r.tot_text = c.tot;
    r.scan = ch.ScanList;
    r.scan_text = c.scan;
    r.p1 = ch.P1;
    r.p2 = ch.P2;
    r.ref = c.ref;
    r.sqch = c.sqch;
    r.tback = c.tback;
    r.bytes = hex_text(b);
    r.name = shown_text(m.name);
    r.comment = shown_text(m.comment);
    if (duplex) chirp_duplex(m, r.duplex, r.offset);
    rows.push_back(std::move(r));
  }
  return rows;
}

View Document::view(bool duplex) const {
  View v;
  v.layout = edit_layout();
  v.format = doc_.in.format;
  v.name = doc_.in.name;
  v.modes = mode_count();
  v.counted = counted();
  v.can_undo = !undo_.empty();
  v.can_redo = !redo_.empty();
  v.dirty = dirty();
  if (v.layout == Layout::Modgen) {
    const int shown = counted() ? mode_count() : kModes;
    for (int i = 0; i < shown; ++i) v.modgen.push_back(modgen_row(i, duplex));
  } else {
    v.plugedit = plugedit_rows(duplex);
  }
  return v;
}

// ---- edits in modgen's layout -----------------------------------------------------

// Keeps an edited record (in the module, or as the CSV mode's values), or
// says why not.
EditResult Document::taken(int i, const uint8_t rec[kRecordBytes], std::string reason, EditResult r) {
  r.reason = std::move(reason);
  if (!r.reason.empty()) {
    r.offer.clear();
    return r;
  }
  changed();
  if (doc_.in.is_module()) {
    put_record(i, rec);
  } else {
    Mode& m = doc_.in.values.modes[static_cast<size_t>(i)];
    Mode next = mode_from_modgen(rec);
    next.name = m.name;
    next.comment = m.comment;
    next.row = m.row;
    m = next;
  }
  return r;
}

EditResult Document::edit_frequency(int i, uint8_t rec[kRecordBytes], bool tx, std::string_view text) {
  EditResult r;
  Rec w = as_rec(rec);
  const std::string t(text);
  if (std::string why = number_refusal(t, 4, !tx); !why.empty()) return taken(i, rec, why);
  int simplex = 0;
  const int32_t v = modgen::entry_value(t.c_str(), 4, &simplex);
  if (v < static_cast<int32_t>(modgen::kMinFreq) || v > static_cast<int32_t>(modgen::kMaxFreq))
    return taken(i, rec, kRangeReason);
  modgen::Refusal why;
  if (tx) {
    why = modgen::domodtxfreq(w, static_cast<uint32_t>(v));
  } else {
    why = modgen::domodrxfreq(w, static_cast<uint32_t>(v));
    if (why == modgen::Refusal::kNone) {
      if (simplex)
        why = modgen::domodtxfreq(w, modgen::decoderxfreq(w));
      else
        r.offer = offer_for_rx(w);
    }
  }
  to_bytes(w, rec);
  return taken(i, rec, reason_of(why, kRangeReason), r);
}

// A tone as typed or chosen: "off", a list code ("XZ"), a list value
// ("67.0"), or a custom value in Hz. The auto-select bit stays as it was.
EditResult Document::edit_tone(int i, uint8_t rec[kRecordBytes], bool tx, std::string_view text) {
  Rec w = as_rec(rec);
  const uint8_t kind = tx ? modgen::kTxTone : modgen::kRxTone;
  const bool autosel = ((tx ? w.tx_pl : w.rx_pl) & modgen::kToneAutoSel) != 0;
  const std::string t = trim(text);
  if (t.empty() || same_text(t, "off") || same_text(t, "disabled")) {
    modgen::set_tone_disabled(w, kind);
    modgen::set_autosel(w, kind, autosel);
    to_bytes(w, rec);
    return taken(i, rec, "");
  }
  // Two characters that are a list code are that code, digit first or not
  // ("1Z" is 100.0 Hz, never a custom 1 Hz).
  int row = -1;
  if (t.size() == 2)
    for (int k = 0; k < modgen::kListTones; ++k)
      if (same_text(t, std::string(modgen::ctcss[k].PL, 2).c_str())) row = k;
  if (row < 0) {
    if (std::string why = dcs_refusal(t); !why.empty()) return taken(i, rec, why);
    if (t.find_first_of("0123456789") == std::string::npos)
      return taken(i, rec, "not a tone: a list code (XZ), a value in Hz or off");
    if (std::string why = number_refusal(t, 2, false); !why.empty()) return taken(i, rec, why);
  }
  const int32_t centi = row >= 0 ? 0 : modgen::entry_value(t.c_str(), 2, nullptr);
  for (int k = 0; row < 0 && k < modgen::kListTones; ++k)
    if (modgen::ctcss[k].tone == centi) row = k;
  if (row >= 0) {
    if (std::string why = reason_of(modgen::set_tone_list(w, kind, row), "no such tone"); !why.empty())
      return taken(i, rec, why);
  } else {
    // modgen's entry would store the limit in place of a larger tone: a
    // value the word cannot hold is refused here instead.
    const uint16_t limit = modgen::max_custom_tone(kind);
    if (centi > limit) {
      char b[96];
      std::snprintf(b, sizeof b, "the %s tone word holds at most %.2f Hz", tx ? "transmit" : "receive",
                    limit / 100.0);
      return taken(i, rec, b);
    }
    modgen::set_tone_custom(w, kind, static_cast<uint16_t>(centi));
  }
  modgen::set_autosel(w, kind, autosel);
  to_bytes(w, rec);
  return taken(i, rec, "");
}

EditResult Document::edit_modgen(int i, std::string_view field, std::string_view value) {
  if (field == "step") {
    EditResult r;
    r.notice = "The synthesizer step is automatically calculated based on the frequency entry.";
    return r;
  }
  uint8_t rec[kRec];
  if (std::string why = record_of(i, rec); !why.empty())
    return taken(i, rec, "modgen's layout cannot hold this mode: " + why);
  // A blank record starts as modgen's default.
  if (all_ff(rec)) to_bytes(modgen::default_record(), rec);
  if (field == "rx") return edit_frequency(i, rec, false, value);
  if (field == "tx") return edit_frequency(i, rec, true, value);
  if (field == "rxTone") return edit_tone(i, rec, false, value);
  if (field == "txTone") return edit_tone(i, rec, true, value);
  Rec w = as_rec(rec);
  const std::string text(value);
  // The fields that take a number take it whole; the toggles take none.
  const bool toggle = field == "squelch" || field == "scanMode" || field == "talkback" ||
                      field == "rxAuto" || field == "txAuto";
  if (!toggle) {
    if (std::string why = number_refusal(text, field == "offset" ? 4 : 0, false); !why.empty())
      return taken(i, rec, why);
  }
  const int n = modgen::entry_value(text.c_str(), 0, nullptr);
  modgen::Refusal why = modgen::Refusal::kNone;
  const char* code_reason = "";
  if (field == "offset") {
    // The repeater input, at the mode's current step (the step is not searched again).
    const int32_t v = modgen::entry_value(text.c_str(), 4, nullptr);
    if (v < static_cast<int32_t>(modgen::kMinFreq) || v > static_cast<int32_t>(modgen::kMaxFreq))
      return taken(i, rec, kRangeReason);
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
  } else if (field == "rxAuto" || field == "txAuto") {
    // modgen's question after a tone choice: "Auto-select" on or off.
    const bool tx = field == "txAuto";
    modgen::set_autosel(w, tx ? modgen::kTxTone : modgen::kRxTone,
                        ((tx ? w.tx_pl : w.rx_pl) & modgen::kToneAutoSel) == 0);
  } else if (field == "scanType") {
    why = modgen::set_scantype(w, n);
    code_reason = "no such scan type";
  } else if (field == "p1" || field == "p2") {
    why = field == "p1" ? modgen::set_prio1(w, n) : modgen::set_prio2(w, n);
  } else if (field == "scan") {
    why = modgen::do_togscanlist(w, n);
  } else {
    return taken(i, rec, "no such field");
  }
  to_bytes(w, rec);
  return taken(i, rec, reason_of(why, code_reason));
}

// ---- edits in plugedit's layout ---------------------------------------------------

// Writes channel i's new values with plugedit's encoder into its record,
// the other records as they were.
std::string Document::store_channel(int i, const Mode& m) {
  Plug one;
  one.modes[static_cast<size_t>(i)] = m;
  uint8_t recs[kRawBytes];
  if (m.used) {
    const std::vector<Refusal> refused = encode_modes(one, Layout::Plugedit, recs);
    if (!refused.empty()) return refused.front().why;
  } else {
    std::memset(recs, 0xFF, sizeof recs);
  }
  changed();
  put_record(i, recs + kRec * static_cast<size_t>(i));
  return {};
}

EditResult Document::edit_plugedit(int i, std::string_view field, std::string_view value) {
  EditResult r;
  Mode m = doc_.in.values.modes[static_cast<size_t>(i)];
  const std::string text(value);
  const int n = std::atoi(text.c_str());
  const int p1 = m.scan_type == kSinglePriority || m.scan_type == kDualPriority ? m.prio1 : 0;
  const int p2 = m.scan_type == kDualPriority ? m.prio2 : 0;
  auto refuse = [&](std::string why) {
    r.reason = std::move(why);
    return r;
  };
  if (field == "rcv" || field == "xmt") {
    // plugedit's field takes digits and its point, nothing else; a receive
    // frequency of 0 would empty the channel, which only Empty does.
    const std::string t = trim(value);
    size_t stop = 0;
    const std::optional<plugedit::Fixed4> f = plugedit::read_fixed4(t, &stop);
    if (t.empty())
      return refuse(field == "rcv" ? kEmptyReason : "no number (0 for no transmit frequency)");
    if (t.find_first_not_of("0123456789. ") != std::string::npos || stop != t.size())
      return refuse("not a frequency: \"" + t + "\" (plugedit takes digits and one decimal point)");
    if (!f) return refuse("not a frequency: \"" + t + "\" (too large)");
    const int64_t hz = f->units * 100;
    if (hz != 0 && !in_band(hz)) return refuse(kRangeReason);
    if (field == "rcv") {
      if (hz == 0) return refuse(kEmptyReason);
      if (!m.used) {
        m = Mode{};
        m.tx_hz = hz;
        m.tot = 0;
        m.scan_type = kNoScan;
      }
      m.used = true;
      m.rx_hz = hz;
    } else {
      if (!m.used) return refuse("give the receive frequency first");
      m.tx_hz = hz;
    }
  } else if (!m.used) {
    return refuse("an empty channel: give its receive frequency first");
  } else if (field == "rcvPL" || field == "xmtPL") {
    if (!number_refusal(value, 0, false).empty() || n < 1 || n > plugedit::kToneRows)
      return refuse("plugedit's tone list has no such row");
    Tone t;
    if (n >= 2) {
      t.on = true;
      t.centi = modgen::ctcss[n - 2].tone;
    }
    (field == "rcvPL" ? m.rx_tone : m.tx_tone) = t;
  } else if (field == "tot") {
    if (!number_refusal(value, 0, false).empty() || n < 0 || n > 31)
      return refuse("a time-out code from 0 to 31");
    m.tot = n;
  } else if (field == "scan") {
    if (!number_refusal(value, 0, false).empty() || n < 1 || n > kModes)
      return refuse("a channel number from 1 to 32");
    m.scan ^= 1u << (n - 1);
    plugedit_priorities(m, p1, p2);
  } else if (field == "p1" || field == "p2") {
    // None is 0, "-" as the column shows it, or nothing; other text is no number.
    const std::string t = trim(value);
    if (!t.empty() && t != "-" && t.find_first_not_of("0123456789") != std::string::npos)
      return refuse("a channel number from 1 to 32, or 0 for none");
    if (n < 0 || n > kModes) return refuse("a channel number from 1 to 32, or 0 for none");
    if (field == "p2" && n > 0 && p1 == 0) return refuse("priority 2 needs a priority-1 channel");
    plugedit_priorities(m, field == "p1" ? n : p1, field == "p2" ? n : p2);
  } else {
    return refuse("no such field");
  }
  if (std::string why = store_channel(i, m); !why.empty()) return refuse(why);
  // plugedit's table holds less than a module's bytes may: what its encoding
  // of the channel changed beyond the field typed is named, not done quietly.
  Plug wanted, stored;
  wanted.modes[static_cast<size_t>(i)] = m;
  stored.modes[static_cast<size_t>(i)] = doc_.in.values.modes[static_cast<size_t>(i)];
  for (const Difference& d : codeplug::compare(wanted, stored))
    r.notice +=
        std::string(r.notice.empty() ? "plugedit's channel table cannot hold this channel as it was: "
                                     : "; ") +
        field_name(d.field) + " " + d.a + " is now " + d.b;
  return r;
}

// A raw or HEX file holds its number of modes: the records beyond it are
// kept, not edited, as in modgen.
std::string Document::beyond_count(int n) const {
  if (n < 1 || n > kModes) return "no such mode";
  if (counted() && n > mode_count())
    return "mode " + std::to_string(n) + " is beyond the number of modes (" +
           std::to_string(mode_count()) + ")";
  return {};
}

EditResult Document::edit(int n, std::string_view field, std::string_view value) {
  EditResult r;
  if (std::string why = beyond_count(n); !why.empty())
    r.reason = why;
  else if (field == "name" || field == "comment")
    r = edit_text(n - 1, field == "name", value);
  else if (has_comma(field, value))
    r.reason = kCommaReason;
  else if (edit_layout() == Layout::Modgen)
    r = edit_modgen(n - 1, field, value);
  else
    r = edit_plugedit(n - 1, field, value);
  return r;
}

// The names and comments of a file are in one encoding: typed or pasted
// text (UTF-8) joins a Latin-1 file as Latin-1 where it can, else the
// whole file's text becomes UTF-8.
std::string Document::in_file_encoding(std::string_view utf8) {
  bool latin1 = false;
  for (const Mode& m : doc_.in.values.modes)
    latin1 = latin1 || !valid_utf8(m.name) || !valid_utf8(m.comment);
  if (!latin1 || !valid_utf8(utf8)) return std::string(utf8);
  if (std::optional<std::string> l = utf8_to_latin1(utf8)) return *l;
  for (Mode& m : doc_.in.values.modes) {
    m.name = shown_text(m.name);
    m.comment = shown_text(m.comment);
  }
  return std::string(utf8);
}

// A name or comment: the document's (a CSV's columns), kept with the mode
// wherever it moves; a module has no room for them.
EditResult Document::edit_text(int i, bool name, std::string_view value) {
  EditResult r;
  if (value.find_first_of("\r\n") != std::string_view::npos) {
    r.reason = "one line of text";
    return r;
  }
  Mode& m = doc_.in.values.modes[static_cast<size_t>(i)];
  if (!m.used) {
    r.reason = "an empty mode: give its receive frequency first";
    return r;
  }
  if (shown_text(name ? m.name : m.comment) == value) return r;
  changed();
  const std::string text = in_file_encoding(value);
  Mode& now = doc_.in.values.modes[static_cast<size_t>(i)];
  (name ? now.name : now.comment) = text;
  return r;
}

EditResult Document::clear(int n) {
  EditResult r;
  r.reason = beyond_count(n);
  if (!r.ok()) return r;
  const auto i = static_cast<size_t>(n - 1);
  if (!doc_.in.is_module()) {
    if (!doc_.in.values.modes[i].used) return r;
    changed();
    doc_.in.values.modes[i] = Mode{};
    return r;
  }
  uint8_t rec[kRec];
  record_of(n - 1, rec);
  if (all_ff(rec)) return r;
  std::memset(rec, 0xFF, kRec);
  changed();
  doc_.in.values.modes[i].name.clear();
  doc_.in.values.modes[i].comment.clear();
  put_record(n - 1, rec);
  return r;
}

// ---- rows ------------------------------------------------------------------------

// The rows the grid has: a raw or HEX file's number of modes, else 32.
int Document::row_limit() const { return counted() ? mode_count() : kModes; }

// Each row's record (a CSV: its mode's values travel instead, in put_slots).
std::vector<Document::Slot> Document::slots() const {
  std::vector<Slot> s;
  for (int i = 0; i < row_limit(); ++i) {
    Slot slot;
    slot.rec.resize(kRec);
    for (size_t k = 0; k < kRec; ++k) slot.rec[k] = doc_.in.module.at(kRec * static_cast<size_t>(i) + k);
    slot.name = doc_.in.values.modes[static_cast<size_t>(i)].name;
    slot.comment = doc_.in.values.modes[static_cast<size_t>(i)].comment;
    s.push_back(std::move(slot));
  }
  return s;
}

void Document::put_slots(const std::vector<Slot>& s) {
  std::vector<uint8_t>& bytes = doc_.in.module.bytes;
  const size_t end = kRec * s.size();
  if (counted())
    bytes.resize(end, 0xFF);
  else
    grow_to(end);
  for (size_t i = 0; i < s.size(); ++i)
    std::copy(s[i].rec.begin(), s[i].rec.end(), bytes.begin() + static_cast<long>(kRec * i));
  for (Mode& m : doc_.in.values.modes) {
    m.name.clear();
    m.comment.clear();
  }
  for (size_t i = 0; i < s.size(); ++i) {
    doc_.in.values.modes[i].name = s[i].name;
    doc_.in.values.modes[i].comment = s[i].comment;
  }
  decode_again();
}

std::string Document::references_notice() const {
  for (const Mode& m : doc_.in.values.modes)
    if (m.used && (m.scan != 0 || m.scan_type == kSinglePriority || m.scan_type == kDualPriority))
      return "Scan lists and priority modes still name the mode numbers they named.";
  return {};
}

EditResult Document::move_rows(int first, int last, int by) {
  EditResult r;
  if (first > last) std::swap(first, last);
  if (first < 1 || last > row_limit() || (by != -1 && by != 1)) {
    r.reason = "no such rows";
    return r;
  }
  if ((by < 0 && first == 1) || (by > 0 && last == row_limit())) {
    r.reason = by < 0 ? "the first row cannot move up" : "the last row cannot move down";
    return r;
  }
  changed();
  // The rows from first-1 to last (up) or first to last+1 (down) turn by one.
  const auto lo = static_cast<long>(by < 0 ? first - 2 : first - 1),
             hi = static_cast<long>(by < 0 ? last : last + 1);
  if (doc_.in.is_module()) {
    std::vector<Slot> s = slots();
    if (by < 0)
      std::rotate(s.begin() + lo, s.begin() + lo + 1, s.begin() + hi);
    else
      std::rotate(s.begin() + lo, s.begin() + hi - 1, s.begin() + hi);
    put_slots(s);
  } else {
    auto& m = doc_.in.values.modes;
    if (by < 0)
      std::rotate(m.begin() + lo, m.begin() + lo + 1, m.begin() + hi);
    else
      std::rotate(m.begin() + lo, m.begin() + hi - 1, m.begin() + hi);
  }
  r.notice = references_notice();
  return r;
}

EditResult Document::delete_rows(int first, int last) {
  EditResult r;
  if (first > last) std::swap(first, last);
  if (first < 1 || last > row_limit()) {
    r.reason = "no such rows";
    return r;
  }
  if (counted() && last - first + 1 >= mode_count()) {
    r.reason = "a raw or HEX file keeps one mode at least";
    return r;
  }
  changed();
  if (doc_.in.is_module()) {
    std::vector<Slot> s = slots();
    s.erase(s.begin() + first - 1, s.begin() + last);
    // A raw or HEX file holds fewer modes; the others keep 32 records.
    if (!counted()) s.resize(kModes, Slot{std::vector<uint8_t>(kRec, 0xFF), {}, {}});
    put_slots(s);
  } else {
    auto& m = doc_.in.values.modes;
    std::rotate(m.begin() + first - 1, m.begin() + last, m.end());
    std::fill(m.end() - (last - first + 1), m.end(), Mode{});
  }
  r.notice = references_notice();
  return r;
}

EditResult Document::insert_row(int at) {
  EditResult r;
  if (at < 1 || at > row_limit()) {
    r.reason = "no such row";
    return r;
  }
  // modgen's new mode is its default record; plugedit's an empty channel.
  std::vector<uint8_t> fresh(kRec, 0xFF);
  if (edit_layout() == Layout::Modgen && doc_.in.is_module())
    to_bytes(modgen::default_record(), fresh.data());
  if (doc_.in.is_module()) {
    std::vector<Slot> s = slots();
    if (static_cast<int>(s.size()) == kModes && !all_ff(s.back().rec.data())) {
      r.reason = "mode 32 is in use: the new row would push it out (delete a row first)";
      return r;
    }
    changed();
    if (static_cast<int>(s.size()) == kModes) s.pop_back();
    s.insert(s.begin() + at - 1, Slot{fresh, {}, {}});
    put_slots(s);
  } else {
    auto& m = doc_.in.values.modes;
    if (m.back().used) {
      r.reason = "mode 32 is in use: the new row would push it out (delete a row first)";
      return r;
    }
    changed();
    std::rotate(m.begin() + at - 1, m.end() - 1, m.end());
    m[static_cast<size_t>(at - 1)] = Mode{};
  }
  r.notice = references_notice();
  return r;
}

// What the field of mode i holds, as it would be typed into the field.
std::string Document::field_text_of(int i, std::string_view field) const {
  const Mode& m = doc_.in.values.modes[static_cast<size_t>(i)];
  const auto tone = [](const Tone& t) {
    if (!t.on) return std::string("off");
    char b[16];
    std::snprintf(b, sizeof b, "%.2f", t.centi / 100.0);
    return std::string(b);
  };
  if (field == "rx" || field == "rcv") return mhz_text(m.rx_hz);
  if (field == "tx" || field == "xmt") return m.tx_hz ? mhz_text(m.tx_hz) : "0";
  if (field == "rxTone") return tone(m.rx_tone);
  if (field == "txTone") return tone(m.tx_tone);
  if (field == "tot") return std::to_string(m.tot);
  if (field == "scanType") return std::to_string(m.scan_type);
  if (field == "p1") return std::to_string(m.prio1);
  if (field == "p2") return std::to_string(m.prio2);
  return {};
}

EditResult Document::fill_down(int first, int last, std::string_view field) {
  EditResult r;
  if (first < 1 || last > row_limit() || first >= last) {
    r.reason = "select the rows to fill, the value in the first";
    return r;
  }
  if (!doc_.in.values.modes[static_cast<size_t>(first - 1)].used) {
    r.reason = "the first row is empty";
    return r;
  }
  const std::string text = field_text_of(first - 1, field);
  if (text.empty()) {
    r.reason = "this column does not fill down";
    return r;
  }
  // One undo for the whole fill: the state before it.
  const State before = doc_;
  const std::vector<State> undo_before = undo_, redo_before = redo_;
  for (int n = first + 1; n <= last && r.ok(); ++n) {
    const EditResult e = edit(n, field, text);
    if (!e.ok()) r.reason = "mode " + std::to_string(n) + ": " + e.reason;
  }
  undo_ = undo_before;
  if (!r.ok()) {
    doc_ = before;
    redo_ = redo_before;
    return r;
  }
  if (doc_.revision != before.revision) {
    undo_.push_back(before);
    if (undo_.size() > kUndoDepth) undo_.erase(undo_.begin());
    redo_.clear();
  }
  return r;
}

// NUMBER OF MODES, as modgen's main menu takes it: the records a raw or
// HEX file holds. Records beyond the number keep their contents.
std::string Document::set_modes(std::string_view text) {
  const std::string t(text);
  const int32_t n = modgen::entry_value(t.c_str(), 0, nullptr);
  if (!counted()) return "only a raw or HEX file has a number of modes; this file holds all 32";
  if (std::string why = number_refusal(t, 0, false); !why.empty())
    return why + "; a number of modes from 1 to 32";
  if (n < 1 || n > kModes) return "a number of modes from 1 to 32";
  if (n == mode_count()) return {};
  changed();
  std::vector<uint8_t>& bytes = doc_.in.module.bytes;
  std::vector<uint8_t> all = bytes;
  all.insert(all.end(), doc_.beyond.begin(), doc_.beyond.end());
  all.resize(kRawBytes, 0xFF);
  const size_t keep = kRec * static_cast<size_t>(n);
  bytes.assign(all.begin(), all.begin() + static_cast<long>(keep));
  doc_.beyond.assign(all.begin() + static_cast<long>(keep), all.end());
  decode_again();
  return {};
}

void Document::take_eprom(const uint8_t* records) {
  const bool plugedit = edit_layout() == Layout::Plugedit;
  const int kept = counted() ? mode_count() : kModes;
  std::vector<uint8_t> data(records, records + kRawBytes);
  Options options;
  if (plugedit) {
    data.push_back(0);  // a .2BI file's trailing byte
    options.layout = Layout::Plugedit;
  }
  Input in;
  choice_.clear();
  read_input(plugedit ? "EPROM.2BI" : "EPROM.RAW", data, options, in);
  doc_ = State{};
  doc_.in = std::move(in);
  doc_.options = options;
  if (!plugedit && kept < kModes) {
    std::vector<uint8_t>& bytes = doc_.in.module.bytes;
    doc_.beyond.assign(bytes.begin() + static_cast<long>(kRec * static_cast<size_t>(kept)), bytes.end());
    bytes.resize(kRec * static_cast<size_t>(kept));
    decode_again();
  }
  start_clean();
}

EditResult Document::paste_csv(int at, std::string_view text, int& rows) {
  EditResult r;
  rows = 0;
  Plug pasted;
  CsvOptions o;
  o.in_order = true;    // pasted rows go in one after the other, from mode `at`
  o.headerless = true;  // rows copied without their header
  o.tsql_r_as_rx_tone = tsql_r_as_rx_tone_;
  const Layout l = edit_layout();
  const CsvOpen c = open_csv(text, o, l, {}, pasted);
  if (!c.ok) {
    r.reason = c.error;
    return r;
  }
  // What the paste leaves out, for the notice.
  std::vector<std::string> dropped;
  for (const CsvRowInfo& row : c.rows)
    if (!row.can_hold)
      dropped.push_back("row " + std::to_string(row.row) + " not pasted: " + left_out_why(row));
  if (c.can_hold == 0) {
    r.reason = dropped.empty() ? "no row with a frequency to paste" : dropped.front();
    return r;
  }
  rows = c.can_hold;
  if (at < 1 || at + rows - 1 > kModes) {
    r.reason = "the " + std::to_string(rows) + " rows do not fit below mode " + std::to_string(at) +
               " (32 modes at most)";
    rows = 0;
    return r;
  }
  for (const std::string& n : c.notes) dropped.push_back(n);
  if (!c.unread.empty()) dropped.push_back(unread_text(c.unread));
  if (doc_.in.is_module()) {
    std::vector<int> skips;
    for (int k = 0; k < rows; ++k)
      if (!pasted.modes[static_cast<size_t>(k)].skip.empty())
        skips.push_back(pasted.modes[static_cast<size_t>(k)].row);
    if (!skips.empty())
      dropped.push_back(std::string("Skip of ") + (skips.size() > 1 ? "rows " : "row ") +
                        number_list(skips) + ": not kept beside a module (Name and Comment are)");
  }
  for (const std::string& d : dropped) r.notice += (r.notice.empty() ? "" : "\n") + d;
  changed();
  // One encoding decided for all of the rows' text first.
  std::string all_text;
  for (int k = 0; k < rows; ++k)
    all_text += pasted.modes[static_cast<size_t>(k)].name + pasted.modes[static_cast<size_t>(k)].comment;
  in_file_encoding(all_text);
  for (int k = 0; k < rows; ++k) {
    Mode& m = pasted.modes[static_cast<size_t>(k)];
    m.name = in_file_encoding(m.name);
    m.comment = in_file_encoding(m.comment);
  }
  if (doc_.in.is_module()) {
    Plug placed;
    for (int k = 0; k < rows; ++k)
      placed.modes[static_cast<size_t>(at - 1 + k)] = pasted.modes[static_cast<size_t>(k)];
    uint8_t recs[kRawBytes];
    encode_modes(placed, l, recs);
    grow_to(kRec * static_cast<size_t>(at - 1 + rows));
    std::memcpy(doc_.in.module.bytes.data() + kRec * static_cast<size_t>(at - 1),
                recs + kRec * static_cast<size_t>(at - 1), kRec * static_cast<size_t>(rows));
    for (int k = 0; k < rows; ++k) {
      Mode& m = doc_.in.values.modes[static_cast<size_t>(at - 1 + k)];
      m.name = pasted.modes[static_cast<size_t>(k)].name;
      m.comment = pasted.modes[static_cast<size_t>(k)].comment;
    }
    decode_again();
  } else {
    for (int k = 0; k < rows; ++k)
      doc_.in.values.modes[static_cast<size_t>(at - 1 + k)] = pasted.modes[static_cast<size_t>(k)];
  }
  return r;
}

// ---- saving, comparing, listing -------------------------------------------------

Result Document::save(Format to, const std::string& name, std::vector<uint8_t>& out) {
  out.clear();
  Result r = convert(doc_.in, to, name, doc_.options, out);
  if (!r.ok)
    out.clear();
  else
    saved_revision_ = doc_.revision;
  return r;
}

Result Document::compare(const std::string& name, const std::vector<uint8_t>& data,
                         std::optional<Layout> layout, Input& other, int& status,
                         std::vector<std::string>& lines, std::vector<Difference>& diffs) const {
  Options options;
  options.layout = layout;
  status = kExitTrouble;
  Result r;
  if (data.size() > kMaxInputBytes) {
    r.ok = false;
    r.error = name + ": larger than any code-plug file (over 4 MB)";
    return r;
  }
  r = read_input(name, data, options, other);
  if (!r.ok) return r;
  status = diff(doc_.in, other, lines);
  const FieldSet fa = doc_.in.is_module() ? fields_of(doc_.in.module.layout) : kAllFields;
  const FieldSet fb = other.is_module() ? fields_of(other.module.layout) : kAllFields;
  diffs = codeplug::compare(doc_.in.values, other.values, fa & fb);
  return r;
}

// plugedit's file: its channel table as plugedit prints it (an empty line,
// the header, 32 channel lines). Any other: modgen's listing of the module's
// records as modgen reads them, or of the values in modgen's layout, with a
// line for each mode that layout cannot hold.
std::string Document::listing(const std::string& date) const {
  if (edit_layout() == Layout::Plugedit) {
    plugedit::Image pimg;
    for (int j = 0; j < plugedit::kImageCells; ++j)
      pimg.set_byte(j + 1, doc_.in.module.at(static_cast<size_t>(j)));
    plugedit::ChannelTable table;
    plugedit::decode(pimg, table);
    std::string text = std::string("\r\n") + plugedit::kPrintHeader + "\r\n";
    for (int n = 1; n <= plugedit::kChannels; ++n)
      text += plugedit::printer_line(plugedit::row_cells(table[n], n)) + "\r\n";
    return text;
  }
  modgen::Image img{};
  std::memset(img.bytes(), 0xFF, modgen::kImageBytes);
  uint8_t modes[kRawBytes];
  std::vector<Refusal> refused;
  if (doc_.in.is_module() && doc_.in.module.layout == Layout::Modgen)
    for (size_t k = 0; k < kRawBytes; ++k) modes[k] = doc_.in.module.at(k);
  else
    refused = encode_modes(doc_.in.values, Layout::Modgen, modes);
  std::memcpy(img.bytes(), modes, sizeof modes);
  img.max_chan =
      static_cast<uint16_t>(std::max(1, counted() ? mode_count() : modes_in_use(doc_.in.values)) - 1);
  img.radio = 0;
  std::string text;
  for (const std::string& l : modgen::listing_lines(img, date)) text += l;
  for (const Refusal& r : refused)
    text += "\r\nmode " + std::to_string(r.mode) + " is not in the listing: " + r.why;
  return text;
}

std::string Document::copy_csv(int first, int last) const {
  Plug some;
  first = std::clamp(first, 1, kModes);
  last = std::clamp(last, first, kModes);
  for (int i = first; i <= last; ++i)
    some.modes[static_cast<size_t>(i - first)] = doc_.in.values.modes[static_cast<size_t>(i - 1)];
  return plug_to_csv(some);
}

}  // namespace codeplug
