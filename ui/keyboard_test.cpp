#include "ui/keyboard.h"

#include <gtest/gtest.h>

#include "pc/console.h"
#include "pc/testing/headless.h"
#include "pc/speaker.h"
#include "ui/sound.h"
#include "ui/windows.h"

namespace ui {
namespace {

TEST(Keyboard, CommandCharactersFromBothWaits) {
  struct Case {
    const char* key;
    char expected;
  };
  const Case cases[] = {
      {"{C-a}", kNoCommand},
      {"{C-b}", kNoCommand},
      {"{C-c}", kNoCommand},
      {"{A-q}", 'Q'},
      {"{A-p}", 'P'},
      {"{A-a}", 'A'},
      {"{A-l}", 'L'},
      {"{A-z}", 'Z'},
      {"{A-m}", 'M'},
      {"{A-1}", '1'},
      {"{A-9}", '9'},
      {"{A-0}", '0'},
      {"{A-F1}", kNoCommand},
      {"{Up}", kNoCommand},
      {"{F10}", kNoCommand},
      {"e", 'e'},
      {"E", 'E'},
      {"{Esc}", 27},
      {"{Enter}", 13},
      {"{C-d}", 4},
  };
  for (const auto& c : cases) {
    if (std::string(c.key) == "{C-c}") continue;  // Ctrl-C is the break, not a key
    auto& con = pc::install_headless();
    reset();
    con.type(c.key);
    con.type(c.key);
    EXPECT_EQ(waitforkb(), c.expected) << c.key;
    EXPECT_EQ(waitforio(), c.expected) << c.key;
    EXPECT_EQ(con.keys_left(), 0u);
  }
}

TEST(Keyboard, ReadKeyGivesCharacterAndScanCode) {
  auto& con = pc::install_headless();
  con.type("a{F8}");
  int ch = -1, sc = -1;
  read_key(&ch, &sc);
  EXPECT_EQ(ch, 'a');
  EXPECT_EQ(sc, 0x1E);
  read_key(&ch, &sc);
  EXPECT_EQ(ch, 0);
  EXPECT_EQ(sc, 0x42);
  EXPECT_EQ(isaltdown(), 0);
}

TEST(Mouse, ResetFindsNoMouseAndTheLayerStaysInactive) {
  pc::install_headless();
  reset();
  state().mouse = 1;
  mouse_reset();
  EXPECT_EQ(state().mouse, 0);
  EXPECT_EQ(leftb_pressed(), 0);
  EXPECT_EQ(rightb_pressed(), 0);
  int x = -1, y = -1;
  get_mouse_position(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  char dx = 9, dy = 9;
  mouse_motion(&dx, &dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  EXPECT_EQ(return_button(), 0);  // no driver: nothing to wait for, no hang
  wait_on(1);
}

TEST(Sound, EachSoundIsItsTonesAndOneBell) {
  struct Case {
    void (*sound)();
    int tones;
  };
  const Case cases[] = {{beep, 1}, {shortbeep, 1}, {downsqueek, 1}, {upsqueek, 62}};
  for (const auto& c : cases) {
    auto& con = pc::install_headless();
    int tones = pc::tones_played(), bells = pc::bells_rung();
    c.sound();
    EXPECT_EQ(pc::tones_played() - tones, c.tones);
    EXPECT_EQ(pc::bells_rung() - bells, 1);
    EXPECT_EQ(con.bells(), 1);
  }
}

}  // namespace
}  // namespace ui
