// The headless console of the tests: keys come from a script, the screen stays
// in memory, the clock is fake. When the script runs out, the next wait ends
// the run (ScriptEnded), so a test then looks at the state and the screen.
#pragma once
#include <deque>
#include <string>

#include "pc/testing/fake_clock.h"
#include "pc/console.h"

namespace pc {

class HeadlessConsole : public Console {
 public:
  explicit HeadlessConsole(int mode = kModeColour) : mode_(mode) {}
  int video_mode() override { return mode_; }
  void present(const Screen& s) override;
  std::optional<Key> wait_key(int timeout_ms) override;
  void take_key() override;
  void bell() override { ++bells_; }
  void shutdown() override { shut_down_ = true; }
  void keep_after_exit(int x, int y, int w, int h) override { kept_ = {x, y, w, h}; }
  void set_monochrome(bool on) override { monochrome_ = on; }
  bool monochrome() const { return monochrome_; }

  // Appends keys in the script syntax of keys.h. Throws std::invalid_argument
  // on a name it does not know, so a typo in a test fails loudly.
  void type(const std::string& script);
  void push(Key k) { keys_.push_back(k); }
  size_t keys_left() const { return keys_.size(); }
  int bells() const { return bells_; }
  int presents() const { return presents_; }
  bool shut_down() const { return shut_down_; }
  struct Area {
    int x = 0, y = 0, w = 0, h = 0;
  };
  // What keep_after_exit asked for last (w == 0: nothing).
  Area kept() const { return kept_; }

 private:
  int mode_;
  std::deque<Key> keys_;
  int bells_ = 0;
  int presents_ = 0;
  bool shut_down_ = false;
  Area kept_;
  bool monochrome_ = false;
};

// Parses a key script (see key_from_name); throws std::invalid_argument.
std::deque<Key> parse_key_script(const std::string& script);

// Puts the machine into a test state: a fresh headless console, a fake clock,
// a cleared screen, no pending break, no DOS console text. Returns the console.
HeadlessConsole& install_headless(int mode = kModeColour);
FakeClock& fake_clock();  // the clock install_headless set

}  // namespace pc
