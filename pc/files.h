// Files that are never lost: a save goes to a temporary file in the same
// folder, is flushed to the disk, and only then takes the old name. Any failure
// leaves the old file as it was and says which file and why.
//
// Two exceptions. A link is followed to the file it names, unless the
// system's rule for shared folders refuses it (another user's link in a
// folder that everyone may write), and the file replaced must still be the
// one the link named when the save began. And where no temporary file can be
// made beside an existing file the user may write (a folder they may not
// write), the file is rewritten in place: truncated, written and synced; its
// hard links and owner stay, but a failure of that write leaves it
// incomplete, and is reported.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

namespace files {
struct Failure;
class SaveTarget;
}  // namespace files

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
  // Where a save stands, as each step checks before it acts:
  //   Writing    a temporary file beside the target takes the new content
  //   InPlace    the target itself is open; its old content stays until commit()
  //   Committed  the new content has the name; nothing is left to undo
  //   Failed     error() says why; the temporary file is gone, the old file stays
  //              (but for a failed in-place commit, which says so)
  enum class State { Writing, InPlace, Committed, Failed };

  bool fail(int err, const std::string& what, const std::string& reason = {});
  bool failed(const files::Failure& f);
  bool flush();
  bool sync_and_close();
  void release();

  std::string path_;  // as the caller named it (messages)
  State state_ = State::Failed;
  bool in_place_ = false;
  std::unique_ptr<files::SaveTarget> target_;  // the back end's open file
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
// folder, a device or a pipe (a terminal, a device without end) would hang,
// so those are refused without being opened.
ReadResult read_file(const std::string& path, size_t max_bytes);

// Whether the name is taken: by a file of any kind, a folder, or a link (one
// that leads nowhere included).
bool file_exists(const std::string& path);

// What a name leads to, for a command line whose user names a pipe or a
// device as well as a file (`<(cat plug.bin)`, /dev/stdin, /dev/null):
// read_file and save_file take regular files only, a stream is read or
// written directly.
enum class PathKind {
  Missing,  // nothing by that name (or it cannot be looked at)
  Regular,
  Folder,
  Stream,  // a pipe, a socket or a character device (a terminal too), or
           // a descriptor the program has (/dev/stdout), whatever it leads to
  Other,   // a block device (a disk): never read or written here
};
PathKind path_kind(const std::string& path);

// Opens a stream that path_kind names (mode "rb" or "wb"). A name of a
// descriptor the program already has (/dev/stdout, /dev/fd/3) is that
// descriptor, a duplicate of it: opened anew it would be truncated, or
// read from its start, whatever the shell made of it (">>", a file read
// half-way), and even when it is a regular file. Null with errno set on
// failure.
std::FILE* open_stream(const std::string& path, const char* mode);

// For command-line programs: SIGINT, SIGTERM, SIGHUP and SIGPIPE end the
// program as their default action does (status 128 + the signal), but first
// remove the temporary file of a save in progress, so that the file saved
// stays as it was and nothing is left beside it. A signal the program was
// started with ignored (nohup, a background job) stays ignored. The
// full-screen programs have their own handlers (the terminal back end's).
// Windows has no such signals: nothing to do there.
void end_cleanly_on_signals();

// Makes a standard stream carry bytes as they are, for data piped in or out
// ("-"): Windows opens stdin and stdout in text mode (LF written as CR LF,
// Ctrl-Z ends the input). Elsewhere nothing to do.
void binary_stream(std::FILE* f);

// Whether a stream is a terminal (or a Windows console).
bool is_terminal(std::FILE* f);

}  // namespace pc
