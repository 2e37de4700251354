// Automatic backups of the EPROM's records: every read from the programmer
// and every write to it also keeps the 32 records involved as a raw data
// file (512 bytes, loadable as 32 modes) in the backup folder:
//
//   $XDG_STATE_HOME/modgen/backups/     (~/.local/state/modgen/backups/ by default)
//   2026-12-24T101500-read.bin, 2026-12-24T101500-write.bin
//
// A second backup of the same operation within the same second gets "-2",
// "-3", ... rather than replacing the first. A write whose read-back found
// the EPROM other than written keeps that in its name:
// 2026-12-24T101500-write-verify-failed.bin. MODGEN_BACKUPS=none turns
// backups off.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace modgen {

// The backup folder, or "" when backups are off (or no home folder is known).
std::string backup_dir();

struct BackupResult {
  bool off = false;  // MODGEN_BACKUPS=none: nothing was tried
  bool saved = false;
  std::string path;    // the file written (saved), or the one tried
  std::string error;   // why it was not written: the system's reason, or the refusal
  std::string folder;  // the backup folder, once it is known
};

// Saves n bytes as a new backup file for the operation `what` ("read" or
// "write"), named by the machine clock's local time. Never replaces a file.
BackupResult save_backup(const uint8_t* data, size_t n, const char* what);

// Renames the backup at path to say `note` before its ".bin" ("x-write.bin"
// becomes "x-write-NOTE.bin"), never over another file. The result names
// the file as it is now (path as it was when it could not be renamed, with
// the reason).
BackupResult mark_backup(const std::string& path, const char* note);

}  // namespace modgen
