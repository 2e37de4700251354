#include "codeplug/formats.h"

#include <algorithm>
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
    {Format::ImageHex, "image-hex", "the same 2048 bytes as Intel HEX: 128 records at 0000-07F0, end record"},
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

// modgen's HEX message as one line: "line 3: Checksum error in intel Hex
// file." where it names a line, else the text.
std::string hex_message(const modgen::FileMessage& m) {
  const std::string& d = m.detail;
  if (d.rfind("Line ", 0) == 0) {
    std::string line = d.substr(5);
    if (!line.empty() && line.back() == '.') line.pop_back();
    return "line " + line + ": " + m.text;
  }
  return d.empty() ? m.text : m.text + " (" + d + ")";
}

// Intel HEX allows digits of either case; modgen's reader takes upper case
// only and reports lower case as a checksum error.
bool upper_case_digits(std::vector<uint8_t>& d) {
  bool any = false;
  for (uint8_t& c : d)
    if (c >= 'a' && c <= 'f') {
      c = static_cast<uint8_t>(c - 'a' + 'A');
      any = true;
    }
  return any;
}

// A byte-order mark (an editor's "UTF-8") and blanks at line ends are no
// part of any record; modgen's reader reports them as a bad header.
bool without_text_padding(std::vector<uint8_t>& d) {
  const size_t n = d.size();
  std::vector<uint8_t> out;
  out.reserve(n);
  size_t i = n >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF ? 3 : 0;
  for (; i < n; ++i) {
    if (d[i] == '\r' || d[i] == '\n')
      while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
    out.push_back(d[i]);
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
  const bool changed = out.size() != n;
  d = std::move(out);
  return changed;
}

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

Detected detect_format(const std::vector<uint8_t>& d, std::string_view name) {
  Detected r;
  if (d.empty()) {
    r.why = "the file is empty";
    return r;
  }
  const std::string_view text(reinterpret_cast<const char*>(d.data()), d.size());
  if (looks_like_csv(text)) {
    r.format = Format::Csv;
    return r;
  }
  if (is_text(d) || (mostly_text(d) && d.size() != kImageBytes && d.size() != k2biBytes)) {
    if (starts_like_hex(d)) r.format = Format::Hex;
    else if (lower(extension(name)) == ".csv") r.format = Format::Csv;
    else r.why = "text that is neither Intel HEX nor CHIRP CSV (no Location,... header)";
    return r;
  }
  if (d.size() == k2biBytes && d.back() == 0) r.format = Format::Bi2;
  else if (d.size() == kImageBytes) r.format = Format::Image;
  else if (d.size() <= kRawBytes) r.format = Format::Raw;
  else if (d.size() == k2biBytes)
    r.why = "513 bytes, but the last is not the zero that ends a 2bi file";
  else
    r.why = std::to_string(d.size()) + " bytes: neither raw (up to 512), 2bi (513) nor image (2048)";
  return r;
}

std::string read_container(Format f, const std::vector<uint8_t>& data, Module& out,
                           std::vector<std::string>& notes) {
  out.bytes.clear();
  switch (f) {
    case Format::Raw:
      if (data.empty()) return "the file is empty";
      out.bytes.assign(data.begin(), data.begin() + static_cast<long>(std::min<size_t>(data.size(), kRawBytes)));
      if (data.size() > kRawBytes)
        notes.push_back(std::to_string(data.size()) +
                        " bytes; modgen reads a raw file's first 512 (32 modes), and so does this");
      return {};
    case Format::Hex:
    case Format::ImageHex: {
      modgen::Image img{};
      std::memset(img.bytes(), 0xFF, modgen::kImageBytes);
      std::vector<uint8_t> text = data;
      if (upper_case_digits(text))
        notes.push_back("lower-case hex digits, read as upper case (modgen reports them as a checksum error; "
                        "codeplug writes upper case)");
      if (without_text_padding(text))
        notes.push_back("a byte-order mark or blanks at line ends, passed over (modgen reports them as a bad "
                        "header; codeplug writes neither)");
      modgen::DataFileResult r = modgen::load_hex_bytes(img, text);
      if (!r.ok) return hex_message(r.message);
      if (r.records == 0) return "no data records";
      out.bytes.assign(img.bytes(), img.bytes() + r.extent);
      return {};
    }
    case Format::Image:
      if (data.size() != kImageBytes)
        notes.push_back(std::to_string(data.size()) + " bytes; an image has 2048" +
                        (data.size() > kImageBytes ? ": the bytes from 0800h are not read" : ""));
      out.bytes.assign(data.begin(), data.begin() + static_cast<long>(std::min<size_t>(data.size(), kImageBytes)));
      return {};
    case Format::Bi2:
      if (data.empty()) return "the file is empty";
      if (data.size() != k2biBytes)
        notes.push_back(std::to_string(data.size()) + " bytes; a 2bi file has 513");
      out.bytes.assign(data.begin(), data.begin() + static_cast<long>(std::min<size_t>(data.size(), kRawBytes)));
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
      const int records = static_cast<int>(std::max<size_t>(1, (bytes + kRecordBytes - 1) / kRecordBytes));
      const std::string t = modgen::intel_hex_text(img.data(), records);
      return std::vector<uint8_t>(t.begin(), t.end());
    }
    case Format::Image: return img;  // NOLINT(performance-no-automatic-move): the image is kept for the other cases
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
