// Failures a test cannot easily bring about (a full disk, a failing close,
// an I/O error half-way through a read), for the steps of the next save and
// read: a stand-in save target put in the back end's place by the save-target
// factory, and a limit on the pieces of a read. The programs never link it.
#pragma once
#include <cstddef>

namespace pc::testing {

enum class FileOp { Create, Write, Sync, Close, Rename };
// Makes that step of the next save fail with err (used up once it failed).
void fail_next(FileOp op, int err);
// Makes the next read_file fail with err once it has read `bytes` bytes.
void fail_read_after(size_t bytes, int err);
void clear_file_faults();

}  // namespace pc::testing
