// A fixture for the tests of the entry fields and the mode editor: the
// machine in test state, the start-up image (16 modes at the defaults), and
// runs of a screen from the main window or of the whole program.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "modgen/app.h"
#include "modgen/entry.h"
#include "modgen/image.h"
#include "pc/console.h"
#include "pc/headless.h"
#include "pc/screen.h"
#include "ui/windows.h"

namespace modgen::editor_testing {

// The default record, byte 0 first.
inline const uint8_t kDefaultRecord[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                           0x5F, 0x80, 0x60, 0x69, 0x22, 0x0D, 0x5D, 0x7A};

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    con = &pc::install_headless();
    reset_image();
    reset_app();
    reset_entry();
    init_modes();
    image().max_chan = 15;
    image().band = 2;
  }
  void TearDown() override { reset_app(); }

  // Runs fn from the main window with the key script; kScriptEndedStatus
  // when the keys ran out first.
  int run_screen(const std::string& keys, const std::function<void()>& fn) {
    con->type(keys);
    return pc::run_program([&] {
      ui::videoinit();
      ui::open_window(1);
      fn();
      return 0;
    });
  }
  // The whole program; "xx" passes the title and the disclaimer.
  int run_modgen(const std::string& keys) {
    con->type(keys);
    char name[] = "modgen";
    char* argv[] = {name, nullptr};
    return pc::run_program([&] { return run(1, argv); });
  }

  // The CP437 bytes of n cells from screen (x, y).
  static std::string text_at(int x, int y, int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += static_cast<char>(pc::screen().ch(x + i, y));
    return t;
  }
  static int attr(int x, int y) { return pc::screen().attr(x, y); }
  static x_channel_rec& rec(int mode) { return image().channel[mode]; }
  static bool is_default(int mode) { return std::memcmp(&rec(mode), kDefaultRecord, 16) == 0; }
  int bells() const { return con->bells(); }

  pc::HeadlessConsole* con = nullptr;
};

}  // namespace modgen::editor_testing
