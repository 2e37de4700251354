#include "codeplug/formats.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

#include "codeplug/csv.h"
#include "modgen/datafile.h"
#include "modgen/image.h"
#include "pc/files.h"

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
    {Format::Image, "image", "the whole 2716 EPROM: 2048 bytes, mode n at 16 x (n - 1), the rest FFh"},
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
  const size_t slash = path.rfind('/');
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

std::string mode_list(const std::vector<int>& modes) {
  std::string out;
  for (size_t i = 0; i < modes.size(); ++i) {
    size_t j = i;
    while (j + 1 < modes.size() && modes[j + 1] == modes[j] + 1) ++j;
    if (!out.empty()) out += ',';
    out += std::to_string(modes[i]);
    if (j > i) out += "-" + std::to_string(modes[j]);
    i = j;
  }
  return out;
}

Outcome failed(std::string error) {
  Outcome o;
  o.ok = false;
  o.error = std::move(error);
  return o;
}

// Records of modgen's image: a fresh image is all FFh, so a record that a
// file does not reach reads as unused.
modgen::Image blank_image() {
  modgen::Image img{};
  std::memset(img.bytes(), 0xFF, modgen::kImageBytes);
  img.max_chan = 0;
  return img;
}

bool beyond_modes_used(const uint8_t* bytes, size_t n) {
  for (size_t i = kRawBytes; i < n; ++i)
    if (bytes[i] != 0xFF) return true;
  return false;
}

// modgen's HEX message as one line: "line 3: Checksum error in intel Hex
// file." where it names a line, else the text and the system's reason.
std::string hex_message(const modgen::FileMessage& m) {
  const std::string& d = m.detail;
  if (d.rfind("Line ", 0) == 0) {
    std::string line = d.substr(5);
    if (!line.empty() && line.back() == '.') line.pop_back();
    return "line " + line + ": " + m.text;
  }
  return d.empty() ? m.text : m.text + " (" + d + ")";
}

}  // namespace

const char* format_name(Format f) { return info(f).name; }
const char* format_summary(Format f) { return info(f).summary; }

std::optional<Format> format_by_name(std::string_view name) {
  for (const auto& i : kInfo)
    if (lower(name) == i.name) return i.f;
  return std::nullopt;
}

std::optional<Format> format_by_extension(std::string_view path) {
  const std::string ext = lower(extension(path));
  if (ext == ".hex") return Format::Hex;
  if (ext == ".bin" || ext == ".rom") return Format::Image;
  if (ext == ".2bi") return Format::Bi2;
  if (ext == ".csv") return Format::Csv;
  if (ext == ".raw") return Format::Raw;
  return std::nullopt;
}

FieldSet fields_of(Format f) {
  switch (f) {
    case Format::Bi2: return fields_of_2bi();
    case Format::Csv: return kAllFields;
    default: return fields_of_modgen();
  }
}

Detected detect_format(const std::vector<uint8_t>& d, std::string_view path) {
  Detected r;
  if (d.empty()) {
    r.why = "the file is empty";
    return r;
  }
  if (is_text(d)) {
    const std::string_view text(reinterpret_cast<const char*>(d.data()), d.size());
    if (starts_like_hex(d)) r.format = Format::Hex;
    else if (looks_like_csv(text)) r.format = Format::Csv;
    else if (lower(extension(path)) == ".csv") r.format = Format::Csv;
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

Outcome read_plug(const std::string& path, const ReadOptions& opt, Plug& out, Format* format) {
  pc::ReadResult rr = pc::read_file(path, kMaxInputBytes);
  if (!rr.ok()) return failed(rr.error);
  if (rr.truncated) return failed(path + ": larger than any code-plug file (over 4 MB)");
  return read_plug_bytes(path, rr.data, opt, out, format);
}

Outcome read_plug_bytes(const std::string& path, const std::vector<uint8_t>& data,
                        const ReadOptions& opt, Plug& out, Format* format) {
  Format f;
  if (opt.from) {
    f = *opt.from;
  } else {
    Detected det = detect_format(data, path);
    if (!det.format)
      return failed(path + ": cannot tell the format: " + det.why + "; say which with --from");
    f = *det.format;
  }
  if (format) *format = f;
  Outcome o;
  switch (f) {
    case Format::Raw: {
      modgen::Image img = blank_image();
      modgen::DataFileResult r = modgen::load_raw_bytes(img, data.data(), data.size(), false);
      if (!r.ok) return failed(path + ": " + r.message.text);
      if (data.size() > kRawBytes)
        o.notes.push_back(path + ": only the first 512 bytes (32 modes) are read");
      out = plug_from_modgen(img.bytes(), static_cast<size_t>(r.records) * kRecordBytes);
      break;
    }
    case Format::Hex:
    case Format::ImageHex: {
      modgen::Image img = blank_image();
      modgen::DataFileResult r = modgen::read_hex_data(img, path);
      if (!r.ok) return failed(path + ": " + hex_message(r.message));
      if (beyond_modes_used(img.bytes(), modgen::kImageBytes))
        o.notes.push_back(path + ": data beyond the 32 modes (from address 0200) is not read");
      out = plug_from_modgen(img.bytes(), kRawBytes);
      out.records = r.records;
      break;
    }
    case Format::Image: {
      if (data.size() != kImageBytes)
        o.notes.push_back(path + ": " + std::to_string(data.size()) + " bytes; an image has 2048");
      if (beyond_modes_used(data.data(), std::min<size_t>(data.size(), kImageBytes)))
        o.notes.push_back(path + ": data beyond the 32 modes (from byte 512) is not read");
      out = plug_from_modgen(data.data(), std::min<size_t>(data.size(), kRawBytes));
      break;
    }
    case Format::Bi2:
      if (data.empty()) return failed(path + ": the file is empty");
      out = plug_from_2bi(data.data(), data.size());
      break;
    case Format::Csv: {
      const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
      CsvRead r = plug_from_csv(text, opt.skip_bad, out);
      if (!r.ok) return failed(path + ": " + r.error);
      for (const auto& s : r.skipped) o.notes.push_back(path + ": skipped " + s);
      for (const auto& s : r.notes) o.notes.push_back(path + ": " + s);
      if (!r.renumbered.empty())
        o.notes.push_back(path + ": rows become modes in the order of Location (" + r.renumbered + ")");
      break;
    }
  }
  return o;
}

namespace {

// Reads what a format holds back, to say what the target could not keep.
Plug decoded_back(Format f, const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& image) {
  Plug p;
  switch (f) {
    case Format::Bi2: return plug_from_2bi(bytes.data(), bytes.size());
    case Format::Csv: {
      plug_from_csv(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), false, p);
      return p;
    }
    default: return plug_from_modgen(image.data(), image.size());
  }
}

void report_losses(const Plug& in, const Plug& back, Format f, const std::string& path, int modes,
                   std::vector<std::string>& notes) {
  std::map<Field, std::vector<int>> lost;
  std::map<Field, std::string> written;
  std::vector<int> left_out;
  for (const Difference& d : compare(in, back)) {
    if (d.field == kFieldUsed) {
      left_out.push_back(d.mode);
      continue;
    }
    lost[d.field].push_back(d.mode);
    written.emplace(d.field, d.b);
  }
  const std::string fmt = format_name(f);
  if (!left_out.empty())
    notes.push_back(path + ": mode" + (left_out.size() > 1 ? "s " : " ") + mode_list(left_out) +
                    " not written (" + std::to_string(modes) + " modes)");
  for (const auto& [field, list] : lost)
    notes.push_back(path + ": " + fmt + " cannot hold the " + field_name(field) + " of mode" +
                    (list.size() > 1 ? "s " : " ") + mode_list(list) + " (written as " + written[field] +
                    (list.size() > 1 ? ", ..." : "") + ")");
}

}  // namespace

Outcome encode_plug(const Plug& p, Format f, int modes, const std::string& path,
                    std::vector<uint8_t>& bytes) {
  Outcome o;
  if (modes <= 0) modes = std::max(1, modes_in_use(p));
  modes = std::min(modes, kModes);
  std::vector<uint8_t> image;
  Plug kept = p;
  if (f == Format::Raw || f == Format::Hex)
    for (int i = modes; i < kModes; ++i) kept.modes[static_cast<size_t>(i)] = Mode{};
  switch (f) {
    case Format::Raw:
    case Format::Hex:
    case Format::Image:
    case Format::ImageHex: {
      if (std::string why = modes_to_modgen_image(kept, image); !why.empty()) return failed(path + ": " + why);
      if (f == Format::Raw) {
        bytes.assign(image.begin(), image.begin() + modes * kRecordBytes);
      } else if (f == Format::Image) {
        bytes = image;
      } else {
        modgen::Image img{};
        std::memcpy(img.bytes(), image.data(), image.size());
        img.max_chan = static_cast<uint16_t>(modes - 1);
        const std::string text = f == Format::Hex ? modgen::intel_hex_text(img)
                                                  : modgen::intel_hex_text(image.data(), 128);
        bytes.assign(text.begin(), text.end());
      }
      image.resize(kRawBytes);
      break;
    }
    case Format::Bi2:
      if (std::string why = plug_to_2bi(p, bytes); !why.empty()) return failed(path + ": " + why);
      break;
    case Format::Csv: {
      // Only what the radio can do, as a CSV file is read: a mode that could
      // not be read back is not written.
      for (int i = 0; i < kModes; ++i) {
        uint8_t rec[kRecordBytes];
        if (std::string why = mode_to_modgen(p.modes[static_cast<size_t>(i)], rec); !why.empty())
          return failed(path + ": mode " + std::to_string(i + 1) + ": " + why);
      }
      std::vector<std::string> moved;
      const std::string text = plug_to_csv(p, &moved);
      bytes.assign(text.begin(), text.end());
      if (!moved.empty()) {
        std::string list;
        for (size_t i = 0; i < moved.size(); ++i)
          list += (i ? (i + 1 == moved.size() ? " and " : ", ") : "") + moved[i];
        o.notes.push_back(path + ": CHIRP has no column for the " + list + "; kept in Comment");
      }
      break;
    }
  }
  std::vector<int> csv_gaps;
  if (f == Format::Csv)
    for (int i = 0; i < modes_in_use(p); ++i)
      if (!p.modes[static_cast<size_t>(i)].used) csv_gaps.push_back(i + 1);
  if (csv_gaps.empty()) {
    report_losses(p, decoded_back(f, bytes, image), f, path, modes, o.notes);
  } else {
    o.notes.push_back(path + ": mode" + (csv_gaps.size() > 1 ? "s " : " ") + mode_list(csv_gaps) +
                      " unused; read back, the rows after them become the modes before");
  }
  if (f == Format::Raw || f == Format::Hex) {
    std::vector<int> gaps;
    for (int i = 0; i < modes; ++i)
      if (!kept.modes[static_cast<size_t>(i)].used) gaps.push_back(i + 1);
    if (!gaps.empty())
      o.notes.push_back(path + ": mode" + (gaps.size() > 1 ? "s " : " ") + mode_list(gaps) +
                        " unused (all FFh) among the modes written; modgen loads them as modes");
  }
  return o;
}

Outcome write_plug(const std::string& path, const Plug& p, Format f, int modes) {
  std::vector<uint8_t> bytes;
  Outcome o = encode_plug(p, f, modes, path, bytes);
  if (!o.ok) return o;
  std::string error;
  if (!pc::save_file(path, bytes.data(), bytes.size(), &error)) return failed(error);
  return o;
}

}  // namespace codeplug
