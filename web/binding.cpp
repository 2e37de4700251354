// The page's one way into the code plug: JSON glue over codeplug's Document
// (codeplug/document.h), which holds the bytes, the edits and undo. Each call
// answers with JSON text (or bytes, for a save).
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
// The native build compiles the binding too, so that a change of the core
// that breaks it fails there.
#define EMSCRIPTEN_KEEPALIVE
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "codeplug/document.h"
#include "modgen/tone.h"
#include "plugedit/channels.h"
#include "web/json.h"

namespace web {
namespace {

using codeplug::Layout;

// The one document that the exported calls work on. It keeps its contents from call to call, so
// the page sends only an edit or a question and never the plug itself.
codeplug::Document doc;
// The bytes of the last web_save, kept here so that web_out and web_out_len can hand them over in
// separate calls.
std::vector<uint8_t> out_bytes;
// Owns the text of the last answer; the pointer done() returns points into it.
std::string answer;

// A local string would die on return and leave the pointer dangling, so the text moves into
// `answer` first. The pointer holds until the next call that answers through done(), so the caller
// must copy the text before making one.
const char* done(std::string text) {
  answer = std::move(text);
  return answer.c_str();
}

// One row for the page in one of three shapes, chosen by `blank` and `why`. The first seven keys
// are in every shape; a reader must check those two before reaching for the others.
std::string modgen_row(const codeplug::ModgenRow& r) {
  Obj o;
  o.num("n", r.n)
      .str("why", r.why)
      .boolean("blank", r.blank)
      .str("name", r.name)
      .str("comment", r.comment)
      .str("duplex", r.duplex)
      .str("offset", r.offset);
  // A blank row without a `why` needs only its rx and scan texts. A blank row that has a `why`
  // falls through to the next shape.
  if (r.blank && r.why.empty()) return o.str("rx", r.rx).str("scan", r.scan).text();
  // With a `why`, the row carries display texts only: the numbers and choices (tot, scanType, p1,
  // p2 and the like) are left out.
  if (!r.why.empty())
    return o.str("rx", r.rx)
        .str("tx", r.tx)
        .str("rxTone", r.rx_tone)
        .str("txTone", r.tx_tone)
        .str("totText", r.tot_text)
        .str("scan", r.scan)
        .text();
  // The full shape, with the tone, timer and scan values beside their texts.
  return o.str("rx", r.rx)
      .str("tx", r.tx)
      .str("rxTone", r.rx_tone)
      .str("rxAuto", r.rx_auto)
      .boolean("rxAutosel", r.rx_autosel)
      .str("txTone", r.tx_tone)
      .str("txAuto", r.tx_auto)
      .boolean("txAutosel", r.tx_autosel)
      .num("tot", r.tot)
      .str("totText", r.tot_text)
      .str("squelch", r.squelch)
      .num("scanType", r.scan_type)
      .str("scanTypeText", r.scan_type_text)
      .str("scanMode", r.scan_mode)
      .str("talkback", r.talkback)
      .num("p1", r.p1)
      .num("p2", r.p2)
      .str("scan", r.scan)
      .str("step", r.step)
      .str("bytes", r.bytes)
      .text();
}

// Unlike modgen_row, this has a single shape: an empty row carries the same keys, with `empty`
// set.
std::string plugedit_row(const codeplug::PlugeditRow& r) {
  return Obj()
      .num("n", r.n)
      .boolean("empty", r.empty)
      .str("rcv", r.rcv)
      .str("xmt", r.xmt)
      .str("rcvEdit", r.rcv_edit)
      .str("xmtEdit", r.xmt_edit)
      .num("rcvRow", r.rcv_row)
      .num("xmtRow", r.xmt_row)
      .str("rcvPL", r.rcv_pl)
      .str("xmtPL", r.xmt_pl)
      .num("tot", r.tot)
      .str("totText", r.tot_text)
      .str("scan", r.scan)
      .str("scanText", r.scan_text)
      .num("p1", r.p1)
      .num("p2", r.p2)
      .str("ref", r.ref)
      .str("sqch", r.sqch)
      .str("tback", r.tback)
      .str("bytes", r.bytes)
      .str("name", r.name)
      .str("comment", r.comment)
      .str("duplex", r.duplex)
      .str("offset", r.offset)
      .text();
}

// Whether the page shows CHIRP's columns (Duplex and Offset cost a little).
bool chirp_columns = false;

// Builds the whole state anew from the document. Both row lists go into the one "rows" array,
// modgen's first, and since their keys differ the page needs "layout" to read them.
std::string state_json() {
  const codeplug::View v = doc.view(chirp_columns);
  std::vector<std::string> rows;
  for (const codeplug::ModgenRow& r : v.modgen) rows.push_back(modgen_row(r));
  for (const codeplug::PlugeditRow& r : v.plugedit) rows.push_back(plugedit_row(r));
  return Obj()
      .str("layout", codeplug::layout_name(v.layout))
      .str("format", codeplug::format_name(v.format))
      .str("name", v.name)
      .num("modes", v.modes)
      .boolean("counted", v.counted)
      .boolean("canUndo", v.can_undo)
      .boolean("canRedo", v.can_redo)
      .boolean("dirty", v.dirty)
      .raw("rows", array_of(rows))
      .text();
}

std::string result_json(const codeplug::Result& o) {
  return Obj().boolean("ok", o.ok).str("error", o.error).strs("notes", o.notes).text();
}

// The state goes along whether or not the edit was accepted, so the page can redraw from the
// answer without asking again.
std::string edit_json(const codeplug::EditResult& r) {
  return Obj()
      .boolean("ok", r.ok())
      .str("reason", r.reason)
      .str("notice", r.notice)
      .str("offer", r.offer)
      .raw("state", state_json())
      .text();
}

// A file's name as the messages name it: its last part, without folders.
std::string base_name(const char* name) {
  // A null or empty name becomes "PLUG", so the code below has a string to cut.
  std::string s = name && *name ? name : "PLUG";
  // Both separators count, whichever comes last: "a/b\c.hex" gives "c.hex".
  const size_t slash = s.find_last_of("/\\");
  if (slash != std::string::npos) s.erase(0, slash + 1);
  // A name ending in a separator, such as "plugs/", is empty by now, and "." and ".." name
  // folders; these become "PLUG" too.
  if (s.empty() || s == "." || s == "..") s = "PLUG";
  return s;
}

// Copies the caller's bytes, so the result does not depend on that buffer afterwards. A null
// pointer or a length of zero or less gives an empty vector.
std::vector<uint8_t> bytes_of(const uint8_t* data, int len) {
  return data && len > 0 ? std::vector<uint8_t>(data, data + len) : std::vector<uint8_t>{};
}

std::optional<Layout> layout_of(const char* layout) {
  return codeplug::layout_by_name(layout ? layout : "");
}

// JSON keys indexed by codeplug::Field, so the order must follow that enum. A key may have at most
// nine characters plus its NUL. Too many keys fail to compile, but too few would silently leave
// empty ones at the end.
const char kFieldKeys[codeplug::kFieldCount][10] = {
    "used", "rx",       "tx", "rxTone", "txTone",  "rxAuto",   "txAuto",  "tot",
    "scan", "scanType", "p1", "p2",     "squelch", "scanMode", "talkback"};

// Strips spaces at both ends, no other white space; `s` must not be null.
std::string trimmed(const char* s) {
  std::string t = s;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  while (!t.empty() && t.front() == ' ') t.erase(0, 1);
  return t;
}

// Must run after the document has been opened, since it reads the rows on offer and the state from
// `doc`. The callers ensure this by passing the open call as its argument.
std::string opened_json(const codeplug::Result& r) {
  std::vector<std::string> choice;
  for (const codeplug::CsvRow& c : doc.choice())
    choice.push_back(Obj()
                         .num("row", c.row)
                         .str("location", c.location)
                         .str("name", c.name)
                         .str("frequency", c.frequency)
                         .str("why", c.why)
                         .boolean("tsqlR", c.tsql_r)
                         .text());
  return Obj()
      .raw("outcome", result_json(r))
      .raw("choice", array_of(choice))
      .raw("state", state_json())
      .text();
}

}  // namespace
}  // namespace web

using namespace web;

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* web_new() {
  doc.fresh();
  return done(state_json());
}

EMSCRIPTEN_KEEPALIVE const char* web_state() { return done(state_json()); }

// The setting lasts: later states, also those after web_new or web_open, follow it until it is
// changed here.
EMSCRIPTEN_KEEPALIVE const char* web_chirp_columns(int on) {
  chirp_columns = on != 0;
  return done(state_json());
}

// Opens a file's bytes (images in `layout`, "" for modgen's): the outcome
// (ok, error, notes) and the state.
EMSCRIPTEN_KEEPALIVE const char* web_open(const char* name, const uint8_t* data, int len,
                                          const char* layout) {
  return done(opened_json(doc.open(base_name(name), bytes_of(data, len), layout_of(layout))));
}

// A CHIRP file's rows chosen to open ("10,11,12": their lines in the file).
EMSCRIPTEN_KEEPALIVE const char* web_open_rows(const char* name, const uint8_t* data, int len,
                                               const char* rows) {
  std::vector<int> chosen;
  // strtol stops at the first character that is no part of the number, and end + 1 steps over it.
  // For "10,11" it reads 10, skips the comma, reads 11 and then stands on the NUL, which ends the
  // loop. Null or "" chooses no rows.
  for (const char* p = rows ? rows : ""; *p;) {
    char* end = nullptr;
    chosen.push_back(static_cast<int>(std::strtol(p, &end, 10)));
    p = *end ? end + 1 : end;
  }
  return done(opened_json(doc.open_rows(base_name(name), bytes_of(data, len), chosen)));
}

// CHIRP files opened or pasted from now on read TSQL-R as a receive tone
// alone (1) or leave such rows out (0).
EMSCRIPTEN_KEEPALIVE void web_tsql_r_as_rx_tone(int on) { doc.read_tsql_r_as_rx_tone(on != 0); }

// One edit of mode n (1-32): field and value as the grid gives them.
EMSCRIPTEN_KEEPALIVE const char* web_edit(int n, const char* field, const char* value) {
  return done(edit_json(doc.edit(n, field ? field : "", value ? value : "")));
}

EMSCRIPTEN_KEEPALIVE const char* web_clear(int n) { return done(edit_json(doc.clear(n))); }

// Rows first..last: "up", "down", "delete", "insert" (at first), "fill" (field).
EMSCRIPTEN_KEEPALIVE const char* web_rows(const char* op, int first, int last, const char* field) {
  // Moving takes a step of -1 for up and 1 for down. "insert" ignores `last`, and only "fill"
  // looks at `field`. An unknown operation leaves the document alone and answers with a reason.
  const std::string o = op ? op : "";
  codeplug::EditResult r;
  if (o == "up" || o == "down")
    r = doc.move_rows(first, last, o == "up" ? -1 : 1);
  else if (o == "delete")
    r = doc.delete_rows(first, last);
  else if (o == "insert")
    r = doc.insert_row(first);
  else if (o == "fill")
    r = doc.fill_down(first, last, field ? field : "");
  else
    r.reason = "no such row operation";
  return done(edit_json(r));
}

EMSCRIPTEN_KEEPALIVE const char* web_set_modes(const char* text) {
  // Runs before the answer is built, so that the state shows the new count. An empty reason means
  // success.
  const std::string reason = doc.set_modes(text ? text : "");
  return done(
      Obj().boolean("ok", reason.empty()).str("reason", reason).raw("state", state_json()).text());
}

// The 32 records (512 bytes) read from the EPROM become the plug.
EMSCRIPTEN_KEEPALIVE const char* web_take_eprom(const uint8_t* records) {
  // No length comes with the pointer, so the caller must supply the full 512 bytes.
  doc.take_eprom(records);
  return done(state_json());
}

EMSCRIPTEN_KEEPALIVE const char* web_undo() {
  doc.undo();
  return done(state_json());
}

EMSCRIPTEN_KEEPALIVE const char* web_redo() {
  doc.redo();
  return done(state_json());
}

// Saves in a format ("raw", "hex", "image", "image-hex", "2bi", "csv"):
// codeplug convert's bytes, refusals and notes; then web_out / web_out_len.
EMSCRIPTEN_KEEPALIVE const char* web_save(const char* format, const char* name) {
  codeplug::Result r;
  // Cleared before the format is looked up, so that after an unknown format web_out_len gives 0
  // and not the size of an earlier save.
  out_bytes.clear();
  if (const std::optional<codeplug::Format> f = codeplug::format_by_name(format ? format : "")) {
    r = doc.save(*f, base_name(name), out_bytes);
  } else {
    r.ok = false;
    r.error = "no such format";
  }
  // Only the outcome goes back, without the state; a page that needs that calls web_state.
  return done(result_json(r));
}

// Points into out_bytes, so it holds only until the next web_save. Read it together with
// web_out_len, as the bytes have no terminator.
EMSCRIPTEN_KEEPALIVE const uint8_t* web_out() { return out_bytes.data(); }
EMSCRIPTEN_KEEPALIVE int web_out_len() { return static_cast<int>(out_bytes.size()); }

// Compares a second file with the document as codeplug diff does: its
// lines, and the second file's modes with the fields that differ.
EMSCRIPTEN_KEEPALIVE const char* web_compare(const char* name, const uint8_t* data, int len,
                                             const char* layout) {
  // doc.compare fills these: the second file goes into `other` and not into the document.
  codeplug::Input other;
  int status = 0;
  std::vector<std::string> lines, diffs, rows;
  std::vector<codeplug::Difference> found;
  const codeplug::Result r =
      doc.compare(base_name(name), bytes_of(data, len), layout_of(layout), other, status, lines, found);
  for (const codeplug::Difference& d : found)
    diffs.push_back(Obj()
                        .num("mode", d.mode)
                        .str("field", kFieldKeys[d.field])
                        .str("name", codeplug::field_name(d.field))
                        .str("a", d.a)
                        .str("b", d.b)
                        .text());
  // After a failed compare "rows" stays an empty array, while the other keys are still written.
  if (r.ok) {
    for (int i = 0; i < codeplug::kModes; ++i) {
      const codeplug::Mode& m = other.values.modes[static_cast<size_t>(i)];
      Obj row;
      row.num("n", i + 1).boolean("used", m.used);
      // Starts at kFieldRx because "used" has already been written above, as a boolean and not as
      // text.
      for (int k = codeplug::kFieldRx; k < codeplug::kFieldCount; ++k)
        row.str(kFieldKeys[k], codeplug::field_text(m, static_cast<codeplug::Field>(k)));
      rows.push_back(row.text());
    }
  }
  return done(Obj()
                  .raw("outcome", result_json(r))
                  .str("name", other.name)
                  .str("format", codeplug::format_name(other.format))
                  .num("status", status)
                  .strs("lines", lines)
                  .raw("diffs", array_of(diffs))
                  .raw("rows", array_of(rows))
                  .text());
}

// modgen's full listing of the document, its header dated `date`.
EMSCRIPTEN_KEEPALIVE const char* web_listing(const char* date) {
  // The listing goes out as the document returns it, not wrapped in a JSON object.
  return done(doc.listing(date ? date : ""));
}

EMSCRIPTEN_KEEPALIVE const char* web_copy_csv(int first, int last) {
  return done(doc.copy_csv(first, last));
}

EMSCRIPTEN_KEEPALIVE const char* web_paste_csv(int at, const char* text) {
  // Stays 0 unless paste_csv sets it.
  int rows = 0;
  const codeplug::EditResult r = doc.paste_csv(at, text ? text : "", rows);
  return done(Obj()
                  .boolean("ok", r.ok())
                  .str("reason", r.reason)
                  .str("notice", r.notice)
                  .num("rows", rows)
                  .raw("state", state_json())
                  .text());
}

// The lists the page's choices offer, from the programs' own tables.
EMSCRIPTEN_KEEPALIVE const char* web_tables() {
  std::vector<std::string> modgen_tones, plug_rows, tot, plug_tot, scan_types;
  for (int k = 0; k < modgen::kListTones; ++k) {
    char v[16];
    // The table holds tones in hundredths, so 10000 becomes "100.0".
    std::snprintf(v, sizeof v, "%.1f", modgen::ctcss[k].tone / 100.0);
    modgen_tones.push_back(
        Obj().str("value", v).str("code", std::string(modgen::ctcss[k].PL, 2)).text());
  }
  // Tone rows count from 1, so row 1 lands at index 0 of the array.
  for (int row = 1; row <= plugedit::kToneRows; ++row)
    plug_rows.push_back(json_quoted(plugedit::tone_row(row).name));
  // Texts for the values 0 to 31 in order: an entry's place in the array is its timer value. The
  // plugTot list below works the same way with plugedit's wording.
  for (int k = 0; k < 32; ++k)
    tot.push_back(json_quoted(modgen::tot_text(static_cast<unsigned>(k), "min")));
  for (int k = 0; k < 32; ++k) plug_tot.push_back(json_quoted(plugedit::tot_text(k)));
  for (int k = 0; k < 4; ++k) scan_types.push_back(json_quoted(trimmed(modgen::gscantype[k])));
  return done(Obj()
                  .raw("tones", array_of(modgen_tones))
                  .num("maxRxTone", modgen::max_custom_tone(modgen::kRxTone))
                  .num("maxTxTone", modgen::max_custom_tone(modgen::kTxTone))
                  .raw("plugTones", array_of(plug_rows))
                  .raw("tot", array_of(tot))
                  .raw("plugTot", array_of(plug_tot))
                  .raw("scanTypes", array_of(scan_types))
                  .text());
}

}  // extern "C"
