#include "ui/errors.h"

#include <gtest/gtest.h>

#include <cstring>

#include "pc/console.h"
#include "pc/testing/headless.h"
#include "pc/speaker.h"
#include "ui/keyboard.h"
#include "ui/windows.h"

namespace ui {
namespace {

TEST(Errors, TextsOfTheCodes) {
  pc::install_headless();
  doerror(7);
  EXPECT_EQ(pc::dos_output(),
            "\nERROR.   INITIALIZE(): MINOR. VIDEO MODE MUST BE SET TO TEXT MODE.\n"
            "Recommendation: Use the DOS command MODE CO80 or MODE MONO\n"
            "                to set the proper video mode.\n");
  pc::clear_dos_output();
  doerror(99);
  EXPECT_EQ(pc::dos_output(),
            "\nERROR.   GENERAL ERROR.  THIS IS THE DEFAULT.\n"
            "Recommendation: If this error appears, make a specific one\n"
            "                in ERRORS\n");
  EXPECT_EQ(error_text(-1), error_text(99));
  EXPECT_EQ(error_text(0), "UNKNOWN ERROR!\n");
  EXPECT_EQ(error_text(1),
            "MAKE_WINDOW(): MINOR. TOO MANY WINDOWS.\n"
            "Recommendation: Increase MAX_FRAME or close a window before\n"
            "                opening this one.\n");
  // Every code of the table has its own text.
  for (int code = 0; code <= 14; ++code) EXPECT_NE(error_text(code), error_text(99)) << code;
}

TEST(Errors, CodeTwelveEndsWithTheFatalNotice) {
  pc::install_headless();
  int bells = pc::bells_rung();
  doerror(12);
  EXPECT_EQ(pc::dos_output(),
            "\nERROR.   Unable to open the file.  Check your hard disk and make\n"
            "sure that there is space available.  If there is space\n"
            "available, contact your computer service center for assistance.\n"
            "This error is a so-called 'FATAL ERROR.'  There is no way the program\n"
            "can continue functioning.  You are being returned to DOS.  After the\n"
            "error has been corrected, run the program again.\n");
  EXPECT_EQ(pc::bells_rung() - bells, 1);
}

TEST(Errors, BreakInsideNestedWindowsClearsAndEndsWithStatusOne) {
  auto& con = pc::install_headless();
  reset();
  install_break_handler();
  text_cursor_off();
  con.type("x{Break}y");
  int status = pc::run_program([] {
    videoinit();
    open_window(1);
    open_window(15);
    open_window(16);
    waitforkb();  // takes "x"
    waitforkb();  // the break arrives here
    ADD_FAILURE() << "the program went on after Ctrl-Break";
    return 0;
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(state().num_onscreen, 0);
  EXPECT_EQ(pc::dos_output(),
            "Quillmoth control-break handler activated.\n"
            "Program terminated by operator.\n");
  pc::Screen blank;
  blank.clear(0x07);
  EXPECT_EQ(std::memcmp(pc::screen().mem, blank.mem, pc::kVideoBytes), 0);
  EXPECT_EQ(pc::screen().cursor_x, 0);
  EXPECT_EQ(pc::screen().cursor_y, 0);
  EXPECT_EQ(con.keys_left(), 1u);
  reset();
}

}  // namespace
}  // namespace ui
