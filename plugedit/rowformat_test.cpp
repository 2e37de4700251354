// The cells of one channel row, the grid line and the printer line.
#include "plugedit/plug_data.h"
#include "plugedit/rowformat.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "plugedit/editor.h"

namespace plugedit {
namespace {

Fixed4 mhz(std::int64_t units) { return Fixed4{units}; }

// What a line holds from a column on (0-based).
struct At {
  std::size_t col;
  std::string text;
};
void expect_line(const std::string& line, std::initializer_list<At> cells) {
  for (const At& c : cells)
    EXPECT_EQ(line.substr(c.col, c.text.size()), c.text) << "from column " << c.col;
}

TEST(RowFormat, FrequencyCellPutsThePointFifth) {
  const struct {
    std::int64_t units;
    const char* cell;
  } cases[] = {
      {0, "   0.   "},       {1465200, " 146.52 "}, {1465250, " 146.525"}, {1460000, " 146.0  "},
      {1465125, " 146.512"}, {10000, "   1.0  "},   {5000, "    .5  "},    {10000000, "1000.0  "},
  };
  for (const auto& c : cases) {
    const std::string cell = frequency_cell(mhz(c.units));
    EXPECT_EQ(cell, c.cell) << c.units;
    EXPECT_EQ(cell[4], '.') << c.units;
  }
}

TEST(RowFormat, CellsOfAUsedChannel) {
  Channel ch;
  ch.RcvFreq = mhz(1465200);
  ch.XmtFreq = mhz(1470000);
  ch.RcvPL = 2;
  ch.XmtPL = 1;
  ch.TOT = 31;
  ch.ScanMode = 3;
  ch.P1 = 12;
  ch.P2 = 0;
  ch.Ref = 6250;
  ch.Sqch = 1;
  ch.Tback = 1;
  const RowCells c = row_cells(ch, 7);
  EXPECT_FALSE(c.empty);
  // "csq" is blank as a transmit tone (xmt_pl).
  const std::pair<std::string, const char*> cells[] = {
      {c.number, "  7"}, {c.rcv_pl, " 67.0 XZ"}, {c.xmt_pl, "        "}, {c.tot, " 7:45"},
      {c.scan, "list"},  {c.p1, " 12"},          {c.p2, " -"},           {c.ref, "  6.25"},
      {c.sqch, "PL"},    {c.tback, "n"},
  };
  for (const auto& [got, want] : cells) EXPECT_EQ(got, want);
  EXPECT_EQ(c.p1_col, 51);
  EXPECT_EQ(c.p2_col, 56);

  ch.RcvPL = 1;
  ch.ScanMode = 2;
  ch.Ref = 5000;
  ch.Sqch = 0;
  ch.Tback = 0;
  const RowCells d = row_cells(ch, 17);
  const std::pair<std::string, const char*> other[] = {
      {d.number, " 17"}, {d.rcv_pl, " csq    "}, {d.scan, "  - "},
      {d.ref, "  5"},    {d.sqch, " + "},        {d.tback, "y"},
  };
  for (const auto& [got, want] : other) EXPECT_EQ(got, want);
}

TEST(RowFormat, GridLinePlacesCellsAtTheirColumns) {
  Channel ch;
  ch.RcvFreq = mhz(1465200);
  ch.XmtFreq = mhz(1465200);
  ch.P1 = 5;
  ch.P2 = 10;
  ch.ScanMode = 0;
  const std::string line = grid_line(row_cells(ch, 1));
  ASSERT_EQ(line.size(), 73u);
  expect_line(line, {{0, "  1"},
                     {4, " 146.52 "},
                     {12, " 146.52 "},
                     {22, " csq    "},
                     {31, "        "},
                     {39, "  -  "},
                     {45, "list"},
                     {51, " 5"},
                     {54, " 10"},  // one column left for two digits
                     {58, "  5"},
                     {64, " + "},
                     {69, "y"}});
  EXPECT_EQ(line.find_first_not_of(' ', 70), std::string::npos);
}

TEST(RowFormat, EmptyChannelShowsOnlyNumberAndTwoZeroCells) {
  Channel ch;
  ch.P1 = 3;  // whatever the table holds, an empty channel hides it
  const RowCells c = row_cells(ch, 32);
  EXPECT_TRUE(c.empty);
  std::string want(73, ' ');
  want.replace(0, 3, " 32");
  want.replace(4, 8, "   0.   ");
  want.replace(12, 8, "   0.   ");
  EXPECT_EQ(grid_line(c), want);
  const std::string printed = printer_line(c);
  EXPECT_EQ(printed.size(), 90u);
  EXPECT_EQ(printed.substr(0, 26), "     32    0.      0.     ");
  EXPECT_EQ(printed.find_first_not_of(' ', 26), std::string::npos);
}

TEST(RowFormat, PrinterLineColumns) {
  Channel ch;
  ch.RcvFreq = mhz(1465250);
  ch.XmtFreq = mhz(1470000);
  ch.RcvPL = 14;
  ch.XmtPL = 14;
  ch.TOT = 4;
  ch.ScanMode = 1;
  ch.P1 = 5;
  ch.P2 = 0;
  const std::string l = printer_line(row_cells(ch, 3));
  ASSERT_EQ(l.size(), 86u);
  // 1-based printer columns 5, 9, 17, 28, 41, 51, 59, 66, 71, 76, 81, 86.
  expect_line(l, {{4, "  3"},
                  {8, " 146.525"},  // three decimals printed in full
                  {16, " 147.0  "},
                  {27, "100.0 1Z"},
                  {40, "100.0 1Z"},
                  {50, " 1:00"},
                  {58, "list"},
                  {65, " 5"},
                  {70, " -"},
                  {75, "  5"},
                  {80, " + "},
                  {85, "y"}});
}

TEST(RowFormat, WideRefCellKeepsItsValueOnPaper) {
  Channel ch;
  ch.RcvFreq = mhz(1465125);
  ch.XmtFreq = mhz(1465125);
  ch.Ref = 6250;
  const std::string l = printer_line(row_cells(ch, 1));
  EXPECT_EQ(l.substr(75, 5), " 6.25");  // columns 76-80, the value whole
  ASSERT_EQ(l.size(), 86u);
}

TEST(RowFormat, FormatRowWithThePrintFlagReturnsTheLine) {
  reset_plug_data();
  plug_data().table[2].RcvFreq = mhz(1465200);
  print_flag() = true;
  const std::string line = format_row(2);
  print_flag() = false;
  EXPECT_EQ(line, printer_line(row_cells(2)));
  EXPECT_EQ(line.size(), 86u);
  EXPECT_EQ(grid_row(1), 2);
  EXPECT_EQ(grid_row(16), 17);
  EXPECT_EQ(grid_row(17), 2);
  EXPECT_EQ(grid_row(32), 17);
}

}  // namespace
}  // namespace plugedit
