// One channel row as the channel editor's grid and the printed channel table
// show it: the cells built from the channel table, placed at the grid columns
// or laid out as a printer line.
#pragma once
#include <string>

#include "plugedit/channels.h"

namespace plugedit {

// Grid columns, counted inside the grid window (column 1 is screen column 4).
namespace gridcol {
constexpr int kNumber = 1, kRcvFreq = 5, kXmtFreq = 13, kRcvPL = 23, kXmtPL = 32, kTOT = 40, kScan = 46,
              kP1 = 52, kP2 = 56, kRef = 59, kSqch = 65, kTback = 70;
constexpr int kWidth = 73;  // inner columns of the grid window
}  // namespace gridcol

// The cells of one row, each at its own width. An empty channel (both
// frequencies 0) has its number, two "   0.   " cells and blanks of the widths
// 8, 8, 5, 4, 3, 3, 5, 5, 5 for the rest.
struct RowCells {
  std::string number;    // 3, right-aligned: "  1", " 17"
  std::string rcv_freq;  // 8, the point 5th: " 146.52 "
  std::string xmt_freq;  // 8
  std::string rcv_pl;    // 8: the tone row's name, " csq    " for row 1
  std::string xmt_pl;    // 8: the name, or 8 spaces for the "csq" row
  std::string tot;       // 5: "  -  ", "  :15" ... " 7:45"
  std::string scan;      // 4: "list" or "  - "
  std::string p1;        // " -" for 0, " 5", " 12"
  std::string p2;
  std::string ref;    // "  5", "  6.25"
  std::string sqch;   // " + " or "PL"
  std::string tback;  // "y" or "n"
  bool empty = false;
  // Grid columns of P1 and P2: one further left for two-digit numbers.
  int p1_col = gridcol::kP1;
  int p2_col = gridcol::kP2;
};

// Frequency cell: 8 characters with the point as the 5th; "   0.   " for 0.
// 146.52 -> " 146.52 ", 146.525 -> " 146.525", 146 -> " 146.0  ". A fourth
// decimal does not fit and is cut.
std::string frequency_cell(Fixed4 f);
// " 5" for 5, " 12", and " -" for 0.
std::string priority_cell(int p);
// Grid column of a priority cell whose base column is base (52 or 56).
int priority_col(int base, int p);
// The receive tone's name; the transmit tone's name, or 8 spaces for "csq".
std::string rcv_tone_cell(int row);
std::string xmt_tone_cell(int row);
// "list" for scan modes 0, 1 and 3, "  - " for 2 (no scan).
std::string scan_cell(int scan_mode);
// A space and the reference in kHz with its leading space: "  5", "  6.25".
std::string ref_cell(int ref_hz);

RowCells row_cells(const Channel& ch, int n);

// Grid row of channel n: n + 1 on the first page, n - 15 on the second.
int grid_row(int n);

// The whole grid row as 73 characters: every cell at its grid column and
// spaces between them, so that nothing of an earlier row or marker stays.
std::string grid_line(const RowCells& cells);

// The printout's channel line: four spaces, the number and a space, then
// every cell appended and the line cut or padded to 16, 27, 40, 50, 58, 65,
// 70, 75, 80, 85 and finally cut to 90 characters. 86 characters for a used
// channel, 90 for an empty one.
std::string printer_line(const RowCells& cells);
// The printout's header line, above the 32 channel lines.
inline constexpr const char* kPrintHeader =
    "    Chnl RcvFreq XmtFreq    RcvPL       XmtPL      TOT     Scan  P1   P2   Ref Sqch Tback";

}  // namespace plugedit
