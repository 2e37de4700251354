// Windows console key events to BIOS keys. A pure function of the fields of a
// KEY_EVENT_RECORD, so that it builds and is tested on every platform; the
// Win32 console back end feeds it what ReadConsoleInputW delivers.
//
// The character Windows translated comes first (it knows the user's layout);
// the virtual-key code decides for keys without one (function keys, cursor
// block) and for Alt combinations, whose codes the BIOS took from the key's
// position. AltGr (Ctrl and Alt with a character) types the character.
#pragma once
#include <cstdint>
#include <optional>

#include "pc/keys.h"

namespace pc {

// The virtual-key codes and control-key bits the table reads (winuser.h and
// wincon.h give the same values).
namespace vk {
constexpr uint16_t Cancel = 0x03, Back = 0x08, Tab = 0x09, Clear = 0x0C, Return = 0x0D, Shift = 0x10,
                   Control = 0x11, Menu = 0x12, Pause = 0x13, Capital = 0x14, Escape = 0x1B,
                   Space = 0x20, Prior = 0x21, Next = 0x22, End = 0x23, Home = 0x24, Left = 0x25,
                   Up = 0x26, Right = 0x27, Down = 0x28, Insert = 0x2D, Delete = 0x2E, LWin = 0x5B,
                   RWin = 0x5C, Apps = 0x5D, Numpad0 = 0x60, Numpad9 = 0x69, F1 = 0x70, F12 = 0x7B,
                   F24 = 0x87, NumLock = 0x90, Scroll = 0x91, LShift = 0xA0, RMenu = 0xA5,
                   OemPlus = 0xBB, OemMinus = 0xBD, Oem4 = 0xDB, Oem6 = 0xDD;
}  // namespace vk

namespace keystate {
constexpr uint32_t RightAlt = 0x0001, LeftAlt = 0x0002, RightCtrl = 0x0004, LeftCtrl = 0x0008,
                   Shift = 0x0010, NumLock = 0x0020, ScrollLock = 0x0040, CapsLock = 0x0080,
                   Enhanced = 0x0100;
}  // namespace keystate

struct WinKeyEvent {
  bool down = true;
  uint16_t vk = 0;     // wVirtualKeyCode
  char16_t ch = 0;     // uChar.UnicodeChar
  uint32_t state = 0;  // dwControlKeyState
};

// The BIOS key of one event, or nothing: a release, a modifier on its own, a
// key the BIOS had no code for, a character code page 437 lacks, and the keys
// of an Alt+keypad number while it is typed (the character comes with the
// release of Alt, as the BIOS delivered it).
std::optional<Key> win_console_key(const WinKeyEvent& e);

}  // namespace pc
