#include "pc/winkeys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace pc {
namespace {

using namespace keystate;
constexpr uint32_t LCtrl = LeftCtrl, LAlt = LeftAlt, RAlt = RightAlt, AltGr = RightAlt | LeftCtrl;

std::string show(const std::optional<Key>& k) {
  if (!k) return "none";
  char buf[16];
  snprintf(buf, sizeof buf, "%02X/%02X", k->ch, k->scan);
  return buf;
}

// Each case is one key-down event as the Windows console reports it for a
// US layout: virtual key, translated character, control-key state.
TEST(WinKeys, KeyDownEventsGiveTheBiosKeys) {
  struct Case {
    uint16_t vk;
    char16_t ch;
    uint32_t state;
    std::optional<Key> key;
  };
  const std::vector<Case> cases = {
      // Characters: the translated one, with the US key's scan code.
      {'A', u'a', 0, Key{'a', 0x1E}},
      {'A', u'A', Shift, Key{'A', 0x1E}},
      {'A', u'A', CapsLock, Key{'A', 0x1E}},
      {'1', u'1', 0, Key{'1', 0x02}},
      {'1', u'!', Shift, Key{'!', 0x02}},
      {vk::Space, u' ', 0, Key{' ', 0x39}},
      {vk::OemPlus, u'+', Shift, Key{'+', 0x0D}},
      {vk::Numpad0 + 7, u'7', NumLock, Key{'7', 0x08}},
      {0x6B, u'+', NumLock, Key{'+', 0x0D}},
      // Non-ASCII characters as their CP437 byte; those CP437 lacks are dropped.
      {0xDE, u'\u00e4', 0, Key{0x84, 0}},
      {0xBA, u'\u00df', 0, Key{0xE1, 0}},
      {'E', u'\u20ac', AltGr, std::nullopt},
      {'Q', u'\u0153', 0, std::nullopt},
      // AltGr types its character (German layout: AltGr-Q is @, AltGr-8 is [).
      {'Q', u'@', AltGr, Key{'@', 0x03}},
      {'8', u'[', AltGr, Key{'[', 0x1A}},
      // Function keys with every single modifier; F11, F12.
      {vk::F1, 0, 0, Key{0, 0x3B}},
      {vk::F1 + 6, 0, Shift, Key{0, 0x5A}},
      {vk::F1 + 9, 0, LCtrl, Key{0, 0x67}},
      {vk::F1 + 1, 0, RAlt, Key{0, 0x69}},
      {vk::F1 + 10, 0, 0, Key{0, 0x85}},
      {vk::F12, 0, Shift, Key{0, 0x88}},
      {vk::F1 + 12, 0, 0, std::nullopt},
      // Cursor block, grey and keypad (Num Lock off) alike.
      {vk::Up, 0, Enhanced, Key{0, 0x48}},
      {vk::Down, 0, 0, Key{0, 0x50}},
      {vk::Left, 0, Enhanced | LCtrl, Key{0, 0x73}},
      {vk::Right, 0, Enhanced | Shift, Key{0, 0x4D}},
      {vk::Home, 0, Enhanced, Key{0, 0x47}},
      {vk::End, 0, 0, Key{0, 0x4F}},
      {vk::Prior, 0, Enhanced, Key{0, 0x49}},
      {vk::Next, 0, Enhanced | LCtrl, Key{0, 0x76}},
      {vk::Insert, 0, Enhanced, Key{0, 0x52}},
      {vk::Delete, 0, Enhanced | LAlt, Key{0, 0xA3}},
      {vk::Up, 0, Enhanced | LAlt, Key{0, 0x98}},
      // Enter, Escape, Backspace, Tab keep their characters; Shift-Tab has none.
      {vk::Return, u'\r', 0, Key{0x0D, 0x1C}},
      {vk::Return, u'\r', Enhanced, Key{0x0D, 0x1C}},
      {vk::Return, u'\n', LCtrl, Key{0x0A, 0x1C}},
      {vk::Escape, 0x1B, 0, Key{0x1B, 0x01}},
      {vk::Back, 0x08, 0, Key{0x08, 0x0E}},
      {vk::Back, 0x7F, LCtrl, Key{0x7F, 0x0E}},
      {vk::Tab, u'\t', 0, Key{0x09, 0x0F}},
      {vk::Tab, u'\t', Shift, Key{0, 0x0F}},
      // Ctrl: control bytes on their letters' keys; Ctrl-2, Ctrl-6, Ctrl-minus.
      {'A', 0x01, LCtrl, Key{0x01, 0x1E}},
      {'Z', 0x1A, RightCtrl, Key{0x1A, 0x2C}},
      {'C', 0x03, LCtrl, Key{0x03, 0x2E}},
      {vk::Oem4, 0x1B, LCtrl, Key{0x1B, 0x1A}},
      {'2', 0, LCtrl, Key{0x00, 0x03}},
      {'6', 0, LCtrl | Shift, Key{0x1E, 0x07}},
      {vk::OemMinus, 0, LCtrl, Key{0x1F, 0x0C}},
      {'5', 0, LCtrl, std::nullopt},
      // Alt: the code of the key, whatever it types (Windows may or may not
      // translate a character with Alt held).
      {'Q', u'q', LAlt, Key{0, 0x10}},
      {'Q', 0, LAlt, Key{0, 0x10}},
      {'M', u'M', LAlt | Shift, Key{0, 0x32}},
      {'1', 0, LAlt, Key{0, 0x78}},
      {'0', u'0', LAlt, Key{0, 0x81}},
      {vk::OemMinus, 0, LAlt, Key{0, 0x82}},
      {vk::OemPlus, 0, RAlt, Key{0, 0x83}},
      {vk::Space, u' ', LAlt, std::nullopt},
      {'X', 0x18, LAlt | LCtrl, Key{0, 0x2D}},
      // Keys the programs have no use for: modifiers alone, Pause, Ctrl-Break
      // (that arrives as a console control event), Windows keys.
      {vk::Shift, 0, Shift, std::nullopt},
      {vk::Control, 0, LCtrl, std::nullopt},
      {vk::Menu, 0, LAlt, std::nullopt},
      {vk::Capital, 0, CapsLock, std::nullopt},
      {vk::NumLock, 0, NumLock, std::nullopt},
      {vk::LWin, 0, 0, std::nullopt},
      {vk::Pause, 0, 0, std::nullopt},
      {vk::Cancel, 0, LCtrl, std::nullopt},
      {vk::Clear, 0, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = win_console_key({true, c.vk, c.ch, c.state});
    EXPECT_EQ(show(got), show(c.key))
        << "vk " << std::hex << c.vk << " ch " << unsigned(c.ch) << " state " << c.state;
  }
}

// Alt+keypad digits build a character number: the digit keys give nothing,
// the character comes with Alt's release. The grey cursor block with Alt still
// gives its Alt codes.
TEST(WinKeys, AltKeypadNumberArrivesWithAltRelease) {
  EXPECT_EQ(win_console_key({true, vk::Numpad0 + 1, 0, LAlt | NumLock}), std::nullopt);
  EXPECT_EQ(win_console_key({true, vk::End, 0, LAlt}), std::nullopt);  // keypad 1, Num Lock off
  EXPECT_EQ(show(win_console_key({true, vk::End, 0, LAlt | Enhanced})), "00/9F");
  EXPECT_EQ(show(win_console_key({false, vk::Menu, u'\u00e9', 0})), "82/00");
  EXPECT_EQ(show(win_console_key({false, vk::Menu, u'@', 0})), "40/03");
  EXPECT_EQ(win_console_key({false, vk::Menu, 0, 0}), std::nullopt);
}

TEST(WinKeys, ReleasesAreNotKeys) {
  for (uint16_t v : {uint16_t('A'), vk::F1, vk::Return, vk::Up})
    EXPECT_EQ(win_console_key({false, v, u'a', 0}), std::nullopt) << v;
}

}  // namespace
}  // namespace pc
