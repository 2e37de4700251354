/*
 * Reads a radio module or a CSV table into an Input, converts it to another format, compares two
 * of them and prints one. read_input settles the format, loads the bytes and decodes them into
 * mode values; convert, diff and show take that Input without changing it, so reading has to
 * succeed first. convert either carries the module's bytes over as they are or encodes the values
 * anew, then reads the result back to find what was lost. A loss ends up as a line in the Result's
 * notes or as a refusal in its error, depending on the options.
 */
#include "codeplug/core.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

#include "codeplug/csv.h"
#include "codeplug/tones.h"
#include "modgen/tone.h"
#include "plugedit/channels.h"

namespace codeplug {

namespace {

// Starts from a fresh Result, so notes gathered before the failure do not reach the caller.
// settle_refusals and drop_modes mark the caller's Result instead and keep its notes.
Result failed(std::string error) {
  Result r;
  r.ok = false;
  r.error = std::move(error);
  return r;
}

// Four digits are the minimum, not a limit: 40h gives "0040" and 10000h gives "10000". Callers add
// the trailing h themselves.
std::string hex4(size_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(v));
  return buf;
}

// "mode 3" or "modes 1,2,5-7", as the notes name them.
std::string modes_text(const std::vector<int>& modes) {
  return std::string("mode") + (modes.size() > 1 ? "s " : " ") + number_list(modes);
}

// The modes a file holds: a raw or HEX file its records (as modgen loads
// them), the others up to the last mode that is used.
int modes_of(const Input& in) {
  // Rounds up, so a partial last record counts as a mode: with 16-byte records, 17 bytes are 2
  // modes. The cap keeps the count within the mode table when the file is longer.
  if (in.format == Format::Raw || in.format == Format::Hex)
    return std::min<int>(kModes,
                         static_cast<int>((in.module.bytes.size() + kRecordBytes - 1) / kRecordBytes));
  return modes_in_use(in.values);
}

// The records of a module up to its last one that is not all FFh (at least
// one), within the first 32.
size_t used_record_bytes(const Module& m) {
  // Walks back from the end one record at a time and stops at the first record holding a byte
  // other than FFh. The first record is not tested, because it is kept even when blank.
  size_t end = std::min<size_t>(m.bytes.size(), kRawBytes);
  while (end > kRecordBytes) {
    // Subtracting 1 first finds the record that holds the last byte, also when that record is
    // partial. With 16-byte records, an end of 40 gives start 32, and the next round takes 32 back
    // to 16.
    const size_t start = (end - 1) / kRecordBytes * kRecordBytes;
    if (std::any_of(m.bytes.begin() + static_cast<long>(start), m.bytes.begin() + static_cast<long>(end),
                    [](uint8_t b) { return b != 0xFF; }))
      break;
    end = start;
  }
  // Rounds up to whole records, so the result can exceed the module's own size: 40 bytes become 48
  // with 16-byte records, and an empty module still gives 16.
  return (std::max<size_t>(end, kRecordBytes) + kRecordBytes - 1) / kRecordBytes * kRecordBytes;
}

// "mode 3: plugedit reads the scan list as 9,10 where modgen reads 1,2": the
// fields the target program reads differently from the same bytes.
void readings_across(const Module& m, Layout from, Layout to, const std::string& out_name,
                     std::vector<std::string>& notes) {
  // Both decodes run over the same bytes, so a difference can come only from the layouts. The
  // comparison is held to fields both layouts have; a field known to one of them is no second
  // reading.
  const std::vector<uint8_t> img = m.image();
  const Plug a = decode_modes(img.data(), kRawBytes, from);
  const Plug b = decode_modes(img.data(), kRawBytes, to);
  const auto diffs = compare(a, b, fields_of(from) & fields_of(to));
  if (diffs.empty()) return;
  notes.push_back(out_name + ": the bytes are kept; " + layout_name(to) +
                  " reads these fields of them otherwise than " + layout_name(from) +
                  " (--translate writes " + layout_name(from) + "'s values instead):");
  // One line for each field and pair of readings, naming every mode it holds for.
  std::vector<std::pair<std::string, std::vector<int>>> lines;
  // The finished sentence is the grouping key. Modes 3, 4 and 5 with the same pair of readings
  // give one line, while another pair for the same field starts its own. A vector keeps the lines
  // in the order they first came up.
  for (const Difference& d : diffs) {
    // Whether a mode is used at all is not a field with a name to print, so it gets a sentence of
    // its own.
    const std::string text = d.field == kFieldUsed
                                 ? std::string(layout_name(to)) + " reads it as " + d.b + " where " +
                                       layout_name(from) + " reads it " + d.a
                                 : std::string(layout_name(to)) + " reads the " + field_name(d.field) +
                                       " as " + d.b + " where " + layout_name(from) + " reads " + d.a;
    auto it = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.first == text; });
    if (it == lines.end())
      lines.push_back({text, {d.mode}});
    else
      it->second.push_back(d.mode);
  }
  for (const auto& [text, modes] : lines)
    notes.push_back(out_name + ": " + modes_text(modes) + ": " + text);
}

// What the target could not keep of the values, by field; a tone that
// moves is named with how far, for every mode it moves in.
void report_losses(const Plug& in, const Plug& back, FieldSet fields, Layout to,
                   const std::string& out_name, std::vector<std::string>& notes) {
  // Losses are found by comparing what was asked for with what the written bytes decode to.
  // Ordinary losses are grouped by field alone, moved tones by their full sentence, so two
  // different shifts of one tone field stay apart.
  std::map<Field, std::vector<int>> lost;
  std::map<Field, std::string> written;
  std::vector<std::pair<std::string, std::vector<int>>> moved;
  for (const Difference& d : compare(in, back, fields)) {
    const Mode& a = in.modes[static_cast<size_t>(d.mode - 1)];
    const Mode& b = back.modes[static_cast<size_t>(d.mode - 1)];
    // A null ta means the field is not a tone. tb then points at the transmit tone regardless, so
    // it must not be read before ta has been tested.
    const Tone* ta = d.field == kFieldRxTone   ? &a.rx_tone
                     : d.field == kFieldTxTone ? &a.tx_tone
                                               : nullptr;
    const Tone* tb = d.field == kFieldRxTone ? &b.rx_tone : &b.tx_tone;
    // Only a tone that is on at both ends has a shift to measure. One that was turned on or off by
    // the target falls through to the plain losses below.
    if (ta && ta->on && tb->on) {
      const std::string text = std::string("the ") + field_name(d.field) + " " + tone_value_text(*ta) +
                               " Hz becomes " + tone_value_text(*tb) + " Hz (" +
                               tone_shift_text(ta->centi, tb->centi) + ") in " + layout_name(to) +
                               "'s layout";
      auto it = std::find_if(moved.begin(), moved.end(), [&](const auto& l) { return l.first == text; });
      if (it == moved.end())
        moved.push_back({text, {d.mode}});
      else
        it->second.push_back(d.mode);
      continue;
    }
    lost[d.field].push_back(d.mode);
    // emplace keeps the first mode's reading and ignores later ones. The note therefore quotes one
    // value and adds ", ..." when more modes are listed, since theirs may differ.
    written.emplace(d.field, d.b);
  }
  for (const auto& [field, list] : lost)
    notes.push_back(out_name + ": " + layout_name(to) + "'s layout cannot hold the " +
                    field_name(field) + " of " + modes_text(list) + " (reads back as " + written[field] +
                    (list.size() > 1 ? ", ..." : "") + ")");
  for (const auto& [text, list] : moved)
    notes.push_back(out_name + ": " + modes_text(list) + ": " + text);
}

// What CSV rows carry that no module holds, named once: "OUT: a module
// holds no Name, Comment text or Skip: those of rows 2-5 are not in it".
void report_row_texts(const Plug& values, const std::string& out_name, std::vector<std::string>& notes) {
  std::vector<int> named, commented, skipped;
  for (const Mode& m : values.modes) {
    if (!m.used) continue;
    if (!m.name.empty()) named.push_back(m.row);
    if (!m.comment.empty()) commented.push_back(m.row);
    if (!m.skip.empty()) skipped.push_back(m.row);
  }
  std::vector<std::string> parts;
  auto part = [&](const char* what, std::vector<int>& rows) {
    if (rows.empty()) return;
    // Rows were collected in mode order; sorting puts them in row order before number_list turns
    // them into text.
    std::sort(rows.begin(), rows.end());
    parts.push_back(std::string(what) + " of row" + (rows.size() > 1 ? "s " : " ") + number_list(rows));
  };
  part("the Name", named);
  part("the Comment text", commented);
  part("the Skip", skipped);
  if (parts.empty()) return;
  std::string list;
  // The first part gets no separator, the last gets " and ", those between a comma: "A, B and C",
  // or "A and B" for two.
  for (size_t i = 0; i < parts.size(); ++i)
    list += (i ? (i + 1 == parts.size() ? " and " : ", ") : "") + parts[i];
  // The verb depends on the rows counted over the three lists, so one row with both a Name and a
  // Skip counts as two and takes "are".
  notes.push_back(out_name + ": a module holds no channel names, Comment text or Skip: " + list +
                  (named.size() + commented.size() + skipped.size() > 1 ? " are" : " is") +
                  " not in it");
}

// Refusals become the error, or with skip_bad notes and modes left out.
bool settle_refusals(const std::vector<Refusal>& refused, const std::string& in_name, bool skip_bad,
                     Plug& values, Result& r) {
  // Returning false means the caller must stop and hand back r, which already holds the error.
  // With skip_bad the refused modes are switched off in values, so callers pass their own copy and
  // not the Input's table.
  if (refused.empty()) return true;
  if (!skip_bad) {
    r.ok = false;
    // Lists the refusals together, one to a line, so the user can mend them in a single pass.
    for (size_t i = 0; i < refused.size(); ++i)
      r.error += (i ? "\n" : "") + in_name + ": " + where(refused[i]) + ": " + refused[i].why;
    r.error += "\n" + in_name + ": nothing written (--skip-bad leaves such modes out)";
    return false;
  }
  for (const Refusal& f : refused) {
    r.notes.push_back(in_name + ": " + where(f) + " left out: " + f.why);
    values.modes[static_cast<size_t>(f.mode - 1)].used = false;
  }
  return true;
}

// The mode table is copied because settling refusals may switch modes off in it. Modes are checked
// before any text is made, so a refusal leaves out as convert cleared it.
Result to_csv(const Input& in, const std::string& out_name, const Options& o,
              std::vector<uint8_t>& out) {
  Result r;
  Plug values = in.values;
  std::vector<Refusal> refused;
  for (int i = 0; i < kModes; ++i)
    if (std::string why = csv_refusal(values.modes[static_cast<size_t>(i)]); !why.empty())
      refused.push_back({i + 1, values.modes[static_cast<size_t>(i)].row, why});
  if (!settle_refusals(refused, in.name, o.skip_bad, values, r)) return r;
  std::vector<std::string> moved;
  // moved receives the names of the values that had no CSV column of their own; they are joined
  // into one note below.
  const std::string text = plug_to_csv(values, &moved);
  out.assign(text.begin(), text.end());
  if (!moved.empty()) {
    std::string list;
    for (size_t i = 0; i < moved.size(); ++i)
      list += (i ? (i + 1 == moved.size() ? " and " : ", ") : "") + moved[i];
    r.notes.push_back(out_name + ": CHIRP has no column for the " + list + "; kept in Comment");
  }
  if (in.is_module())
    r.notes.push_back(out_name + ": the modes of " + in.name + " as " + layout_name(in.module.layout) +
                      "'s layout reads them");
  // Data past the modes is only noted here. CSV output succeeds without --truncate, unlike output
  // to the other formats, where convert refuses such bytes.
  if (in.is_module() && in.module.bytes.size() > kRawBytes)
    if (auto at = first_data_byte(in.module, kRawBytes))
      r.notes.push_back(out_name + ": CSV holds the 32 modes only; the data from " + hex4(*at) +
                        "h is not in it");
  return r;
}

// A raw, image or 2bi input longer than its container (named with --from, or
// a .raw file): the bytes beyond it are not read, so those that are not FFh
// are refused like every other loss. "" or the refusal.
std::string beyond_capacity(Format f, const std::vector<uint8_t>& data, bool truncate,
                            const std::string& name, std::vector<std::string>& notes) {
  // Only in these formats is a byte's offset in the file also its place in the module. In HEX or
  // CSV text the file length says nothing about capacity.
  if (f != Format::Raw && f != Format::Image && f != Format::Bi2) return {};
  const size_t cap = capacity(f);
  for (size_t i = cap; i < data.size(); ++i) {
    // FFh is an erased byte, so losing it loses nothing. For 2bi a zero is passed over at offset
    // kRawBytes alone; a zero further on counts as data.
    if (data[i] == 0xFF || (f == Format::Bi2 && i == kRawBytes && data[i] == 0))
      continue;  // 2bi's trailing zero
    const std::string what = std::string("byte ") + hex4(i) + "h is not FFh, and " + format_name(f) +
                             " holds " + std::to_string(cap) + " bytes (0000-" + hex4(cap - 1) + "h)";
    // The first byte that matters decides the outcome: it is either the refusal or the start of
    // the range dropped, so one note covers the rest of the file.
    if (!truncate) return what + ": nothing read (--truncate drops the bytes from " + hex4(i) + "h)";
    notes.push_back(name + ": " + what + ": the bytes from " + hex4(i) + "h are dropped (--truncate)");
    return {};
  }
  return {};
}

// --modes below the modes in use drops records that hold data: refused like
// every other loss unless --truncate, naming the modes.
bool drop_modes(const Module& m, int modes, bool truncate, const std::string& in_name,
                const std::string& out_name, Result& r) {
  std::vector<int> dropped;
  // A mode holds data if the first non-FFh byte at or after its start lies before its end. With
  // 16-byte records and --modes 12, a byte at 00D5h is past mode 13 (00C0-00CFh) but inside mode
  // 14, so 14 is listed. When nothing is found, kRawBytes stands in, which is not below the end of
  // even the last mode.
  for (int i = modes; i < kModes; ++i)
    if (first_data_byte(m, static_cast<size_t>(i) * kRecordBytes).value_or(kRawBytes) <
        static_cast<size_t>(i + 1) * kRecordBytes)
      dropped.push_back(i + 1);
  if (dropped.empty()) return true;
  const std::string written = std::to_string(modes) + (modes == 1 ? " mode" : " modes");
  if (!truncate) {
    r.ok = false;
    r.error = in_name + ": " + modes_text(dropped) + (dropped.size() == 1 ? " holds" : " hold") +
              " data, and --modes " + std::to_string(modes) + " writes " + written +
              ": nothing written (--truncate drops " + modes_text(dropped) + ")";
    return false;
  }
  r.notes.push_back(out_name + ": " + written + " written (--modes); " + modes_text(dropped) +
                    " dropped (--truncate)");
  return true;
}

// What codeplug writes reads back as that module: under the name codeplug
// gives it (.raw, .bin, .2bi, .hex), or else by its contents. Where the
// contents alone would tell another format (a module of printable bytes
// reads as text), the writer says how to read it.
void note_read_back(const std::vector<uint8_t>& out, Format to, const std::string& out_name,
                    std::vector<std::string>& notes) {
  if (to == Format::Csv) return;
  const Detected d = detect_format(out, out_name);
  // A HEX image may be detected as plain HEX, because read_input raises it to an image itself once
  // it sees records past the modes.
  const bool same = d.format == to || (to == Format::ImageHex && d.format == Format::Hex);
  if (same) return;
  notes.push_back(out_name + ": these " + format_name(to) + " bytes read by their contents as " +
                  (d.format ? std::string(format_name(*d.format)) : "no module (" + d.why + ")") +
                  "; codeplug reads them back with --from " + format_name(to) +
                  (to == Format::Raw ? " or under a .raw name" : ""));
}

}  // namespace

// The order matters: format, text encoding, capacity, parsing, layout, decoding, each step resting
// on the one before. out is reset once the format is known, so a later failure leaves it half
// filled; use it only when the Result is ok.
Result read_input(const std::string& name, const std::vector<uint8_t>& data, const Options& o,
                  Input& out) {
  // Nothing to read: no format would help.
  if (data.empty())
    return failed(name + (name == "-" ? ": standard input is empty" : ": the file is empty (0 bytes)"));
  Format f;
  Result r;
  // With --from the contents are not examined, so detection can neither refuse the file nor add
  // its note.
  if (o.from) {
    f = *o.from;
  } else {
    const Detected det = detect_format(data, name);
    if (det.unreadable) return failed(name + ": " + det.why + ": nothing read");
    if (!det.format)
      return failed(name + ": cannot tell the format: " + det.why + "; say which with --from");
    f = *det.format;
    if (!det.note.empty()) r.notes.push_back(name + ": " + det.note);
  }
  out = Input{};
  out.name = name;
  out.format = f;
  // Text is read as the UTF-8 it says in another encoding; a module's bytes
  // stay as they are.
  const Utf16Text wide =
      f == Format::Hex || f == Format::ImageHex || f == Format::Csv ? utf16_text(data) : Utf16Text{};
  if (wide.encoding && !wide.error.empty())
    return failed(name + ": " + wide.encoding + " text with " + wide.error);
  if (wide.encoding)
    r.notes.push_back(name + ": " + wide.encoding + " text, read as the same text in UTF-8");
  // This is a reference to one of two buffers, not a copy. wide has to live until parsing ends, as
  // does the string_view taken from it for CSV.
  const std::vector<uint8_t>& text_or_bytes = wide.encoding ? wide.utf8 : data;
  if (is_container(f)) {
    // Runs before parsing, because bytes past the capacity are not read and their loss would
    // otherwise go unreported.
    if (std::string why = beyond_capacity(f, data, o.truncate, name, r.notes); !why.empty())
      return failed(name + ": " + why);
    // Collected apart from r.notes so that the file name can be put before them; beyond_capacity
    // adds the name itself.
    std::vector<std::string> notes;
    if (std::string why = read_container(f, text_or_bytes, out.module, notes, o.partial); !why.empty())
      return failed(name + ": " + why);
    for (const auto& n : notes) r.notes.push_back(name + ": " + n);
    // modgen's HEX files end at 01FFh; records beyond are an image's (a
    // programmer's or srec_cat's HEX of the whole 2716).
    if (!o.from && f == Format::Hex && out.module.bytes.size() > kRawBytes)
      out.format = Format::ImageHex;
    // Must follow the change to ImageHex above, since the layout is chosen from the final format.
    out.module.layout = layout_of(out.format, o.layout);
    const std::vector<uint8_t> img = out.module.image();
    out.values = decode_modes(img.data(), kRawBytes, out.module.layout);
    // modes_of looks at the format, the module's bytes and the decoded values, so those have to be
    // in place by now.
    out.values.records = modes_of(out);
    return r;
  }
  const std::string_view text(reinterpret_cast<const char*>(text_or_bytes.data()), text_or_bytes.size());
  CsvOptions co;
  co.skip_bad = o.skip_bad;
  co.tsql_r_as_rx_tone = o.tsql_r_as_rx_tone;
  CsvRead c = plug_from_csv(text, co, out.values);
  // The --skip-bad hint is added only when a row was refused; leaving rows out would not help with
  // other errors.
  if (!c.ok)
    return failed(
        name + ": " + c.error +
        (c.row_refused ? "\n" + name + ": --skip-bad leaves such rows out and lists them" : ""));
  for (const auto& s : c.skipped) r.notes.push_back(name + ": skipped " + s);
  for (const auto& s : c.notes) r.notes.push_back(name + ": " + s);
  if (!c.renumbered.empty()) r.notes.push_back(name + ": " + c.renumbered);
  return r;
}

// Works in two stages: first the target's bytes are made, copied or encoded, then they are cut to
// what the target holds, with data that would be lost refused or noted. out is cleared at once and
// filled only after the last refusal, so a failed conversion leaves it empty.
Result convert(const Input& in, Format to, const std::string& out_name, const Options& o,
               std::vector<uint8_t>& out) {
  out.clear();
  if (to == Format::Csv) return to_csv(in, out_name, o, out);
  Result r;
  const Layout target = layout_of(to, o.layout);
  Module m;
  m.layout = target;
  size_t records_bytes;  // what raw and hex write, unless --modes says
  // --translate between equal layouts changes nothing, so the bytes are still copied, including
  // those no field describes. A CSV input has no bytes and takes the encoding path.
  const bool bytes_kept = in.is_module() && (!o.translate || in.module.layout == target);
  if (bytes_kept) {
    m.bytes = in.module.bytes;
    if (in.module.layout != target) readings_across(m, in.module.layout, target, out_name, r.notes);
    // Raw and HEX inputs state their number of modes by their length, so trailing blank records
    // are kept. Other modules are trimmed to the last record in use.
    records_bytes = in.format == Format::Raw || in.format == Format::Hex
                        ? std::min<size_t>(m.bytes.size(), kRawBytes)
                        : used_record_bytes(m);
  } else {
    Plug values = in.values;
    std::vector<uint8_t> modes(kRawBytes);
    const std::vector<Refusal> refused = encode_modes(values, target, modes.data());
    if (!settle_refusals(refused, in.name, o.skip_bad, values, r)) return r;
    // modes is copied, not moved, because it is decoded again below. The min in the insert makes
    // the tail empty for a module shorter than the mode records, where the start would otherwise
    // lie past the end.
    m.bytes = modes;
    // Beyond the modes a translated module keeps its bytes.
    if (in.is_module())
      m.bytes.insert(m.bytes.end(),
                     in.module.bytes.begin() +
                         static_cast<long>(std::min<size_t>(in.module.bytes.size(), kRawBytes)),
                     in.module.bytes.end());
    // Reading the new bytes back shows what the target really holds, without separate rules here
    // for what each layout can express.
    const Plug back = decode_modes(modes.data(), kRawBytes, target);
    // Limited to what the source layout has, so a field the source module could not carry is not
    // reported as lost. CSV rows are checked on the full set.
    const FieldSet fields = in.is_module() ? fields_of(in.module.layout) : kAllFields;
    report_losses(values, back, fields, target, out_name, r.notes);
    if (!in.is_module()) report_row_texts(values, out_name, r.notes);
    // At least one record is written, even when no mode is in use.
    records_bytes = static_cast<size_t>(std::max(1, modes_in_use(values))) * kRecordBytes;
  }
  size_t keep = capacity(to);
  if (to == Format::Raw || to == Format::Hex) {
    // --modes counts only when above 0; otherwise the record count worked out above applies.
    keep = o.modes > 0 ? static_cast<size_t>(o.modes) * kRecordBytes : records_bytes;
    if (o.modes > 0 && !drop_modes(m, o.modes, o.truncate, in.name, out_name, r)) return r;
  }
  // With --modes the search starts no earlier than the end of the mode records, as drop_modes has
  // already dealt with the records cut off before it. For --modes 12 with 16-byte records keep is
  // 00C0h, but the search starts at 0200h, so one loss is not reported twice.
  if (auto at =
          first_data_byte(m, std::max(keep, o.modes > 0 ? static_cast<size_t>(kRawBytes) : keep))) {
    if (!o.truncate)
      return failed(in.name + ": byte " + hex4(*at) + "h is not FFh, and " + format_name(to) +
                    " holds " + std::to_string(capacity(to)) + " bytes (0000-" + hex4(capacity(to) - 1) +
                    "h): nothing written (--truncate drops the bytes from " + hex4(*at) + "h)");
    r.notes.push_back(out_name + ": the bytes from " + hex4(*at) + "h are dropped (--truncate)");
  }
  if (to == Format::Raw || to == Format::Hex) {
    std::vector<int> blank;
    // keep can run past the bytes held: --modes 20 on a module of 12 records visits records 13 to
    // 20. Reading through m.at matters here, as indexing m.bytes would run off its end.
    for (size_t at = 0; at < keep; at += kRecordBytes) {
      bool ff = true;
      for (size_t i = at; i < at + kRecordBytes; ++i) ff = ff && m.at(i) == 0xFF;
      if (ff) blank.push_back(static_cast<int>(at / kRecordBytes) + 1);
    }
    if (!blank.empty())
      r.notes.push_back(out_name + ": " + modes_text(blank) +
                        " all FFh among the modes written; modgen loads such a record as a mode");
  }
  out = container_bytes(m, to, keep);
  note_read_back(out, to, out_name, r.notes);
  return r;
}

// ---- diff ---------------------------------------------------------------------------

namespace {

// Joins neighbouring differences into inclusive ranges: bytes 13h, 14h and 16h give "0013-0014,
// 0016". Both vectors must reach to, since neither length is checked.
std::string ranges_text(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t from,
                        size_t to) {
  std::string out;
  for (size_t i = from; i < to; ++i) {
    if (a[i] == b[i]) continue;
    size_t j = i;
    while (j + 1 < to && a[j + 1] != b[j + 1]) ++j;
    out += (out.empty() ? "" : ", ") + hex4(i) + (j > i ? "-" + hex4(j) : "");
    i = j;
  }
  return out;
}

// mode_differs, when given, needs an entry for each mode. Entries are only set, not cleared, so
// the caller starts them at false.
void value_lines(const Plug& a, const Plug& b, FieldSet fields, std::vector<std::string>& lines,
                 std::vector<bool>* mode_differs = nullptr) {
  for (const Difference& d : compare(a, b, fields)) {
    lines.push_back("mode " + std::to_string(d.mode) + ": " + field_name(d.field) + ": " + d.a + " | " +
                    d.b);
    if (mode_differs) (*mode_differs)[static_cast<size_t>(d.mode - 1)] = true;
  }
}

// Two CSV files also hold what no module does: each mode's Name, the text of
// its Comment and its Skip, compared as the text they are.
void text_lines(const Plug& a, const Plug& b, std::vector<std::string>& lines) {
  for (int i = 0; i < kModes; ++i) {
    const Mode& x = a.modes[static_cast<size_t>(i)];
    const Mode& y = b.modes[static_cast<size_t>(i)];
    // Texts are compared only where both sides use the mode; otherwise there is no pair to set
    // side by side.
    if (!x.used || !y.used) continue;
    const std::pair<const char*, std::string Mode::*> texts[] = {
        {"Name", &Mode::name}, {"Comment", &Mode::comment}, {"Skip", &Mode::skip}};
    for (const auto& [what, text] : texts)
      if (x.*text != y.*text)
        lines.push_back("mode " + std::to_string(i + 1) + ": " + what + ": \"" + x.*text + "\" | \"" +
                        y.*text + "\"");
  }
}

}  // namespace

// Returns kExitOk with lines empty when nothing differs, else kExitBad. The heading is pushed
// first, so a size of 1 later on means that no difference was found and the heading is taken out
// again.
int diff(const Input& a, const Input& b, std::vector<std::string>& lines) {
  lines.clear();
  // The first line names both files, their formats and layouts, in the
  // order of the values on the lines below.
  auto what = [](const Input& in) {
    return in.name + " (" + format_name(in.format) +
           (in.is_module() ? std::string(", ") + layout_name(in.module.layout) + " layout" : "") + ")";
  };
  lines.push_back(what(a) + " | " + what(b));
  // A CSV input offers the full field set, so the intersection leaves what a module on the other
  // side can hold.
  const FieldSet fa = a.is_module() ? fields_of(a.module.layout) : kAllFields;
  const FieldSet fb = b.is_module() ? fields_of(b.module.layout) : kAllFields;
  if (!(a.is_module() && b.is_module())) {
    value_lines(a.values, b.values, fa & fb, lines);
    if (!a.is_module() && !b.is_module()) text_lines(a.values, b.values, lines);
    if (lines.size() == 1) lines.clear();
    return lines.empty() ? kExitOk : kExitBad;
  }
  const std::vector<uint8_t> x = a.module.image(), y = b.module.image();
  // Raw and HEX files carry their number of modes in their records: modgen
  // loads 12 records and 13 (the 13th all FFh) as different numbers of modes.
  const bool counted = (a.format == Format::Raw || a.format == Format::Hex) &&
                       (b.format == Format::Raw || b.format == Format::Hex);
  if (counted && modes_of(a) != modes_of(b))
    lines.push_back("modes: " + std::to_string(modes_of(a)) + " | " + std::to_string(modes_of(b)) +
                    (x == y ? " (the bytes, padded with FFh, are the same)" : ""));
  // Equal bytes end the comparison, even if the two layouts would read them differently. Images
  // are padded to one length, so files with different record counts can get here, and then the
  // count line alone makes them differ.
  if (x == y) {
    if (lines.size() == 1) lines.clear();
    return lines.empty() ? kExitOk : kExitBad;
  }
  const Layout la = a.module.layout, lb = b.module.layout;
  std::vector<bool> differs(kModes, false);
  value_lines(a.values, b.values, fa & fb, lines, &differs);
  for (int i = 0; i < kModes; ++i) {
    const size_t at = static_cast<size_t>(i) * kRecordBytes;
    // A mode whose fields already gave a line is passed over. The byte ranges are for modes whose
    // bytes differ although the compared fields agree.
    if (differs[static_cast<size_t>(i)]) continue;
    const std::string r = ranges_text(x, y, at, at + kRecordBytes);
    if (!r.empty())
      lines.push_back("mode " + std::to_string(i + 1) + ": bytes " + r + " differ (no field " +
                      (la == lb ? std::string(layout_name(la)) + " reads" : "both layouts read") +
                      " differs)");
  }
  const std::string beyond = ranges_text(x, y, kRawBytes, kImageBytes);
  if (!beyond.empty()) lines.push_back("bytes " + beyond + " differ");
  return kExitBad;
}

// ---- show ---------------------------------------------------------------------------

namespace {

// Strips spaces only; tabs stay. A string of nothing but spaces becomes empty.
std::string trim(std::string s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  s.erase(0, b);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// A frequency of 0 is not marked, although it lies outside the band.
bool flagged(int64_t hz) { return hz != 0 && !in_band(hz); }

std::string freq_cell(int64_t hz) { return mhz_text(hz) + (flagged(hz) ? "!" : ""); }

// Each layout's own words for the time-out: modgen's "Fixed (1 min)" and
// "5.00 min", plugedit's "-" and "5:00".
std::string tot_cell(const Input& in, const Mode& m) {
  if (!in.is_module()) return tot_value_text(m);
  if (in.module.layout == Layout::Plugedit) return trim(plugedit::tot_text(m.tot));
  return modgen::tot_text(static_cast<unsigned>(m.tot), "min");
}

const char* const kScanWords[4] = {"none", "nonprio", "single", "dual"};

std::string scan_cell(const Mode& m) {
  // The mask keeps the index within the four words whatever the value. The comparisons below use
  // the unmasked value, so a larger code shows a word without its priority modes.
  std::string s = kScanWords[m.scan_type & 3];
  if (m.scan_type == kSinglePriority || m.scan_type == kDualPriority)
    s += " p" + std::to_string(m.prio1);
  if (m.scan_type == kDualPriority) s += ",p" + std::to_string(m.prio2);
  if (m.scan) s += " " + scan_list_text(m.scan);
  return s;
}

// Codes other than 4 and 1 show as 5.00.
std::string step_cell(const Mode& m) { return m.step == 4 ? "6.25" : m.step == 1 ? "4.17" : "5.00"; }

// The buffer is well over 80 characters, so a line cut by snprintf is still long enough to get the
// dots. A line of 95 characters keeps its first 77 and ends in "...", 80 in total.
std::string compact_line(const Input& in, int n, const Mode& m) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%4d  %-9s %-9s %-7s %-7s %-13s %-7s %s", n, freq_cell(m.rx_hz).c_str(),
                freq_cell(m.tx_hz).c_str(), tone_value_text(m.rx_tone).c_str(),
                tone_value_text(m.tx_tone).c_str(), tot_cell(in, m).c_str(),
                m.squelch_carrier ? "Carrier" : "RCS", scan_cell(m).c_str());
  std::string line = buf;
  if (line.size() > 80) line = line.substr(0, 77) + "...";
  return line;
}

std::string wide_line(const Input& in, int n, const Mode& m) {
  // The autoselect and fixed-scan columns show "-" for a module in another layout than modgen's.
  // CSV input counts as having them.
  const bool modgen_reads = !in.is_module() || in.module.layout == Layout::Modgen;
  auto autosel = [&](const Tone& t) { return modgen_reads ? (t.autosel ? "auto" : "no") : "-"; };
  char buf[400];
  // The column widths have to match the wide heading in show; change both together. Unlike the
  // compact line, this one is not cut to 80.
  std::snprintf(buf, sizeof buf,
                "%4d  %-9s %-9s %-7s %-4s %-7s %-4s %-13s %-15s %-10s %-15s %-3s %-3s %-8s %-4s %s", n,
                freq_cell(m.rx_hz).c_str(), freq_cell(m.tx_hz).c_str(),
                tone_value_text(m.rx_tone).c_str(), autosel(m.rx_tone),
                tone_value_text(m.tx_tone).c_str(), autosel(m.tx_tone), tot_cell(in, m).c_str(),
                m.squelch_carrier ? "Carrier and RCS" : "RCS only",
                modgen_reads ? (m.scan_fixed ? "Fixed" : "Selectable") : "-",
                trim(modgen::gscantype[m.scan_type & 3]).c_str(), std::to_string(m.prio1).c_str(),
                std::to_string(m.prio2).c_str(), m.talkback_disabled ? "Disabled" : "Enabled",
                step_cell(m).c_str(), scan_list_text(m.scan).c_str());
  return buf;
}

}  // namespace

std::string show(const Input& in, const ShowOptions& o) {
  std::string out = in.name + ": " + format_name(in.format);
  if (in.is_module()) out += std::string(", ") + layout_name(in.module.layout) + " layout";
  // The heading gives the file's own count while --all only lengthens the list, so the two can
  // differ.
  const int listed = o.all ? kModes : modes_of(in);
  out += ", " + std::to_string(modes_of(in)) + " mode" + (modes_of(in) == 1 ? "" : "s") + "\n";
  if (in.is_module() && !first_data_byte(in.module, 0)) return out + "blank (all FFh)\n";
  if (o.wide)
    out +=
        "Mode  RX MHz    TX MHz    RX tone auto TX tone auto Time-out      Squelch         Scan mode  "
        "Scan type       P1  P2  Talkback Step Scan list\n";
  else
    out += "Mode  RX MHz    TX MHz    RX tone TX tone Time-out      Squelch Scan\n";
  bool any_flag = false;
  for (int i = 0; i < listed; ++i) {
    const Mode& m = in.values.modes[static_cast<size_t>(i)];
    char num[16];
    std::snprintf(num, sizeof num, "%4d", i + 1);
    if (!m.used) {
      out += std::string(num) + "  unused\n";
      continue;
    }
    // Set only by modes that are printed, so the footnote appears just when some row above carries
    // a "!".
    any_flag = any_flag || flagged(m.rx_hz) || flagged(m.tx_hz);
    out += (o.wide ? wide_line(in, i + 1, m) : compact_line(in, i + 1, m)) + "\n";
  }
  if (any_flag) out += "! outside the radio's 140.0000-190.0000 MHz\n";
  if (in.is_module())
    if (auto at = first_data_byte(in.module, kRawBytes))
      out += "data beyond the 32 modes, from " + hex4(*at) + "h\n";
  return out;
}

}  // namespace codeplug
