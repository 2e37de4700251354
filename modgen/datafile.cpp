// The data files' bytes: the HEX text, the format a file shows, the loads
// of a raw file's and a HEX file's bytes into an image. No file is opened
// here (datafile_io.cpp reads and writes them).
#include "modgen/datafile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace modgen {

namespace {

constexpr size_t kRecordBytes = sizeof(x_channel_rec);
// The longest well-formed record: ":", count, address, type, 255 data
// bytes and the checksum. Anything longer cannot be a record.
constexpr size_t kMaxHexLine = 1 + 2 * (1 + 2 + 1 + 255 + 1);

DataFileResult failure(int x, int y, const char* text, const char* prompt, std::string detail,
                       std::string reason) {
  DataFileResult r;
  r.ok = false;
  r.message = FileMessage{x, y, text, prompt, std::move(detail)};
  r.reason = std::move(reason);
  return r;
}

// The HEX content errors stand at (2, 2) with io_prompt's standard prompt.
DataFileResult hex_failure(const char* text, long line) {
  return failure(2, 2, text, "", "Line " + std::to_string(line) + ".", {});
}

// ---- reading -------------------------------------------------------------

// Lines of a text file's bytes, ended by CR LF, LF or CR.
class LineReader {
 public:
  explicit LineReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

  enum class Got { line, too_long, end };

  // The next line without its end. A line longer than `max` is not split:
  // the rest of it is read and dropped, and it is reported as too long (its
  // first `max` characters in `line`) unless all that was dropped is white
  // space. A CR, or a run of them, before an LF belongs to the line's end.
  Got next(std::string& line, size_t max) {
    line.clear();
    int c = get();
    if (c < 0) return Got::end;
    bool dropped_text = false;
    while (c >= 0 && c != '\n' && c != '\r') {
      if (line.size() < max)
        line.push_back(static_cast<char>(c));
      else if (c != ' ' && c != '\t')
        dropped_text = true;
      c = get();
    }
    if (c == '\r') {
      while (peek() == '\r') get();
      if (peek() == '\n') get();
    }
    return dropped_text ? Got::too_long : Got::line;
  }

 private:
  int peek() const { return pos_ < bytes_.size() ? bytes_[pos_] : -1; }
  int get() {
    int c = peek();
    if (c >= 0) ++pos_;
    return c;
  }

  const std::vector<uint8_t>& bytes_;
  size_t pos_ = 0;
};

// The Intel HEX reader's state across records.
class HexLoader {
 public:
  explicit HexLoader(Image& img) : img_(img) {}

  enum class Step { more, done };

  // Takes one line (without its end); `too_long` when the line did not fit
  // the reader. On an error the result carries the message and the reading
  // stops.
  Step line(std::string text, bool too_long) {
    ++line_;
    // Other tools pad their lines; what follows the checksum may be blank.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    if (text.empty() || text[0] != ':') return stop(kMsgBadHeader);
    // A record is complete, all hex digits, and exactly as long as its count
    // says; anything else cannot be verified and is refused like a bad sum.
    if (too_long) return stop(kMsgChecksum);
    int count = byte_at(text, 0);
    if (count == 0) return Step::done;  // an end record, whatever its type
    if (count < 0 || text.size() != 1 + 2 * (5 + static_cast<size_t>(count))) return stop(kMsgChecksum);
    uint8_t bytes[4 + 255 + 1];
    unsigned sum = 0;
    for (int i = 0; i < count + 5; ++i) {
      int b = byte_at(text, i);
      if (b < 0) return stop(kMsgChecksum);
      bytes[i] = static_cast<uint8_t>(b);
      sum += static_cast<unsigned>(b);
    }
    if (sum % 256 != 0) return stop(kMsgChecksum);

    const unsigned address = bytes[1] * 256u + bytes[2];
    const uint8_t* data = bytes + 4;
    switch (bytes[3]) {
      case 0x00:
        // Only a zero base maps onto the image; the image is 2048 bytes.
        if (base_nonzero_ || address + static_cast<unsigned>(count) > kImageBytes)
          return stop(kMsgRange);
        std::memcpy(img_.bytes() + address, data, static_cast<size_t>(count));
        ++result_.records;
        result_.extent = std::max(result_.extent, static_cast<int>(address) + count);
        return Step::more;
      case 0x01: return Step::done;
      case 0x02:  // extended segment address
      case 0x04:  // extended linear address
        base_nonzero_ = std::any_of(data, data + count, [](uint8_t b) { return b != 0; });
        return Step::more;
      case 0x03:  // start addresses: nothing for an EPROM image
      case 0x05: return Step::more;
      default: return stop(kMsgType);
    }
  }

  DataFileResult& result() { return result_; }

 private:
  // Byte i of the record after the ":", or -1 when the line ends first.
  static int byte_at(const std::string& text, int i) {
    size_t pos = 1 + 2 * static_cast<size_t>(i);
    if (pos >= text.size()) return -1;
    return hexstr2dec(text.c_str() + pos);  // the terminating NUL stops it
  }

  Step stop(const char* msg) {
    int kept = result_.records;
    result_ = hex_failure(msg, line_);
    result_.records = kept;
    return Step::done;
  }

  Image& img_;
  long line_ = 0;  // of the file, from 1
  bool base_nonzero_ = false;
  DataFileResult result_;
};

}  // namespace

// Raw-file and open messages stand at (5, 1) with their own prompt.
DataFileResult file_failure(const char* text, FailureReason why) {
  return failure(5, 1, text, kPromptAnyKey, std::move(why.shown), std::move(why.logged));
}

// ---- writing -------------------------------------------------------------

std::string intel_hex_text(const uint8_t* bytes, int records) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(static_cast<size_t>(records + 1) * 45);
  auto put = [&](unsigned b, unsigned& sum) {
    out.push_back(digits[(b >> 4) & 15]);
    out.push_back(digits[b & 15]);
    sum += b;
  };
  for (int m = 0; m < records; ++m) {
    const unsigned address = 16u * static_cast<unsigned>(m);
    const uint8_t* data = bytes + address;
    unsigned sum = 0;
    out.push_back(':');
    put(0x10, sum);
    put(address >> 8, sum);
    put(address & 0xFF, sum);
    put(0x00, sum);
    for (size_t i = 0; i < kRecordBytes; ++i) put(data[i], sum);
    unsigned unused = 0;
    put((256 - sum % 256) % 256, unused);
    out += "\r\n";
  }
  out += ":00000001FF\r\n";
  return out;
}

std::string intel_hex_text(const Image& img) { return intel_hex_text(img.bytes(), modes_in_use(img)); }

// ---- reading -------------------------------------------------------------

bool is_intel_hex_name(const std::string& name) {
  // The first "." of the file name itself: a dot in a folder name ("../",
  // "old.v2/") says nothing about the file's format.
  auto slash = name.rfind('/');
  auto dot = name.find('.', slash == std::string::npos ? 0 : slash + 1);
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext == ".HEX";
}

namespace {

int hex_digit_any_case(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool starts_with_a_hex_record(const uint8_t* d, size_t n) {
  size_t end = 0;
  while (end < n && d[end] != '\r' && d[end] != '\n') ++end;
  if (end == n && n >= kFormatProbeBytes) return false;  // the line goes on unseen
  while (end > 0 && (d[end - 1] == ' ' || d[end - 1] == '\t')) --end;
  if (end < 11 || d[0] != ':' || end % 2 == 0) return false;
  unsigned sum = 0;
  for (size_t i = 1; i < end; i += 2) {
    int hi = hex_digit_any_case(d[i]), lo = hex_digit_any_case(d[i + 1]);
    if (hi < 0 || lo < 0) return false;
    sum += static_cast<unsigned>(hi * 16 + lo);
  }
  const size_t count = static_cast<size_t>(hex_digit_any_case(d[1]) * 16 + hex_digit_any_case(d[2]));
  return end == 1 + 2 * (count + 5) && sum % 256 == 0;
}

// A control code no text holds, or a byte that is not part of UTF-8. A
// sequence cut off by the end of what was read is not held against it.
bool holds_binary(const uint8_t* d, size_t n) {
  for (size_t i = 0; i < n;) {
    const uint8_t c = d[i];
    if (c < 0x80) {
      const bool text = c >= 0x20 || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' ||
                        c == 0x1A;  // the DOS end-of-file mark
      if (!text || c == 0x7F) return true;
      ++i;
      continue;
    }
    size_t len = c >= 0xC2 && c <= 0xDF   ? 2
                 : c >= 0xE0 && c <= 0xEF ? 3
                 : c >= 0xF0 && c <= 0xF4 ? 4
                                          : 0;
    if (len == 0) return true;
    for (size_t k = 1; k < len; ++k) {
      if (i + k >= n) return false;
      if ((d[i + k] & 0xC0) != 0x80) return true;
    }
    i += len;
  }
  return false;
}

}  // namespace

std::optional<FileFormat> plain_format(const uint8_t* data, size_t n) {
  n = std::min(n, kFormatProbeBytes);
  if (starts_with_a_hex_record(data, n)) return FileFormat::hex;
  if (holds_binary(data, n)) return FileFormat::raw;
  return std::nullopt;
}

DataFileResult load_raw_bytes(Image& img, const uint8_t* data, size_t n, bool read_failed) {
  n = std::min(n, kMaxRawBytes);
  if (n == 0) return read_failed ? file_failure(kMsgOpenRead) : file_failure(kMsgEmpty);
  std::memcpy(img.bytes(), data, n);
  const int records = static_cast<int>((n + kRecordBytes - 1) / kRecordBytes);
  img.max_chan = static_cast<uint16_t>(records - 1);
  DataFileResult r;
  r.records = records;
  return r;
}

DataFileResult load_hex_bytes(Image& img, const std::vector<uint8_t>& data) {
  LineReader lines(data);
  HexLoader loader(img);
  std::string line;
  for (;;) {
    LineReader::Got got = lines.next(line, kMaxHexLine);
    if (got == LineReader::Got::end) break;
    if (loader.line(line, got == LineReader::Got::too_long) == HexLoader::Step::done) break;
  }
  return loader.result();
}

int hexstr2dec(const char* s) {
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  int hi = digit(s[0]);
  if (hi < 0) return -1;
  int lo = digit(s[1]);
  if (lo < 0) return -1;
  return hi * 16 + lo;
}

}  // namespace modgen
