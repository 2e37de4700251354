#include "plugedit/keyname.h"

#include "pc/keys.h"

#include "plugedit/state.h"

namespace plugedit {

std::string key_text(pc::Key k) {
  if (k.ch != 0) return std::string(1, static_cast<char>(k.ch));
  return std::string{'\0', static_cast<char>(k.scan)};
}

std::string extended_key_name(const std::string& key) {
  if (key.size() != 2 || key[0] != '\0') return {};
  const int code = static_cast<unsigned char>(key[1]);
  // F1-F10 and Shift-F1-F10 each have ten codes in a row; of the Ctrl ones,
  // F1-F9 are named.
  if (code >= pc::scan::F1 && code <= pc::scan::F10)
    return "F" + std::to_string(code - pc::scan::F1 + 1);
  if (code >= pc::scan::ShiftF1 && code < pc::scan::ShiftF1 + 10)
    return "SF" + std::to_string(code - pc::scan::ShiftF1 + 1);
  if (code >= pc::scan::CtrlF1 && code < pc::scan::CtrlF1 + 9)
    return "CF" + std::to_string(code - pc::scan::CtrlF1 + 1);
  switch (code) {
    case pc::scan::Up: return "UP";
    case pc::scan::Left: return "Left";
    case pc::scan::Right: return "Right";
    case pc::scan::Down: return "Down";
    default: return {};
  }
}

std::string decode_key_name(const std::string& key, const std::string& current) {
  std::string name = extended_key_name(key);
  return name.empty() ? current : name;
}

std::string key_name_of(pc::Key k) {
  std::string text = key_text(k);
  return decode_key_name(text, text);
}

void set_key_name(pc::Key k) { state().key_name = key_name_of(k); }

char upper_char(pc::Key k) {
  char c = static_cast<char>(k.ch);
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return c;
}

}  // namespace plugedit
