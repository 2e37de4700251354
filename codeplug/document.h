// The page's document: one code plug being edited, on bytes in memory with
// no file or terminal call. It is a codeplug Input (a module's bytes in its
// layout, or a CSV's values); opening is read_input, saving is convert,
// comparing is diff, exactly as the command line does them. Edits change the
// module's bytes through the layout's own codecs (modgen's record codecs,
// plugedit's encoder for the one channel edited), or a CSV's values; every
// change can be undone back to the bytes it started from.
//
//   Document doc;                                  // modgen at start-up
//   doc.open("PLUG.2BI", bytes, {});
//   EditResult r = doc.edit(3, "rcv", "146.52");   // r.reason when refused
//   doc.undo();
//   std::vector<uint8_t> out;
//   doc.save(Format::Image, "PLUG.BIN", out);
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codeplug/core.h"

namespace codeplug {

// What the grid shows of one mode in modgen's layout, in modgen's texts.
struct ModgenRow {
  int n = 0;           // 1-32
  bool blank = false;  // all FFh (a CSV: no row for it)
  std::string why;     // a CSV's mode modgen's layout cannot hold ("" when it can)
  std::string rx, tx, rx_tone, rx_auto, tx_tone, tx_auto;
  bool rx_autosel = false, tx_autosel = false;
  int tot = 0;
  std::string tot_text, squelch;
  int scan_type = 0;
  std::string scan_type_text, scan_mode, talkback;
  int p1 = 0, p2 = 0;
  std::string scan;  // 32 characters, '+' scanned, '-' not
  std::string step, bytes;
  std::string name, comment;   // a CSV's, or typed: kept with the mode
  std::string duplex, offset;  // as CHIRP writes them ("+", "0.600000")
  friend bool operator==(const ModgenRow&, const ModgenRow&) = default;
};

// What plugedit shows of one channel, in plugedit's texts.
struct PlugeditRow {
  int n = 0;
  bool empty = false;
  std::string rcv, xmt;            // the cells as plugedit draws them
  std::string rcv_edit, xmt_edit;  // the whole frequency an edit starts from
  int rcv_row = 1, xmt_row = 1, tot = 0, p1 = 0, p2 = 0;
  std::string rcv_pl, xmt_pl, tot_text, scan, scan_text, ref, sqch, tback, bytes;
  std::string name, comment, duplex, offset;
  friend bool operator==(const PlugeditRow&, const PlugeditRow&) = default;
};

struct View {
  Layout layout = Layout::Modgen;  // the layout edits follow
  Format format = Format::Raw;
  std::string name;
  int modes = 0;         // modgen's number of modes, or the modes in use
  bool counted = false;  // a raw or HEX file: the number of modes is the records it holds
  bool can_undo = false, can_redo = false;
  bool dirty = false;                 // not the state last opened or saved
  std::vector<ModgenRow> modgen;      // modgen's layout: the modes shown
  std::vector<PlugeditRow> plugedit;  // plugedit's layout: all 32 channels
};

// A data row of a CHIRP file, as the chooser of rows lists it.
struct CsvRow {
  int row = 0;  // the file's line, the header being 1
  std::string location, name, frequency;
  std::string why;      // why the radio cannot hold it ("" when it can)
  bool tsql_r = false;  // TSQL-R, which read_tsql_r_as_rx_tone() opens as a receive tone
};

struct EditResult {
  std::string reason;  // why the value was not taken ("" when it was)
  std::string notice;  // a message to show (the step notice)
  std::string offer;   // a proposed transmit frequency (the repeater input), MHz text
  bool ok() const { return reason.empty(); }
};

// The fields edit() takes, by layout:
//   modgen:   rx tx offset rxTone txTone rxAuto txAuto tot squelch scanType
//             scanMode talkback p1 p2 scan step
//   plugedit: rcv xmt rcvPL xmtPL tot scan p1 p2
// Toggles (squelch, scanMode, talkback, rxAuto, txAuto) ignore the value;
// scan takes the mode number whose bit it switches.
class Document {
 public:
  Document();

  // modgen at start-up: 16 default records, as modgen saves them.
  void fresh();
  // Opens a file's bytes as codeplug reads a file of that name (images in
  // `layout`, modgen's when none). The document is kept when refused.
  // `from` as --from: the format, not told from the contents.
  Result open(const std::string& name, const std::vector<uint8_t>& data, std::optional<Layout> layout,
              std::optional<Format> from = std::nullopt);

  // A CHIRP file that holds rows the radio cannot (DCS, outside the band,
  // receive only, ...) opens with the rest, each row left out named in the
  // notes; the rows opened keep their Locations as knob positions (as
  // codeplug reads a CSV). One with more than 32 rows it can hold is not
  // opened: choice() lists them, and open_rows() opens those the user picks
  // (up to 32).
  Result open_rows(const std::string& name, const std::vector<uint8_t>& data,
                   const std::vector<int>& rows);
  const std::vector<CsvRow>& choice() const { return choice_; }
  // CHIRP files opened or pasted from now on read TSQL-R (reverse tone
  // squelch, which the radio cannot do) as a receive tone alone, as files of
  // earlier codeplug releases mean it; the page's own choice, named where a
  // TSQL-R row is left out.
  void read_tsql_r_as_rx_tone(bool on) { tsql_r_as_rx_tone_ = on; }

  // One edit of mode n (1-32).
  EditResult edit(int n, std::string_view field, std::string_view value);
  // Empties mode n: its record all FFh (a CSV: no row). The deliberate act
  // a typed value never does.
  EditResult clear(int n);
  // Rows as a spreadsheet moves them, modes first..last (1-32): their
  // records go to other mode numbers byte for byte (a CSV: their values and
  // names). Scan lists and priority modes keep the numbers they name (the
  // notice says so when any does).
  EditResult move_rows(int first, int last, int by);  // by -1 (up) or +1 (down)
  EditResult delete_rows(int first, int last);        // the modes after them move up
  EditResult insert_row(int at);                      // a new mode at `at`, the others down
  // The field of mode first copied to modes first+1..last, as typed into each.
  EditResult fill_down(int first, int last, std::string_view field);

  // NUMBER OF MODES, as modgen's main menu takes it ("" or why not).
  std::string set_modes(std::string_view text);
  // The 32 records read from the EPROM (kRawBytes) become the plug, as modgen
  // reads them into its modes: a plugedit plug as plugedit's file of them,
  // any other as modgen's raw records with its number of modes kept (the
  // records beyond it come back when the number grows). Nothing is unsaved
  // then: the EPROM holds it.
  void take_eprom(const uint8_t* records);
  // CHIRP CSV rows pasted from mode `at` on (with or without a header, in
  // any of CHIRP's column sets), each through the layout's writer, in the
  // order of Location. Rows the layout cannot hold are left out and named in
  // the notice, as are the columns and cells the document does not keep.
  EditResult paste_csv(int at, std::string_view text, int& rows);

  bool undo();
  bool redo();

  // codeplug convert's bytes, refusals and notes; a save that succeeds is
  // the state "Unsaved changes" is measured from.
  Result save(Format to, const std::string& name, std::vector<uint8_t>& out);
  // codeplug diff of the document against a second file.
  Result compare(const std::string& name, const std::vector<uint8_t>& data, std::optional<Layout> layout,
                 Input& other, int& status, std::vector<std::string>& lines,
                 std::vector<Difference>& diffs) const;
  // modgen's full listing, its header dated `date` (modgen's clock text).
  std::string listing(const std::string& date) const;
  // Modes first..last (1-32) as CHIRP CSV text.
  std::string copy_csv(int first, int last) const;

  // `duplex`: with CHIRP's Duplex and Offset of each mode (what CHIRP's
  // writer puts for it, which takes a little time per mode).
  View view(bool duplex = false) const;
  const Input& input() const { return doc_.in; }
  Layout edit_layout() const;
  int mode_count() const;
  bool counted() const;
  bool dirty() const { return doc_.revision != saved_revision_; }
  bool can_undo() const { return !undo_.empty(); }

 private:
  struct State {
    Input in;
    Options options;  // as the command line would be given them (--layout)
    // modgen's number of modes, for a raw or HEX file (and a new plug): the
    // records its file holds. Records beyond it keep their contents, as in
    // modgen, and come back when the number grows.
    std::vector<uint8_t> beyond;
    uint64_t revision = 0;
  };
  State doc_;
  std::vector<State> undo_, redo_;
  uint64_t next_revision_ = 0;
  uint64_t saved_revision_ = 0;
  std::vector<CsvRow> choice_;
  bool tsql_r_as_rx_tone_ = false;
  Result open_chirp(const std::string& name, const std::vector<uint8_t>& data,
                    const std::vector<int>& chosen);

  std::string beyond_count(int n) const;
  int row_limit() const;
  // A row of a module: its record, and the name and comment kept with it.
  struct Slot {
    std::vector<uint8_t> rec;
    std::string name, comment;
  };
  std::vector<Slot> slots() const;
  void put_slots(const std::vector<Slot>& s);
  std::string references_notice() const;
  std::string field_text_of(int i, std::string_view field) const;
  void changed();
  void start_clean();
  void decode_again();
  void grow_to(size_t end);
  void put_record(int i, const uint8_t rec[kRecordBytes]);
  std::string record_of(int i, uint8_t rec[kRecordBytes]) const;
  ModgenRow modgen_row(int i, bool duplex) const;
  std::vector<PlugeditRow> plugedit_rows(bool duplex) const;
  EditResult taken(int i, const uint8_t rec[kRecordBytes], std::string reason, EditResult r = {});
  EditResult edit_modgen(int i, std::string_view field, std::string_view value);
  EditResult edit_frequency(int i, uint8_t rec[kRecordBytes], bool tx, std::string_view text);
  EditResult edit_tone(int i, uint8_t rec[kRecordBytes], bool tx, std::string_view text);
  EditResult edit_text(int i, bool name, std::string_view value);
  std::string in_file_encoding(std::string_view utf8);
  EditResult edit_plugedit(int i, std::string_view field, std::string_view value);
  std::string store_channel(int i, const Mode& m);
};

// How a typed number reads, the entry field's own reading: the reason a
// cell refuses text ("" when it is the number whole). `power` as the field's.
std::string number_refusal(std::string_view text, int power, bool simplex_allowed);

}  // namespace codeplug
