// The page's document under any file and any sequence of edits, refusals,
// emptied modes, numbers of modes, pastes, undos and redos:
// - the values shown are the decoding of the bytes: the document's values
//   are its module read in its layout, and the rows it shows are those of
//   the same bytes saved and opened again;
// - an edit changes only the fields it names, of the mode it names; a
//   refused one changes nothing and adds nothing to undo;
// - undo returns the bytes (a CSV: the values) exactly, and redo the edit's,
//   for rows moved, inserted, deleted and filled down too.
#include <string>
#include <vector>

#include "codeplug/csv.h"
#include "codeplug/document.h"
#include "fuzz/common.h"

using codeplug::Document;
using codeplug::FieldSet;
using codeplug::Format;
using codeplug::Layout;

namespace {

struct FieldRule {
  const char* name;
  FieldSet may_change;
};
constexpr FieldSet B(codeplug::Field f) { return codeplug::bit(f); }
constexpr FieldSet kPriorities = B(codeplug::kFieldScanList) | B(codeplug::kFieldScanType) |
                                 B(codeplug::kFieldPrio1) | B(codeplug::kFieldPrio2);
constexpr FieldSet kFrequencies =
    B(codeplug::kFieldUsed) | B(codeplug::kFieldRx) | B(codeplug::kFieldTx);
const FieldRule kModgenFields[] = {
    {"rx", kFrequencies},
    {"tx", kFrequencies},
    {"offset", B(codeplug::kFieldTx)},
    {"rxTone", B(codeplug::kFieldRxTone) | B(codeplug::kFieldRxAutosel)},
    {"txTone", B(codeplug::kFieldTxTone) | B(codeplug::kFieldTxAutosel)},
    {"rxAuto", B(codeplug::kFieldRxAutosel)},
    {"txAuto", B(codeplug::kFieldTxAutosel)},
    {"tot", B(codeplug::kFieldTot)},
    {"squelch", B(codeplug::kFieldSquelch)},
    {"scanType", B(codeplug::kFieldScanType) | B(codeplug::kFieldPrio1) | B(codeplug::kFieldPrio2)},
    {"scanMode", B(codeplug::kFieldScanMode)},
    {"talkback", B(codeplug::kFieldTalkback)},
    {"p1", B(codeplug::kFieldPrio1)},
    {"p2", B(codeplug::kFieldPrio2)},
    {"scan", B(codeplug::kFieldScanList)},
    {"step", 0},
    {"name", 0},
    {"comment", 0},
};
const FieldRule kPlugeditFields[] = {
    {"rcv", kFrequencies},
    {"xmt", B(codeplug::kFieldTx)},
    {"rcvPL", B(codeplug::kFieldRxTone)},
    {"xmtPL", B(codeplug::kFieldTxTone)},
    {"tot", B(codeplug::kFieldTot)},
    {"scan", kPriorities},
    {"p1", kPriorities},
    {"p2", kPriorities},
    {"name", 0},
};
const char* const kValues[] = {"146.52", "146.94", "147.105S", "139.99", "190", "-146",   "146.52.1",
                               "abc",    "",       "0",        "1",      "2",   "5",      "31",
                               "32",     "33",     "XZ",       "1Z",     "off", "88.5",   "-88.5",
                               "D023N",  "023",    "250.3",    "6553.5", "1e2", "146,52", " 147.33 ",
                               "5abc",   "-3",     "-"};
const char kHeader[] =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,TStep,"
    "Skip,"
    "Comment\r\n";
const char* const kPastes[] = {
    "1,A,146.520000,,0.000000,,88.5,88.5,023,NN,FM,5.00,,\r\n",
    "1,RPT,146.940000,-,0.600000,Tone,100.0,88.5,023,NN,FM,5.00,,x\r\n2,B,147.000000,+,0.600000,TSQL,88."
    "5,88.5,023,NN,FM,5.00,,\r\n",
    "1,DCS,146.520000,,0.000000,DTCS,88.5,88.5,023,NN,FM,5.00,,\r\n",
};

// What the document holds, for exact comparison: the module's bytes (and
// the records kept beyond a raw file's number of modes, as a save of all 32
// shows them), or a CSV's values as CSV text.
std::vector<uint8_t> snapshot(const Document& d) {
  const codeplug::Input& in = d.input();
  if (in.is_module()) return in.module.bytes;
  const std::string csv = codeplug::plug_to_csv(in.values);
  return std::vector<uint8_t>(csv.begin(), csv.end());
}

// After every step the values are the bytes decoded; `reopen` (the end of
// a sequence: it takes a while) also saves, opens again and compares rows.
void check_shown_is_decoded(Document& d, bool reopen) {
  const codeplug::Input& in = d.input();
  if (!in.is_module()) return;
  const std::vector<uint8_t> img = in.module.image();
  const codeplug::Plug decoded =
      codeplug::decode_modes(img.data(), codeplug::kRawBytes, in.module.layout);
  FUZZ_CHECK(codeplug::compare(decoded, in.values).empty());
  if (!reopen) return;
  // Saving in its own format and opening that again shows the same rows.
  std::vector<uint8_t> out;
  const bool was_dirty = d.dirty();
  codeplug::Input copy = in;
  codeplug::Options o;
  o.layout = in.module.layout;
  const codeplug::Result r = codeplug::convert(copy, in.format, in.name, o, out);
  FUZZ_CHECK_MSG(r.ok, r.error);
  Document again;
  const codeplug::Result opened = again.open(in.name, out, in.module.layout, in.format);
  FUZZ_CHECK_MSG(opened.ok, opened.error);
  // Names and comments are the document's, not the module's.
  codeplug::View a = d.view(true), b = again.view(true);
  for (codeplug::ModgenRow& r : a.modgen) r.name = r.comment = "";
  for (codeplug::PlugeditRow& r : a.plugedit) r.name = r.comment = "";
  FUZZ_CHECK(a.modgen == b.modgen);
  FUZZ_CHECK(a.plugedit == b.plugedit);
  FUZZ_CHECK(d.dirty() == was_dirty);
}

// Only mode n, and of it only the fields the edit names (any field of a
// mode that was unused: it starts from the layout's defaults).
void check_only_named(const codeplug::Plug& before, const codeplug::Plug& after, int n, FieldSet may,
                      const std::string& edit, const std::string& notice = "") {
  for (const codeplug::Difference& diff : codeplug::compare(before, after)) {
    FUZZ_CHECK_MSG(diff.mode == n, "mode " + std::to_string(diff.mode) + " changed by an edit of mode " +
                                       std::to_string(n) + ": " + codeplug::field_name(diff.field));
    if (before.modes[static_cast<size_t>(n - 1)].used) {
      // A change the edit's notice names is said, not silent.
      const bool named =
          notice.find(std::string(codeplug::field_name(diff.field)) + " ") != std::string::npos;
      FUZZ_CHECK_MSG(
          (may & codeplug::bit(diff.field)) != 0 || named,
          edit + " changed " + codeplug::field_name(diff.field) + ": " + diff.a + " -> " + diff.b);
    }
  }
}

// One change through `act`: refused, it left everything; taken, undo gives
// the bytes back exactly and redo the change's.
template <typename Act>
bool change(Document& d, Act act) {
  const std::vector<uint8_t> before = snapshot(d);
  const bool could_undo = d.can_undo();
  const bool ok = act();
  const std::vector<uint8_t> after = snapshot(d);
  if (!ok) {
    FUZZ_CHECK(after == before);
    FUZZ_CHECK(d.can_undo() == could_undo);
    return false;
  }
  if (after == before) return true;  // taken, but nothing to change
  FUZZ_CHECK(d.undo());
  FUZZ_CHECK_MSG(snapshot(d) == before, "undo did not give the bytes back");
  FUZZ_CHECK(d.redo());
  FUZZ_CHECK_MSG(snapshot(d) == after, "redo did not give the edit back");
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Reader in{data, size};
  Document d;
  const uint8_t start = in.byte();
  if (start % 8 < 6) {
    size_t n = in.byte() | (static_cast<size_t>(in.byte()) << 8);
    if (n > in.n) n = in.n;
    const std::vector<uint8_t> file(in.p, in.p + n);
    in.p += n;
    in.n -= n;
    static const char* const kNames[] = {"P.RAW", "P.HEX", "P.BIN", "P-IMAGE.HEX", "P.2BI", "P.CSV"};
    d.open(kNames[start % 8], file, start & 0x80 ? std::optional(Layout::Plugedit) : std::nullopt);
  }
  check_shown_is_decoded(d, true);
  for (int steps = 0; in.n > 0 && steps < 64; ++steps) {
    const uint8_t op = in.byte();
    const int mode = in.byte() % 34;  // 0 and 33 are no mode
    std::string value = kValues[in.byte() % std::size(kValues)];
    if (op & 0x80) value.push_back(static_cast<char>(in.byte()));
    switch (op % 10) {
      case 0:
      case 1:
      case 2: {
        const bool modgen = d.edit_layout() == Layout::Modgen;
        const FieldRule& f = modgen ? kModgenFields[in.byte() % std::size(kModgenFields)]
                                    : kPlugeditFields[in.byte() % std::size(kPlugeditFields)];
        const codeplug::Plug before = d.input().values;
        std::string notice;
        if (change(d, [&] {
              const codeplug::EditResult r = d.edit(mode, f.name, value);
              notice = r.notice;
              return r.ok();
            }))
          check_only_named(before, d.input().values, mode, f.may_change,
                           "mode " + std::to_string(mode) + " " + f.name + " = \"" + value + "\"",
                           notice);
        break;
      }
      case 3: {
        const codeplug::Plug before = d.input().values;
        if (change(d, [&] { return d.clear(mode).ok(); }))
          check_only_named(before, d.input().values, mode, codeplug::kAllFields, "clear");
        break;
      }
      case 4: change(d, [&] { return d.set_modes(value).empty(); }); break;
      case 5: {
        int rows = 0;
        const std::string csv = std::string(kHeader) + kPastes[in.byte() % std::size(kPastes)];
        change(d, [&] { return d.paste_csv(mode, csv, rows).ok(); });
        break;
      }
      case 6: d.undo(); break;
      case 7: d.redo(); break;
      case 8: {
        const int other = in.byte() % 34;
        switch (in.byte() % 4) {
          case 0: change(d, [&] { return d.move_rows(mode, other, -1).ok(); }); break;
          case 1: change(d, [&] { return d.move_rows(mode, other, 1).ok(); }); break;
          case 2: change(d, [&] { return d.delete_rows(mode, other).ok(); }); break;
          default: change(d, [&] { return d.insert_row(mode).ok(); }); break;
        }
        break;
      }
      default: {
        const int other = in.byte() % 34;
        const bool modgen = d.edit_layout() == Layout::Modgen;
        const char* f = modgen ? kModgenFields[in.byte() % std::size(kModgenFields)].name
                               : kPlugeditFields[in.byte() % std::size(kPlugeditFields)].name;
        change(d, [&] { return d.fill_down(mode, other, f).ok(); });
        break;
      }
    }
    check_shown_is_decoded(d, false);
  }
  check_shown_is_decoded(d, true);
  return 0;
}
