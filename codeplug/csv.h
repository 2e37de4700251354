// CHIRP's CSV files (cells separated by commas, or by semicolons with
// decimal commas as spreadsheets of many locales write them): one row per
// memory under the header
// Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,
// DtcsPolarity,RxDtcsCode,CrossMode,Mode,TStep,Skip,Comment,URCALL,RPT1CALL,
// RPT2CALL,DVCODE (CHIRP's current columns but Power, which a module does
// not hold; CHIRP gives a memory without it its default power).
//
// What CHIRP has no column for (the time-out, scan lists, priorities, the
// option bits, a tone off CHIRP's list) travels in the
// Comment as words like "tot=20 scan=1,3-5 type=dual p1=2", which are read
// back on import; any other text of the Comment is kept as the comment.
// "tot=none" and "tot=fixed" name the two readings of time-out code 0
// (plugedit's and modgen's); "tot=0" is code 0 as the target reads it.
// A receive tone with no transmit tone is Tone Cross, CrossMode ->Tone.
// TSQL-R (reverse tone squelch: the receiver mutes on the tone) is refused:
// the radio cannot mute on a tone. Earlier releases wrote TSQL-R for a
// receive tone alone; CsvOptions::tsql_r_as_rx_tone reads such files.
//
// Text passes through as bytes, in whatever encoding the file has (the
// page's document puts what is typed into the file's encoding). Name,
// Comment and Skip are kept as written, spaces included. A free-text
// cell that begins with =, +, -, @, a tab or a CR (what a spreadsheet runs
// as a formula) is written after an apostrophe, and the reader takes one
// such apostrophe away again; CHIRP's reader keeps it as part of the text.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "codeplug/plug.h"

namespace codeplug {

struct CsvOptions {
  bool skip_bad = false;           // leave out, and list, the rows the radio cannot do
  bool tsql_r_as_rx_tone = false;  // TSQL-R is a receive tone alone, as earlier releases wrote it
  bool in_order = false;           // rows become modes 1, 2, ... in the order of Location (a paste)
  bool headerless = false;  // a paste: rows without a header are CHIRP's columns, told by their number
};

struct CsvRead {
  bool ok = false;
  std::string error;                 // "row 7: Frequency \"x\" is not a frequency in MHz"
  bool row_refused = false;          // the error is a row that skip_bad would leave out
  std::vector<std::string> skipped;  // with skip_bad: one line per row left out
  std::vector<std::string> notes;    // references to Locations without a row, readings named
  std::string renumbered;            // how rows became modes, when not by Location
  // Columns with text in some row that the reader has no use for (Power,
  // CHIRP's D-STAR columns, a column of its own), in the header's order;
  // for a caller that names what it drops.
  std::vector<std::string> unread;
};

// The Location is the mode number, the knob position on the radio:
// Locations 1 to 32 are modes 1 to 32 (a Location without a row is an
// unused mode); Locations 0 to 31 (CHIRP's numbering for many radios) are
// the same list moved by one. Other Locations are placed in order, modes 1,
// 2, ..., and `renumbered` says so. Scan lists and priority modes in
// Comment name Locations and follow their rows. A row the radio cannot do
// is an error naming the row; with skip_bad it is left out and listed
// instead. Rows with an empty Frequency are passed over.
CsvRead plug_from_csv(std::string_view text, const CsvOptions& options, Plug& out);
inline CsvRead plug_from_csv(std::string_view text, bool skip_bad, Plug& out) {
  CsvOptions o;
  o.skip_bad = skip_bad;
  return plug_from_csv(text, o, out);
}

// ---- opening a CHIRP export ----------------------------------------------------

// One row of the file with a Frequency, and what became of it.
struct CsvRowInfo {
  int row = 0;           // the file's row (1 is the header)
  std::string location;  // the Location, Name and Frequency cells as written
  std::string name;
  std::string frequency;
  bool can_hold = false;  // the radio can hold it: it may be chosen
  bool chosen = false;    // among the modes, as mode `mode`
  int mode = 0;
  std::string why;      // why it was left out ("" when chosen)
  bool tsql_r = false;  // left out as TSQL-R, which tsql_r_as_rx_tone reads as a receive tone alone
};

struct CsvOpen {
  bool ok = false;
  std::string error;               // the text as a whole (no header, a quote not closed) or the choice
  std::vector<CsvRowInfo> rows;    // in the file's order
  std::vector<std::string> notes;  // as CsvRead's
  std::string renumbered;
  std::vector<std::string> unread;  // as CsvRead's
  int can_hold = 0;                 // rows the radio can hold
};

// A real CHIRP export as the radio can hold it: rows the reader cannot take
// and rows `layout` cannot hold are left out, each with its reason, and
// never among the modes. Of the rows it can hold, `chosen` names the file
// rows that go in (at most 32); none named, the first 32 in the order of
// Location. The chosen rows are placed as plug_from_csv places rows.
CsvOpen open_csv(std::string_view text, const CsvOptions& options, Layout layout,
                 std::span<const int> chosen, Plug& out);

// Duplex and Offset as CHIRP shows them for a mode's receive and transmit
// frequencies: "" simplex, "+" or "-" with a repeater offset modgen's
// table proposes, "split" with the transmit frequency as the Offset, "off"
// receive only.
struct DuplexOffset {
  std::string duplex, offset;  // offset in MHz, 6 decimals
};
DuplexOffset chirp_duplex(const Mode& m);

// Why a mode has no CHIRP row ("" when it has one): a transmit-only channel.
std::string csv_refusal(const Mode& m);

// The CSV text of the modes in use that have a row (CR LF line ends, as
// CHIRP writes).
// `moved` gets the names of the settings that went into Comment.
std::string plug_to_csv(const Plug& p, std::vector<std::string>* moved = nullptr);

// The settings of the Comment, one row each: the key, how a value is read
// into a mode, and the value a mode writes (none when it needs no word).
// Reader and writer both walk this one table, the writer in its order.
struct ToneColumns {
  bool rx = false, tx = false;  // the Tone columns carry the receive, the transmit tone
};
struct CommentSetting {
  using Written = std::optional<std::string>;
  const char* key;
  const char* what;  // for the note on what went into Comment
  bool (*read)(const std::string& value, Mode& m);
  Written (*write)(const Mode& m, ToneColumns cols);
};
std::span<const CommentSetting> comment_settings();

// True when the text (after a UTF-8 byte-order mark) starts with a CHIRP
// header: Location, quoted or not, then a comma or a semicolon. Whatever
// bytes the cells hold, such a text is a CSV.
bool looks_like_csv(std::string_view text);

}  // namespace codeplug
