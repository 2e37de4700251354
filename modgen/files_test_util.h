// A fixture for the tests of the data menus, printing and options: the
// machine in test state, the program's start-up image and settings, the main
// window open as the menu leaves it, and a scratch folder.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "modgen/app.h"
#include "modgen/image.h"
#include "modgen/options.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "pc/files.h"
#include "pc/headless.h"
#include "pc/printer.h"
#include "pc/screen.h"
#include "pc/serial.h"
#include "ui/windows.h"

namespace modgen::files_testing {

// Sat Dec 16 10:00:00 1995 UTC: the listings' date.
constexpr int64_t kListingTime = 819108000;

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_state();
    char tmpl[] = "/tmp/mgf.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  // Program-load state again, for the next case of a table; the scratch
  // folder stays.
  void reset_state() {
    con = &pc::install_headless();
    pc::set_clock(std::make_unique<pc::FakeClock>(kListingTime));
    reset_image();
    reset_app();
    reset_options();
    pc::reset_printers();
    pc::reset_com_ports();
    pc::testing::clear_file_faults();
    init_modes();
    image().max_chan = 15;
    image().band = 2;
  }
  void TearDown() override {
    pc::reset_printers();
    pc::reset_com_ports();
    pc::testing::clear_file_faults();
    reset_app();
    std::system(("rm -rf '" + dir + "'").c_str());
  }

  // Runs a screen from the main menu's window with the key script; the result
  // is kScriptEndedStatus when the keys ran out first.
  int run_screen(const std::string& keys, const std::function<void()>& screen) {
    con->type(keys);
    return pc::run_program([&] {
      ui::videoinit();
      ui::open_window(1);
      screen();
      return 0;
    });
  }
  // Runs the whole program ("xx" passes the title and the disclaimer).
  int run_modgen(const std::string& keys) {
    con->type(keys);
    char name[] = "modgen";
    char* argv[] = {name, nullptr};
    return pc::run_program([&] { return run(1, argv); });
  }

  // Empties the scratch folder.
  void clear_dir() const { std::system(("rm -rf '" + dir + "'/* '" + dir + "'/.[!.]*").c_str()); }

  std::string path(const std::string& name) const { return dir + "/" + name; }
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  static std::string slurp(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::string get(const std::string& name) const { return slurp(path(name)); }
  bool exists(const std::string& name) const { return access(path(name).c_str(), F_OK) == 0; }

  // The CP437 characters of n cells from screen position (x, y).
  static std::string text_at(int x, int y, int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += static_cast<char>(pc::screen().ch(x + i, y));
    return t;
  }
  static std::string row(int y) { return pc::screen().row_text(y); }
  static int windows_open() { return ui::state().num_onscreen; }
  static int top_id() { return ui::state().wstack[ui::state().num_onscreen]; }

  pc::HeadlessConsole* con = nullptr;
  std::string dir;
};

}  // namespace modgen::files_testing
