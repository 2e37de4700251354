#include "codeplug/csv.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <span>

#include "codeplug/tones.h"
#include "modgen/entry_rules.h"
#include "modgen/tone.h"

namespace codeplug {

char csv_separator(std::string_view text);

namespace {

const char* const kHeader[] = {"Location",   "Name",      "Frequency", "Duplex",   "Offset",
                               "Tone",       "rToneFreq", "cToneFreq", "DtcsCode", "DtcsPolarity",
                               "RxDtcsCode", "CrossMode", "Mode",      "TStep",    "Skip",
                               "Comment",    "URCALL",    "RPT1CALL",  "RPT2CALL", "DVCODE"};
constexpr int kColumns = sizeof kHeader / sizeof kHeader[0];

// CHIRP's column sets, by which rows pasted without a header are read: its
// usual 14 columns, the 18 of its earlier releases, ours, and the 21 of its
// current one (with RxDtcsCode, CrossMode and Power).
const char* const kChirp14[] = {"Location", "Name",      "Frequency", "Duplex",   "Offset",
                                "Tone",     "rToneFreq", "cToneFreq", "DtcsCode", "DtcsPolarity",
                                "Mode",     "TStep",     "Skip",      "Comment"};
const char* const kChirp18[] = {"Location", "Name",      "Frequency", "Duplex",   "Offset",
                                "Tone",     "rToneFreq", "cToneFreq", "DtcsCode", "DtcsPolarity",
                                "Mode",     "TStep",     "Skip",      "Comment",  "URCALL",
                                "RPT1CALL", "RPT2CALL",  "DVCODE"};
const char* const kChirp21[] = {
    "Location",  "Name",     "Frequency",    "Duplex",     "Offset",    "Tone",     "rToneFreq",
    "cToneFreq", "DtcsCode", "DtcsPolarity", "RxDtcsCode", "CrossMode", "Mode",     "TStep",
    "Skip",      "Power",    "Comment",      "URCALL",     "RPT1CALL",  "RPT2CALL", "DVCODE"};
const std::span<const char* const> kColumnSets[] = {kChirp14, kChirp18, kHeader, kChirp21};

std::optional<std::span<const char* const>> column_set(size_t cells) {
  for (auto set : kColumnSets)
    if (set.size() == cells) return set;
  return std::nullopt;
}

std::string column_set_counts() {
  std::string t;
  for (size_t i = 0; i < std::size(kColumnSets); ++i)
    t += (i ? (i + 1 == std::size(kColumnSets) ? " or " : ", ") : "") +
         std::to_string(kColumnSets[i].size());
  return t;
}

// ---- free text ---------------------------------------------------------------

// What a spreadsheet runs as a formula when a cell begins with it.
bool formula_start(char c) {
  return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

// A free-text cell as written: after an apostrophe when it would begin a
// formula, or when it begins with apostrophes before such a character (so
// that the reader's one apostrophe less gives the text back).
std::string free_text_cell(const std::string& s) {
  const size_t k = s.find_first_not_of('\'');
  if (k < s.size() && formula_start(s[k])) return "'" + s;
  return s;
}

std::string free_text_of_cell(std::string s) {
  const size_t k = s.find_first_not_of('\'');
  if (k > 0 && k < s.size() && formula_start(s[k])) s.erase(0, 1);
  return s;
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view strip_bom(std::string_view t) {
  if (t.substr(0, kBom.size()) == kBom) t.remove_prefix(kBom.size());
  return t;
}

std::string trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

struct Record {
  int row;
  std::vector<std::string> fields;
};

// The records of the text: fields split at `sep`, quoted fields with ""
// for a quote (and line ends inside), lines ended by CR LF, LF or CR.
// Blank lines are passed over; rows are counted from 1 at the header.
bool split_records(std::string_view t, char sep, std::vector<Record>& out, std::string& error) {
  size_t i = 0;
  int row = 0;
  while (i < t.size()) {
    Record r;
    r.row = ++row;
    std::string field;
    bool any = false;
    for (;;) {
      if (i < t.size() && t[i] == '"' && field.empty()) {
        const int start = row;
        ++i;
        for (;;) {
          if (i >= t.size()) {
            error = "row " + std::to_string(start) + ": a quote is not closed";
            return false;
          }
          if (t[i] == '"') {
            if (i + 1 < t.size() && t[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          field += t[i++];
        }
        any = true;
      }
      if (i >= t.size() || t[i] == '\n' || t[i] == '\r') {
        if (any || !field.empty() || !r.fields.empty()) r.fields.push_back(std::move(field));
        if (i < t.size()) i += (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ? 2 : 1;
        break;
      }
      if (t[i] == sep) {
        r.fields.push_back(std::move(field));
        field.clear();
        any = true;
        ++i;
        continue;
      }
      field += t[i++];
    }
    if (r.fields.empty()) {
      --row;  // a blank line is no row
      continue;
    }
    out.push_back(std::move(r));
  }
  return true;
}

// A decimal number with at most `places` decimals, scaled by 10^places; at
// most 10^13 once scaled (above any frequency a record decodes to, in Hz)
// however it is written, so that what is read is read again once written.
std::optional<int64_t> decimal(const std::string& s, int places) {
  constexpr int64_t kMax = 10000000000000LL;
  if (s.empty()) return std::nullopt;
  int64_t v = 0;
  int frac = -1;
  bool digits = false;
  for (char c : s) {
    if (c == '.' && frac < 0) {
      frac = 0;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    if (frac >= 0 && ++frac > places) {
      if (c != '0') return std::nullopt;
      continue;
    }
    if (v > kMax) return std::nullopt;
    v = v * 10 + (c - '0');
    digits = true;
  }
  if (!digits) return std::nullopt;
  for (int k = std::max(frac, 0); k < places; ++k)
    if ((v *= 10) > kMax) return std::nullopt;
  return v > kMax ? std::nullopt : std::optional<int64_t>(v);
}

std::string hz_text(int64_t hz) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%lld.%06lld", static_cast<long long>(hz / 1000000),
                static_cast<long long>(hz % 1000000));
  return buf;
}

std::string quoted(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + '"';
}

// ---- the Comment's settings ------------------------------------------------

const char* const kScanTypeWords[4] = {"none", "nonprio", "single", "dual"};

bool parse_scan_list(const std::string& v, uint32_t& scan) {
  scan = 0;
  if (v == "none") return true;
  size_t i = 0;
  while (i < v.size()) {
    size_t j = v.find(',', i);
    if (j == std::string::npos) j = v.size();
    std::string part = v.substr(i, j - i);
    size_t dash = part.find('-');
    auto a = decimal(part.substr(0, dash), 0);
    auto b = dash == std::string::npos ? a : decimal(part.substr(dash + 1), 0);
    if (!a || !b || *a < 1 || *b > kModes || *a > *b) return false;
    for (int64_t n = *a; n <= *b; ++n) scan |= 1u << (n - 1);
    i = j + 1;
  }
  return true;
}

std::optional<Tone> parse_tone(const std::string& v) {
  Tone t;
  if (v == "off") return t;
  auto c = decimal(v, 2);
  if (!c || *c > 65535) return std::nullopt;  // modgen's entry takes 0.00 Hz too
  t.on = true;
  t.centi = static_cast<uint16_t>(*c);
  return t;
}

bool read_yes_no(const std::string& v, const char* yes, const char* no, bool& out) {
  if (v == yes)
    out = true;
  else if (v == no)
    out = false;
  else
    return false;
  return true;
}

using Written = CommentSetting::Written;

bool read_tone(const std::string& v, Tone& dst) {
  auto t = parse_tone(v);
  if (!t) return false;
  t->autosel = dst.autosel;
  dst = *t;
  return true;
}

bool read_prio(const std::string& v, int& dst) {
  auto n = decimal(v, 0);
  if (!n || *n < 1 || *n > kModes) return false;
  dst = static_cast<int>(*n);
  return true;
}

const Mode kDefaults;

const CommentSetting kCommentSettings[] = {
    {"rxtone", "receive tone", [](const std::string& v, Mode& m) { return read_tone(v, m.rx_tone); },
     [](const Mode& m, ToneColumns c) -> Written {
       if (!m.rx_tone.on || c.rx) return std::nullopt;
       return tone_value_text(m.rx_tone);
     }},
    {"txtone", "custom tone", [](const std::string& v, Mode& m) { return read_tone(v, m.tx_tone); },
     [](const Mode& m, ToneColumns c) -> Written {
       if (!m.tx_tone.on || c.tx) return std::nullopt;
       return tone_value_text(m.tx_tone);
     }},
    {"tot", "time-out",
     [](const std::string& v, Mode& m) {
       if (v == "none" || v == "fixed") {
         m.tot = 0;
         m.tot_zero = v == "none" ? TotZero::kNone : TotZero::kFixed;
         return true;
       }
       auto n = decimal(v, 0);
       if (!n || *n > 31) return false;
       m.tot = static_cast<int>(*n);
       m.tot_zero = TotZero::kAsTarget;
       return true;
     },
     [](const Mode& m, ToneColumns) -> Written {
       if (m.tot == 0 && m.tot_zero != TotZero::kAsTarget)
         return m.tot_zero == TotZero::kNone ? "none" : "fixed";
       return std::to_string(m.tot);
     }},
    {"scan", "scan list", [](const std::string& v, Mode& m) { return parse_scan_list(v, m.scan); },
     [](const Mode& m, ToneColumns) -> Written {
       if (!m.scan) return std::nullopt;
       return scan_list_text(m.scan);
     }},
    {"type", "scan type",
     [](const std::string& v, Mode& m) {
       auto it = std::find(std::begin(kScanTypeWords), std::end(kScanTypeWords), v);
       if (it == std::end(kScanTypeWords)) return false;
       m.scan_type = static_cast<int>(it - std::begin(kScanTypeWords));
       return true;
     },
     [](const Mode& m, ToneColumns) -> Written {
       if (m.scan_type == kNoScan) return std::nullopt;
       return std::string(kScanTypeWords[m.scan_type & 3]);
     }},
    {"p1", "priority modes", [](const std::string& v, Mode& m) { return read_prio(v, m.prio1); },
     [](const Mode& m, ToneColumns) -> Written {
       if (m.scan_type != kSinglePriority && m.scan_type != kDualPriority) return std::nullopt;
       return std::to_string(m.prio1);
     }},
    {"p2", "priority modes", [](const std::string& v, Mode& m) { return read_prio(v, m.prio2); },
     [](const Mode& m, ToneColumns) -> Written {
       if (m.scan_type != kDualPriority) return std::nullopt;
       return std::to_string(m.prio2);
     }},
    {"squelch", "squelch type",
     [](const std::string& v, Mode& m) { return read_yes_no(v, "carrier", "rcs", m.squelch_carrier); },
     [](const Mode& m, ToneColumns) -> Written {
       if (m.squelch_carrier == kDefaults.squelch_carrier) return std::nullopt;
       return std::string(m.squelch_carrier ? "carrier" : "rcs");
     }},
    {"scanmode", "scan mode",
     [](const std::string& v, Mode& m) { return read_yes_no(v, "fixed", "selectable", m.scan_fixed); },
     [](const Mode& m, ToneColumns) -> Written {
       if (m.scan_fixed == kDefaults.scan_fixed) return std::nullopt;
       return std::string(m.scan_fixed ? "fixed" : "selectable");
     }},
    {"talkback", "talkback",
     [](const std::string& v, Mode& m) {
       bool on = true;
       if (!read_yes_no(v, "on", "off", on)) return false;
       m.talkback_disabled = !on;
       return true;
     },
     [](const Mode& m, ToneColumns) -> Written {
       if (m.talkback_disabled == kDefaults.talkback_disabled) return std::nullopt;
       return std::string(m.talkback_disabled ? "off" : "on");
     }},
    {"rxauto", "auto-select",
     [](const std::string& v, Mode& m) { return read_yes_no(v, "yes", "no", m.rx_tone.autosel); },
     [](const Mode& m, ToneColumns) -> Written {
       if (m.rx_tone.autosel == kDefaults.rx_tone.autosel) return std::nullopt;
       return std::string(m.rx_tone.autosel ? "yes" : "no");
     }},
    {"txauto", "auto-select",
     [](const std::string& v, Mode& m) { return read_yes_no(v, "yes", "no", m.tx_tone.autosel); },
     [](const Mode& m, ToneColumns) -> Written {
       if (m.tx_tone.autosel == kDefaults.tx_tone.autosel) return std::nullopt;
       return std::string(m.tx_tone.autosel ? "yes" : "no");
     }},
    {"step", "4.17 kHz step",
     [](const std::string& v, Mode& m) {
       if (v == "5")
         m.step = 7;
       else if (v == "6.25")
         m.step = 4;
       else if (v == "4.17")
         m.step = 1;
       else
         return false;
       return true;
     },
     [](const Mode& m, ToneColumns) -> Written {
       if (m.step != 1) return std::nullopt;
       return std::string("4.17");
     }},
};

}  // namespace

std::span<const CommentSetting> comment_settings() { return kCommentSettings; }

namespace {

const CommentSetting* setting_of(const std::string& key) {
  for (const CommentSetting& s : kCommentSettings)
    if (key == s.key) return &s;
  return nullptr;
}

// Applies the settings of the Comment; the rest stays the comment as it
// was written. A setting goes with one white-space character beside it
// (the one before it, else the one after), the one the writer puts before
// each; a rest of white space alone is no comment.
std::string apply_comment(const std::string& comment, Mode& m, std::set<std::string>& keys) {
  // Words are split at any white space, so that no text kept as the comment
  // reads as a setting once it is written back.
  static constexpr const char* kSpace = " \t\r\n\v\f";
  std::string rest;
  size_t i = 0;
  bool drop_space = false;  // a setting began the text: the space after it goes
  while (i < comment.size()) {
    const size_t w = comment.find_first_not_of(kSpace, i);
    if (w == std::string::npos) {
      rest.append(comment, i + (drop_space ? 1 : 0), std::string::npos);
      break;
    }
    size_t j = comment.find_first_of(kSpace, w);
    if (j == std::string::npos) j = comment.size();
    const std::string word = comment.substr(w, j - w);
    const size_t eq = word.find('=');
    const CommentSetting* s = eq == std::string::npos ? nullptr : setting_of(word.substr(0, eq));
    if (!s) {
      rest.append(comment, i + (drop_space && w > i ? 1 : 0), j - i - (drop_space && w > i ? 1 : 0));
      drop_space = false;
    } else {
      if (!s->read(word.substr(eq + 1), m)) return "Comment: " + word + " is not a valid setting";
      keys.insert(s->key);
      if (w > i)
        rest.append(comment, i, w - i - 1);  // the space before it goes
      else
        drop_space = true;  // it begins the text
    }
    i = j;
  }
  if (rest.find_first_not_of(kSpace) == std::string::npos) rest.clear();
  m.comment = rest;
  return {};
}

// The Comment's words for the settings CHIRP has no column for; `moved`
// gets what each names.
std::vector<std::string> comment_words(const Mode& m, ToneColumns cols, std::set<std::string>& moved) {
  std::vector<std::string> words;
  for (const CommentSetting& s : kCommentSettings)
    if (Written v = s.write(m, cols)) {
      words.push_back(std::string(s.key) + "=" + *v);
      moved.insert(s.what);
    }
  return words;
}

bool on_chirp_list(const Tone& t) { return codeplug::on_chirp_list(t.centi); }

// A plain repeater offset: one that modgen's offset table proposes.
bool plain_offset(int64_t d) {
  for (int i = 0; i < modgen::kOffsetRows; ++i)
    if (int64_t{modgen::arrloffset[i].offset < 0 ? -modgen::arrloffset[i].offset
                                                 : modgen::arrloffset[i].offset} *
            100 ==
        d)
      return true;
  return false;
}

// What a row the reader cannot take says about TSQL-R: the radio cannot mute
// on a tone; the command line and the page each name their own way to read
// such a row as a receive tone alone.
constexpr const char* kTsqlR =
    "Tone TSQL-R is reverse tone squelch (the receiver mutes on the tone), which this radio "
    "cannot do; files of earlier codeplug releases mean a receive tone alone by it";

// One data row to a mode; "" or what is wrong with it.
std::string row_to_mode(const std::vector<std::string>& header, const std::vector<std::string>& f,
                        const CsvOptions& o, Mode& m, int64_t& location, bool& blank, bool& tsql_r,
                        std::set<std::string>& keys) {
  auto cell = [&](const char* name) -> const std::string* {
    auto it = std::find(header.begin(), header.end(), name);
    if (it == header.end()) return nullptr;
    return &f[static_cast<size_t>(it - header.begin())];
  };
  auto col = [&](const char* name) -> std::string {
    const std::string* c = cell(name);
    return c ? trim(*c) : std::string();
  };
  // The free text as written, spaces included.
  auto text = [&](const char* name) -> std::string {
    const std::string* c = cell(name);
    return c ? free_text_of_cell(*c) : std::string();
  };
  blank = false;
  tsql_r = false;
  const std::string freq = col("Frequency");
  if (freq.empty()) {
    blank = true;
    return {};
  }
  auto loc = decimal(col("Location"), 0);
  if (!loc) return "Location \"" + col("Location") + "\" is not a number";
  location = *loc;
  auto rx = decimal(freq, 6);
  if (!rx) return "Frequency \"" + freq + "\" is not a frequency in MHz";
  m = Mode{};
  m.used = true;
  m.rx_hz = *rx;
  if (m.rx_hz == 0) return "Frequency 0 is no frequency";

  const std::string duplex = col("Duplex"), offset_text = col("Offset");
  int64_t offset = 0;
  if (!offset_text.empty()) {
    auto off = decimal(offset_text, 6);
    if (!off) return "Offset \"" + offset_text + "\" is not a frequency in MHz";
    offset = *off;
  }
  if (duplex.empty())
    m.tx_hz = m.rx_hz;
  else if (duplex == "+")
    m.tx_hz = m.rx_hz + offset;
  else if (duplex == "-")
    m.tx_hz = m.rx_hz - offset;
  else if (duplex == "split")
    m.tx_hz = offset;
  else if (duplex == "off")
    m.tx_hz = 0;
  else
    return "Duplex \"" + duplex + "\" is not one of +, -, split, off or empty";
  if (m.tx_hz <= 0 && duplex != "off")
    return "transmit " + std::to_string(m.tx_hz) + " Hz is no frequency";

  auto tone_col = [&](const char* name, Tone& t) -> std::string {
    const std::string v = col(name);
    auto c = decimal(v, 1);
    if (!c || *c <= 0 || *c > 6553) return std::string(name) + " \"" + v + "\" is not a tone in Hz";
    t.on = true;
    t.centi = static_cast<uint16_t>(*c * 10);
    return {};
  };
  const std::string tmode = col("Tone");
  std::string why;
  if (tmode.empty()) {
  } else if (tmode == "Tone") {
    why = tone_col("rToneFreq", m.tx_tone);
  } else if (tmode == "TSQL") {
    why = tone_col("cToneFreq", m.tx_tone);
    m.rx_tone = m.tx_tone;
  } else if (tmode == "Cross") {
    const std::string cross = col("CrossMode");
    if (cross.empty() || cross == "Tone->Tone") {
      why = tone_col("rToneFreq", m.tx_tone);
      if (why.empty()) why = tone_col("cToneFreq", m.rx_tone);
    } else if (cross == "->Tone") {
      why = tone_col("cToneFreq", m.rx_tone);
    } else if (cross == "Tone->") {
      why = tone_col("rToneFreq", m.tx_tone);
    } else {
      return "cross mode " + cross + ": the radio has no DCS (DPL) tones";
    }
  } else if (tmode == "TSQL-R" && o.tsql_r_as_rx_tone) {
    why = tone_col("cToneFreq", m.rx_tone);  // as earlier releases wrote a receive tone alone
    keys.insert("TSQL-R");
  } else if (tmode == "TSQL-R") {
    tsql_r = true;
    return kTsqlR;
  } else if (tmode == "DTCS" || tmode == "DTCS-R") {
    return "tone mode " + tmode + " cannot be encoded (CTCSS tones only, no DCS)";
  } else {
    return "Tone \"" + tmode + "\" is not a tone mode";
  }
  if (!why.empty()) return why;

  const std::string mode = col("Mode");
  if (mode == "NFM")
    return "mode NFM (narrow FM): the radio is wide FM only (FM); write FM in the Mode cell to take the "
           "row "
           "as wide FM";
  if (!mode.empty() && mode != "FM") return "mode " + mode + ": the radio does FM only";
  const std::string tstep = col("TStep");
  if (tstep == "6.25") m.step = 4;

  if (std::string w = apply_comment(text("Comment"), m, keys); !w.empty()) return w;
  m.name = text("Name");
  m.skip = text("Skip");
  return {};
}

struct Good {
  int64_t location = 0;
  int row = 0;
  Mode mode;
  std::set<std::string> keys;  // the settings its Comment gave
};

// One data row of a text, read or not.
struct SheetRow {
  int row = 0;
  std::string location, name, frequency;  // the cells as written
  std::string why;                        // "" when it was read
  bool tsql_r = false;                    // refused as TSQL-R
  Good good;                              // when it was read
};

struct Sheet {
  std::string error;  // the text as a whole cannot be read
  std::vector<SheetRow> rows;
  std::vector<std::string> notes;
  std::vector<std::string> unread;
};

// The columns the reader reads, and those that matter only beside a DCS
// tone mode, which is refused and named by itself.
bool read_column(const std::string& name) {
  static const char* const kRead[] = {
      "Location",  "Name", "Frequency", "Duplex", "Offset",  "Tone",     "rToneFreq",    "cToneFreq",
      "CrossMode", "Mode", "TStep",     "Skip",   "Comment", "DtcsCode", "DtcsPolarity", "RxDtcsCode"};
  return std::find(std::begin(kRead), std::end(kRead), name) != std::end(kRead);
}

// The number of cells of the text's first record when split at `sep`.
size_t first_record_cells(std::string_view t, char sep) {
  std::vector<Record> recs;
  std::string error;
  // The first line is enough to tell; a quoted line end may run on.
  const size_t end = t.find_first_of("\r\n");
  if (!split_records(t.substr(0, end), sep, recs, error) || recs.empty()) return 0;
  return recs[0].fields.size();
}

bool is_header(const Record& r) {
  return std::any_of(r.fields.begin(), r.fields.end(),
                     [](const std::string& f) { return trim(f) == "Location"; });
}

// Every row of the text with a Frequency, read into a mode or with the
// reason it cannot be; rows with an empty Frequency are passed over.
Sheet read_sheet(std::string_view text, const CsvOptions& o) {
  Sheet sh;
  text = strip_bom(text);
  char sep = csv_separator(text);
  std::vector<Record> recs;
  std::vector<std::string> header;
  size_t first = 1;
  if (!sep && o.headerless) {
    // No header: the separator that gives the first row one of CHIRP's
    // column sets.
    for (const char s : {'\t', ';', ','})
      if (column_set(first_record_cells(text, s))) {
        sep = s;
        break;
      }
  }
  if (!split_records(text, sep ? sep : ',', recs, sh.error)) return sh;
  if (recs.empty()) {
    sh.error = "row 1: the file is empty (no CHIRP header)";
    return sh;
  }
  if (o.headerless && !is_header(recs[0])) {
    auto set = column_set(recs[0].fields.size());
    if (!set) {
      sh.error = "row 1: no CHIRP header (Location,Name,Frequency,...), and its " +
                 std::to_string(recs[0].fields.size()) + " cells are none of CHIRP's column sets (" +
                 column_set_counts() + " cells)";
      return sh;
    }
    header.assign(set->begin(), set->end());
    first = 0;
  } else {
    for (auto& h : recs[0].fields) header.push_back(trim(h));
  }
  if (sep == ';' || sep == '\t') {
    // Spreadsheets that separate cells by semicolons or tabs write decimal
    // commas.
    for (size_t i = first; i < recs.size(); ++i)
      for (size_t c = 0; c < recs[i].fields.size() && c < header.size(); ++c)
        if (header[c] != "Name" && header[c] != "Comment" && header[c] != "Skip")
          std::replace(recs[i].fields[c].begin(), recs[i].fields[c].end(), ',', '.');
  }
  for (const char* need : {"Location", "Frequency"})
    if (std::find(header.begin(), header.end(), need) == header.end()) {
      sh.error =
          "row 1: not a CHIRP header (Location,Name,Frequency,...): no " + std::string(need) + " column";
      return sh;
    }
  auto cell_of = [&](const Record& rec, const char* name) -> std::string {
    auto it = std::find(header.begin(), header.end(), name);
    const auto k = static_cast<size_t>(it - header.begin());
    return it == header.end() || k >= rec.fields.size() ? std::string() : rec.fields[k];
  };
  std::map<int64_t, int> rows_of;
  std::vector<bool> unread(header.size(), false);
  for (size_t i = first; i < recs.size(); ++i) {
    const Record& rec = recs[i];
    SheetRow row;
    row.row = rec.row;
    row.location = trim(cell_of(rec, "Location"));
    row.name = free_text_of_cell(cell_of(rec, "Name"));
    row.frequency = trim(cell_of(rec, "Frequency"));
    for (size_t c = 0; c < header.size() && c < rec.fields.size(); ++c)
      if (!read_column(header[c]) && !trim(rec.fields[c]).empty()) unread[c] = true;
    if (rec.fields.size() < header.size()) {
      row.why = std::to_string(rec.fields.size()) + (rec.fields.size() == 1 ? " field, " : " fields, ") +
                (first ? "the header has " : "the first row has ") + std::to_string(header.size());
      sh.rows.push_back(std::move(row));
      continue;
    }
    bool blank = false;
    row.why = row_to_mode(header, rec.fields, o, row.good.mode, row.good.location, blank, row.tsql_r,
                          row.good.keys);
    if (blank) continue;
    const int64_t loc = row.good.location;
    if (row.why.empty() && rows_of.count(loc))
      row.why = "Location " + std::to_string(loc) + " is used again (row " +
                std::to_string(rows_of[loc]) + ")";
    if (row.why.empty()) {
      rows_of[loc] = rec.row;
      row.good.row = rec.row;
      row.good.mode.row = rec.row;
    }
    sh.rows.push_back(std::move(row));
  }
  for (size_t c = 0; c < header.size(); ++c)
    if (unread[c]) sh.unread.push_back(header[c]);
  return sh;
}

// How rows become modes. The Location is the knob position: 1-32 as they
// are, 0-31 moved by one, anything else (or a paste) in order.
enum class Placing { kByLocation, kFromZero, kInOrder };

Placing placing_of(const std::vector<Good>& sorted, bool in_order) {
  const int64_t lo = sorted.empty() ? 1 : sorted.front().location,
                hi = sorted.empty() ? 1 : sorted.back().location;
  if (!in_order && lo >= 1 && hi <= kModes) return Placing::kByLocation;
  if (!in_order && lo == 0 && hi < kModes) return Placing::kFromZero;
  return Placing::kInOrder;
}

// Places the rows (in the order of Location, at most 32 when in order) as
// modes; the scan lists and priorities follow their rows. Returns the mode
// of each row. `tsql_r_how` ends the note on TSQL-R rows read as a receive
// tone.
std::vector<int> place(std::vector<Good>& good, Placing placing, const std::string& tsql_r_how,
                       Plug& out, std::vector<std::string>& notes, std::string& renumbered) {
  std::map<int64_t, int> mode_of;  // Location -> mode
  std::vector<int> modes;
  for (size_t k = 0; k < good.size(); ++k) {
    const int n = placing == Placing::kByLocation ? static_cast<int>(good[k].location)
                  : placing == Placing::kFromZero ? static_cast<int>(good[k].location) + 1
                                                  : static_cast<int>(k) + 1;
    mode_of[good[k].location] = n;
    modes.push_back(n);
  }
  // A Location a scan list or priority names: in a file numbered by
  // Location it is that mode (used or not), else the mode its row became.
  auto mode_at = [&](int64_t loc) -> std::optional<int> {
    if (placing == Placing::kByLocation) return static_cast<int>(loc);
    if (placing == Placing::kFromZero && loc + 1 <= kModes) return static_cast<int>(loc) + 1;
    auto it = mode_of.find(loc);
    if (it == mode_of.end()) return std::nullopt;
    return it->second;
  };
  out = Plug{};
  std::vector<int> tsql_r;
  for (size_t k = 0; k < good.size(); ++k) {
    Mode& m = good[k].mode;
    const int n = modes[k];
    const std::string at = "row " + std::to_string(good[k].row) + ": ";
    uint32_t scan = 0, missing = 0;
    for (int loc = 1; loc <= kModes; ++loc) {
      if (!(m.scan & (1u << (loc - 1)))) continue;
      if (auto to = mode_at(loc))
        scan |= 1u << (*to - 1);
      else
        missing |= 1u << (loc - 1);
    }
    if (missing)
      notes.push_back(at + "scan list: no row has Location " + scan_list_text(missing) + "; left out");
    m.scan = scan;
    const bool p1_used = m.scan_type == kSinglePriority || m.scan_type == kDualPriority;
    for (int* prio : {&m.prio1, &m.prio2}) {
      const char* key = prio == &m.prio1 ? "p1" : "p2";
      const bool used = prio == &m.prio1 ? p1_used : m.scan_type == kDualPriority;
      // Without a word in Comment a priority is mode 1, whatever the numbering.
      if (!good[k].keys.count(key)) {
        *prio = 1;
        continue;
      }
      if (auto to = mode_at(*prio)) {
        *prio = *to;
      } else {
        if (used)
          notes.push_back(at + key + ": no row has Location " + std::to_string(*prio) +
                          "; mode 1 instead");
        *prio = 1;
      }
    }
    if (placing == Placing::kInOrder && good[k].location != n && renumbered.empty())
      renumbered = "rows become modes 1, 2, ... in the order of Location (" + at + "Location " +
                   std::to_string(good[k].location) + " becomes mode " + std::to_string(n) + ")";
    if (placing == Placing::kFromZero && renumbered.empty())
      renumbered = "Locations 0 to 31 are modes 1 to 32 (" + at + "Location " +
                   std::to_string(good[k].location) + " is mode " + std::to_string(n) + ")";
    // The name codeplug writes for a mode without one is no name.
    if (m.name == "MODE " + std::to_string(n)) m.name.clear();
    if (good[k].keys.count("TSQL-R")) tsql_r.push_back(good[k].row);
    out.modes[static_cast<size_t>(n - 1)] = std::move(m);
  }
  if (!tsql_r.empty())
    notes.push_back(std::string(tsql_r.size() > 1 ? "rows " : "row ") + number_list(tsql_r) +
                    ": TSQL-R read as a receive tone alone" + tsql_r_how);
  out.records = static_cast<int>(good.size());
  return modes;
}

void sort_by_location(std::vector<Good>& good) {
  std::stable_sort(good.begin(), good.end(),
                   [](const Good& a, const Good& b) { return a.location < b.location; });
}

}  // namespace

char csv_separator(std::string_view text) {
  text = strip_bom(text);
  if (!text.empty() && text[0] == '"') text.remove_prefix(1);
  if (text.substr(0, 8) != "Location") return 0;
  text.remove_prefix(8);
  if (!text.empty() && text[0] == '"') text.remove_prefix(1);
  if (text.empty()) return 0;
  return text[0] == ',' || text[0] == ';' || text[0] == '\t' ? text[0] : 0;
}

bool looks_like_csv(std::string_view text) { return csv_separator(text) != 0; }

std::string csv_refusal(const Mode& m) {
  if (m.used && m.rx_hz == 0)
    return "transmit only (" + mhz_text(m.tx_hz) +
           " MHz, no receive frequency): CHIRP has no "
           "transmit-only memory";
  return {};
}

CsvRead plug_from_csv(std::string_view text, const CsvOptions& o, Plug& out) {
  CsvRead r;
  Sheet sh = read_sheet(text, o);
  if (!sh.error.empty()) {
    r.error = sh.error;
    return r;
  }
  auto fail = [&](int row, const std::string& why) {
    const std::string msg = "row " + std::to_string(row) + ": " + why;
    if (!o.skip_bad) {
      r.error = msg;
      r.row_refused = true;
      return false;
    }
    r.skipped.push_back(msg);
    return true;
  };
  std::vector<Good> good;
  for (SheetRow& row : sh.rows) {
    if (row.why.empty()) {
      good.push_back(std::move(row.good));
      continue;
    }
    if (!fail(row.row, row.why + (row.tsql_r ? ": --tsql-r-as-rx-tone reads them so" : ""))) return r;
  }
  sort_by_location(good);
  const Placing placing = placing_of(good, o.in_order);
  if (placing == Placing::kInOrder && good.size() > static_cast<size_t>(kModes)) {
    for (size_t k = kModes; k < good.size(); ++k)
      if (!fail(good[k].row, "Location " + std::to_string(good[k].location) + " is beyond the " +
                                 std::to_string(kModes) + " modes of the radio"))
        return r;
    good.resize(kModes);
  }
  r.notes = std::move(sh.notes);
  r.unread = std::move(sh.unread);
  place(good, placing, " (--tsql-r-as-rx-tone)", out, r.notes, r.renumbered);
  r.ok = true;
  return r;
}

CsvOpen open_csv(std::string_view text, const CsvOptions& o, Layout layout, std::span<const int> chosen,
                 Plug& out) {
  CsvOpen res;
  Sheet sh = read_sheet(text, o);
  if (!sh.error.empty()) {
    res.error = sh.error;
    return res;
  }
  std::vector<Good> holdable;  // in the order of Location
  for (SheetRow& row : sh.rows) {
    if (row.why.empty()) row.why = refusal(row.good.mode, layout);
    CsvRowInfo info;
    info.row = row.row;
    info.location = row.location;
    info.name = row.name;
    info.frequency = row.frequency;
    info.can_hold = row.why.empty();
    info.why = row.why;
    info.tsql_r = row.tsql_r;
    res.rows.push_back(std::move(info));
    if (row.why.empty()) holdable.push_back(std::move(row.good));
  }
  sort_by_location(holdable);
  res.can_hold = static_cast<int>(holdable.size());
  std::vector<Good> good;
  if (chosen.empty()) {
    holdable.resize(std::min<size_t>(holdable.size(), kModes));
    good = std::move(holdable);
  } else {
    if (chosen.size() > static_cast<size_t>(kModes)) {
      res.error = std::to_string(chosen.size()) + " rows chosen: the radio holds " +
                  std::to_string(kModes) + " modes";
      return res;
    }
    std::set<int> want;
    for (const int n : chosen) {
      auto it = std::find_if(res.rows.begin(), res.rows.end(),
                             [&](const CsvRowInfo& i) { return i.row == n; });
      if (it == res.rows.end() || !it->can_hold) {
        res.error =
            "row " + std::to_string(n) + " cannot be chosen: " +
            (it == res.rows.end() ? std::string("the file has no such row with a Frequency") : it->why);
        return res;
      }
      if (!want.insert(n).second) {
        res.error = "row " + std::to_string(n) + " is chosen twice";
        return res;
      }
    }
    for (Good& g : holdable)
      if (want.count(g.row)) good.push_back(std::move(g));
  }
  const Placing placing = placing_of(good, o.in_order);
  res.notes = std::move(sh.notes);
  res.unread = std::move(sh.unread);
  std::vector<int> rows_placed;
  for (const Good& g : good) rows_placed.push_back(g.row);
  const std::vector<int> modes = place(good, placing, "", out, res.notes, res.renumbered);
  for (CsvRowInfo& info : res.rows) {
    auto it = std::find(rows_placed.begin(), rows_placed.end(), info.row);
    if (it != rows_placed.end()) {
      info.chosen = true;
      info.mode = modes[static_cast<size_t>(it - rows_placed.begin())];
    } else if (info.can_hold) {
      info.why = chosen.empty() ? "beyond the first " + std::to_string(kModes) +
                                      " rows in the order of Location: the radio holds " +
                                      std::to_string(kModes) + " modes"
                                : "not chosen";
    }
  }
  res.ok = true;
  return res;
}

DuplexOffset chirp_duplex(const Mode& m) {
  DuplexOffset d{"", "0.000000"};
  if (m.tx_hz == 0) {
    d.duplex = "off";
  } else if (m.tx_hz != m.rx_hz) {
    const int64_t diff = m.tx_hz - m.rx_hz, size = diff < 0 ? -diff : diff;
    if (plain_offset(size)) {
      d.duplex = diff < 0 ? "-" : "+";
      d.offset = hz_text(size);
    } else {
      d.duplex = "split";
      d.offset = hz_text(m.tx_hz);
    }
  }
  return d;
}

std::string plug_to_csv(const Plug& p, std::vector<std::string>* moved) {
  std::set<std::string> moved_set;
  std::string out;
  for (int c = 0; c < kColumns; ++c) {
    if (c) out += ',';
    out += kHeader[c];
  }
  out += "\r\n";
  for (int i = 0; i < kModes; ++i) {
    const Mode& m = p.modes[static_cast<size_t>(i)];
    if (!m.used || !csv_refusal(m).empty()) continue;
    const int n = i + 1;
    const DuplexOffset dup = chirp_duplex(m);
    const bool tx_col = m.tx_tone.on && on_chirp_list(m.tx_tone);
    const bool rx_col = m.rx_tone.on && on_chirp_list(m.rx_tone);
    std::string tmode, rtone = "88.5", ctone = "88.5", cross = "Tone->Tone";
    if (tx_col && rx_col && m.tx_tone.centi == m.rx_tone.centi) {
      tmode = "TSQL";
      rtone = ctone = tone_value_text(m.tx_tone);
    } else if (tx_col && rx_col) {
      tmode = "Cross";
      rtone = tone_value_text(m.tx_tone);
      ctone = tone_value_text(m.rx_tone);
    } else if (tx_col) {
      tmode = "Tone";  // carrier squelch on receive
      rtone = tone_value_text(m.tx_tone);
    } else if (rx_col && !m.tx_tone.on) {
      tmode = "Cross";  // a receive tone only: no tone sent, tone squelch on receive
      cross = "->Tone";
      ctone = tone_value_text(m.rx_tone);
    }
    // A tone CHIRP's columns cannot carry: a custom one, or a list receive
    // tone beside a custom transmit tone.
    const ToneColumns cols{cross == "->Tone" || (rx_col && tx_col), tx_col};
    const std::vector<std::string> words = comment_words(m, cols, moved_set);
    std::string comment = m.comment;
    for (const auto& w : words) comment += (comment.empty() ? "" : " ") + w;
    const std::string fields[kColumns] = {
        std::to_string(n),
        free_text_cell(m.name.empty() ? "MODE " + std::to_string(n) : m.name),
        hz_text(m.rx_hz),
        dup.duplex,
        dup.offset,
        tmode,
        rtone,
        ctone,
        "023",
        "NN",
        "023",
        cross,
        "FM",
        m.step == 4 ? "6.25" : "5.00",
        free_text_cell(m.skip),
        free_text_cell(comment),
        "",
        "",
        "",
        ""};
    for (int c = 0; c < kColumns; ++c) {
      if (c) out += ',';
      out += quoted(fields[c]);
    }
    out += "\r\n";
  }
  if (moved) moved->assign(moved_set.begin(), moved_set.end());
  return out;
}

}  // namespace codeplug
