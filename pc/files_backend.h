// What pc/files.cpp shares with the back ends' files.cpp (not for callers).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pc/files.h"

namespace pc::files {

constexpr size_t kFlushAt = 64 * 1024;  // SaveFile writes its buffer out from this size
constexpr const char* kNotRegular = "not a regular file (a device or a pipe)";

// A step of a save that failed: the errno value, the step ("cannot write";
// empty for none) and the reason when it is not the C library's text for err.
struct Failure {
  int err = 0;
  std::string what;
  std::string reason;
};

// The file a save writes, as one back end holds it: a temporary file beside
// the target, or (in_place()) the target itself. SaveFile calls the steps in
// this order, each once: open(); write()... then, in place, truncate() first; sync();
// close(); and for a temporary file replace(). A failed step ends the save:
// SaveFile reports it and destroys the target, which closes what is open and
// removes the temporary file; nothing of the old file changes.
class SaveTarget {
 public:
  virtual ~SaveTarget() = default;
  // Checks the target and opens the file to write.
  virtual std::optional<Failure> open() = 0;
  virtual bool in_place() const = 0;
  virtual std::optional<Failure> write(const char* data, size_t n) = 0;  // all n bytes
  virtual std::optional<Failure> truncate() = 0;  // the old content of the target goes
  // The content and the file's permissions reach the disk.
  virtual std::optional<Failure> sync() = 0;
  virtual std::optional<Failure> close() = 0;
  // The temporary file takes the target's name; the new name is made durable.
  virtual std::optional<Failure> replace() = 0;
};

// The back end's target for a save of path (the caller's name), not yet open.
std::unique_ptr<SaveTarget> make_save_target(const std::string& path);

// Where a save gets its target: make_save_target, unless a test put a
// stand-in in its place (pc/testing/file_faults.h, which fails chosen steps).
using SaveTargetFactory = std::function<std::unique_ptr<SaveTarget>(const std::string& path)>;
void set_save_target_factory(SaveTargetFactory factory);  // empty: make_save_target

// A test's limit on a read_file: called before each piece with the bytes
// read so far, it may shorten the piece; an errno value other than 0 ends the
// reading there with that error (pc/testing/file_faults.h).
using ReadLimit = std::function<int(size_t got, size_t& piece)>;
void set_read_limit(ReadLimit limit);  // empty: none

// A failed read_file: "<path>: <why>", no data.
ReadResult read_failure(const std::string& path, ReadStatus status, int err, const std::string& why);
// The status an errno value stands for (not found, no access, or failed).
ReadStatus read_status(int err);

// Reads an open regular file in pieces, up to max_bytes and one byte more to
// tell whether it is longer. read_piece returns the bytes read, 0 at the end,
// or -1 on an error whose result failed(0) builds; failed(err) builds the one
// for the error err of a test's read limit.
ReadResult read_pieces(size_t max_bytes, const std::function<long(uint8_t*, size_t)>& read_piece,
                       const std::function<ReadResult(int)>& failed);

}  // namespace pc::files
