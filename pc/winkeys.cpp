#include "pc/winkeys.h"

#include "pc/cp437.h"

namespace pc {
namespace {

bool is_modifier(uint16_t v) {
  return v == vk::Shift || v == vk::Control || v == vk::Menu || v == vk::Capital || v == vk::NumLock ||
         v == vk::Scroll || v == vk::LWin || v == vk::RWin || v == vk::Apps ||
         (v >= vk::LShift && v <= vk::RMenu);
}

std::optional<BaseKey> base_key(uint16_t v) {
  if (v >= vk::F1 && v <= vk::F1 + 11)
    return static_cast<BaseKey>(static_cast<int>(BaseKey::F1) + (v - vk::F1));
  switch (v) {
    case vk::Up: return BaseKey::Up;
    case vk::Down: return BaseKey::Down;
    case vk::Left: return BaseKey::Left;
    case vk::Right: return BaseKey::Right;
    case vk::Home: return BaseKey::Home;
    case vk::End: return BaseKey::End;
    case vk::Prior: return BaseKey::PgUp;
    case vk::Next: return BaseKey::PgDn;
    case vk::Insert: return BaseKey::Ins;
    case vk::Delete: return BaseKey::Del;
    case vk::Return: return BaseKey::Enter;
    case vk::Escape: return BaseKey::Escape;
    case vk::Back: return BaseKey::Backspace;
    case vk::Tab: return BaseKey::Tab;
    default: return std::nullopt;
  }
}

// A keypad key that Alt turns into a digit of a character number: the digits
// with Num Lock on, the cursor keys of the keypad (not the grey block) with it off.
bool keypad_digit(const WinKeyEvent& e) {
  if (e.vk >= vk::Numpad0 && e.vk <= vk::Numpad9) return true;
  if (e.state & keystate::Enhanced) return false;
  switch (e.vk) {
    case vk::Insert:
    case vk::End:
    case vk::Down:
    case vk::Next:
    case vk::Left:
    case vk::Clear:
    case vk::Right:
    case vk::Home:
    case vk::Up:
    case vk::Prior: return true;
    default: return false;
  }
}

std::optional<Key> typed(char16_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return char_key(static_cast<uint8_t>(ch));
  auto c = unicode_to_cp437(ch);
  if (!c || *c < 0x80) return std::nullopt;
  return Key{*c, 0};
}

// The US-keyboard character of a letter, digit or punctuation key, for Alt
// combinations, whose BIOS code follows the key and not what it types.
uint8_t key_char(uint16_t v, char16_t ch) {
  if (v >= 'A' && v <= 'Z') return static_cast<uint8_t>(v - 'A' + 'a');
  if (v >= '0' && v <= '9') return static_cast<uint8_t>(v);
  if (v == vk::OemMinus) return '-';
  if (v == vk::OemPlus) return '=';
  if (ch >= 0x21 && ch < 0x7F) return static_cast<uint8_t>(ch);
  return 0;
}

}  // namespace

std::optional<Key> win_console_key(const WinKeyEvent& e) {
  const bool shift = e.state & keystate::Shift;
  const bool ctrl = e.state & (keystate::LeftCtrl | keystate::RightCtrl);
  const bool alt = e.state & (keystate::LeftAlt | keystate::RightAlt);

  if (!e.down) {
    // The character of an Alt+keypad number comes with the release of Alt.
    if (e.vk == vk::Menu && e.ch) return typed(e.ch);
    return std::nullopt;
  }
  if (is_modifier(e.vk)) return std::nullopt;
  if (alt && !ctrl && keypad_digit(e)) return std::nullopt;

  if (auto k = base_key(e.vk)) {
    unsigned mods = (shift ? kShift : 0u) | (ctrl ? kCtrl : 0u) | (alt ? kAlt : 0u);
    return bios_key(*k, mods);
  }
  // AltGr reaches the program as Ctrl+Alt with the character it types.
  if (alt && !(ctrl && e.ch >= 0x20)) {
    if (uint8_t c = key_char(e.vk, e.ch)) return alt_char_key(c);
    return std::nullopt;
  }
  if (e.ch >= 0x20) return typed(e.ch);
  if (e.ch > 0) {
    // Ctrl+letter and Ctrl-[ \ ] ^ _: the control byte on the key of its letter.
    return Key{static_cast<uint8_t>(e.ch), scan_of_char(static_cast<uint8_t>(e.ch + 0x40))};
  }
  if (ctrl) {
    // Ctrl with keys that Windows gives no character: the BIOS had these.
    if (e.vk == '2') return Key{0x00, 0x03};
    if (e.vk == '6') return Key{0x1E, 0x07};
    if (e.vk == vk::OemMinus) return Key{0x1F, 0x0C};
  }
  return std::nullopt;
}

}  // namespace pc
