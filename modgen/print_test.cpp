#include "modgen/print.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "modgen/program_image.h"
#include "modgen/test_support.h"
#include "modgen/freq.h"
#include "modgen/tone.h"
#include "modgen/refusal.h"
#include "pc/testing/golden_screen.h"

namespace modgen {
namespace {

using test_support::FilesTest;

// A headless console that runs a piece of test code when the next key is
// taken, and keeps the screen as the program first showed it.
class HookConsole : public pc::HeadlessConsole {
 public:
  void take_key() override {
    HeadlessConsole::take_key();
    if (on_take) {
      auto f = std::move(on_take);
      on_take = nullptr;
      f();
    }
  }
  void present(const pc::Screen& s) override {
    HeadlessConsole::present(s);
    if (first_present.empty())
      for (int y = 0; y < pc::kRows; ++y) first_present += s.row_text(y) + "\n";
  }
  std::function<void()> on_take;
  std::string first_present;
};

class Printing : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    use_file(0, "lpt1.prn");
  }
  void use_file(int port, const std::string& name) { pc::set_printer_mapping(port, path(name)); }

  // Modes that differ in every field the listing shows.
  static void vary_modes() {
    domodrxfreq(1, 1465200);
    domodtxfreq(1, 1459200);
    set_tone_list(1, kTxTone, 12);
    set_autosel(1, kTxTone, false);
    set_tone_custom(1, kRxTone, 12345);
    set_tot(1, 0);
    do_togsquelchtype(1);
    do_togscan(1);
    set_scantype(1, 2);
    do_togtalkback(1);
    set_prio1(1, 3);
    set_prio2(1, 32);
    for (int n : {1, 2, 32}) do_togscanlist(1, n);
    domodrxfreq(2, 1518125);  // a 6.25 kHz step
    set_tone_list(2, kRxTone, 0);
    set_tot(2, 8);
    set_scantype(2, 1);
    image().channel[2].scan = 0;
    domodtxfreq(3, 1700042);
    set_tot(3, 1);
    set_scantype(3, 3);
    set_tot(4, 31);
  }

  // The expected bytes in tests/golden/modgen/<name>; UPDATE_GOLDEN=1 writes them.
  static void expect_listing(const std::string& name, const std::string& got) {
    const std::string file = std::string(SOURCE_DIR) + "/tests/golden/modgen/" + name;
    const char* update = std::getenv("UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
      std::ofstream(file, std::ios::binary) << got;
      return;
    }
    EXPECT_EQ(got, slurp(file)) << name;
  }

  static int count(const std::string& s, char c) {
    return static_cast<int>(std::count(s.begin(), s.end(), c));
  }
};

// Window 20's interior starts at screen (6, 6); window 0's at (11, 8).

TEST_F(Printing, FullListingsByteForByte) {
  for (int modes : {4, 5}) {
    SCOPED_TRACE(modes);
    fresh_program();
    clear_dir();
    use_file(0, "lpt1.prn");
    auto hooked = std::make_unique<HookConsole>();
    HookConsole* h = hooked.get();
    pc::set_console(std::move(hooked));
    con = h;
    vary_modes();
    image().max_chan = static_cast<uint16_t>(modes - 1);
    EXPECT_EQ(run_screen("", print_data), 0);
    EXPECT_EQ(windows_open(), 1);
    const std::string out = get("lpt1.prn");
    expect_listing("listing" + std::to_string(modes) + ".prn", out);
    EXPECT_EQ(out.substr(0, 58), "SYNTOR/X MODULE DATA CREATED: Sat Dec 16 10:00:00 1995\n\r\n\n");
    EXPECT_EQ(count(out, '\f'), modes == 4 ? 1 : 2);
    EXPECT_EQ(out.back(), '\f');
    const size_t ff = out.find('\f');
    ASSERT_NE(ff, std::string::npos);
    EXPECT_EQ(out.substr(ff - 3, 4), "\r\n\n\f");  // after mode 4
    if (modes == 5) {
      EXPECT_EQ(out.substr(ff + 1, 8), "Mode 5\r\n");
    }
    EXPECT_EQ(count(out, '\n'), 3 + 14 * modes);
    // The status window stands while it prints.
    EXPECT_NE(h->first_present.find("PRINT STATUS"), std::string::npos);
    EXPECT_NE(h->first_present.find("│                  Printing.  Please wait."), std::string::npos)
        << h->first_present;
  }
}

TEST_F(Printing, ListingFields) {
  vary_modes();
  image().max_chan = 4;
  EXPECT_EQ(run_screen("", print_data), 0);
  const std::string out = get("lpt1.prn");
  for (const char* line : {
           "Mode 1\r\n==============================================================\r\n"
           "         RX Freq: 144.0000  CTCSS: Disabled, Auto-Select\r\n",
           "   Timeout Timer: 5.00 Minutes\r\n    Squelch Type: Carrier and RCS\r\n"
           "       Scan Mode: Fixed\r\n       Scan Type: No Scan        \r\n"
           "   Talkback Scan: Enabled\r\n Priority-1 Mode: 1\r\n Priority-2 Mode: 1\r\n"
           "        Scanlist: --------------------------------\r\nSynthesizer Step: 5.00\r\n\n",
           "   Timeout Timer: Fixed (1 min)\r\n    Squelch Type: RCS only\r\n"
           "       Scan Mode: Selectable\r\n       Scan Type: Single Priority\r\n"
           "   Talkback Scan: Disabled\r\n Priority-1 Mode: 3\r\n Priority-2 Mode: 32\r\n"
           "        Scanlist: ++-----------------------------+\r\n",
           "         RX Freq: 146.5200  CTCSS: 123.4 (--), No Auto-Select\r\n"
           "         TX Freq: 145.9200     PL: 100.0 (1Z), No Auto-Select\r\n",
           "         RX Freq: 151.8125  CTCSS:  67.0 (XZ), No Auto-Select\r\n",
           "         TX Freq: 170.0042     PL: Disabled, Auto-Select\r\n",
           "   Timeout Timer: 2.00 Minutes\r\n",
           "        Scanlist: ++++++++++++++++++++++++++++++++\r\nSynthesizer Step: 6.25\r\n",
           "   Timeout Timer: 0.25 Minutes\r\n",
           "   Timeout Timer: 7.75 Minutes\r\n",
       })
    EXPECT_NE(out.find(line), std::string::npos) << line;
}

TEST_F(Printing, QuickListing) {
  domodrxfreq(1, 1465200);
  image().max_chan = 2;
  EXPECT_EQ(run_screen("", secretprint), 0);
  EXPECT_EQ(windows_open(), 1);
  EXPECT_EQ(get("lpt1.prn"),
            "Mode  1: RX Freq: 144.0000\r\n"
            "Mode  2: RX Freq: 146.5200\r\n"
            "Mode  3: RX Freq: 144.0000\r\n"
            "\f");

  // F8 in the main menu prints it; 16 modes at start.
  fresh_program();
  clear_dir();
  use_file(0, "f8.prn");
  EXPECT_EQ(run_modgen("xx{F8}"), pc::kScriptEndedStatus);
  const std::string out = get("f8.prn");
  EXPECT_EQ(count(out, '\n'), 16);
  EXPECT_EQ(out.substr(out.size() - 29), "Mode 16: RX Freq: 144.0000\r\n\f");
}

TEST_F(Printing, FailingDestinationShowsTheProblemWindowUntilEscape) {
  use_file(0, "missing/lpt1.prn");
  struct Case {
    const char* keys;
    int top;
  } cases[] = {
      {"", 20},
      {"{Enter}{Enter}x y", 20},  // every key goes on, and the window comes back
      {"{Enter}{Esc}", 0},        // "Printing cancelled."
      {"{Enter}{Esc}x", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    for (auto screen : {print_data, secretprint}) {
      int status = run_screen(c.keys, screen);
      EXPECT_EQ(status, c.top == 1 ? 0 : pc::kScriptEndedStatus);
      EXPECT_EQ(top_id(), c.top);
      if (c.top == 20) {
        EXPECT_EQ(text_at(6, 6, 44), "Printer has the following possible problems:");
        EXPECT_EQ(text_at(6, 8, 6), "CODE=8");
        EXPECT_EQ(text_at(6, 10, 60), "OFFLINE:             Press the ONLINE button on the printer.");
        EXPECT_EQ(text_at(6, 11, 63), "IO ERROR:            Check the printer cables or port selection");
      }
      if (c.top == 0) {
        EXPECT_EQ(text_at(11, 8, 19), "Printing cancelled.");
      }
      EXPECT_FALSE(exists("missing"));
      fresh_program();
      use_file(0, "missing/lpt1.prn");
    }
  }
  // The screen, with the port's destination and the cause below the
  // problems: a destination whose name does not change from run to run.
  pc::set_printer_mapping(0, "/nonexistent/lpt1.prn");
  EXPECT_EQ(run_screen("", print_data), pc::kScriptEndedStatus);
  testkit::expect_golden_screen("modgen/printer_problem");
}

TEST_F(Printing, ProblemLinesFollowTheStatusBits) {
  struct Case {
    int status;
    std::vector<std::string> lines;  // rows 4 on
  } cases[] = {
      {0x28,
       {"OFFLINE:             Press the ONLINE button on the printer.",
        "OUT OF PAPER:        Check paper trays or paper supply.",
        "IO ERROR:            Check the printer cables or port selection",
        "                     from the PRINTER OPTIONS menu."}},
      {0x51,
       {"NO ACKNOWLEDGEMENT:  Check the printer cables or port selection",
        "                     from the PRINTER OPTIONS menu.",
        "DEVICE TIMEOUT:      Check the printer cables or port selection",
        "                     from the PRINTER OPTIONS menu."}},
  };
  for (const auto& c : cases) {
    for (const char* key : {"", "{Esc}", "x"}) {
      fresh_program();
      int result = 0;
      int status = run_screen(key, [&] { result = displayerror(c.status); });
      if (!*key) {
        EXPECT_EQ(status, pc::kScriptEndedStatus);
        EXPECT_EQ(text_at(6, 8, 7), "CODE=" + std::to_string(c.status));
        EXPECT_EQ(text_at(6, 9, 66), std::string(66, '-'));
        for (size_t i = 0; i < c.lines.size(); ++i)
          EXPECT_EQ(text_at(6, 10 + static_cast<int>(i), static_cast<int>(c.lines[i].size())),
                    c.lines[i]);
        // Below them, the port and what it stands for here.
        EXPECT_EQ(text_at(6, static_cast<int>(10 + c.lines.size()), 28), "PRINTER:             LPT1 = ");
        EXPECT_EQ(text_at(6 + 35 - 22, 16, 44), "Press any key to continue or <ESC> to abort.");
        EXPECT_EQ(pc::screen().attr(6, 6), 0x4E);   // colour 0
        EXPECT_EQ(pc::screen().attr(6, 7), 0x49);   // colour 2
        EXPECT_EQ(pc::screen().attr(6, 10), 0x4B);  // colour 1
        EXPECT_EQ(pc::screen().attr(19, 16), 0x4B);
        continue;
      }
      EXPECT_EQ(result, std::string(key) == "x" ? 1 : 27);
      EXPECT_EQ(windows_open(), 1);
    }
  }
}

TEST_F(Printing, MissingPortLeadsToThePortChoice) {
  pc::set_printer_mapping(0, "none");
  use_file(1, "lpt2.prn");
  EXPECT_EQ(run_screen("", print_data), pc::kScriptEndedStatus);
  testkit::expect_golden_screen("modgen/printer_missing_port");

  // LPT2 chosen: the listing carries on there, and the port stays chosen.
  fresh_program();
  pc::set_printer_mapping(0, "none");
  use_file(1, "lpt2.prn");
  vary_modes();
  image().max_chan = 3;
  EXPECT_EQ(run_screen("{Down}{Enter}", print_data), 0);
  EXPECT_EQ(windows_open(), 1);
  EXPECT_EQ(options().printerport, 1);
  const std::string listing = slurp(std::string(SOURCE_DIR) + "/tests/golden/modgen/listing4.prn");
  EXPECT_EQ(get("lpt2.prn"), listing);
  EXPECT_EQ(run_screen("", secretprint), 0);  // no dialog this time
  EXPECT_EQ(get("lpt2.prn").size(), listing.size() + 4 * 28 + 1);

  // Escape keeps the missing port: the dialog comes back while another port
  // exists; with none at all it cancels the listing.
  struct Case {
    bool lpt2;
    const char* keys;
    int top;
  } cases[] = {
      {true, "{Esc}", 19},
      {true, "{Esc}{Esc}{Down}{Enter}", 1},
      {false, "{Esc}", 0},
      {false, "{Esc}x", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    fresh_program();
    clear_dir();
    pc::set_printer_mapping(0, "none");
    pc::set_printer_mapping(1, c.lpt2 ? path("lpt2.prn") : "none");
    int status = run_screen(c.keys, print_data);
    EXPECT_EQ(status, c.top == 1 ? 0 : pc::kScriptEndedStatus);
    EXPECT_EQ(top_id(), c.top);
    if (c.top == 0) {
      EXPECT_EQ(text_at(11, 8, 19), "Printing cancelled.");
    }
    if (c.top == 19) {
      EXPECT_EQ(windows_open(), 4);
    }
    EXPECT_EQ(exists("lpt2.prn"), c.lpt2 && c.top == 1);
  }
}

TEST_F(Printing, CommandDestinationReceivesTheListing) {
  vary_modes();
  image().max_chan = 3;
  pc::set_printer_mapping(0, "|cat > '" + path("cmd.prn") + "'");
  EXPECT_EQ(run_screen("", print_data), 0);
  // The job ends with the listing: the command has finished writing.
  EXPECT_EQ(get("cmd.prn"), slurp(std::string(SOURCE_DIR) + "/tests/golden/modgen/listing4.prn"));
}

// A command that takes the listing and then fails (lpr without a printer)
// is shown as an I/O error once the listing has gone, never as success.
TEST_F(Printing, CommandThatFailsAfterTheListingIsReported) {
  for (auto screen : {print_data, secretprint}) {
    pc::set_printer_mapping(0, "|cat > /dev/null; exit 1");
    EXPECT_EQ(run_screen("", screen), pc::kScriptEndedStatus);
    EXPECT_EQ(top_id(), 20);
    EXPECT_EQ(text_at(6, 8, 6), "CODE=8");
    fresh_program();
    pc::set_printer_mapping(0, "|cat > /dev/null");
    EXPECT_EQ(run_screen("", screen), 0) << "a command that succeeds shows nothing";
    fresh_program();
  }
}

TEST_F(Printing, ACharacterIsNotLostWhileTheProblemWindowIsUp) {
  auto hooked = std::make_unique<HookConsole>();
  HookConsole* h = hooked.get();
  pc::set_console(std::move(hooked));
  con = h;
  use_file(0, "later/lpt1.prn");
  // The user cures the problem while the window is up, then presses a key.
  h->on_take = [&] { mkdir(path("later").c_str(), 0755); };
  int result = 0;
  EXPECT_EQ(run_screen("x", [&] { result = printline("AB\r\n"); }), 0);
  EXPECT_EQ(result, 1);
  pc::printer_end_job(0);
  EXPECT_EQ(get("later/lpt1.prn"), "AB\r\n");
}

}  // namespace
}  // namespace modgen
