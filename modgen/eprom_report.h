// What a programmer operation tells whoever watches it, and what it asks
// them. The operations (eprom.h) draw nothing and read no key: modgen's
// status window (status_window.h) shows all this on the screen, a page may
// show a progress bar, and the tests keep a record of it.
//
// An operation calls, in order: begin; then for each mode moved transfer and
// progress, and status with the programmer's answer; message for every
// failure, with the wait the message is for (the watcher carries it out);
// ask_mode for the one-mode operations; verified after a write; pause for
// the last status to stay readable; end. Every call returns once what it
// reported is shown: the next thing may be a wait on the line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "modgen/protocol.h"

namespace modgen {

// The failures and notes an operation shows in a box of their own.
enum class EpromMessage {
  port_closed,      // the port cannot be opened; detail: why
  command_timeout,  // no answer, or one of the wrong size; then the input is discarded
  bad_response,     // a length byte that announces no answer; the input is discarded
  connection_lost,  // the device has gone; detail: why (once per operation)
  write_failed,     // a mode's "P" went unanswered
  read_failed,      // a mode's "R" went unanswered; detail: how much of a record came
  prom_blank,       // the EPROM reads blank
  verify_failed,    // what was read back differs from what was written; see verified
};

// How the user leaves a message: it goes by itself after a while (hold_ms),
// at any key, or at a key with the standard prompt.
enum class MessageWait { hold, key, key_prompt };

struct EpromNotice {
  EpromMessage what = EpromMessage::command_timeout;
  std::string text;       // "Command timeout.", "Write Failed.", "PROM is blank.", ...
  std::string detail;     // more to say, or ""
  std::string device;     // the port's device, for the time-out
  bool answered = false;  // time-out: bytes did come, more or fewer than the answer had
  MessageWait wait = MessageWait::key;
  int hold_ms = 0;  // MessageWait::hold: how long it stays
};

// How far a transfer of several modes is: mode n of N, and the record bytes
// moved so far.
struct EpromProgress {
  int mode = 0;  // 1-based
  int modes = 0;
  int bytes = 0;
  int total_bytes = 0;
};

// What reading back the modes written came to.
struct VerifyResult {
  int modes = 0;   // modes compared (written and read back)
  int differ = 0;  // of those, modes whose bytes differ
  int unread = 0;  // modes that could not be read back
  // The first difference: mode (1-based), byte of its record (0-15), what
  // was written and what was read. mode 0: none.
  int mode = 0;
  int byte = 0;
  uint8_t written = 0;
  uint8_t read = 0;
  bool ok() const { return differ == 0 && unread == 0 && modes > 0; }
};
// "Verified: 16 modes", or the lines that name the first difference and how
// many modes differ (and how many could not be read back).
std::vector<std::string> verify_lines(const VerifyResult& v);

class EpromReport {
 public:
  virtual ~EpromReport() = default;
  // The operation begins ('W' writing, 'R' reading) and ends.
  virtual void begin(char rwstat) = 0;
  virtual void end() = 0;
  // Mode `mode` (1-based) is being moved: transfer_line gives its text.
  virtual void transfer(char what, int mode) = 0;
  virtual void progress(const EpromProgress& p) = 0;
  // The programmer's status byte for the last command, as the status line
  // shows it.
  virtual void status(const StatusLine& line) = 0;
  virtual void message(const EpromNotice& n) = 0;
  // "Mode # to write:" / "Mode # to read:": the number given, or -1 when
  // the user declined (Escape).
  virtual int32_t ask_mode(const char* prompt) = 0;
  // The records an operation is about to write, or has read (`what` is
  // "write" or "read"): kept where the watcher keeps such things.
  virtual void backup(const uint8_t* records, size_t n, const char* what) = 0;
  virtual void verified(const VerifyResult& v) = 0;
  // The programmer model, as getpgm names it ("iUP-200A Programmer").
  virtual void programmer(const std::string& name) = 0;
  // The last status stays readable for ms before the operation ends.
  virtual void pause(int ms) = 0;
  // A Ctrl-Break cut a wait on the line short: the program's own handler
  // runs here. The operation stops either way.
  virtual void user_break() = 0;
  // Asked before each mode of a transfer or read-back: true ends the
  // transfer there, between two exchanges, so that the programmer is in
  // step; "F" still goes out, and nothing follows it.
  virtual bool cancel_requested() { return false; }
};

// A time-out's two further lines: where the answer should have come from,
// and the likely causes ("No answer on /dev/ttyUSB0." and "Programmer off?
// Wrong port? Another program reading it?"), or, when bytes did come, that
// the answer was of the wrong size.
std::vector<std::string> timeout_cause(const EpromNotice& n);

// "Writing Mode 3", "Reading Mode 3", "Verifying Mode 3" (what: 'W', 'R', 'V').
std::string transfer_line(char what, int mode);

}  // namespace modgen
