// Program-wide state of plugedit: one instance, alive for the whole run,
// reached through state(). reset_state() puts it back to program-load values,
// so every test starts from a fresh program.
#pragma once
#include <cstdint>
#include <string>

namespace plugedit {

struct State {
  // The key waiting to be handled: empty, a one-character key, a raw
  // two-character extended key ("\0" + scan code) or a decoded key name
  // ("F1".."F10", "SF1".."SF10", "CF1".."CF9", "UP", "Left", "Right", "Down").
  std::string key_name;
  // The key name the dispatcher is running; compared with key_name afterwards.
  std::string dispatched_key;
  // -1 after a screen or dialog was abandoned, else 0. The dispatcher clears it
  // after every operation, so it is clear whenever an operation starts.
  int escape_flag = 0;
  // Left by the error trap for the operation that raised the error.
  std::string error_message;
  // The system's own reason behind it ("No space left on device"), when the
  // message does not already say it; empty otherwise.
  std::string error_reason;
  int last_error = 0;
  int current_channel = 1;             // 1-32
  std::string file_name = "PROM.2BI";  // current binary data file
  int help_box = -1;                   // -1: the editor shows its key-help box
  int printer_width = 100;
  // Selects the synthesizer range bits; counts of 0.0001 MHz (162.0000 MHz).
  int64_t band_limit = 1'620'000;
  // Set by the quit dialog once the goodbye window is up: the dispatcher and
  // the main key loop then return, and the program ends with status 0.
  bool quitting = false;
};

State& state();
void reset_state();

}  // namespace plugedit
