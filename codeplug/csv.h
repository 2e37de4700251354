// CHIRP's CSV files (cells separated by commas, or by semicolons with
// decimal commas as spreadsheets of many locales write them): one row per
// memory under the header
// Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,
// DtcsPolarity,Mode,TStep,Skip,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE.
//
// What CHIRP has no column for (the time-out, scan lists, priorities, the
// option bits, a tone off CHIRP's list) travels in the
// Comment as words like "tot=20 scan=1,3-5 type=dual p1=2", which are read
// back on import; any other text of the Comment is kept as the comment.
// "tot=none" and "tot=fixed" name the two readings of time-out code 0
// (plugedit's and modgen's); "tot=0" is code 0 as the target reads it.
// Tone mode TSQL-R is a receive tone with no transmit tone, both ways.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "codeplug/plug.h"

namespace codeplug {

struct CsvRead {
  bool ok = false;
  std::string error;                 // "row 7: Frequency \"x\" is not a frequency in MHz"
  bool row_refused = false;          // the error is a row that skip_bad would leave out
  std::vector<std::string> skipped;  // with skip_bad: one line per row left out
  std::vector<std::string> notes;    // references to Locations without a row
  std::string renumbered;            // the first row whose mode is not its Location
};

// Rows become modes 1 to 32 in the order of their Location, numbered 1, 2,
// ... whatever their Locations; scan lists and priority modes in Comment
// name Locations and follow their rows. A row the radio
// cannot do is an error naming the row; with skip_bad it is left out and
// listed instead. Rows with an empty Frequency are passed over.
CsvRead plug_from_csv(std::string_view text, bool skip_bad, Plug& out);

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
