// Data files of the module image: the raw file (the mode records byte for
// byte) and the Intel HEX file (one 16-byte data record per mode).
//
// These functions only read and write files; they never draw. Each returns a
// DataFileResult, and the screens show a failure like this:
//
//   if (!r.ok) {
//     open window::kError; write r.message.text at interior (r.message.x, r.message.y);
//     write r.message.detail, if any, on the row below it;
//     io_prompt(r.message.prompt);   // "" gives io_prompt's standard text
//     close the window;
//   }
//
// A result with ok set never carries a message: nothing is shown. The screens
// ask for the file name themselves; an empty name does nothing (ok, no
// message), as after Escape at the prompt.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "modgen/image.h"

namespace modgen {

// A message for the error window (window::kError).
struct FileMessage {
  int x = 0;           // interior column of the text
  int y = 0;           // interior row of the text
  std::string text;    // e.g. "Error opening datafile for reading."
  std::string prompt;  // text for io_prompt; empty means its standard text
  std::string detail;  // the line below the text: the system's reason
                       // ("No space left on device") or, for a HEX record,
                       // where it is ("Line 3."); may be empty
};

struct DataFileResult {
  bool ok = true;       // false: show `message`
  FileMessage message;  // set only when !ok
  std::string reason;   // what the system said, with the path, for logs; the
                        // screens show it without the path as message.detail
  int records = 0;      // records written, or records stored by a read
  int extent = 0;       // HEX reads: one past the highest byte a record stored
};

// The system's reason for a failure: shown alone, logged with the path.
struct FailureReason {
  std::string shown, logged;
};
// A failed result with a raw-file or open message and its reason.
DataFileResult file_failure(const char* text, FailureReason why = {});

// The most of a raw file that is read: 32 records.
inline constexpr size_t kMaxRawBytes = kMaxModes * sizeof(x_channel_rec);

// The message texts, for screens and tests.
inline constexpr const char* kMsgOpenWrite = "Error opening datafile for writing.";
inline constexpr const char* kMsgWrite = "Error writing datafile.";
inline constexpr const char* kMsgOpenRead = "Error opening datafile for reading.";
inline constexpr const char* kMsgEmpty = "Datafile is empty.";
inline constexpr const char* kMsgBadHeader = "Bad header in intel Hex file.";
inline constexpr const char* kMsgChecksum = "Checksum error in intel Hex file.";
inline constexpr const char* kMsgRange = "Address out of range in intel Hex file.";
inline constexpr const char* kMsgType = "Bad record type in intel Hex file.";
inline constexpr const char* kPromptAnyKey = "Press any key to continue.";

// Writes records 0 to max_chan as a raw file. The old file at `path` is
// replaced only once the new one is completely on disk; on any failure it is
// left as it was and no temporary file remains.
DataFileResult write_raw_data(const Image& img, const std::string& path);
DataFileResult write_raw_data(const std::string& path);  // the program's image

// Writes records 0 to max_chan as Intel HEX (CR LF line ends, upper-case
// digits, ":00000001FF" last), with the same safe replacement.
DataFileResult write_intel_hex(const Image& img, const std::string& path);
DataFileResult write_intel_hex(const std::string& path);

// The text write_intel_hex writes.
std::string intel_hex_text(const Image& img);
// The same form for `records` 16-byte records of `bytes` from address 0
// (a whole 2716 is 128 records), then the end record.
std::string intel_hex_text(const uint8_t* bytes, int records);

// True when the upper-cased file name, from its first ".", is ".HEX". Only
// the last path component counts, so "../m.hex" is HEX and "DATA.HEX.BAK" raw.
bool is_intel_hex_name(const std::string& name);

enum class FileFormat { raw, hex };

// The format the first n bytes of a file plainly show: hex when its first
// line is one whole Intel HEX record (checksum right, digits of either case),
// raw when they hold bytes no text file holds (control codes other than white
// space, bytes that are not UTF-8), nothing when they show neither. The
// screens ask which way to read a file whose name says otherwise.
std::optional<FileFormat> plain_format(const uint8_t* data, size_t n);
// How many of a file's first bytes plain_format needs to see.
inline constexpr size_t kFormatProbeBytes = 4096;

// Reads the file in the format its name gives (is_intel_hex_name). The file
// is opened by the name as typed.
DataFileResult read_file_data(Image& img, const std::string& name);
DataFileResult read_file_data(const std::string& name);

// Loads up to 32 records from record 0 onward and sets max_chan from their
// number; a short last block counts as a record and keeps the rest of its
// record. An empty file changes nothing and reports kMsgEmpty.
DataFileResult read_raw_data(Image& img, const std::string& name);
DataFileResult read_raw_data(const std::string& name);

// What read_raw_data does with the bytes it got: `n` bytes of the file,
// `read_failed` when reading stopped on an I/O error.
DataFileResult load_raw_bytes(Image& img, const uint8_t* data, size_t n, bool read_failed);

// Loads the data records of an Intel HEX file. Each record is checked whole
// (digits, length, checksum, type, address) before any of its bytes is
// stored; the first bad record stops the reading with its message and its
// line number, and the records before it stay loaded. White space after a
// record (spaces, tabs, extra CRs before the LF) is allowed, of any length;
// other text there makes it a bad record. max_chan is not changed.
DataFileResult read_hex_data(Image& img, const std::string& name);
DataFileResult read_hex_data(const std::string& name);
// What read_hex_data does with the bytes of the file.
DataFileResult load_hex_bytes(Image& img, const std::vector<uint8_t>& data);

// Value 0-255 of the two upper-case hex digits s[0], s[1]; -1 when either is
// not "0"-"9" or "A"-"F". s[1] is not looked at when s[0] is not a digit, so
// a string that ends after s[0] is safe.
int hexstr2dec(const char* s);

}  // namespace modgen
