// A fixture for the tests of the data menus, printing and options: modgen at
// program-load state with the listings' clock, no printer, port or file
// fault left from before, the main window open as the menu leaves it, and a
// scratch folder.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "modgen/test_util.h"
#include "pc/testing/fake_clock.h"
#include "pc/files.h"
#include "pc/printer.h"
#include "pc/serial.h"

namespace modgen::files_testing {

// Sat Dec 16 10:00:00 1995 UTC: the listings' date.
constexpr int64_t kListingTime = 819108000;

class ScreenTest : public test_support::ModgenTest, protected test_support::ScratchDir {
 protected:
  void SetUp() override {
    ASSERT_TRUE(make_dir("/tmp/mgf.XXXXXX"));
    fresh_program();
  }
  // Program-load state again, for the next case of a table; the scratch
  // folder stays.
  void fresh_program() override {
    ModgenTest::fresh_program();
    pc::set_clock(std::make_unique<pc::FakeClock>(kListingTime));
    reset_devices();
  }
  void TearDown() override {
    reset_devices();
    ModgenTest::TearDown();
  }

 private:
  static void reset_devices() {
    pc::reset_printers();
    pc::reset_com_ports();
    pc::testing::clear_file_faults();
  }
};

}  // namespace modgen::files_testing
