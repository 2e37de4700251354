#include "plugedit/keyname.h"

#include "plugedit/state.h"

namespace plugedit {

std::string key_text(pc::Key k) {
  if (k.ch != 0) return std::string(1, static_cast<char>(k.ch));
  return std::string{'\0', static_cast<char>(k.scan)};
}

std::string extended_key_name(const std::string& key) {
  if (key.size() != 2 || key[0] != '\0') return {};
  int code = static_cast<unsigned char>(key[1]);
  if (code >= 59 && code <= 67) return "F" + std::to_string(code - 58);
  if (code == 68) return "F10";
  if (code >= 84 && code <= 92) return "SF" + std::to_string(code - 83);
  if (code == 93) return "SF10";
  if (code >= 94 && code <= 102) return "CF" + std::to_string(code - 93);
  switch (code) {
    case 72: return "UP";
    case 75: return "Left";
    case 77: return "Right";
    case 80: return "Down";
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
