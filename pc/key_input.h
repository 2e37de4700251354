// Keys from the bytes a terminal sends, with the lone-Escape rule: a sequence
// that is not complete is decided (ESC alone is the Escape key) once no byte
// has come for the Escape delay; once ESC [ or ESC O has come, the rest of
// the sequence is waited for longer (kSequenceWaitMs). The terminal's own key
// strings (from its terminfo description) are decoded before the built-in
// forms. Back ends read bytes and wait; this holds what has arrived and says
// how long the wait may be.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/keys.h"
#include "pc/termkeys.h"

namespace pc {

// A key string of the terminal and the key it stands for.
struct TerminalKey {
  std::string bytes;
  Key key;
};

// How long the rest of a sequence is waited for once ESC [ or ESC O has
// come: no typist follows Escape with [ or O and then waits this long, while
// a slow link may well deliver the final byte late.
constexpr int kSequenceWaitMs = 500;

class KeyInput {
 public:
  explicit KeyInput(int esc_delay = esc_delay_ms()) : esc_delay_(esc_delay) {}

  // The terminal's key strings; each wins over the built-in decoding of the
  // same bytes.
  void set_terminal_keys(std::vector<TerminalKey> keys) { terminal_keys_ = std::move(keys); }

  // Bytes that arrived at now_ms.
  void add(std::string_view bytes, uint64_t now_ms);
  // Decodes what is complete; with `final`, what is not complete too. With
  // `keep` false the keys are dropped (nobody can see what they would do).
  void decode(bool final, bool keep);
  // Milliseconds until the unfinished sequence is to be decided (0: now), or
  // -1 when no bytes wait.
  int undecided_ms(uint64_t now_ms) const;

  bool has_key() const { return !keys_.empty(); }
  const Key& front() const { return keys_.front(); }
  void take() {
    if (!keys_.empty()) keys_.pop_front();
  }

 private:
  int esc_delay_;
  std::vector<TerminalKey> terminal_keys_;
  std::string bytes_;
  uint64_t last_byte_ms_ = 0;
  std::deque<Key> keys_;
};

}  // namespace pc
