// The file formats codeplug reads and writes, how an input's format is told
// from its contents, and reading and writing whole files.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codeplug/plug.h"

namespace codeplug {

enum class Format { Raw, Hex, Image, ImageHex, Bi2, Csv };
inline constexpr Format kFormats[] = {Format::Raw, Format::Hex, Format::Image,
                                      Format::ImageHex, Format::Bi2, Format::Csv};

const char* format_name(Format f);        // "raw", "hex", "image", "image-hex", "2bi", "csv"
const char* format_summary(Format f);     // one line for `codeplug formats`
std::optional<Format> format_by_name(std::string_view name);
// .hex hex, .bin/.rom image, .2bi 2bi, .csv csv, .raw raw (any case).
std::optional<Format> format_by_extension(std::string_view path);
// What a format holds of a mode.
FieldSet fields_of(Format f);

struct Detected {
  std::optional<Format> format;
  std::string why;  // when there is no format: why the contents do not tell
};
// From the contents: HEX text, a CHIRP header, 513 bytes ending in the
// table's trailing zero, 2048 bytes, else raw records up to 512 bytes. Text
// that is neither is taken as CSV only under a .csv name.
Detected detect_format(const std::vector<uint8_t>& data, std::string_view path);

struct Outcome {
  bool ok = true;
  std::string error;               // "<file>: row 7: ..." / "<file>: <reason>"
  std::vector<std::string> notes;  // warnings for stderr, each naming the file
};

struct ReadOptions {
  std::optional<Format> from;
  bool skip_bad = false;
};

// Reads a file into modes. `format` gets the format it was read as.
Outcome read_plug(const std::string& path, const ReadOptions& opt, Plug& out, Format* format = nullptr);
// The same for bytes already in memory; HEX is read from `path` (the file
// these bytes came from).
Outcome read_plug_bytes(const std::string& path, const std::vector<uint8_t>& data,
                        const ReadOptions& opt, Plug& out, Format* format = nullptr);

// The bytes of a format for these modes. modes: the records raw and hex
// write (0: the modes in use, at least 1).
Outcome encode_plug(const Plug& p, Format f, int modes, const std::string& path,
                    std::vector<uint8_t>& bytes);

// Writes the file through a temporary file and a rename: after a failure
// the old file is as it was, or absent.
Outcome write_plug(const std::string& path, const Plug& p, Format f, int modes = 0);

// Input files larger than this are refused unread (no format is near it).
inline constexpr size_t kMaxInputBytes = 4u << 20;

}  // namespace codeplug
