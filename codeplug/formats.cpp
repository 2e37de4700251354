#include "codeplug/formats.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "codeplug/csv.h"
#include "modgen/datafile.h"
#include "modgen/image.h"

namespace codeplug {

namespace {

struct FormatInfo {
  Format f;
  const char* name;
  const char* summary;
};
constexpr FormatInfo kInfo[] = {
    {Format::Raw, "raw", "modgen's raw data file: the mode records, 16 bytes each (16-512 bytes)"},
    {Format::Hex, "hex", "modgen's Intel HEX file: one 16-byte record per mode, then the end record"},
    {Format::Image, "image", "the whole 2716 EPROM: 2048 bytes, mode n at 16 x (n - 1)"},
    {Format::ImageHex, "image-hex",
     "the same 2048 bytes as Intel HEX: 128 records at 0000-07F0, end record"},
    {Format::Bi2, "2bi", "plugedit's binary file: the 512-byte module and a trailing zero (513 bytes)"},
    {Format::Csv, "csv", "CHIRP's CSV: one row per mode; what CHIRP cannot hold goes into Comment"},
};

const FormatInfo& info(Format f) {
  for (const auto& i : kInfo)
    if (i.f == f) return i;
  return kInfo[0];
}

std::string lower(std::string_view s) {
  std::string o(s);
  for (char& c : o) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return o;
}

std::string_view extension(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
}

// Printable ASCII, tabs and line ends, and well-formed UTF-8.
bool is_text(const std::vector<uint8_t>& d) {
  size_t i = 0;
  while (i < d.size()) {
    const uint8_t c = d[i];
    if (c < 0x80) {
      if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F) return false;
      ++i;
      continue;
    }
    int more = c >= 0xF0 && c <= 0xF4 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c <= 0xDF ? 1 : -1;
    if (more < 0 || c > 0xF4) return false;
    if (i + static_cast<size_t>(more) >= d.size()) return false;
    for (int k = 1; k <= more; ++k)
      if ((d[i + static_cast<size_t>(k)] & 0xC0) != 0x80) return false;
    i += static_cast<size_t>(more) + 1;
  }
  return true;
}

bool starts_like_hex(const std::vector<uint8_t>& d) {
  size_t i = 0;
  if (d.size() >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF) i = 3;
  while (i < d.size() && std::isspace(d[i])) ++i;
  return i < d.size() && d[i] == ':';
}

// Mostly printable: a text with a stray byte (a name in another code page,
// a NUL) is still no module. Modules are mostly FFh, zeros and high bytes.
bool mostly_text(const std::vector<uint8_t>& d) {
  size_t printable = 0;
  for (uint8_t c : d)
    if ((c >= 0x20 && c < 0x7F) || c == '\t' || c == '\r' || c == '\n') ++printable;
  return printable * 10 >= d.size() * 9;
}

// "line 3: Checksum error in intel Hex file.": modgen's texts, with the
// line of the file (from 1, blank lines counted).
std::string at_line(size_t line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + what;
}

std::string hex2(unsigned v) {
  static const char* const kDigits = "0123456789ABCDEF";
  return {kDigits[(v >> 4) & 15], kDigits[v & 15]};
}

std::string hex4(size_t v) {
  return hex2(static_cast<unsigned>(v >> 8)) + hex2(static_cast<unsigned>(v));
}

std::string bytes_text(size_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A HEX file, read line by line into the image, each byte with the line
// that stored it; the notes of what modgen's reader would not take are made
// once each.
class ForeignHex {
 public:
  ForeignHex() : owner_(kImageBytes, 0) { img_.fill(0xFF); }

  // Line n (from 1) without its end: "" to read on (ended() after the end
  // record), else the refusal.
  std::string line(std::string_view text, size_t n) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
      text.remove_suffix(1);
      padded_ = true;
    }
    if (text.empty()) {
      blank_ = true;
      return {};
    }
    if (text[0] != ':') return at_line(n, modgen::kMsgBadHeader);
    const int c = byte(text, 0);
    if (c < 0) return at_line(n, modgen::kMsgChecksum);
    const auto count = static_cast<size_t>(c);
    if (text.size() != 11 + 2 * count) return at_line(n, modgen::kMsgChecksum);
    uint8_t bytes[5 + 255];
    unsigned sum = 0;
    for (size_t i = 0; i < count + 5; ++i) {
      const int b = byte(text, i);
      if (b < 0) return at_line(n, modgen::kMsgChecksum);
      bytes[i] = static_cast<uint8_t>(b);
      sum += static_cast<unsigned>(b);
    }
    if (sum % 256 != 0) return at_line(n, modgen::kMsgChecksum);
    const size_t address = bytes[1] * 256u + bytes[2];
    switch (bytes[3]) {
      case 0x00: return data(address, bytes + 4, count, n);
      case 0x01: ended_ = true; return {};
      case 0x02:  // extended segment address
      case 0x04:  // extended linear address: only a zero base maps onto the image
        base_nonzero_ = std::any_of(bytes + 4, bytes + 4 + count, [](uint8_t b) { return b != 0; });
        return {};
      case 0x03:  // start addresses: nothing for an EPROM
      case 0x05: return {};
      default: return at_line(n, modgen::kMsgType);
    }
  }

  bool ended() const { return ended_; }
  int records() const { return records_; }
  size_t extent() const { return extent_; }
  const uint8_t* image() const { return img_.data(); }

  void add_notes(std::vector<std::string>& notes) const {
    if (lower_)
      notes.push_back(
          "lower-case hex digits, read as upper case (modgen reports them as a checksum error; "
          "codeplug writes upper case)");
    if (padded_)
      notes.push_back(
          "a byte-order mark or blanks at line ends, passed over (modgen reports them as a bad "
          "header; codeplug writes neither)");
    if (blank_)
      notes.push_back(
          "blank lines between the records, passed over (modgen reports them as a bad header)");
    if (!empty_.empty()) {
      std::string lines;
      for (size_t i = 0; i < empty_.size(); ++i) lines += (i ? "," : "") + std::to_string(empty_[i]);
      notes.push_back(
          (empty_.size() > 1 ? "lines " : "line ") + lines + ": " +
          (empty_.size() > 1 ? "data records" : "a data record") +
          " of length 0, passed over (srec_cat warns \"empty data record ignored\"; modgen's reader "
          "ends the file there)");
    }
    if (!repeated_.empty()) notes.push_back(repeated_);
  }
  void byte_order_mark() { padded_ = true; }

 private:
  int byte(std::string_view text, size_t i) {
    const size_t at = 1 + 2 * i;
    if (at + 1 >= text.size()) return -1;
    const int hi = hex_digit(text[at]), lo = hex_digit(text[at + 1]);
    if (hi < 0 || lo < 0) return -1;
    lower_ = lower_ || std::islower(static_cast<unsigned char>(text[at])) ||
             std::islower(static_cast<unsigned char>(text[at + 1]));
    return hi * 16 + lo;
  }

  std::string data(size_t address, const uint8_t* d, size_t count, size_t n) {
    if (count == 0) {
      // srec_cat warns and reads on, intelhex reads on; modgen's reader
      // would end the file here and lose the rest.
      empty_.push_back(n);
      return {};
    }
    if (base_nonzero_ || address + count > kImageBytes) return at_line(n, modgen::kMsgRange);
    for (size_t i = 0; i < count; ++i) {
      const size_t at = address + i;
      if (owner_[at] != 0 && img_[at] != d[i])
        return at_line(n, "overlaps line " + std::to_string(owner_[at]) + " at " + hex4(at) +
                              "h with other bytes (" + hex2(img_[at]) + "h there, " + hex2(d[i]) +
                              "h here)");
      if (owner_[at] != 0 && repeated_.empty())
        repeated_ = at_line(n, "repeats bytes of line " + std::to_string(owner_[at]) + " from " +
                                   hex4(at) + "h, with the same values");
    }
    for (size_t i = 0; i < count; ++i) {
      img_[address + i] = d[i];
      owner_[address + i] = n;
    }
    ++records_;
    extent_ = std::max(extent_, address + count);
    return {};
  }

  std::array<uint8_t, kImageBytes> img_{};
  std::vector<size_t> owner_;  // the line that stored each byte, 0 for none
  bool base_nonzero_ = false, ended_ = false, lower_ = false, padded_ = false, blank_ = false;
  int records_ = 0;
  size_t extent_ = 0;
  std::vector<size_t> empty_;  // the lines of data records of length 0
  std::string repeated_;
};

}  // namespace

const char* format_name(Format f) { return info(f).name; }
const char* format_summary(Format f) { return info(f).summary; }

std::optional<Format> format_by_name(std::string_view name) {
  const std::string n = lower(name);
  if (n == "bin") return Format::Image;
  if (n == "ihex") return Format::Hex;
  for (const auto& i : kInfo)
    if (n == i.name) return i.f;
  return std::nullopt;
}

std::optional<Format> format_by_extension(std::string_view path) {
  const std::string ext = lower(extension(path));
  if (ext == ".hex" || ext == ".ihx" || ext == ".ihex") return Format::Hex;
  if (ext == ".bin" || ext == ".rom") return Format::Image;
  if (ext == ".2bi") return Format::Bi2;
  if (ext == ".csv") return Format::Csv;
  if (ext == ".raw") return Format::Raw;
  return std::nullopt;
}

bool is_container(Format f) { return f != Format::Csv; }

size_t capacity(Format f) {
  return f == Format::Image || f == Format::ImageHex ? kImageBytes : kRawBytes;
}

Layout layout_of(Format f, std::optional<Layout> asked) {
  if (f == Format::Bi2) return Layout::Plugedit;
  if (f == Format::Image || f == Format::ImageHex) return asked.value_or(Layout::Modgen);
  return Layout::Modgen;
}

std::vector<uint8_t> Module::image() const {
  std::vector<uint8_t> out(kImageBytes, 0xFF);
  std::copy_n(bytes.begin(), std::min<size_t>(bytes.size(), kImageBytes), out.begin());
  return out;
}

std::optional<size_t> first_data_byte(const Module& m, size_t from) {
  for (size_t i = from; i < m.bytes.size(); ++i)
    if (m.bytes[i] != 0xFF) return i;
  return std::nullopt;
}

Utf16Text utf16_text(const std::vector<uint8_t>& d) {
  Utf16Text t;
  if (d.size() < 4) return t;
  bool le = d[0] == 0xFF && d[1] == 0xFE;
  bool marked = le || (d[0] == 0xFE && d[1] == 0xFF);
  if (!marked) {
    // Without a mark (iconv -t UTF-16LE writes none) only text that is all
    // ASCII counts, the zero half of every unit telling the order: a module
    // whose every other byte is 00 and the rest printable is no module modgen
    // or plugedit makes.
    if (d.size() % 2 != 0 || (d[0] == 0) == (d[1] == 0)) return t;
    le = d[1] == 0;
  }
  const size_t skip = marked ? 2 : 0;
  const size_t units = (d.size() - skip) / 2;
  auto unit = [&](size_t i) -> unsigned {
    const unsigned a = d[skip + 2 * i], b = d[skip + 1 + 2 * i];
    return le ? a | b << 8 : a << 8 | b;
  };
  // A HEX or CSV file is mostly ASCII whatever its names hold; a module's
  // units are mostly not.
  size_t ascii = 0;
  for (size_t i = 0; i < units; ++i) {
    const unsigned u = unit(i);
    if ((u >= 0x20 && u < 0x7F) || u == '\t' || u == '\r' || u == '\n') ++ascii;
  }
  if (marked ? ascii * 10 < units * 9 : ascii < units) return t;
  t.encoding =
      marked ? (le ? "UTF-16LE" : "UTF-16BE")
             : (le ? "UTF-16LE (without a byte-order mark)" : "UTF-16BE (without a byte-order mark)");
  if (d.size() % 2 != 0) {
    t.error = "an odd number of bytes (" + std::to_string(d.size()) + "), so the text is cut off";
    return t;
  }
  auto put = [&t](unsigned cp) {
    if (cp < 0x80) {
      t.utf8.push_back(static_cast<uint8_t>(cp));
    } else if (cp < 0x800) {
      t.utf8.push_back(static_cast<uint8_t>(0xC0 | cp >> 6));
      t.utf8.push_back(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      t.utf8.push_back(static_cast<uint8_t>(0xE0 | cp >> 12));
      t.utf8.push_back(static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
      t.utf8.push_back(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
    } else {
      t.utf8.push_back(static_cast<uint8_t>(0xF0 | cp >> 18));
      t.utf8.push_back(static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F)));
      t.utf8.push_back(static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
      t.utf8.push_back(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
    }
  };
  for (size_t i = 0; i < units; ++i) {
    const unsigned u = unit(i);
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000) {
      put(0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u < 0xE000) {
      t.error = "a broken surrogate pair at byte " + std::to_string(skip + 2 * i);
      t.utf8.clear();
      return t;
    } else {
      put(u);
    }
  }
  return t;
}

namespace {

// What text (already UTF-8) is; `encoding` names another it came in.
Detected detect_text(const std::vector<uint8_t>& d, std::string_view name, const char* encoding) {
  Detected r;
  const std::string_view text(reinterpret_cast<const char*>(d.data()), d.size());
  if (looks_like_csv(text))
    r.format = Format::Csv;
  else if (starts_like_hex(d))
    r.format = Format::Hex;
  else if (lower(extension(name)) == ".csv")
    r.format = Format::Csv;
  else
    r.why = std::string(encoding ? std::string(encoding) + " text" : "text") +
            " that is neither Intel HEX nor CHIRP CSV (no Location,... header)";
  return r;
}

}  // namespace

namespace {

// From the contents alone; `text` tells whether they are text, in any
// encoding.
Detected by_contents(const std::vector<uint8_t>& d, std::string_view name, bool& text) {
  Detected r;
  text = true;
  const Utf16Text wide = utf16_text(d);
  if (wide.encoding && !wide.error.empty()) {
    r.why = std::string(wide.encoding) + " text with " + wide.error;
    r.unreadable = true;
    return r;
  }
  if (wide.encoding) return detect_text(wide.utf8, name, wide.encoding);
  const std::string_view chars(reinterpret_cast<const char*>(d.data()), d.size());
  if (looks_like_csv(chars)) {
    r.format = Format::Csv;
    return r;
  }
  if (is_text(d) || (mostly_text(d) && d.size() != kImageBytes && d.size() != k2biBytes))
    return detect_text(d, name, nullptr);
  text = false;
  if (d.size() == k2biBytes && d.back() == 0)
    r.format = Format::Bi2;
  else if (d.size() == kImageBytes)
    r.format = Format::Image;
  else if (d.size() <= kRawBytes)
    r.format = Format::Raw;
  else if (d.size() == k2biBytes)
    r.why = "513 bytes, but the last is not the zero that ends a 2bi file";
  else
    r.why = std::to_string(d.size()) + " bytes: neither raw (up to 512), 2bi (513) nor image (2048)";
  return r;
}

}  // namespace

Detected detect_format(const std::vector<uint8_t>& d, std::string_view name) {
  Detected r;
  if (d.empty()) {
    r.why = "the file is empty";
    return r;
  }
  bool text = false;
  Detected contents = by_contents(d, name, text);
  // The names codeplug writes modules under: what it writes reads back as
  // that module, whatever the module's bytes look like. codeplug writes at
  // most 512 bytes under .raw: longer text is what it says (a HEX file
  // given that name), and shorter text is said.
  const std::string ext = lower(extension(name));
  if (ext == ".raw" && !(text && d.size() > kRawBytes)) {
    r.format = Format::Raw;
    if (text)
      r.note =
          std::string("its bytes are text") +
          (contents.format ? std::string(" (") + format_name(*contents.format) + " by their contents)"
                           : "") +
          ", read as a raw module by the name .raw" +
          (contents.format
               ? std::string(" (--from ") + format_name(*contents.format) + " reads the text)"
               : "");
  } else if ((ext == ".bin" || ext == ".rom") && d.size() == kImageBytes) {
    r.format = Format::Image;
  } else if (ext == ".2bi" && d.size() == k2biBytes && d.back() == 0) {
    r.format = Format::Bi2;
  }
  return r.format ? r : contents;
}

namespace {

// The start of a record that stops short of the length its count gives.
bool cut_off_record(std::string_view line) {
  if (line.empty() || line[0] != ':') return false;
  for (size_t k = 1; k < line.size(); ++k)
    if (hex_digit(line[k]) < 0) return false;
  if (line.size() < 3) return true;
  const size_t count =
      static_cast<size_t>(hex_digit(line[1])) * 16 + static_cast<size_t>(hex_digit(line[2]));
  return line.size() < 11 + 2 * count;
}

}  // namespace

std::string read_foreign_hex(const std::vector<uint8_t>& text, bool partial, Module& out,
                             std::vector<std::string>& notes) {
  ForeignHex hex;
  size_t i = text.size() >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF ? 3 : 0;
  if (i == 3) hex.byte_order_mark();
  size_t n = 0;  // the line, from 1
  // The next line, without its end; a CR, or a run of them, before an LF
  // belongs to the line's end.
  auto next_line = [&text, &i, &n]() {
    size_t end = i;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    const std::string_view line(reinterpret_cast<const char*>(text.data()) + i, end - i);
    i = end;
    while (i < text.size() && text[i] == '\r') ++i;
    if (i < text.size() && text[i] == '\n') ++i;
    ++n;
    return line;
  };
  std::string why;
  while (i < text.size()) {
    const std::string_view line = next_line();
    why = hex.line(line, n);
    // A transfer that stopped in the middle of a record leaves it as the
    // file's last line, with no end: the cut-off file it is, not a bad
    // record.
    const bool last =
        line.data() + line.size() == reinterpret_cast<const char*>(text.data()) + text.size();
    if (!why.empty() && last && cut_off_record(line)) {
      if (!partial)
        return at_line(
            n,
            "a record cut off before its end, and no end-of-file record: the file may be cut off, "
            "as by a transfer that stopped; nothing read (--partial reads it as far as line " +
                std::to_string(n - 1) + ")");
      notes.push_back(at_line(n, "a record cut off before its end, not read (--partial)"));
      why.clear();
      --n;
      break;
    }
    if (!why.empty() || hex.ended()) break;
  }
  if (!why.empty()) return why;
  // Records after the end record (two files joined with cat) are not read,
  // as no other tool reads them; a DOS editor's Ctrl-Z and blank lines are
  // no records.
  const size_t end_line = n;
  while (hex.ended() && i < text.size()) {
    const std::string_view line = next_line();
    if (line.find_first_not_of(" \t\x1A") != std::string_view::npos) {
      notes.push_back(at_line(n, "text after the end-of-file record (line " + std::to_string(end_line) +
                                     "), not read (srec_cat and intelhex end there too)"));
      break;
    }
  }
  // A transfer that stopped leaves a file like this: what it lost is not
  // known, so the user decides.
  if (!hex.ended() && !partial)
    return "no end-of-file record (:00000001FF) after line " + std::to_string(n) +
           ": the file may be cut off, as by a transfer that stopped; nothing read (--partial reads it "
           "as far as "
           "it goes)";
  if (hex.records() == 0) return "no data records";
  if (!hex.ended())
    notes.push_back("no end-of-file record: read as far as line " + std::to_string(n) +
                    " (--partial); what a cut-off transfer lost is not known");
  hex.add_notes(notes);
  out.bytes.assign(hex.image(), hex.image() + hex.extent());
  return {};
}

std::string read_container(Format f, const std::vector<uint8_t>& data, Module& out,
                           std::vector<std::string>& notes, bool partial) {
  out.bytes.clear();
  switch (f) {
    case Format::Raw:
      if (data.empty()) return "the file is empty";
      out.bytes.assign(data.begin(),
                       data.begin() + static_cast<long>(std::min<size_t>(data.size(), kRawBytes)));
      if (data.size() > kRawBytes)
        notes.push_back(std::to_string(data.size()) +
                        " bytes; modgen reads a raw file's first 512 (32 modes), and so does this");
      return {};
    case Format::Hex:
    case Format::ImageHex: return read_foreign_hex(data, partial, out, notes);
    case Format::Image:
      if (data.size() != kImageBytes)
        notes.push_back(bytes_text(data.size()) + "; an image has 2048" +
                        (data.size() > kImageBytes ? ": the bytes from 0800h are not read" : ""));
      out.bytes.assign(data.begin(),
                       data.begin() + static_cast<long>(std::min<size_t>(data.size(), kImageBytes)));
      return {};
    case Format::Bi2:
      if (data.empty()) return "the file is empty";
      if (data.size() != k2biBytes) notes.push_back(bytes_text(data.size()) + "; a 2bi file has 513");
      out.bytes.assign(data.begin(),
                       data.begin() + static_cast<long>(std::min<size_t>(data.size(), kRawBytes)));
      return {};
    case Format::Csv: break;
  }
  return "not a module";
}

std::vector<uint8_t> container_bytes(const Module& m, Format f, size_t bytes) {
  const std::vector<uint8_t> img = m.image();
  switch (f) {
    case Format::Raw: return std::vector<uint8_t>(img.begin(), img.begin() + static_cast<long>(bytes));
    case Format::Hex: {
      const int records =
          static_cast<int>(std::max<size_t>(1, (bytes + kRecordBytes - 1) / kRecordBytes));
      const std::string t = modgen::intel_hex_text(img.data(), records);
      return std::vector<uint8_t>(t.begin(), t.end());
    }
    case Format::Image:
      return img;  // NOLINT(performance-no-automatic-move): the image is kept for the other cases
    case Format::ImageHex: {
      const std::string t = modgen::intel_hex_text(img.data(), kImageBytes / kRecordBytes);
      return std::vector<uint8_t>(t.begin(), t.end());
    }
    case Format::Bi2: {
      std::vector<uint8_t> out(img.begin(), img.begin() + kRawBytes);
      out.push_back(0);
      return out;
    }
    case Format::Csv: break;
  }
  return {};
}

}  // namespace codeplug
