#include "pc/key_input.h"

namespace pc {

void KeyInput::add(std::string_view bytes, uint64_t now_ms) {
  bytes_.append(bytes);
  last_byte_ms_ = now_ms;
}

void KeyInput::decode(bool final, bool keep) {
  while (!bytes_.empty()) {
    KeyParse r = parse_key(bytes_, final);
    if (r.kind == KeyParse::Kind::NeedMore) return;
    if (r.kind == KeyParse::Kind::Key && keep) keys_.push_back(r.key);
    bytes_.erase(0, r.used);
  }
}

int KeyInput::undecided_ms(uint64_t now_ms) const {
  if (bytes_.empty()) return -1;
  const uint64_t since = now_ms - last_byte_ms_;
  if (since >= static_cast<uint64_t>(esc_delay_)) return 0;
  return static_cast<int>(static_cast<uint64_t>(esc_delay_) - since);
}

}  // namespace pc
