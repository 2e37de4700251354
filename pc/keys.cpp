#include "pc/keys.h"

#include <cctype>
#include <cstring>

namespace pc {
namespace {

struct Codes {
  uint8_t ch, plain, shift, ctrl, alt;  // scan codes; ch is the plain character
};

// BaseKey order. For keys with a character (Enter, Escape, Backspace, Tab) the
// modified forms carry their own characters, set in bios_key.
constexpr Codes kTable[] = {
    {0, 0x3B, 0x54, 0x5E, 0x68},    {0, 0x3C, 0x55, 0x5F, 0x69}, {0, 0x3D, 0x56, 0x60, 0x6A},
    {0, 0x3E, 0x57, 0x61, 0x6B},    {0, 0x3F, 0x58, 0x62, 0x6C}, {0, 0x40, 0x59, 0x63, 0x6D},
    {0, 0x41, 0x5A, 0x64, 0x6E},    {0, 0x42, 0x5B, 0x65, 0x6F}, {0, 0x43, 0x5C, 0x66, 0x70},
    {0, 0x44, 0x5D, 0x67, 0x71},    {0, 0x85, 0x87, 0x89, 0x8B}, {0, 0x86, 0x88, 0x8A, 0x8C},
    {0, 0x48, 0x48, 0x8D, 0x98},     // Up
    {0, 0x50, 0x50, 0x91, 0xA0},     // Down
    {0, 0x4B, 0x4B, 0x73, 0x9B},     // Left
    {0, 0x4D, 0x4D, 0x74, 0x9D},     // Right
    {0, 0x47, 0x47, 0x77, 0x97},     // Home
    {0, 0x4F, 0x4F, 0x75, 0x9F},     // End
    {0, 0x49, 0x49, 0x84, 0x99},     // PgUp
    {0, 0x51, 0x51, 0x76, 0xA1},     // PgDn
    {0, 0x52, 0x52, 0x92, 0xA2},     // Ins
    {0, 0x53, 0x53, 0x93, 0xA3},     // Del
    {0x0D, 0x1C, 0x1C, 0x1C, 0x1C},  // Enter
    {0x1B, 0x01, 0x01, 0x01, 0x01},  // Escape
    {0x08, 0x0E, 0x0E, 0x0E, 0x0E},  // Backspace
    {0x09, 0x0F, 0x0F, 0x94, 0xA5},  // Tab
};

// US keyboard: scan code of each printable ASCII character 20h-7Eh.
constexpr uint8_t kCharScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33,
    0x0C, 0x34, 0x35,                                            // sp ! " # $ % & ' ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,  // 0-9
    0x27, 0x27, 0x33, 0x0D, 0x34, 0x35, 0x03,                    // : ; < = > ? @
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // A-M
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // N-Z
    0x1A, 0x2B, 0x1B, 0x07, 0x0C, 0x29,                                            // [ \ ] ^ _ `
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // a-m
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // n-z
    0x1A, 0x2B, 0x1B, 0x29,                                                        // { | } ~
};

}  // namespace

uint8_t scan_of_char(uint8_t c) {
  if (c < 0x20 || c > 0x7E) return 0;
  return kCharScan[c - 0x20];
}

Key bios_key(BaseKey k, unsigned mods) {
  const Codes& c = kTable[static_cast<int>(k)];
  bool shift = mods & kShift, alt = mods & kAlt, ctrl = mods & kCtrl;
  switch (k) {
    case BaseKey::Enter:
      if (alt) return {0x00, 0x1C};
      if (ctrl) return {0x0A, 0x1C};
      return {0x0D, 0x1C};
    case BaseKey::Escape:
      if (alt) return {0x00, 0x01};
      return {0x1B, 0x01};
    case BaseKey::Backspace:
      if (alt) return {0x00, 0x0E};
      if (ctrl) return {0x7F, 0x0E};
      return {0x08, 0x0E};
    case BaseKey::Tab:
      if (alt) return {0x00, 0xA5};
      if (ctrl) return {0x00, 0x94};
      if (shift) return {0x00, 0x0F};
      return {0x09, 0x0F};
    default: break;
  }
  if (alt) return {0, c.alt};
  if (ctrl) return {0, c.ctrl};
  if (shift) return {0, c.shift};
  return {c.ch, c.plain};
}

Key char_key(uint8_t c) {
  switch (c) {
    case 0x0D:
    case 0x0A: return bios_key(BaseKey::Enter);
    case 0x1B: return bios_key(BaseKey::Escape);
    case 0x08:
    case 0x7F: return bios_key(BaseKey::Backspace);
    case 0x09: return bios_key(BaseKey::Tab);
    case 0x00: return {0x00, 0x03};  // Ctrl-@ (Ctrl-2)
    default: break;
  }
  if (c < 0x20) {
    // Ctrl+letter: the letter's scan code. 1Ch-1Fh are Ctrl-\ ] ^ _.
    uint8_t letter = static_cast<uint8_t>(c + 0x40);
    return {c, scan_of_char(letter)};
  }
  if (c < 0x7F) return {c, scan_of_char(c)};
  return {c, 0};  // bytes above 7Fh arrive as characters with no key of their own
}

std::optional<Key> alt_char_key(uint8_t c) {
  if (c >= '1' && c <= '9') return Key{0, static_cast<uint8_t>(0x78 + (c - '1'))};
  if (c == '0') return Key{0, 0x81};
  if (c == '-') return Key{0, 0x82};
  if (c == '=') return Key{0, 0x83};
  uint8_t s = scan_of_char(c);
  if (s == 0 || c == ' ') return std::nullopt;
  return Key{0, s};
}

std::optional<Key> key_from_name(const std::string& name_in) {
  std::string name = name_in;
  unsigned mods = 0;
  while (name.size() > 2 && name[1] == '-') {
    char m = name[0];
    if (m == 'S')
      mods |= kShift;
    else if (m == 'C')
      mods |= kCtrl;
    else if (m == 'A')
      mods |= kAlt;
    else
      return std::nullopt;
    name = name.substr(2);
  }
  if (name == "Break") return mods ? std::nullopt : std::optional<Key>(kBreakKey);
  if (name.size() == 1) {
    uint8_t c = static_cast<uint8_t>(name[0]);
    if (mods == kCtrl && std::isalpha(c)) {
      uint8_t letter = static_cast<uint8_t>(std::tolower(c));
      return Key{static_cast<uint8_t>(letter - 'a' + 1), scan_of_char(letter)};
    }
    if (mods == kAlt) return alt_char_key(static_cast<uint8_t>(std::tolower(c)));
    if (mods == 0) return char_key(c);
    return std::nullopt;
  }
  struct Named {
    const char* n;
    BaseKey k;
  };
  static constexpr Named kNames[] = {
      {"F1", BaseKey::F1},        {"F2", BaseKey::F2},       {"F3", BaseKey::F3},
      {"F4", BaseKey::F4},        {"F5", BaseKey::F5},       {"F6", BaseKey::F6},
      {"F7", BaseKey::F7},        {"F8", BaseKey::F8},       {"F9", BaseKey::F9},
      {"F10", BaseKey::F10},      {"F11", BaseKey::F11},     {"F12", BaseKey::F12},
      {"Up", BaseKey::Up},        {"Down", BaseKey::Down},   {"Left", BaseKey::Left},
      {"Right", BaseKey::Right},  {"Home", BaseKey::Home},   {"End", BaseKey::End},
      {"PgUp", BaseKey::PgUp},    {"PgDn", BaseKey::PgDn},   {"Ins", BaseKey::Ins},
      {"Del", BaseKey::Del},      {"Enter", BaseKey::Enter}, {"Esc", BaseKey::Escape},
      {"BS", BaseKey::Backspace}, {"Tab", BaseKey::Tab}};
  for (const auto& n : kNames)
    if (name == n.n) return bios_key(n.k, mods);
  return std::nullopt;
}

}  // namespace pc
