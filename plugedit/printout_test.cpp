// The printed channel table: an empty line, the header and 32 channel lines
// at the printer columns, sent to LPT1; a printer that fails at the start
// gets nothing and the user no message.
#include "plugedit/plug_data.h"
#include "plugedit/printout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/testing/headless.h"
#include "pc/printer.h"
#include "pc/screen.h"
#include "plugedit/app.h"
#include "plugedit/channels.h"
#include "plugedit/editor.h"
#include "plugedit/rowformat.h"
#include "plugedit/state.h"
#include "plugedit/test_fixture.h"

namespace plugedit {
namespace {

const char* const kHeader =
    "    Chnl RcvFreq XmtFreq    RcvPL       XmtPL      TOT     Scan  P1   P2   Ref Sqch Tback";

class PrintoutTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // One file per test: ctest runs the tests of this program side by side.
    out = std::string(BINARY_DIR) + "/printout_test_lpt1_" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    std::remove(out.c_str());
    pc::set_printer_mapping(0, out);
  }
  void TearDown() override {
    pc::reset_printers();
    std::remove(out.c_str());
  }
  std::string printed() const {
    std::ifstream in(out, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
  }
  // The printout split at its CR LF line ends (a bare LF would stay inside).
  std::vector<std::string> printed_lines() const {
    std::vector<std::string> lines;
    const std::string text = printed();
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "text after the last line end";
    return lines;
  }
  static void sample_table() {
    ChannelTable& t = plug_data().table;
    t[1].RcvFreq = t[1].XmtFreq = Fixed4{1465200};
    t[1].RcvPL = 2;
    t[1].XmtPL = 3;
    t[1].TOT = 20;
    t[2].RcvFreq = Fixed4{1465250};  // three decimals, printed in full
    t[2].XmtFreq = Fixed4{1470000};
    t[2].TOT = 31;
    t[3].RcvFreq = t[3].XmtFreq = Fixed4{1460000};
    t[3].ScanList[4] = '0';
    t[3].P1 = 12;
    t[3].P2 = 5;
    scan_mode_update(t[3]);
    t[17].RcvFreq = Fixed4{1465125};
    t[17].XmtFreq = Fixed4{1465125};
    t[17].Ref = 6250;
    t[17].Sqch = 1;
    t[17].Tback = 1;
    t[17].XmtPL = 43;
    t[32].XmtFreq = Fixed4{1440000};  // no receive frequency: still a used line
  }

  std::string out;
};

TEST_F(PrintoutTest, EmptyLineHeaderAndThirtyTwoChannels) {
  sample_table();
  pc::Screen before = pc::screen();
  print_channel_table();
  pc::printer_end_job(0);
  std::vector<std::string> lines = printed_lines();
  ASSERT_EQ(lines.size(), 34u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], kHeader);
  for (int n = 1; n <= 32; ++n) {
    const std::string& l = lines[static_cast<std::size_t>(n) + 1];
    SCOPED_TRACE(n);
    char num[8];
    std::snprintf(num, sizeof num, "%3d", n);
    EXPECT_EQ(l.substr(0, 8), std::string("    ") + num + " ");  // number in columns 5-7
    const Channel& ch = plug_data().table[n];
    bool empty = ch.RcvFreq == Fixed4{} && ch.XmtFreq == Fixed4{};
    EXPECT_EQ(l.size(), empty ? 90u : 86u);
    if (empty) {
      EXPECT_EQ(l, std::string("    ") + num + "    0.      0.   " + std::string(66, ' '));
    }
  }
  // Every cell at its printer column (1-based), cut where the next begins.
  const int cols[] = {9, 17, 28, 41, 51, 59, 66, 71, 76, 81, 86, 91};
  for (int n : {1, 2, 3, 17, 32}) {
    SCOPED_TRACE(n);
    const std::string& l = lines[static_cast<std::size_t>(n) + 1];
    RowCells c = row_cells(n);
    const std::string* cells[] = {&c.rcv_freq, &c.xmt_freq, &c.rcv_pl, &c.xmt_pl, &c.tot,  &c.scan,
                                  &c.p1,       &c.p2,       &c.ref,    &c.sqch,   &c.tback};
    for (int i = 0; i < 11; ++i) {
      std::size_t room = static_cast<std::size_t>(cols[i + 1] - cols[i]);
      std::string cell = *cells[i];
      // A cell wider than its column gives up leading blanks, never its value.
      while (cell.size() > room && !cell.empty() && cell[0] == ' ') cell.erase(0, 1);
      std::string want = cell.substr(0, room);
      EXPECT_EQ(l.substr(static_cast<std::size_t>(cols[i] - 1), want.size()), want) << "cell " << i;
      std::size_t pad_from = static_cast<std::size_t>(cols[i] - 1) + want.size();
      std::size_t pad_to = std::min(l.size(), static_cast<std::size_t>(cols[i + 1] - 1));
      if (pad_to > pad_from) {
        EXPECT_EQ(l.substr(pad_from, pad_to - pad_from), std::string(pad_to - pad_from, ' '));
      }
    }
  }
  EXPECT_EQ(lines[2],
            "      1  146.52  146.52     67.0 XZ      69.3 WZ   5:00     -     -    -     5   +   y");
  // Three decimals are printed in full; a fourth does not fit.
  EXPECT_EQ(lines[3],
            "      2  146.525 147.0      csq                    7:45     -     -    -     5   +   y");
  EXPECT_EQ(lines[18],
            "     17  146.512 146.512    csq         254.7 0Z    -       -     -    -    6.25PL   n");
  // Nothing is shown on the screen.
  EXPECT_TRUE(std::equal(std::begin(before.mem), std::end(before.mem), std::begin(pc::screen().mem)));
  EXPECT_FALSE(print_flag());
  EXPECT_EQ(state().error_message, "");
}

TEST_F(PrintoutTest, F8PrintsFromTheMainKeyLoop) {
  EXPECT_EQ(run_keys("{F8}"), pc::kScriptEndedStatus);
  pc::printer_end_job(0);
  EXPECT_EQ(printed_lines().size(), 34u);
}

TEST_F(PrintoutTest, APrinterThatFailsAtTheStartGetsNothing) {
  sample_table();
  for (const char* mapping : {"/nonexistent-folder/lpt1.txt", "none", "/tmp"}) {
    SCOPED_TRACE(mapping);
    pc::set_printer_mapping(0, mapping);
    pc::Screen before = pc::screen();
    print_channel_table();
    EXPECT_NE(state().error_message, "");  // trapped, for no one to show
    EXPECT_FALSE(print_flag());
    EXPECT_TRUE(std::equal(std::begin(before.mem), std::end(before.mem), std::begin(pc::screen().mem)));
  }
  // The program goes on as before: F8 and the main screen, no window.
  pc::set_printer_mapping(0, "none");
  EXPECT_EQ(run_keys("{F8}"), pc::kScriptEndedStatus);
  EXPECT_NE(pc::screen().text().find("F1 = Edit Channels"), std::string::npos);
}

TEST_F(PrintoutTest, LinesLongerThanTheWidthAreWrapped) {
  sample_table();
  state().printer_width = 40;
  print_channel_table();
  pc::printer_end_job(0);
  std::vector<std::string> lines = printed_lines();
  // The header of 89 characters takes three printed lines: 40, 40 and 9.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[1], std::string(kHeader).substr(0, 40));
  EXPECT_EQ(lines[2], std::string(kHeader).substr(40, 40));
  EXPECT_EQ(lines[3], std::string(kHeader).substr(80));
}

}  // namespace
}  // namespace plugedit
