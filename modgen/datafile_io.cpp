// The reads and writes of the data files on disk (datafile.h): through
// pc/files, whose saves never leave half a file.
#include "modgen/datafile.h"
#include "modgen/program_image.h"

#include <cstring>
#include <utility>

#include "pc/files.h"

namespace modgen {

namespace {

// Far more than the HEX form of any image; a longer file is read this far.
constexpr size_t kMaxHexFile = 16u << 20;
constexpr size_t kRecordBytes = sizeof(x_channel_rec);

// The system's reason for a failure on `path`: shown alone, logged with the path.
using Reason = FailureReason;
Reason system_reason(const std::string& path, int err) {
  return {std::strerror(err), path + ": " + std::strerror(err)};
}

// The same for a failed read, in the read's own words where it has them (a
// FIFO or a device is refused unread: not "Invalid argument").
Reason read_reason(const std::string& path, const pc::ReadResult& f) {
  const std::string prefix = path + ": ";
  if (f.error.rfind(prefix, 0) == 0) return {f.error.substr(prefix.size()), f.error};
  return system_reason(path, f.err_no);
}

// ---- safe saving -------------------------------------------------------

// pc::SaveFile writes a temporary file beside the target and renames it over
// the old name only once all of it is on the disk. A failure to start (the
// folder is missing or not writable, the name is a folder or a device) is
// the opening error; anything later is a write error. Either way the old
// file is as it was.
DataFileResult save(const std::string& path, const void* data, size_t n, int records) {
  if (path.empty()) return {};
  pc::SaveFile f(path);
  if (!f.ok()) return file_failure(kMsgOpenWrite, {f.reason(), f.error()});
  if (!f.write(data, n) || !f.commit()) return file_failure(kMsgWrite, {f.reason(), f.error()});
  DataFileResult r;
  r.records = records;
  return r;
}

}  // namespace

// ---- writing -------------------------------------------------------------

DataFileResult write_raw_data(const Image& img, const std::string& path) {
  const int modes = modes_in_use(img);
  return save(path, img.bytes(), static_cast<size_t>(modes) * kRecordBytes, modes);
}

DataFileResult write_raw_data(const std::string& path) { return write_raw_data(image(), path); }

DataFileResult write_intel_hex(const Image& img, const std::string& path) {
  const std::string text = intel_hex_text(img);
  return save(path, text.data(), text.size(), modes_in_use(img));
}

DataFileResult write_intel_hex(const std::string& path) { return write_intel_hex(image(), path); }

// ---- reading -------------------------------------------------------------

DataFileResult read_file_data(Image& img, const std::string& name) {
  if (name.empty()) return {};
  return is_intel_hex_name(name) ? read_hex_data(img, name) : read_raw_data(img, name);
}

DataFileResult read_file_data(const std::string& name) { return read_file_data(image(), name); }

DataFileResult read_raw_data(Image& img, const std::string& name) {
  // The records after the 32nd are not read; an I/O error keeps those before it.
  pc::ReadResult f = pc::read_file(name, kMaxRawBytes);
  const Reason reason = read_reason(name, f);
  if (!f.ok() && !f.read_failed) return file_failure(kMsgOpenRead, reason);
  DataFileResult r = load_raw_bytes(img, f.data.data(), f.data.size(), f.read_failed);
  if (f.read_failed && r.reason.empty()) {
    r.reason = reason.logged;
    if (!r.ok) r.message.detail = reason.shown;
  }
  return r;
}

DataFileResult read_raw_data(const std::string& name) { return read_raw_data(image(), name); }

DataFileResult read_hex_data(Image& img, const std::string& name) {
  pc::ReadResult f = pc::read_file(name, kMaxHexFile);
  // An I/O error before the first byte is a file that cannot be read; a
  // later one ends the reading like the end of the file.
  if (!f.ok() && f.data.empty()) return file_failure(kMsgOpenRead, read_reason(name, f));
  return load_hex_bytes(img, f.data);
}

DataFileResult read_hex_data(const std::string& name) { return read_hex_data(image(), name); }

}  // namespace modgen
