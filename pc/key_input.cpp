#include "pc/key_input.h"

#include <algorithm>

namespace pc {

void KeyInput::add(std::string_view bytes, uint64_t now_ms) {
  bytes_.append(bytes);
  last_byte_ms_ = now_ms;
}

void KeyInput::decode(bool final, bool keep) {
  while (!bytes_.empty()) {
    // The terminal's own strings first: the longest that has come whole; a
    // string that has only begun to come waits like any unfinished sequence.
    const TerminalKey* whole = nullptr;
    bool begun = false;
    if (bytes_[0] == '\x1b') {
      for (const TerminalKey& t : terminal_keys_) {
        if (t.bytes.empty()) continue;
        if (bytes_.compare(0, t.bytes.size(), t.bytes) == 0) {
          if (!whole || t.bytes.size() > whole->bytes.size()) whole = &t;
        } else if (bytes_.size() < t.bytes.size() && t.bytes.compare(0, bytes_.size(), bytes_) == 0) {
          begun = true;
        }
      }
    }
    if (whole) {
      if (keep) keys_.push_back(whole->key);
      bytes_.erase(0, whole->bytes.size());
      continue;
    }
    if (begun && !final) return;
    KeyParse r = parse_key(bytes_, final);
    if (r.kind == KeyParse::Kind::NeedMore) return;
    if (r.kind == KeyParse::Kind::Key && keep) keys_.push_back(r.key);
    bytes_.erase(0, r.used);
  }
}

int KeyInput::undecided_ms(uint64_t now_ms) const {
  if (bytes_.empty()) return -1;
  // ESC [ / ESC O (also after a second ESC, rxvt's Alt): a sequence has begun.
  const size_t at = bytes_.size() > 1 && bytes_[0] == '\x1b' && bytes_[1] == '\x1b' ? 1 : 0;
  const bool in_sequence =
      bytes_.size() > at + 1 && bytes_[at] == '\x1b' && (bytes_[at + 1] == '[' || bytes_[at + 1] == 'O');
  const uint64_t wait =
      static_cast<uint64_t>(in_sequence ? std::max(esc_delay_, kSequenceWaitMs) : esc_delay_);
  const uint64_t since = now_ms - last_byte_ms_;
  if (since >= wait) return 0;
  return static_cast<int>(wait - since);
}

}  // namespace pc
