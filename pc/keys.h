// BIOS key events: a character byte and a keyboard scan code, as interrupt 16h
// returned them. Everything that reads keys in both programs speaks this.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace pc {

struct Key {
  uint8_t ch = 0;    // character code (0 for function, cursor and Alt keys)
  uint8_t scan = 0;  // scan code
  uint16_t word() const { return static_cast<uint16_t>(scan << 8 | ch); }
  bool operator==(const Key&) const = default;
};

// Scan codes the programs test for.
namespace scan {
constexpr uint8_t Esc = 0x01, Backspace = 0x0E, Tab = 0x0F, Enter = 0x1C;
constexpr uint8_t F1 = 0x3B, F2 = 0x3C, F3 = 0x3D, F4 = 0x3E, F5 = 0x3F, F6 = 0x40, F7 = 0x41, F8 = 0x42,
                  F9 = 0x43, F10 = 0x44;
constexpr uint8_t Home = 0x47, Up = 0x48, PgUp = 0x49, Left = 0x4B, Right = 0x4D, End = 0x4F,
                  Down = 0x50, PgDn = 0x51, Ins = 0x52, Del = 0x53;
constexpr uint8_t ShiftF1 = 0x54, CtrlF1 = 0x5E, AltF1 = 0x68;
constexpr uint8_t Alt1 = 0x78;  // Alt-1 .. Alt-0 are 78h-81h
}  // namespace scan

// Keys that have no character of their own.
enum class BaseKey {
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PgUp,
  PgDn,
  Ins,
  Del,
  Enter,
  Escape,
  Backspace,
  Tab
};

// Modifier bits, as xterm encodes them minus one.
enum Mod : unsigned { kShift = 1, kAlt = 2, kCtrl = 4 };

// The one table from (key, modifiers) to the BIOS key. Modifier combinations
// the BIOS had no code for fall back to the nearest single modifier.
Key bios_key(BaseKey k, unsigned mods = 0);
// A typed byte: printable characters with their US-keyboard scan code, control
// bytes as Ctrl+letter (Tab, Enter, Escape and Backspace keep their own keys).
Key char_key(uint8_t c);
// Alt held with a character key: character 0, the key's scan code (Alt-1..0 78h-81h).
// Keys the BIOS gives no Alt code for yield nothing.
std::optional<Key> alt_char_key(uint8_t c);

// The US-keyboard scan code of a printable character (0 when none).
uint8_t scan_of_char(uint8_t c);

// Key script syntax of the headless console: plain characters stand for
// themselves; braces name the rest: {Enter} {Esc} {Tab} {S-Tab} {BS} {Up} {Down}
// {Left} {Right} {Home} {End} {PgUp} {PgDn} {Ins} {Del} {F1}..{F12} with S-, C-,
// A- prefixes, {C-a} (control letters), {A-x} (Alt letters and digits), {{} and
// {}} for braces, {Break} for Ctrl-Break. Returns nothing for an unknown name.
std::optional<Key> key_from_name(const std::string& name);
// A Key that stands for Ctrl-Break in scripts (never produced by a keyboard).
constexpr Key kBreakKey{0xFF, 0xFF};

}  // namespace pc
