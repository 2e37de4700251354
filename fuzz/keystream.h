// Key streams for the whole-program targets: fuzz bytes become BIOS keys,
// and a console hands them to the program one wait at a time, running the
// target's invariant check at every wait (so after every key, and inside
// the operations that poll for keys too).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "pc/console.h"
#include "pc/keys.h"

namespace fuzz {

// No more than this many keys per input: enough for long sessions, short
// enough that every input runs in milliseconds.
constexpr size_t kMaxKeys = 2000;

// One byte, one key: the low values are the named keys (Enter, Escape,
// Tab, arrows, function keys with Shift, Ctrl and Alt, Ctrl and Alt
// letters, Ctrl-Break), the rest printable characters. No '/' and no '\'
// are ever typed, so a typed file name cannot leave the scratch folder.
pc::Key key_of_byte(uint8_t b);

// An input of a key-stream target: a byte that picks the target's set-up,
// then one key per byte. An input that begins with "!" is the set-up byte
// and a key script in the headless console's syntax instead
// ("! x{Down}{Enter}" has set-up 20h): the seed corpora are written so.
// Script keys '/' and '\' are left out too; a script that does not parse
// gives no keys.
struct KeyInput {
  uint8_t setup = 0;
  std::vector<pc::Key> keys;
};
KeyInput parse_input(const uint8_t* data, size_t n);

class KeyStreamConsole : public pc::Console {
 public:
  KeyStreamConsole(std::vector<pc::Key> keys, std::function<void()> check, int mode = pc::kModeColour)
      : keys_(std::move(keys)), check_(std::move(check)), mode_(mode) {}

  int video_mode() override { return mode_; }
  void present(const pc::Screen&) override {}
  std::optional<pc::Key> wait_key(int timeout_ms) override;
  void take_key() override;
  void bell() override {}
  void shutdown() override {}

  size_t keys_taken() const { return pos_; }

 private:
  std::vector<pc::Key> keys_;
  size_t pos_ = 0;
  std::function<void()> check_;
  int mode_;
  // Waits since a key was last taken: a program that keeps polling without
  // ever taking a key, or without ever blocking, would spin on a terminal.
  uint64_t polls_ = 0;
  uint64_t idle_ms_ = 0;
};

// Installs a KeyStreamConsole (after pc::install_headless, which sets the
// fake clock and clears the screen) and returns it.
KeyStreamConsole& install_key_stream(std::vector<pc::Key> keys, std::function<void()> check,
                                     int mode = pc::kModeColour);

// With FUZZ_SHOW set in the environment (running one input by hand): prints
// the exit status, the keys used, the screen and the scratch folder's files.
void show_run(int status, const KeyStreamConsole& con);

}  // namespace fuzz
