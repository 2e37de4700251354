// Files that are never lost: a save goes to a temporary file in the same
// folder, is flushed to the disk, and only then takes the old name. Any failure
// leaves the old file as it was and says which file and why.
//
// Two exceptions. A link is followed to the file it names, but not a link that
// another user made in a sticky world-writable folder such as /tmp (the rule
// of the kernel's protected_symlinks, applied whatever that setting is here),
// and the file replaced must still be the one the link named when the save
// began. And where no temporary file can be made beside an existing file the
// user may write (a folder they may not write), the file is rewritten in
// place: truncated, written and synced; its hard links and owner stay, but a
// failure of that write leaves it incomplete, and is reported.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// Writes the n bytes as the new content of path. On failure returns false,
// removes the temporary file, and sets *error to "<path>: <reason>" and
// *err_no to the errno behind it (either may be null).
bool save_file(const std::string& path, const void* data, size_t n, std::string* error,
               int* err_no = nullptr);

// The same for writers that produce their output piece by piece:
//   SaveFile f("MODES.HEX");
//   f.write(line) ...;        // false once something failed: stop early
//   if (!f.commit()) show(f.error());
// Destroying it without a successful commit() removes the temporary file.
class SaveFile {
 public:
  explicit SaveFile(std::string path);
  ~SaveFile();
  SaveFile(const SaveFile&) = delete;
  SaveFile& operator=(const SaveFile&) = delete;

  bool write(const void* data, size_t n);
  bool write(std::string_view text) { return write(text.data(), text.size()); }
  // Flushes, syncs, closes and renames over the old name. True once it is done.
  bool commit();
  // Drops the new content; the old file stays.
  void abandon();

  bool ok() const { return err_ == 0; }
  const std::string& error() const { return error_; }
  // The cause alone, without the path: the system's text for error_code(), or
  // the refusal in this module's own words.
  const std::string& reason() const { return reason_; }
  int error_code() const { return err_; }
  // True when no temporary file could be made and the file is rewritten in place.
  bool in_place() const { return in_place_; }
  const std::string& path() const { return path_; }

 private:
  bool fail(int err, const std::string& what, const std::string& reason = {});
  bool fail_win(const std::string& what);  // the last Windows error (win32/ only)
  bool flush();
  bool resolve_links();
  bool same_file_as_checked(int fd);
  bool commit_in_place();

  std::string path_;    // as the caller named it (messages)
  std::string target_;  // the file replaced (a link is followed to it)
  std::string temp_;
  int temp_slot_ = -1;  // the signal handlers' record of temp_
  int fd_ = -1;
  unsigned mode_ = 0644;
  bool replacing_ = false;
  unsigned uid_ = 0, gid_ = 0;
  unsigned long dev_ = 0, ino_ = 0;  // the file replaced, when replacing_
  bool in_place_ = false;
  bool committed_ = false;
  std::string buf_;
  int err_ = 0;
  std::string error_;
  std::string reason_;
};

enum class ReadStatus {
  Ok,
  NotFound,    // ENOENT
  NoAccess,    // EACCES, EPERM
  NotRegular,  // a folder, device or pipe: refused unread
  Failed,      // any other error (err_no says which)
};

struct ReadResult {
  ReadStatus status = ReadStatus::Failed;
  int err_no = 0;
  std::string error;  // "<path>: <reason>"; empty when Ok
  // What was read: all of it, or on a read_failed failure what came before the error.
  std::vector<uint8_t> data;
  bool truncated = false;    // the file holds more than max_bytes
  bool read_failed = false;  // the file opened, then an I/O error (status Failed) ended the reading
  bool ok() const { return status == ReadStatus::Ok; }
};

// Reads at most max_bytes of a regular file. Only regular files are read: a
// folder, a device or a FIFO (a terminal, /dev/zero) would hang or never end,
// so those are refused without being opened.
ReadResult read_file(const std::string& path, size_t max_bytes);

// Whether the name is taken: by a file of any kind, a folder, or a link (one
// that leads nowhere included).
bool file_exists(const std::string& path);

namespace testing {
// A seam to make one system call of the next save fail, for the errors that a
// test cannot easily bring about (a full disk, a failing close).
enum class FileOp { Create, Write, Sync, Close, Rename };
void fail_next(FileOp op, int err);
// Makes the next read_file fail with err once it has read `bytes` bytes.
void fail_read_after(size_t bytes, int err);
void clear_file_faults();
}  // namespace testing

}  // namespace pc
