// codeplug's core: what `show`, `convert` and `diff` do, on bytes in memory.
// No files, no terminal, no program state: the command line (cli.cpp) reads
// and writes the files, a web page can call the same functions.
//
//   Input in;
//   Result r = read_input("PLUG.2BI", bytes, options, in);   // detect, read
//   std::vector<uint8_t> out;
//   r = convert(in, Format::Image, "PLUG.BIN", options, out); // bytes kept
//   r = diff(a, b, lines);                                    // 0 same, 1 differ
//   std::string text = show(in, {});                          // 80 columns
//
// A module (raw, hex, image, image-hex, 2bi) is bytes: converting between
// containers keeps every byte, and reading values from it goes through its
// layout. A CSV is values: into a module it goes through the target's
// layout, and a mode the layout cannot hold is refused.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "codeplug/formats.h"
#include "codeplug/plug.h"

namespace codeplug {

// Exit statuses, as cmp and diff have them.
inline constexpr int kExitOk = 0;
inline constexpr int kExitBad = 1;      // a bad input or a refusal, nothing written; diff: they differ
inline constexpr int kExitTrouble = 2;  // usage; diff: a file missing or unreadable

struct Options {
  std::optional<Format> from;      // the input's format, else detected
  std::optional<Layout> layout;    // the layout of image and image-hex files
  bool skip_bad = false;           // leave out, and list, the modes a target cannot hold
  bool translate = false;          // across layouts: re-encode the values, not the bytes
  bool truncate = false;           // allow dropping bytes that are not FFh (an input's too)
  bool partial = false;            // read a HEX file without its end record as far as it goes
  int modes = 0;                   // records written to raw and hex (0: as the input has them)
  bool tsql_r_as_rx_tone = false;  // CSV: TSQL-R is a receive tone alone, as earlier releases wrote it
};

struct Result {
  bool ok = true;
  std::string error;               // "<name>: <why>"
  std::vector<std::string> notes;  // for stderr, each naming its file
};

struct Input {
  std::string name;  // as given, for messages ("-" for standard input)
  Format format = Format::Raw;
  Module module;  // containers only
  Plug values;    // the module read in its layout, or the CSV's rows
  bool is_module() const { return is_container(format); }
};

// Detects (or takes options.from) and reads `data`.
Result read_input(const std::string& name, const std::vector<uint8_t>& data, const Options& options,
                  Input& out);

// The bytes of `to` for the input, or a refusal (ok false, nothing to write).
Result convert(const Input& in, Format to, const std::string& out_name, const Options& options,
               std::vector<uint8_t>& out);

// Compares two inputs: status 0 the same, 1 different; `lines` says how,
// after a first line that names both files with their formats and layouts.
// Modules compare bytes first (a shorter one padded with FFh), then the
// modes and fields that differ under each file's layout and the byte ranges
// outside them; with a CSV on one side values are compared. Two raw or HEX
// files with different numbers of records differ ("modes: 12 | 13"), even
// where the padded bytes are the same: modgen loads different numbers of
// modes from them.
int diff(const Input& a, const Input& b, std::vector<std::string>& lines);

struct ShowOptions {
  bool all = false;   // all 32 modes, not only those in use
  bool wide = false;  // every field, wider than 80 columns
};
// The listing: a header line naming the format and layout, then one line
// per mode ("blank (all FFh)" for a blank module).
std::string show(const Input& in, const ShowOptions& options);

}  // namespace codeplug
