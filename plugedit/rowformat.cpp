#include "plugedit/rowformat.h"

#include <cstddef>
#include <string>

namespace plugedit {
namespace {

// s cut or padded with spaces to exactly n characters.
std::string fit(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// Writes text into line at the 1-based column col, cutting at the line's end.
void put(std::string& line, int col, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t at = static_cast<std::size_t>(col - 1) + i;
    if (at >= line.size()) break;
    line[at] = text[i];
  }
}

}  // namespace

std::string frequency_cell(Fixed4 f) {
  if (f.units <= 0) return "   0.   ";
  std::string t = "   " + str_text(f);
  t += t.find('.') == std::string::npos ? ".0  " : "   ";
  // Eight characters from 4 before the point: the point is always the 5th.
  const std::size_t point = t.find('.');
  return fit(t.substr(point - 4, 8), 8);
}

std::string priority_cell(int p) { return p == 0 ? " -" : " " + std::to_string(p); }

int priority_col(int base, int p) { return p >= 10 ? base - 1 : base; }

std::string rcv_tone_cell(int row) { return std::string(tone_row(row).name); }

std::string xmt_tone_cell(int row) {
  const std::string name(tone_row(row).name);
  return name.find("csq") != std::string::npos ? std::string(8, ' ') : name;
}

std::string scan_cell(int scan_mode) { return scan_mode == 2 ? "  - " : "list"; }

std::string ref_cell(int ref_hz) {
  // Hz to kHz as the shortest decimal: 5000 -> " 5", 6250 -> " 6.25".
  return " " + str_text(Fixed4{static_cast<std::int64_t>(ref_hz) * 10});
}

RowCells row_cells(const Channel& ch, int n) {
  RowCells c;
  c.number = std::to_string(n);
  if (c.number.size() < 3) c.number.insert(0, 3 - c.number.size(), ' ');
  c.rcv_freq = frequency_cell(ch.RcvFreq);
  c.xmt_freq = frequency_cell(ch.XmtFreq);
  if (ch.RcvFreq.units == 0 && ch.XmtFreq.units == 0) {
    c.empty = true;
    c.rcv_pl = std::string(8, ' ');
    c.xmt_pl = std::string(8, ' ');
    c.tot = std::string(5, ' ');
    c.scan = std::string(4, ' ');
    c.p1 = std::string(3, ' ');
    c.p2 = std::string(3, ' ');
    c.ref = std::string(5, ' ');
    c.sqch = std::string(5, ' ');
    c.tback = std::string(5, ' ');
    return c;
  }
  c.rcv_pl = rcv_tone_cell(ch.RcvPL);
  c.xmt_pl = xmt_tone_cell(ch.XmtPL);
  c.tot = fit(tot_text(ch.TOT), 5);
  c.scan = scan_cell(ch.ScanMode);
  c.p1 = priority_cell(ch.P1);
  c.p2 = priority_cell(ch.P2);
  c.p1_col = priority_col(gridcol::kP1, ch.P1);
  c.p2_col = priority_col(gridcol::kP2, ch.P2);
  c.ref = ref_cell(ch.Ref);
  c.sqch = ch.Sqch == 0 ? " + " : "PL";
  c.tback = ch.Tback == 0 ? "y" : "n";
  return c;
}

int grid_row(int n) { return n <= 16 ? n + 1 : n - 15; }

std::string grid_line(const RowCells& c) {
  std::string line(gridcol::kWidth, ' ');
  put(line, gridcol::kNumber, c.number);
  put(line, gridcol::kRcvFreq, c.rcv_freq);
  put(line, gridcol::kXmtFreq, c.xmt_freq);
  put(line, gridcol::kRcvPL, c.rcv_pl);
  put(line, gridcol::kXmtPL, c.xmt_pl);
  put(line, gridcol::kTOT, c.tot);
  put(line, gridcol::kScan, c.scan);
  put(line, c.p1_col, c.p1);
  put(line, c.p2_col, c.p2);
  put(line, gridcol::kRef, c.ref);
  put(line, gridcol::kSqch, c.sqch);
  put(line, gridcol::kTback, c.tback);
  return line;
}

std::string printer_line(const RowCells& c) {
  std::string line = "    " + c.number + " ";
  const struct {
    const std::string* cell;
    std::size_t total;
  } steps[] = {{&c.rcv_freq, 16}, {&c.xmt_freq, 27}, {&c.rcv_pl, 40}, {&c.xmt_pl, 50}, {&c.tot, 58},
               {&c.scan, 65},     {&c.p1, 70},       {&c.p2, 75},     {&c.ref, 80},    {&c.sqch, 85}};
  for (const auto& s : steps) {
    // A cell wider than its printer column ("  6.25" in the five columns of
    // Ref) gives up leading blanks first, so the value itself is never cut.
    std::string cell = *s.cell;
    while (line.size() + cell.size() > s.total && !cell.empty() && cell[0] == ' ') cell.erase(0, 1);
    line = fit(line + cell, s.total);
  }
  line += c.tback;
  if (line.size() > 90) line.resize(90);
  return line;
}

}  // namespace plugedit
