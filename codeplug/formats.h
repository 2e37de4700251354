// The file formats codeplug reads and writes: five containers of one module
// (its bytes as they stand in the EPROM) and CHIRP's CSV of values; how an
// input's format is told from its contents; and a module's bytes in and out
// of each container. Pure: bytes in memory in, bytes out.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codeplug/plug.h"

namespace codeplug {

enum class Format { Raw, Hex, Image, ImageHex, Bi2, Csv };
inline constexpr Format kFormats[] = {Format::Raw,      Format::Hex, Format::Image,
                                      Format::ImageHex, Format::Bi2, Format::Csv};

const char* format_name(Format f);     // "raw", "hex", "image", "image-hex", "2bi", "csv"
const char* format_summary(Format f);  // one line for `codeplug formats`
// The names, and the aliases "bin" (image) and "ihex" (hex), in any case.
std::optional<Format> format_by_name(std::string_view name);
// .hex/.ihx/.ihex hex, .bin/.rom image, .2bi 2bi, .csv csv, .raw raw (any case).
std::optional<Format> format_by_extension(std::string_view path);

bool is_container(Format f);  // all but csv
// The bytes a container holds: 512 for raw, hex and 2bi, 2048 for the images.
size_t capacity(Format f);
// The layout a container's module is read and written in: modgen's for raw
// and hex, plugedit's for 2bi, `asked` (else modgen's) for the images.
Layout layout_of(Format f, std::optional<Layout> asked);

struct Detected {
  std::optional<Format> format;
  std::string why;          // when there is no format: why the contents do not tell
  bool unreadable = false;  // text that no format reads (--from would not help)
  std::string note;         // what the reader should be told: a name decided against the contents
};
// First from the names codeplug writes its modules under, where the size
// fits: .raw is raw whatever its bytes up to 512 (a module may hold any
// bytes, text included; a note says when they are text), a .bin or .rom of 2048 bytes an image, a .2bi
// of 513 bytes ending in zero a 2bi file. Else from the contents: a CHIRP header (whatever bytes its
// cells hold), Intel HEX text, 513 bytes ending in the table's trailing zero, 2048 bytes, else raw
// records up to 512 bytes. Text in UTF-8 or in UTF-16 with its byte-order mark is never a raw module: it
// is CSV only under a .csv name, else no format.
Detected detect_format(const std::vector<uint8_t>& data, std::string_view name);

// Text in UTF-16 behind its byte-order mark (PowerShell's ">", a
// spreadsheet's "Unicode text"), as UTF-8 without the mark.
struct Utf16Text {
  const char* encoding = nullptr;  // "UTF-16LE" or "UTF-16BE"; null: no such text
  std::vector<uint8_t> utf8;
  std::string error;  // why the text cannot be read ("" when it can)
};
// Bytes that begin with a UTF-16 byte-order mark and are mostly printable
// text in it, or that are ASCII text in UTF-16 without a mark (every unit);
// else no encoding (a module may begin FF FE too).
Utf16Text utf16_text(const std::vector<uint8_t>& data);

// A module: its bytes from address 0 as the container held them (up to
// 2048); what lies beyond them reads FFh, the EPROM's blank.
struct Module {
  std::vector<uint8_t> bytes;
  Layout layout = Layout::Modgen;
  uint8_t at(size_t i) const { return i < bytes.size() ? bytes[i] : 0xFF; }
  // 2048 bytes, FFh-padded.
  std::vector<uint8_t> image() const;
};

// The module a container's bytes hold ("" or what is wrong, without the
// file's name); `notes` gets what the reader passed over. HEX is read as
// other tools write it too (see read_foreign_hex); a HEX file without its
// end record is refused unless `partial`.
std::string read_container(Format f, const std::vector<uint8_t>& data, Module& out,
                           std::vector<std::string>& notes, bool partial = false);

// Intel HEX from any tool, into the 2048-byte image: upper- and lower-case
// digits, blank lines and blanks at line ends, data records of length 0 in
// the middle (passed over, as srec_cat does, with a note), records that
// overlap with the same bytes. Refused, naming the line: a bad record, a
// checksum, an address beyond the image, overlapping records with different
// bytes (naming both lines), no end record unless `partial`. modgen's own
// reader (modgen/datafile) keeps modgen's rules; this one is codeplug's.
std::string read_foreign_hex(const std::vector<uint8_t>& text, bool partial, Module& out,
                             std::vector<std::string>& notes);
// The container's bytes of the module's first `bytes` bytes (raw and hex:
// whole records of them, at least one; the others take their capacity),
// padded with FFh.
std::vector<uint8_t> container_bytes(const Module& m, Format f, size_t bytes);

// The first byte at or after `from` that is not FFh, or nullopt.
std::optional<size_t> first_data_byte(const Module& m, size_t from);

// Input files larger than this are refused unread (no format is near it).
inline constexpr size_t kMaxInputBytes = 4u << 20;

}  // namespace codeplug
