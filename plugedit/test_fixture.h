// The base of plugedit's test fixtures: the headless console and the
// program's state as it is at load, whole-program runs on a key script, and
// reading the screen.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "pc/console.h"
#include "pc/testing/headless.h"
#include "pc/screen.h"
#include "plugedit/app.h"
#include "plugedit/state.h"

namespace plugedit::testing {

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { fresh_program(); }
  // A new headless console and the program at load state again, for the next
  // case of a table.
  void fresh_program() {
    con = &pc::install_headless();
    reset_program();
  }

  // Runs the whole program on a key script; the run ends when the program
  // quits (0) or the script runs out (kScriptEndedStatus).
  int run_keys(const std::string& keys) {
    con->type(keys);
    return pc::run_program(run);
  }

  // The CP437 characters of screen row r from column c (both 1-based).
  static std::string screen_text(int r, int c, int len) {
    std::string out;
    for (int x = c - 1; x < c - 1 + len; ++x) out += static_cast<char>(pc::screen().ch(x, r - 1));
    return out;
  }

  pc::HeadlessConsole* con = nullptr;
};

}  // namespace plugedit::testing
